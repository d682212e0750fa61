#include "platform/terminal_console.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <exception>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/terminal_glyphs.h"
#include "platform/terminal_keys.h"

namespace mkt {
namespace {

// What a signal handler needs to give the terminal back. It can reach no
// object, so this one piece of state lives at file level; it is filled before
// any handler is installed and only read by the handlers.
struct RestoreState {
  volatile std::sig_atomic_t active = 0;
  volatile std::sig_atomic_t resumed = 0;  // back from a stop: the screen needs repainting
  int fd = STDOUT_FILENO;
  termios saved{};
  termios program{};  // the settings curses made, for the way back from a stop
  char bytes[512] = {};
  std::size_t length = 0;
  char resumeBytes[128] = {};
  std::size_t resumeLength = 0;
};
RestoreState restoreState;

// Only write(), tcsetattr() and signal calls in here: all are safe inside a
// signal handler.
void WriteAll(const char* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = write(restoreState.fd, bytes + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

void RestoreTerminalNow() {
  if (!restoreState.active) return;
  restoreState.active = 0;
  WriteAll(restoreState.bytes, restoreState.length);
  tcsetattr(STDIN_FILENO, TCSANOW, &restoreState.saved);
}

// Ctrl-Z from a shell's job control (or kill -TSTP): the terminal goes back
// while the program is stopped and is taken over again when it continues.
void OnStopSignal(int sig) {
  const int savedErrno = errno;
  const bool active = restoreState.active != 0;
  if (active) {
    WriteAll(restoreState.bytes, restoreState.length);
    tcsetattr(STDIN_FILENO, TCSANOW, &restoreState.saved);
  }
  struct sigaction stop {
  }, ours{};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = SIG_DFL;
  sigaction(sig, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(sig, &ours, nullptr);
  if (active && restoreState.active) {
    tcsetattr(STDIN_FILENO, TCSANOW, &restoreState.program);
    WriteAll(restoreState.resumeBytes, restoreState.resumeLength);
    restoreState.resumed = 1;
  }
  errno = savedErrno;
}

void OnEndSignal(int sig) {
  RestoreTerminalNow();
  _exit(128 + sig);
}

// Installed with SA_RESETHAND: after the restore the signal takes its
// default course (core dump and all).
void OnCrashSignal(int sig) {
  RestoreTerminalNow();
  raise(sig);
}

void OnTerminate() {
  RestoreTerminalNow();
  if (std::exception_ptr error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "marktally: fatal error: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "marktally: fatal error\n");
    }
  }
  std::abort();
}

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// PC colours number red, green, blue from bit 2 down; ANSI ones from bit 0 up.
int AnsiColor(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

// A capability string of the terminal description, or "" when it has none.
// Padding ("$<5>", for terminals on slow serial lines) is left out: it is not
// meant to be sent, and the terminals of today need none.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  std::string text = value;
  for (std::size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
    const std::size_t end = text.find_first_not_of("0123456789.*/", at + 2);
    if (end != std::string::npos && text[end] == '>' && end > at + 2) {
      text.erase(at, end + 1 - at);
    } else {
      at += 2;
    }
  }
  return text;
}

bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

bool CodesetIsUtf8() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// ASCII stand-ins for line-drawing letters a terminal does not map.
char AsciiForLineDrawing(char letter) {
  switch (letter) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 'a':
      return ':';
    case '0':
      return '#';
    case '`':
    case 'n':
      return '+';
    case ',':
      return '<';
    case '+':
      return '>';
    case '.':
      return 'v';
    case '-':
      return '^';
    case '}':
      return 'f';
    case '{':
      return '*';
    case 'g':
      return '#';
    case 'y':
      return '<';
    case 'z':
      return '>';
    case 'f':
      return '\'';
    case '~':
      return 'o';
    default:
      return '+';  // corners and tees
  }
}

// Video state of the terminal, packed: ANSI foreground 0-15, background 0-7
// from bit 4, then bold and reverse.
constexpr int kBold = 1 << 8;
constexpr int kReverse = 1 << 9;
constexpr int kUnknownRendition = -1;  // nothing known: the next change starts with sgr0
constexpr int kPlainRendition = -2;    // just after sgr0: no attributes, the terminal's colours

}  // namespace

struct TerminalConsole::Terminal {
  SCREEN* screen = nullptr;
  WINDOW* input = nullptr;  // a pad: reading from it never refreshes the display
  bool utf8 = false;
  bool colors = false;
  bool brightColors = false;  // 16 colours or more: no bold stand-in needed

