#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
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
  volatile std::sig_atomic_t stopAsked = 0;
  volatile std::sig_atomic_t resized = 0;
  volatile std::sig_atomic_t watchReady = 0;
  // Between the console's last look at the flags and the end of its read.
  volatile std::sig_atomic_t waiting = 0;
  // The limit's timer went off, and whether the wait under way ends then.
  volatile std::sig_atomic_t limitPassed = 0;
  volatile std::sig_atomic_t limitKept = 0;
  timer_t nudge{};
  bool nudgeMade = false;
  timer_t limit{};
  bool limitMade = false;
  int watchFd = -1;  // the descriptor that raises SIGIO when it has something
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
  struct sigaction oldWatch {};
  struct sigaction oldNudge {};
  struct sigaction oldLimit {};
  sigset_t oldMask{};
  sigset_t waitMask{};
  std::terminate_handler oldTerminate = nullptr;
};
Installed installed;

// What the limit's timer is set for (none: not set); only the console's
// thread reads it.
std::optional<LimitClock::time_point> limitSetFor;

// The signals of the nudge and limit timers; glibc keeps the first real-time ones.
int NudgeSignal() {
  return SIGRTMIN + 1;
}
int LimitSignal() {
  return SIGRTMIN + 2;
}

bool Pending() {
  return state.stopAsked != 0 || state.resized != 0 || state.watchReady != 0 ||
         (state.limitKept != 0 && state.limitPassed != 0);
}

// A read that began just after the console looked at the flags would sleep
// through what a handler noted meanwhile: the nudge interrupts it within a
// millisecond (its handler restarts nothing), and goes on doing so until the
// console has taken the flags.
void ArmNudge(long nanoseconds) {
  if (!state.nudgeMade) return;
  itimerspec in{};
  in.it_value.tv_nsec = nanoseconds;
  timer_settime(state.nudge, 0, &in, nullptr);
}

void NudgeIfWaiting(long nanoseconds = 1000000) {
  const int savedErrno = errno;
  if (state.waiting) ArmNudge(nanoseconds);
  errno = savedErrno;
}

void OnNudge(int) {
  if (state.waiting && Pending()) NudgeIfWaiting();
}

// The limit's timer may go off after the wait it was set for ended (it is
// left set through a burst of keys), in a file's fsync say: its signal
// restarts what it lands in, and the nudge, at once, ends the read of a wait
// (and goes on doing so until the console has taken the flag).
void OnLimit(int) {
  state.limitPassed = 1;
  if (state.limitKept) NudgeIfWaiting(1);
}

// Set at every key of a burst, the limit would cost a system call a key:
// the timer is moved only for a limit before the one it is set for.
void KeepLimit(std::optional<LimitClock::time_point> limit) {
  state.limitPassed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // Set for a time now past, it has gone off (its signal, if still to come,
  // ends a wait early: the console then waits again).
  if (limitSetFor && *limitSetFor <= LimitClock::now()) limitSetFor.reset();
  if (!limit || !limitSetFor || *limit < *limitSetFor) {
    itimerspec in{};
    if (limit) {
      const auto ns =
          std::chrono::duration_cast<std::chrono::nanoseconds>(limit->time_since_epoch()).count();
      in.it_value.tv_sec = ns / 1000000000;
      in.it_value.tv_nsec = ns % 1000000000;
    }
    if (state.limitMade && (limit || limitSetFor)) {
      timer_settime(state.limit, TIMER_ABSTIME, &in, nullptr);
    }
    limitSetFor = limit;
  }
  state.limitKept = limit ? 1 : 0;
}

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

// Every handler below only notes what came: the console acts on it at its
// next wait, never in the middle of sending the screen.
void OnStopSignal(int) {
  state.stopAsked = 1;
  NudgeIfWaiting();
}

void OnResize(int) {
  state.resized = 1;
  NudgeIfWaiting();
}

