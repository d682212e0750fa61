#include "terminal/terminal_console.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "codepage/visible_text.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_key_decoder.h"
#include "terminal/terminal_screen_writer.h"
#include "terminal/terminal_signals.h"

namespace mkt {
namespace {

using Clock = KeyDecoder::Clock;

// How long a read that left nothing behind answers polls for keys.
constexpr std::chrono::microseconds kDrainedFor{1000};

bool CodesetIsUtf8() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// The user's character type (C.UTF-8 where that is not UTF-8) in force while
// the terminal is taken over and its glyphs chosen, and let go after: its
// tables (a file of 350 kB) are not kept in memory for the whole run.
class UserCharacterType {
 public:
  UserCharacterType() {
    Use(newlocale(LC_CTYPE_MASK, "", nullptr));
    if (!CodesetIsUtf8()) Use(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr));
  }
  ~UserCharacterType() { Use(nullptr); }
  UserCharacterType(const UserCharacterType&) = delete;
  UserCharacterType& operator=(const UserCharacterType&) = delete;

 private:
  void Use(locale_t locale) {
    uselocale(locale != nullptr ? locale : LC_GLOBAL_LOCALE);
    if (used_ != nullptr) freelocale(used_);
    used_ = locale;
  }
  locale_t used_ = nullptr;
};

// Raw input: every byte as it comes, no signals from keys (Ctrl-C is a
// character), no echo, CR kept as CR; no newline translation on output.
termios ProgramSettings(termios settings) {
  settings.c_iflag &= ~(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
  settings.c_oflag &= ~ONLCR;
  settings.c_lflag &= ~(ICANON | ISIG | IEXTEN | ECHO);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

void WriteAll(const std::string& bytes) {
  mkt::WriteAll(bytes.data(), bytes.size());
}

[[noreturn]] void TerminalLost() {
  throw std::runtime_error("the terminal was lost");
}

bool consoleAlive = false;

}  // namespace

// Built once the terminal description is loaded.
struct TerminalConsole::Terminal {
  TerminalCapabilities caps = ReadTerminalCapabilities();
  TerminalGlyphs glyphs = BuildTerminalGlyphs(caps, CodesetIsUtf8());
  TerminalStrings strings{caps};
  KeyDecoder decoder{TerminalString};
  std::vector<Key> keys;  // decoded; those from nextKey on not yet handed out
  std::size_t nextKey = 0;
  std::vector<Key> decoded;
  ShownScreen shown;
  int lines = 25;
  int columns = 80;
  bool sizeChanged = true;
  bool tooSmall = false;
  std::string pending;  // bytes that go out with the next update (the bell)
  std::string out;      // the update being sent, kept for the next one's bytes
  // When a read last left nothing behind (it took fewer bytes than it could),
  // or a poll found nothing: for a moment after it, a poll is answered
  // without asking the kernel again.
  std::optional<Clock::time_point> drainedAt;

  void ReadSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      lines = size.ws_row;
      columns = size.ws_col;
    } else {
      lines = caps.rows;
      columns = caps.width;
    }
  }

  // Plain attributes, the terminal's own colours, cursor to the last line and
  // visible, keypad back to normal, main screen back: the terminal as a
  // shell expects to find it. Sent on every way out.
  void UpdateRestoreBytes() const {
    std::string bytes = caps.rmacs + caps.op + caps.sgr0;
    bytes += WithParameters(caps.cup, lines > 0 ? lines - 1 : 0, 0);
    bytes += caps.cnorm + caps.rmkx + caps.rmcup;
    SetTerminalRestoreBytes(bytes, TakeOverBytes());
  }

  // Full-screen mode, line drawing set up, keypad in application mode.
  std::string TakeOverBytes() const { return caps.enacs + caps.smcup + caps.smkx; }

  TerminalScreen Screen() { return {caps, glyphs, strings, columns, lines}; }

  void Flush(Console& console) {
    out.assign(pending);
    pending.clear();
    if (TakeResized()) sizeChanged = true;
    if (sizeChanged) {
      sizeChanged = false;
      ReadSize();
      tooSmall = lines < kScreenRows || columns < kScreenColumns;
      UpdateRestoreBytes();
      shown.valid = false;
      if (tooSmall) TooSmallNotice(Screen(), lines, shown, out);
    }
    if (!tooSmall) {
      UpdateScreen(Screen(), shown, console.Screen(),
                   {console.CursorRow(), console.CursorColumn(), console.CursorVisible()}, out);
    }
    // Sent, or to be painted afresh once the terminal is large enough.
    console.Screen().TakeChangedRows();
    if (!out.empty()) WriteAll(out);
  }