  // Capability strings, read once.
  std::string cup, hpa, vpa, setaf, setab;
  // Empty where erasing would not keep the background colour; el also where
  // the terminal is wider than the screen.
  std::string ech, el;
  bool pcColorOrder = false;  // setf/setb instead of setaf/setab
  std::string sgr0, bold, rev, civis, cnorm, smacs, rmacs, clear;
  bool skipLastCell = false;  // writing the lower right corner would scroll

  std::array<std::string, 256> glyph{};  // what is sent for each code page 437 byte
  std::array<bool, 256> glyphInAcs{};    // sent in the alternate character set
  std::array<int, 256> renditionOf{};    // by PC attribute byte

  ScreenSave shown{};  // what the terminal was last sent
  bool repaintAll = true;
  bool sizeChanged = true;
  bool tooSmall = false;
  // What the terminal is known to be in; -1 for unknown.
  int rendition = kUnknownRendition;
  bool acsOn = false;
  int cursorRow = -1;
  int cursorColumn = -1;
  int cursorState = -1;  // 1 shown, 0 hidden
  std::string out;       // one update, sent in one write

  std::array<struct sigaction, kEndSignals.size()> oldEnd{};
  std::array<struct sigaction, kCrashSignals.size()> oldCrash{};
  struct sigaction oldStop {};
  std::terminate_handler oldTerminate = nullptr;

