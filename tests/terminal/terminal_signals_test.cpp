#include "terminal/terminal_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace mkt {
namespace {

using Clock = std::chrono::steady_clock;

// A pipe whose write end a child process writes one byte into after
// `afterMs`: a read of it that nothing interrupts ends then.
class LateByte {
 public:
  explicit LateByte(int afterMs) {
    if (pipe(ends_) != 0) ADD_FAILURE() << "no pipe";
    child_ = fork();
    if (child_ == 0) {
      usleep(static_cast<useconds_t>(afterMs) * 1000);
      const char byte = 'x';
      _exit(write(ends_[1], &byte, 1) == 1 ? 0 : 1);
    }
    close(ends_[1]);
  }
  ~LateByte() {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    close(ends_[0]);
  }
  LateByte(const LateByte&) = delete;
  LateByte& operator=(const LateByte&) = delete;
  int ReadEnd() const { return ends_[0]; }

 private:
  int ends_[2] = {-1, -1};
  pid_t child_ = -1;
};

class TerminalSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    termios settings{};
    tcgetattr(STDIN_FILENO, &settings);
    InstallTerminalSignals(settings, settings);
  }
  void TearDown() override { RestoreTerminalAndRemoveSignals(); }
};

// The console's wait: a plain read bracketed by BeginWait and EndWait. The
// result of the read, or -2 when the wait did not begin.
ssize_t WaitInReadOf(int fd, bool signalAfterLook, int sig) {
  if (!BeginWait()) return -2;
  if (signalAfterLook) raise(sig);  // lands after the flags were looked at
  char byte = 0;
  const ssize_t n = read(fd, &byte, 1);
  const int error = errno;
  EndWait();
  errno = error;
  return n;
}

struct WakeCase {
  int sig;
  bool (*take)();
};

// A signal that comes between the last look at the flags and the read, and one
// that comes before that look: neither waits for the next byte.
TEST_F(TerminalSignalsTest, ASignalJustBeforeTheReadEndsItWithinAMoment) {
  ASSERT_TRUE(WaitInRead(-1, false));
  const WakeCase cases[] = {{SIGWINCH, TakeResized}, {SIGIO, TakeWatchReady}};
  for (const WakeCase& wake : cases) {
    SCOPED_TRACE(wake.sig);
    TakeWatchReady();
    {
      const LateByte late(10000);
      const Clock::time_point start = Clock::now();
      EXPECT_EQ(WaitInReadOf(late.ReadEnd(), true, wake.sig), -1);
      EXPECT_EQ(errno, EINTR);
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
      EXPECT_TRUE(wake.take());
      EXPECT_FALSE(wake.take());
    }
    raise(wake.sig);
    EXPECT_EQ(WaitInReadOf(-1, false, wake.sig), -2);
    EXPECT_TRUE(wake.take());
    // Once the flag is taken nothing more cuts a wait short.
    const LateByte late(200);
    EXPECT_EQ(WaitInReadOf(late.ReadEnd(), false, wake.sig), 1);
  }
}

// A time limit that passes between the look at the flags and the read, and
// one that passed before the look: neither waits for the next byte.
TEST_F(TerminalSignalsTest, ALimitPassingJustBeforeTheReadEndsItWithinAMoment) {
  ASSERT_TRUE(WaitInRead(-1, true));
  for (const bool afterLook : {true, false}) {
    SCOPED_TRACE(afterLook);
    const LateByte late(10000);
    const Clock::time_point start = Clock::now();
    const Clock::time_point limit = start + std::chrono::milliseconds(5);
    if (!afterLook) {
      while (Clock::now() < limit + std::chrono::milliseconds(5)) {
      }
    }
    ssize_t n = -2;
    if (BeginReadWait(limit)) {
      while (Clock::now() < limit + std::chrono::milliseconds(5)) {
      }
      char byte = 0;
      n = read(late.ReadEnd(), &byte, 1);
      EndWait();
    }
    // Cut short (-1) or not begun (-2), whichever the machine's timing gave.
    EXPECT_NE(n, 1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  }
}

}  // namespace
}  // namespace mkt
