#include "terminal/terminal_signals.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "codepage/visible_text.h"

namespace mkt {
namespace {

// A handler can reach no object, so what it needs lives here. It is filled
// with every signal blocked and only read by the handlers.
struct RestoreState {
  volatile std::sig_atomic_t active = 0;
  volatile std::sig_atomic_t resumed = 0;
  volatile std::sig_atomic_t resized = 0;
  termios saved{};
  termios program{};
  char bytes[512] = {};
  std::size_t length = 0;
  char resumeBytes[128] = {};
  std::size_t resumeLength = 0;
};
RestoreState state;

// Every signal whose default action ends the program.
constexpr std::array<int, 17> kEndSignals = {
    SIGHUP,  SIGTERM,   SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,
};

struct Installed {
  std::array<struct sigaction, kEndSignals.size()> oldEnd{};
  struct sigaction oldStop {};
  struct sigaction oldResize {};
  sigset_t oldMask{};
  sigset_t waitMask{};
  std::terminate_handler oldTerminate = nullptr;
};
Installed installed;

void GiveTerminalBack() {
  WriteAll(state.bytes, state.length);
  tcsetattr(STDIN_FILENO, TCSANOW, &state.saved);
}

void RestoreOnce() {
  if (!state.active) return;
  state.active = 0;
  GiveTerminalBack();
}

// Ends the program by `sig` itself, with its default action (a core dump
// where that is the default).
void EndBySignal(int sig) {
  struct sigaction fallback {};
  sigemptyset(&fallback.sa_mask);
  fallback.sa_handler = SIG_DFL;
  sigaction(sig, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // not reached: the default action of each of them ends the program
}

void OnEndSignal(int sig) {
  RestoreOnce();
  EndBySignal(sig);
}

// Ctrl-Z from a shell's job control (or kill -TSTP): the terminal goes back
// while the program is stopped and is taken over again when it continues.
void OnStopSignal(int sig) {
  const int savedErrno = errno;
  const bool active = state.active != 0;
  if (active) GiveTerminalBack();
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
  if (active && state.active) {
    tcsetattr(STDIN_FILENO, TCSANOW, &state.program);
    WriteAll(state.resumeBytes, state.resumeLength);
    state.resumed = 1;
  }
  errno = savedErrno;
}

void OnResize(int) {
  state.resized = 1;
}

void OnTerminate() {
  RestoreOnce();
  if (std::exception_ptr error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "marktally: fatal error: %s\n", VisibleText(e.what()).c_str());
    } catch (...) {
      std::fprintf(stderr, "marktally: fatal error\n");
    }
  }
  std::abort();
}

void Install(int sig, void (*handler)(int), int flags, struct sigaction* old) {
  struct sigaction action {};
  sigfillset(&action.sa_mask);  // one handler at a time
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigaction(sig, &action, old);
}

}  // namespace

void WriteAll(const char* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = write(STDOUT_FILENO, bytes + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

void InstallTerminalSignals(const termios& saved, const termios& program) {
  if (state.active) throw std::runtime_error("the terminal is already in use");
  state.saved = saved;
  state.program = program;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], nullptr, &installed.oldEnd[i]);
    // Only where the signal would end the program: left alone when ignored
    // (nohup, a background job's interrupt) or handled by a tool that runs
    // the program (a profiler, a sanitizer).
    if ((installed.oldEnd[i].sa_flags & SA_SIGINFO) != 0 ||
        installed.oldEnd[i].sa_handler != SIG_DFL) {
      continue;
    }
    Install(kEndSignals[i], OnEndSignal, 0, nullptr);
  }
  // Not restarting: a wait for a key returns, so the screen is repainted at
  // once. The stop signal is left alone when ignored (so a shell without job
  // control may start us).
  sigaction(SIGTSTP, nullptr, &installed.oldStop);
  if (installed.oldStop.sa_handler == SIG_DFL) Install(SIGTSTP, OnStopSignal, 0, nullptr);
  Install(SIGWINCH, OnResize, 0, &installed.oldResize);
  // Blocked but while waiting, so neither comes between looking at its flag
  // and starting to wait.
  sigset_t waitSignals;
  sigemptyset(&waitSignals);
  sigaddset(&waitSignals, SIGTSTP);
  sigaddset(&waitSignals, SIGWINCH);
  sigprocmask(SIG_BLOCK, &waitSignals, &installed.oldMask);
  installed.waitMask = installed.oldMask;
  sigdelset(&installed.waitMask, SIGTSTP);
  sigdelset(&installed.waitMask, SIGWINCH);
  installed.oldTerminate = std::set_terminate(OnTerminate);
  state.active = 1;
}

void SetTerminalRestoreBytes(const std::string& restore, const std::string& resume) {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  state.length = std::min(restore.size(), sizeof state.bytes);
  std::memcpy(state.bytes, restore.data(), state.length);
  state.resumeLength = std::min(resume.size(), sizeof state.resumeBytes);
  std::memcpy(state.resumeBytes, resume.data(), state.resumeLength);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void RestoreTerminalAndRemoveSignals() {
  // Restored before the handlers go: a signal meanwhile still gives the
  // terminal back itself.
  RestoreOnce();
  std::set_terminate(installed.oldTerminate);
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], &installed.oldEnd[i], nullptr);
  }
  sigaction(SIGTSTP, &installed.oldStop, nullptr);
  sigaction(SIGWINCH, &installed.oldResize, nullptr);
  sigprocmask(SIG_SETMASK, &installed.oldMask, nullptr);
}

const sigset_t& WaitSignalMask() {
  return installed.waitMask;
}

bool TakeResumed() {
  if (!state.resumed) return false;
  state.resumed = 0;
  return true;
}

bool TakeResized() {
  if (!state.resized) return false;
  state.resized = 0;
  return true;
}

}  // namespace mkt