  void InstallHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnEndSignal;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
      sigaction(kEndSignals[i], &action, &oldEnd[i]);
    }
    action.sa_handler = OnCrashSignal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
      sigaction(kCrashSignals[i], &action, &oldCrash[i]);
    }
    // Left alone when ignored (so a shell without job control may start us).
    // Not restarting: a read waiting for a key returns, so the screen is
    // repainted at once.
    sigaction(SIGTSTP, nullptr, &oldStop);
    if (oldStop.sa_handler == SIG_DFL) {
      action.sa_handler = OnStopSignal;
      action.sa_flags = 0;
      sigaction(SIGTSTP, &action, nullptr);
    }
    oldTerminate = std::set_terminate(OnTerminate);
  }

  void RemoveHandlers() {
    std::set_terminate(oldTerminate);
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
      sigaction(kEndSignals[i], &oldEnd[i], nullptr);
    }
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
      sigaction(kCrashSignals[i], &oldCrash[i], nullptr);
    }
    sigaction(SIGTSTP, &oldStop, nullptr);
  }

  // Plain attributes, the terminal's own colours, cursor to the last line and
  // visible: the screen as a shell expects to find it.
  std::string LeaveBytes() const {
    std::string bytes = rmacs + Capability("op") + sgr0;
    if (!cup.empty()) bytes += tiparm(cup.c_str(), LINES > 0 ? LINES - 1 : 0, 0);
    bytes += cnorm;
    return bytes;
  }

  // The bytes a signal handler sends: the above, keypad back to normal, main
  // screen back.
  void BuildRestoreBytes() {
    std::string bytes = LeaveBytes() + Capability("rmkx") + Capability("rmcup");
    const std::string resume = Capability("smcup") + Capability("smkx");
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    restoreState.length = std::min(bytes.size(), sizeof restoreState.bytes);
    std::memcpy(restoreState.bytes, bytes.data(), restoreState.length);
    restoreState.resumeLength = std::min(resume.size(), sizeof restoreState.resumeBytes);
    std::memcpy(restoreState.resumeBytes, resume.data(), restoreState.resumeLength);
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }

  void ReadCapabilities() {
    cup = Capability("cup");
    hpa = Capability("hpa");
    vpa = Capability("vpa");
    sgr0 = Capability("sgr0");
    bold = Capability("bold");
    rev = Capability("rev");
    civis = Capability("civis");
    cnorm = Capability("cnorm");
    smacs = Capability("smacs");
    rmacs = Capability("rmacs");
    clear = Capability("clear");
    skipLastCell = Flag("am") && !Flag("xenl");

    setaf = Capability("setaf");
    setab = Capability("setab");
    if (setaf.empty() || setab.empty()) {
      setaf = Capability("setf");
      setab = Capability("setb");
      pcColorOrder = true;
    }
    const int colorCount = tigetnum("colors");
    colors = !setaf.empty() && !setab.empty() && colorCount >= 8 && tigetnum("pairs") > 0;
    brightColors = colors && colorCount >= 16;
    // Erasing paints the current background only where the terminal says so;
    // reverse video (monochrome) would not carry over.
    if (colors && Flag("bce")) {
      ech = Capability("ech");
      el = Capability("el");
    }
  }

  void BuildGlyphs() {
    std::array<char, 128> acsMap{};  // line-drawing letter -> what the terminal draws it with
    const std::string acsc = Capability("acsc");
    if (!smacs.empty()) {
      for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
        const auto letter = static_cast<unsigned char>(acsc[i]);
        if (letter < acsMap.size()) acsMap[letter] = acsc[i + 1];
      }
    }
    for (int byte = 0; byte < 256; ++byte) {
      const auto cp = static_cast<std::uint8_t>(byte);
      NarrowGlyph plain = NarrowGlyphFor(cp);
      glyphInAcs[byte] = false;
      if (utf8) {
        const auto wide = static_cast<wchar_t>(Cp437ToUnicode(cp));
        if (wcwidth(wide) == 1) {
          glyph[byte] = Cp437ToUtf8(std::string(1, static_cast<char>(cp)));
        } else {
          glyph[byte] = std::string(1, plain.lineDrawing ? '?' : plain.ch);
        }
      } else if (!plain.lineDrawing) {
        glyph[byte] = std::string(1, plain.ch);
      } else if (const char mapped = acsMap[static_cast<unsigned char>(plain.ch) & 0x7F]) {
        glyph[byte] = std::string(1, mapped);
        glyphInAcs[byte] = true;
      } else {
        glyph[byte] = std::string(1, AsciiForLineDrawing(plain.ch));
      }
    }
  }

  void BuildRenditions() {
    for (int attr = 0; attr < 256; ++attr) {
      const int fg = attr & 0xF;
      const int bg = (attr >> 4) & 0x7;  // blink ignored
      int r = 0;
      if (!colors) {
        if (bg == 7) r |= kReverse;
        if (fg & 8) r |= kBold;
      } else {
        const int base = pcColorOrder ? (fg & 7) : AnsiColor(fg & 7);
        r = (brightColors && (fg & 8) ? base + 8 : base) |
            ((pcColorOrder ? bg : AnsiColor(bg)) << 4);
        if (!brightColors && (fg & 8)) r |= kBold;
      }
      renditionOf[attr] = r;
    }
  }

  void SetAcs(bool on) {
    if (on == acsOn) return;
    out += on ? smacs : rmacs;
    acsOn = on;
  }

  // Plain attributes and the terminal's colours.
  void ResetAttributes() {
    SetAcs(false);
    out += sgr0;
    rendition = kPlainRendition;
  }

  void SetRendition(int wanted) {
    if (wanted == rendition) return;
    bool all = rendition < 0;
    // Bold and reverse can only be turned off by turning everything off.
    if (rendition == kUnknownRendition ||
        (rendition >= 0 && (rendition & ~wanted & (kBold | kReverse)) != 0)) {
      ResetAttributes();
      all = true;
    }
    const int had = all ? 0 : rendition;
    if ((wanted & kBold) && !(had & kBold)) out += bold;
    if ((wanted & kReverse) && !(had & kReverse)) out += rev;
    if (colors) {
      if (all || (had & 0xF) != (wanted & 0xF)) out += tiparm(setaf.c_str(), wanted & 0xF);
      if (all || (had & 0x70) != (wanted & 0x70)) {
        out += tiparm(setab.c_str(), (wanted >> 4) & 0x7);
      }
    }
    rendition = wanted;
  }

  // The bytes that rewrite cells [from, to) of a row as the terminal already
  // shows them, or nothing when that is not possible in fewer than `limit`.
  std::optional<std::string> RewriteText(int row, int from, int to, std::size_t limit) const {
    std::string text;
    for (int column = from; column < to; ++column) {
      const int cell = row * kScreenColumns + column;
      const std::uint8_t ch = shown[cell * 2];
      if (renditionOf[shown[cell * 2 + 1]] != rendition || glyphInAcs[ch] != acsOn) {
        return std::nullopt;
      }
      text += glyph[ch];
      if (text.size() >= limit) return std::nullopt;
    }
    return text;
  }

  // Moves the cursor by the shortest of: an absolute address, a row or column
  // address, the characters already on screen between here and there, or a
  // carriage return and those.
  void MoveTo(int row, int column) {
    if (row == cursorRow && column == cursorColumn) return;
    std::string move = tiparm(cup.c_str(), row, column);
    auto consider = [&move](std::string candidate) {
      if (candidate.size() < move.size()) move = std::move(candidate);
    };
    if (row == cursorRow && cursorColumn >= 0) {
      if (!hpa.empty()) consider(tiparm(hpa.c_str(), column));
      if (column > cursorColumn) {
        if (auto text = RewriteText(row, cursorColumn, column, move.size())) consider(*text);
      }
      if (auto text = RewriteText(row, 0, column, move.size() - 1)) consider('\r' + *text);
    } else if (cursorRow >= 0 && !vpa.empty()) {
      if (column == cursorColumn) consider(tiparm(vpa.c_str(), row));
      if (column == 0) consider('\r' + std::string(tiparm(vpa.c_str(), row)));
    }
    out += move;
    cursorRow = row;
    cursorColumn = column;
  }

  void Advance(int columns) {
    cursorColumn += columns;
    // At the right margin the cursor's place depends on the terminal.
    if (cursorColumn >= COLS) cursorRow = cursorColumn = -1;
  }

  void SetCursorState(int wanted) {
    if (wanted == cursorState) return;
    out += wanted ? cnorm : civis;
    cursorState = wanted;
  }

  void Send() {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = write(STDOUT_FILENO, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the terminal is gone; reading keys will say so
      done += static_cast<std::size_t>(n);
    }
    out.clear();
  }

  void ClearAll() {
    ResetAttributes();
    out += clear;
    cursorRow = cursorColumn = 0;
    if (clear.empty()) cursorRow = cursorColumn = -1;
  }

  void ShowTooSmallNotice() {
    SetCursorState(0);
    ClearAll();
    static const char* const kLines[] = {"Marktally needs a terminal of 80 x 25.",
                                         "Please make this window larger."};
    const int top = LINES / 2 - 1 > 0 ? LINES / 2 - 1 : 0;
    for (int i = 0; i < 2 && top + i < LINES; ++i) {
      const int length = static_cast<int>(std::strlen(kLines[i]));
      const int left = COLS > length ? (COLS - length) / 2 : 0;
      const int shownLength = std::min(length, COLS - left);
      out += tiparm(cup.c_str(), top + i, left);
      out.append(kLines[i], static_cast<std::size_t>(shownLength));
    }
    cursorRow = cursorColumn = -1;
  }

  bool NeedsDrawing(const ScreenBuffer& buffer, int cell) const {
    return repaintAll || shown[cell * 2] != buffer.Char(cell) ||
           shown[cell * 2 + 1] != buffer.Attr(cell);
  }

  bool SameBlank(const ScreenBuffer& buffer, int cell, std::uint8_t attr) const {
    return buffer.Attr(cell) == attr && glyph[buffer.Char(cell)] == " ";
  }

  // Blank cells to draw from `cell` on in its attribute, which one erase can paint.
  int BlankRun(const ScreenBuffer& buffer, int cell) const {
    const std::uint8_t attr = buffer.Attr(cell);
    const int rowEnd = (cell / kScreenColumns + 1) * kScreenColumns;
    int end = cell;
    while (end < rowEnd && SameBlank(buffer, end, attr) && NeedsDrawing(buffer, end)) ++end;
    return end - cell;
  }

  // When the rest of the row is blank in the attribute of `cell`: how many of
  // those cells need drawing. 0 otherwise, or where the terminal is wider than
  // the screen (erasing to the end of its line would paint beyond it).
  std::size_t BlanksToRowEnd(const ScreenBuffer& buffer, int cell) const {
    if (el.empty() || COLS != kScreenColumns) return 0;
    const std::uint8_t attr = buffer.Attr(cell);
    const int rowEnd = (cell / kScreenColumns + 1) * kScreenColumns;
    std::size_t count = 0;
    for (int i = cell; i < rowEnd; ++i) {
      if (!SameBlank(buffer, i, attr)) return 0;
      if (NeedsDrawing(buffer, i)) ++count;
    }
    return count;
  }

  void Flush(const Console& console) {
    if (sizeChanged) {
      sizeChanged = false;
      tooSmall = LINES < kScreenRows || COLS < kScreenColumns;
      BuildRestoreBytes();
      if (tooSmall) {
        ShowTooSmallNotice();
        Send();
        return;
      }
      ClearAll();  // a larger terminal gets blanks beyond column 80 and row 25
      repaintAll = true;
    }
    if (tooSmall) return;

    const int row = console.CursorRow();
    const int column = console.CursorColumn();
    const bool visible = console.CursorVisible() && row >= 1 && row <= kScreenRows && column >= 1 &&
                         column <= kScreenColumns;
    if (!visible) SetCursorState(0);  // before drawing, so it does not wander about

    const ScreenBuffer& buffer = console.Screen();
    const int lastCell = skipLastCell ? kScreenCells - 1 : kScreenCells;
    for (int cell = 0; cell < lastCell;) {
      const std::uint8_t ch = buffer.Char(cell);
      const std::uint8_t attr = buffer.Attr(cell);
      if (!repaintAll && shown[cell * 2] == ch && shown[cell * 2 + 1] == attr) {
        ++cell;
        continue;
      }
      MoveTo(cell / kScreenColumns, cell % kScreenColumns);
      SetRendition(renditionOf[attr]);
      if (!ech.empty() && glyph[ch] == " ") {
        // Erasing leaves the cursor where it is.
        const int rowEnd = (cell / kScreenColumns + 1) * kScreenColumns;
        int end = 0;
        if (BlanksToRowEnd(buffer, cell) > el.size()) {
          out += el;
          end = rowEnd;
        } else {
          const int run = BlankRun(buffer, cell);
          std::size_t cost = run > 3 ? std::strlen(tiparm(ech.c_str(), run)) : kScreenColumns;
          // What comes right after the blanks needs a move.
          const int next = cell + run;
          if (next < rowEnd && NeedsDrawing(buffer, next)) {
            cost += std::strlen(
                hpa.empty() ? tiparm(cup.c_str(), next / kScreenColumns, next % kScreenColumns)
                            : tiparm(hpa.c_str(), next % kScreenColumns));
          }
          if (cost < static_cast<std::size_t>(run)) {
            out += tiparm(ech.c_str(), run);
            end = next;
          }
        }
        if (end > 0) {
          for (int i = cell; i < end; ++i) {
            shown[i * 2] = buffer.Char(i);
            shown[i * 2 + 1] = attr;
          }
          cell = end;
          continue;
        }
      }
      SetAcs(glyphInAcs[ch]);
      out += glyph[ch];
      Advance(1);
      shown[cell * 2] = ch;
      shown[cell * 2 + 1] = attr;
      ++cell;
    }
    repaintAll = false;

    if (visible) {
      MoveTo(row - 1, column - 1);
      SetCursorState(1);
    }
    if (!out.empty()) Send();
  }

  // After a stop the terminal is in an unknown state and may show anything.
  void Resumed() {
    sizeChanged = true;
    rendition = kUnknownRendition;
    acsOn = true;  // so that the repaint turns it off
    cursorState = -1;
  }

  // Before curses ends: what it does not know it has to undo.
  void Leave() {
    out += LeaveBytes();
    Send();
  }
};