void OnWatchReady(int) {
  state.watchReady = 1;
  NudgeIfWaiting();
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
  // The stop signal is left alone when ignored (so a shell without job
  // control may start us). These three restart what they interrupt: a wait
  // learns of them through the nudge.
  sigaction(SIGTSTP, nullptr, &installed.oldStop);
  if (installed.oldStop.sa_handler == SIG_DFL) Install(SIGTSTP, OnStopSignal, SA_RESTART, nullptr);
  Install(SIGWINCH, OnResize, SA_RESTART, &installed.oldResize);
  Install(SIGIO, OnWatchReady, SA_RESTART, &installed.oldWatch);
  Install(NudgeSignal(), OnNudge, 0, &installed.oldNudge);
  Install(LimitSignal(), OnLimit, SA_RESTART, &installed.oldLimit);
  sigevent timer{};
  timer.sigev_notify = SIGEV_SIGNAL;
  timer.sigev_signo = NudgeSignal();
  state.nudgeMade = timer_create(CLOCK_MONOTONIC, &timer, &state.nudge) == 0;
  timer.sigev_signo = LimitSignal();
  state.limitMade = timer_create(CLOCK_MONOTONIC, &timer, &state.limit) == 0;
  // Without the nudge they are let through only while waiting (WaitSignalMask),
  // so none comes between looking at its flag and starting to wait.
  sigset_t waitSignals;
  sigemptyset(&waitSignals);
  if (!state.nudgeMade) {
    for (int sig : {SIGTSTP, SIGWINCH, SIGIO}) sigaddset(&waitSignals, sig);
  }
  sigprocmask(SIG_BLOCK, &waitSignals, &installed.oldMask);
  installed.waitMask = installed.oldMask;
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
  if (state.watchFd >= 0) {
    fcntl(state.watchFd, F_SETFL, fcntl(state.watchFd, F_GETFL) & ~O_ASYNC);
    state.watchFd = -1;
  }
  if (state.nudgeMade) timer_delete(state.nudge);
  state.nudgeMade = false;
  if (state.limitMade) timer_delete(state.limit);
  state.limitMade = false;
  limitSetFor.reset();
  sigaction(SIGTSTP, &installed.oldStop, nullptr);
  sigaction(SIGWINCH, &installed.oldResize, nullptr);
  sigaction(SIGIO, &installed.oldWatch, nullptr);
  sigaction(NudgeSignal(), &installed.oldNudge, nullptr);
  sigaction(LimitSignal(), &installed.oldLimit, nullptr);
  sigprocmask(SIG_SETMASK, &installed.oldMask, nullptr);
  state.stopAsked = 0;
  state.resized = 0;
  state.watchReady = 0;
  state.limitPassed = 0;
  state.limitKept = 0;
}

void WakeWhenReadable(int fd) {
  if (fd == state.watchFd || fd < 0) return;
  if (fcntl(fd, F_SETOWN, getpid()) != 0) return;
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_ASYNC) != 0) return;
  state.watchFd = fd;
  // What was there before the signal was asked for is handed out at once.
  state.watchReady = 1;
}

bool WaitInRead(int watched, bool limited) {
  return state.nudgeMade && (state.limitMade || !limited) &&
         (watched < 0 || watched == state.watchFd);
}

const sigset_t* WaitSignalMask() {
  return state.nudgeMade ? nullptr : &installed.waitMask;
}

bool BeginWait() {
  state.waiting = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!Pending()) return true;
  EndWait();
  return false;
}

void EndWait() {
  state.waiting = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // A nudge armed meanwhile stops here, before it can cut short anything else.
  if (Pending()) ArmNudge(0);
  state.limitKept = 0;
}

bool BeginReadWait(std::optional<LimitClock::time_point> limit) {
  KeepLimit(limit);
  return BeginWait();
}

bool StopIfAsked() {
  if (!state.stopAsked) return false;
  state.stopAsked = 0;
  if (!state.active) return false;
  GiveTerminalBack();
  struct sigaction stop {
  }, ours{};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t only, old;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, &old);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  if (!state.active) return false;
  tcsetattr(STDIN_FILENO, TCSANOW, &state.program);
  WriteAll(state.resumeBytes, state.resumeLength);
  return true;
}

bool TakeResized() {
  if (!state.resized) return false;
  state.resized = 0;
  return true;
}

bool TakeWatchReady() {
  if (!state.watchReady) return false;
  state.watchReady = 0;
  return true;
}

}  // namespace mkt