  // Waits until the terminal has bytes (read, true), a signal came, or the
  // time is up (negative: no limit; `until`: when a limit ends). A watched
  // descriptor that is ready runs its function and ends the wait as a
  // time-out would. A wait that may is a plain read, which every signal and
  // the limit's timer can end.
  bool WaitForInput(int milliseconds, std::optional<Clock::time_point> until, int watched,
                    const std::function<void()>& watchReady) {
    if (milliseconds != 0 && WaitInRead(watched, milliseconds > 0)) {
      if (!BeginReadWait(milliseconds > 0 ? until : std::nullopt)) return false;
      const bool got = ReadInput();
      EndWait();
      return got;
    }
    if (!BeginWait()) return false;
    pollfd input[2] = {{STDIN_FILENO, POLLIN, 0}, {watched, POLLIN, 0}};
    timespec limit{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    const int ready =
        ppoll(input, watched >= 0 ? 2 : 1, milliseconds < 0 ? nullptr : &limit, WaitSignalMask());
    EndWait();
    if (ready < 0 && errno != EINTR && errno != EAGAIN) TerminalLost();
    if (ready > 0 && watched >= 0 && (input[1].revents & POLLIN) != 0) watchReady();
    return ready > 0 && (input[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && ReadInput();
  }

  // One read of whatever has arrived, or of the next bytes to come; false
  // when a signal came first.
  bool ReadInput() {
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      const Clock::time_point now = Clock::now();
      decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), now, decoded);
      drainedAt.reset();
      if (static_cast<std::size_t>(n) < sizeof buffer) drainedAt = now;
      return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      TerminalLost();  // end of file, or a hang-up (EIO)
    }
    return false;
  }
};

TerminalConsole::TerminalConsole() {
  if (consoleAlive) throw std::runtime_error("the terminal is already in use");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  // Only the character type: numbers and dates are read and written in the
  // program's own fixed format, never in the user's.
  const UserCharacterType characterType;

  const char* type = std::getenv("TERM");
  const std::string typeShown = "terminal type \"" + VisibleText(type ? type : "") + "\"";
  if (!LoadTerminalDescription()) throw std::runtime_error("unknown " + typeShown);
  // Every screen is drawn by placing the cursor; without that it comes out
  // as a stream of text.
  if (TerminalString("cup").empty()) {
    UnloadTerminalDescription();
    throw std::runtime_error(typeShown + " cannot place the cursor");
  }
  terminal_ = std::make_unique<Terminal>();
  Terminal& t = *terminal_;

  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    UnloadTerminalDescription();
    throw std::runtime_error("cannot read the terminal settings");
  }
  const termios program = ProgramSettings(saved);
  try {
    InstallTerminalSignals(saved, program);
  } catch (...) {
    UnloadTerminalDescription();
    throw;
  }
  t.ReadSize();
  t.UpdateRestoreBytes();
  tcsetattr(STDIN_FILENO, TCSANOW, &program);
  WriteAll(t.TakeOverBytes());
  consoleAlive = true;
}

TerminalConsole::~TerminalConsole() {
  RestoreTerminalAndRemoveSignals();
  UnloadTerminalDescription();
  consoleAlive = false;
}

void TerminalConsole::Beep(int, double) {
  terminal_->pending += terminal_->caps.bel.empty() ? "\a" : terminal_->caps.bel;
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
  return terminal_->caps.colors;
}

void TerminalConsole::Flush() {
  terminal_->Flush(*this);
}

std::optional<Key> TerminalConsole::ReadKey(int timeoutMs) {
  Terminal& t = *terminal_;
  // Every wait of the program starts here, once the screen is sent: the
  // place for anything else to be done before the program sleeps.
  if (timeoutMs != 0) Flush();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (!t.decoded.empty()) {
      t.keys.insert(t.keys.end(), t.decoded.begin(), t.decoded.end());
      t.decoded.clear();
    }
    if (t.nextKey < t.keys.size()) {
      const Key key = t.keys[t.nextKey++];
      if (t.nextKey == t.keys.size()) {
        t.keys.clear();  // kept for the next keys: the queue never allocates again
        t.nextKey = 0;
      }
      return key;
    }
    if (StopIfAsked()) {
      // After a stop the terminal is in an unknown state and may show anything.
      t.shown.Forget();
      t.sizeChanged = true;
      if (timeoutMs != 0) Flush();
    }
    if (TakeResized()) t.sizeChanged = true;
    WakeWhenReadable(WatchDescriptor());
    if (TakeWatchReady()) RunWatch();
    if (timeoutMs != 0 && t.sizeChanged) Flush();
    const Clock::time_point now = Clock::now();
    t.decoder.Expire(now, t.decoded);
    if (!t.decoded.empty()) continue;
    if (timeoutMs > 0 && now >= deadline && !t.decoder.Deadline()) return std::nullopt;
    // Wait for the caller's time, or until what the decoder holds is due.
    std::optional<Clock::time_point> until;
    if (timeoutMs > 0 && now < deadline) until = deadline;
    if (std::optional<Clock::time_point> due = t.decoder.Deadline()) {
      if (!until || *due < *until) until = due;
    }
    int wait = -1;
    if (timeoutMs == 0) {
      wait = 0;
    } else if (until) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    // The polls right after a key (for keys typed ahead of it) ask the
    // kernel once a key at most; a loop that keeps polling asks again soon.
    if (timeoutMs == 0 && t.drainedAt && now - *t.drainedAt < kDrainedFor) return std::nullopt;
    if (!t.WaitForInput(wait, until, WatchDescriptor(), [this] { RunWatch(); }) && timeoutMs == 0) {
      t.drainedAt = Clock::now();
      return std::nullopt;
    }
  }
}

}  // namespace mkt
