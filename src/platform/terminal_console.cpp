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
  int fd = STDOUT_FILENO;
  termios saved{};
  char bytes[512] = {};
  std::size_t length = 0;
};
RestoreState restoreState;

// Only write() and tcsetattr() here: both are safe inside a signal handler.
void RestoreTerminalNow() {
  if (!restoreState.active) return;
  restoreState.active = 0;
  std::size_t done = 0;
  while (done < restoreState.length) {
    ssize_t n = write(restoreState.fd, restoreState.bytes + done, restoreState.length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &restoreState.saved);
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

void AppendCapability(std::string& out, const char* name) {
  char* value = tigetstr(name);
  if (value != nullptr && value != reinterpret_cast<char*>(-1)) out += value;
}

bool CodesetIsUtf8() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace

struct TerminalConsole::Terminal {
  SCREEN* screen = nullptr;
  WINDOW* input = nullptr;  // a pad: reading from it never refreshes the display
  bool utf8 = false;
  bool colors = false;
  bool brightColors = false;  // 16 colours or more: no bold stand-in needed
  int pairsUsed = 0;
  std::array<short, 128> pairOf{};  // by background * 16 + foreground; 0 not yet made
  std::array<wchar_t, 256> wide{};  // glyph per code page 437 byte
  std::array<chtype, 256> narrow{};
  ScreenSave shown{};  // what the terminal was last sent
  bool repaintAll = true;
  bool sizeChanged = true;
  bool tooSmall = false;
  int cursorState = -1;  // last curs_set value
  std::array<struct sigaction, kEndSignals.size()> oldEnd{};
  std::array<struct sigaction, kCrashSignals.size()> oldCrash{};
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
  }

  // The bytes a signal handler sends: plain attributes, cursor to the last
  // line and visible, keypad back to normal, main screen back.
  void BuildRestoreBytes() {
    std::string out;
    AppendCapability(out, "sgr0");
    char* address = tigetstr("cup");
    if (address != nullptr && address != reinterpret_cast<char*>(-1)) {
      out += tiparm(address, LINES > 0 ? LINES - 1 : 0, 0);
    }
    AppendCapability(out, "cnorm");
    AppendCapability(out, "rmkx");
    AppendCapability(out, "rmcup");
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    restoreState.length = std::min(out.size(), sizeof restoreState.bytes);
    std::memcpy(restoreState.bytes, out.data(), restoreState.length);
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }

  void BuildGlyphs() {
    for (int byte = 0; byte < 256; ++byte) {
      NarrowGlyph plain = NarrowGlyphFor(static_cast<std::uint8_t>(byte));
      narrow[byte] = plain.lineDrawing ? NCURSES_ACS(plain.ch) : static_cast<chtype>(plain.ch);
      auto glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
      if (wcwidth(glyph) == 1) {
        wide[byte] = glyph;
      } else {
        wide[byte] = plain.lineDrawing ? L'?' : static_cast<wchar_t>(plain.ch);
      }
    }
  }

  // Colour pair and video attributes for a PC attribute byte (blink ignored).
  void Rendition(std::uint8_t attr, short& pair, attr_t& video) {
    const int fg = attr & 0xF;
    const int bg = (attr >> 4) & 0x7;
    pair = 0;
    video = A_NORMAL;
    if (!colors) {
      if (bg == 7) video |= A_REVERSE;
      if (fg & 8) video |= A_BOLD;
      return;
    }
    const int key = bg * 16 + (brightColors ? fg : fg & 7);
    if (!brightColors && (fg & 8)) video |= A_BOLD;
    if (pairOf[key] == 0 && pairsUsed + 1 < COLOR_PAIRS) {
      const int fgColor = AnsiColor(fg & 7) + (brightColors && (fg & 8) ? 8 : 0);
      if (init_pair(static_cast<short>(pairsUsed + 1), static_cast<short>(fgColor),
                    static_cast<short>(AnsiColor(bg))) == OK) {
        pairOf[key] = static_cast<short>(++pairsUsed);
      }
    }
    pair = pairOf[key];
  }

  void DrawCell(int cell, std::uint8_t ch, std::uint8_t attr) {
    short pair;
    attr_t video;
    Rendition(attr, pair, video);
    const int row = cell / kScreenColumns;
    const int column = cell % kScreenColumns;
    // The n-string forms neither wrap nor scroll, so the last cell is safe too.
    if (utf8) {
      const wchar_t text[2] = {wide[ch], L'\0'};
      cchar_t glyph;
      setcchar(&glyph, text, video, pair, nullptr);
      mvwadd_wchnstr(stdscr, row, column, &glyph, 1);
    } else {
      const chtype glyph = narrow[ch] | video | COLOR_PAIR(pair);
      mvwaddchnstr(stdscr, row, column, &glyph, 1);
    }
  }

  void ShowTooSmallNotice() {
    werase(stdscr);
    static const char* const kLines[] = {"Marktally needs a terminal of 80 x 25.",
                                         "Please make this window larger."};
    const int top = LINES / 2 - 1 > 0 ? LINES / 2 - 1 : 0;
    for (int i = 0; i < 2; ++i) {
      const int length = static_cast<int>(std::strlen(kLines[i]));
      const int left = COLS > length ? (COLS - length) / 2 : 0;
      mvwaddnstr(stdscr, top + i, left, kLines[i], COLS - left);
    }
    if (curs_set(0) != ERR) cursorState = 0;
    leaveok(stdscr, TRUE);
  }

  void Flush(const Console& console) {
    if (sizeChanged) {
      sizeChanged = false;
      tooSmall = LINES < kScreenRows || COLS < kScreenColumns;
      BuildRestoreBytes();
      clearok(curscr, TRUE);
      if (tooSmall) {
        ShowTooSmallNotice();
        wnoutrefresh(stdscr);
        doupdate();
        return;
      }
      werase(stdscr);  // a larger terminal gets blanks beyond column 80 and row 25
      repaintAll = true;
    }
    if (tooSmall) return;

    const ScreenBuffer& buffer = console.Screen();
    for (int cell = 0; cell < kScreenCells; ++cell) {
      const std::uint8_t ch = buffer.Char(cell);
      const std::uint8_t attr = buffer.Attr(cell);
      if (!repaintAll && shown[cell * 2] == ch && shown[cell * 2 + 1] == attr) continue;
      DrawCell(cell, ch, attr);
      shown[cell * 2] = ch;
      shown[cell * 2 + 1] = attr;
    }
    repaintAll = false;

    const int row = console.CursorRow();
    const int column = console.CursorColumn();
    const bool visible = console.CursorVisible() && row >= 1 && row <= kScreenRows && column >= 1 &&
                         column <= kScreenColumns;
    const int wanted = visible ? 1 : 0;
    if (wanted != cursorState && curs_set(wanted) != ERR) cursorState = wanted;
    leaveok(stdscr, visible ? FALSE : TRUE);
    if (visible) wmove(stdscr, row - 1, column - 1);
    wnoutrefresh(stdscr);
    doupdate();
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
  if (has_colors() && start_color() == OK) {
    use_default_colors();
    t.colors = COLORS >= 8;
    t.brightColors = COLORS >= 16;
  }
  for (const KeySequence& extra : ExtraKeySequences()) {
    if (key_defined(extra.sequence) == 0) define_key(extra.sequence, extra.keyCode);
  }
  t.BuildGlyphs();
  t.BuildRestoreBytes();
  restoreState.active = 1;
}

TerminalConsole::~TerminalConsole() {
  Terminal& t = *terminal_;
  if (t.input != nullptr) delwin(t.input);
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
    if (kind == ERR) {
      if (timeoutMs == 0 || (timeoutMs > 0 && Clock::now() >= deadline)) return std::nullopt;
      // A blocking read fails without a signal only when the terminal is gone.
      if (timeoutMs < 0 && errno != EINTR) throw std::runtime_error("the terminal was lost");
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