TerminalConsole::TerminalConsole() : terminal_(std::make_unique<Terminal>()) {
  if (restoreState.active) throw std::runtime_error("the terminal is already in use");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  Terminal& t = *terminal_;

  // Only the character type: numbers and dates are read and written in the
  // program's own fixed format, never in the user's.
  std::setlocale(LC_CTYPE, "");
  if (!CodesetIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
  t.utf8 = CodesetIsUtf8();

  if (tcgetattr(STDIN_FILENO, &restoreState.saved) != 0) {
    throw std::runtime_error("cannot read the terminal settings");
  }
  // Installed before curses starts, so it keeps ours instead of adding its own.
  t.InstallHandlers();
  t.screen = newterm(nullptr, stdout, stdin);
  if (t.screen == nullptr) {
    t.RemoveHandlers();
    const char* type = std::getenv("TERM");
    throw std::runtime_error(std::string("unknown terminal type \"") + (type ? type : "") + "\"");
  }
  set_term(t.screen);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  set_escdelay(25);
  t.input = newpad(1, 1);
  keypad(t.input, TRUE);
  for (const KeySequence& extra : ExtraKeySequences()) {
    if (key_defined(extra.sequence) == 0) define_key(extra.sequence, extra.keyCode);
  }
  // Curses reads the keys; the screen is drawn here, from the capabilities.
  t.ReadCapabilities();
  t.BuildGlyphs();
  t.BuildRenditions();
  t.BuildRestoreBytes();
  tcgetattr(STDIN_FILENO, &restoreState.program);
  restoreState.active = 1;
}

TerminalConsole::~TerminalConsole() {
  Terminal& t = *terminal_;
  if (t.input != nullptr) delwin(t.input);
  t.Leave();
  endwin();
  // Only now: a signal during endwin still restores the terminal itself.
  restoreState.active = 0;
  t.RemoveHandlers();
  delscreen(t.screen);
}

void TerminalConsole::Beep(int, double) {
  beep();
}

std::string TerminalConsole::Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

bool TerminalConsole::HasColors() const {
  return terminal_->colors;
}

void TerminalConsole::Flush() {
  terminal_->Flush(*this);
}

std::optional<std::string> TerminalConsole::ReadKey(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  Terminal& t = *terminal_;
  if (timeoutMs != 0) Flush();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // After a stop curses may report one more failed read without a cause.
  int spuriousErrors = 0;
  for (;;) {
    int wait = timeoutMs < 0 ? -1 : 0;
    if (timeoutMs > 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    wtimeout(t.input, wait);
    errno = 0;
    wint_t ch = 0;
    const int kind = wget_wch(t.input, &ch);
    const int readError = errno;
    if (restoreState.resumed) {
      restoreState.resumed = 0;
      spuriousErrors = 2;
      t.Resumed();
      if (timeoutMs != 0) Flush();
    }
    if (kind == ERR) {
      if (timeoutMs == 0 || (timeoutMs > 0 && Clock::now() >= deadline)) return std::nullopt;
      // A blocking read fails without a signal only when the terminal is gone.
      if (timeoutMs < 0 && readError != EINTR && spuriousErrors-- <= 0) {
        throw std::runtime_error("the terminal was lost");
      }
      continue;
    }
    if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
      t.sizeChanged = true;
      if (timeoutMs != 0) Flush();
      continue;
    }
    if (std::optional<std::string> key =
            DecodeTerminalKey(kind == KEY_CODE_YES, static_cast<int>(ch))) {
      return key;
    }
  }
}

}  // namespace mkt
