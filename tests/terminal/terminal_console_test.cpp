#include "terminal/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace mkt {
namespace {

using Clock = std::chrono::steady_clock;

// One timed wait of the console, in the order given: its time limit, when the
// test types a key into it (negative: never), and what it must come to.
struct TimedWait {
  const char* what;
  int limitMs;
  int typeAfterMs;
  bool keyed;
  int atLeastMs;
  int belowMs;
};

// Each wait begins just after the one before: the limit's timer is still set
// for the earlier wait's limit when the next asks for its own.
constexpr TimedWait kWaits[] = {
    {"nothing typed: ends at its limit", 300, -1, false, 300, 20000},
    {"a key typed before the limit is read", 1000, 50, true, 0, 1000},
    {"a later limit than the one set still waits for the later", 1500, -1, false, 1500, 20000},
    {"a key, the timer set for a limit far ahead", 30000, 50, true, 0, 20000},
    {"an earlier limit than the one set", 200, -1, false, 200, 20000},
    // Then a slow call, in which the limit this wait set passes.
    {"a key, the timer left set for the limit", 1000, 50, true, 0, 1000},
};

// What the program does after a wait a key ended, while the limit's timer is
// still set: a read that blocks for longer. Reports whether it got its byte.
void SlowCallAfterTheWaits(int report) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) _exit(4);
  if (fork() == 0) {
    usleep(2500000);  // well past the limit, however late the key came
    if (write(pipeEnds[1], "x", 1) != 1) _exit(4);
    _exit(0);
  }
  char byte = 0;
  const ssize_t got = read(pipeEnds[0], &byte, 1);
  char line[32];
  const int length = std::snprintf(line, sizeof line, "slow %d\n", static_cast<int>(got));
  if (write(report, line, static_cast<std::size_t>(length)) != length) _exit(3);
  wait(nullptr);
}

// The console's side, in a child whose terminal is the pty: before each
// wait a 'b' on `report`, after it the milliseconds it took and the key.
[[noreturn]] void RunWaits(const char* slaveName, int report) {
  setsid();
  const int slave = open(slaveName, O_RDWR);  // the child's controlling terminal
  if (slave < 0) _exit(2);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  setenv("TERM", "vt100", 1);
  {
    TerminalConsole console;
    for (const TimedWait& wait : kWaits) {
      if (write(report, "b", 1) != 1) _exit(3);
      const Clock::time_point start = Clock::now();
      const bool keyed = console.WaitForKey(wait.limitMs);
      const auto took =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      const char key = keyed ? console.WaitKey().character : '-';
      char line[64];
      const int length = std::snprintf(line, sizeof line, "%lld %c\n", static_cast<long long>(took),
                                       key != 0 ? key : '?');
      if (write(report, line, static_cast<std::size_t>(length)) != length) _exit(3);
    }
    SlowCallAfterTheWaits(report);
  }
  _exit(0);
}

// The typist's side: types each wait's key when it is due and reads away what
// the console sends. A wait that is still going long after it should have
// ended gets a '!', so a wait that would never end shows as one that failed.
std::string TypeAndCollect(int master, int report) {
  std::string reported;
  std::size_t begun = 0;
  constexpr Clock::time_point kNever = Clock::time_point::max();
  Clock::time_point typeAt = kNever;
  Clock::time_point rescueAt = Clock::now() + std::chrono::seconds(30);
  for (;;) {
    pollfd fds[2] = {{master, POLLIN, 0}, {report, POLLIN, 0}};
    poll(fds, 2, 10);
    char buffer[4096];
    if ((fds[0].revents & POLLIN) != 0 && read(master, buffer, sizeof buffer) <= 0) break;
    if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      const ssize_t n = read(report, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] != 'b') {
          reported += buffer[i];
          continue;
        }
        const TimedWait& wait = kWaits[begun++];
        typeAt = kNever;
        if (wait.typeAfterMs >= 0)
          typeAt = Clock::now() + std::chrono::milliseconds(wait.typeAfterMs);
        rescueAt = Clock::now() + std::chrono::seconds(30);
      }
    }
    const Clock::time_point now = Clock::now();
    if (now >= typeAt) {
      typeAt = kNever;
      if (write(master, "a", 1) != 1) ADD_FAILURE() << "the key could not be typed";
    }
    if (now >= rescueAt) {
      rescueAt = now + std::chrono::seconds(30);
      if (write(master, "!", 1) != 1) break;  // the console is gone
    }
  }
  return reported;
}

// Real signals, a real timer and a real terminal: the console's timed waits,
// plain reads whose limit a timer keeps, end at their limits and hand out
// the keys typed before them.
TEST(TerminalConsoleTest, ATimedWaitEndsAtItsLimitAndReadsAKeyTypedBeforeIt) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const winsize size{25, 80, 0, 0};
  ioctl(master, TIOCSWINSZ, &size);
  const std::string slaveName = ptsname(master);
  // Held open here too, so the terminal does not hang up before the child
  // opens it or after it ends.
  const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    close(slave);
    RunWaits(slaveName.c_str(), report[1]);
  }
  close(report[1]);
  const std::string reported = TypeAndCollect(master, report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  close(report[0]);
  close(slave);
  close(master);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  std::vector<std::pair<long long, char>> results;
  long long took = 0;
  char key = 0;
  for (const char* at = reported.c_str(); std::sscanf(at, "%lld %c", &took, &key) == 2;) {
    results.emplace_back(took, key);
    at = std::strchr(at, '\n') + 1;
  }
  ASSERT_EQ(results.size(), std::size(kWaits)) << reported;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const TimedWait& wait = kWaits[i];
    SCOPED_TRACE(wait.what);
    EXPECT_EQ(results[i].second, wait.keyed ? 'a' : '-');
    EXPECT_GE(results[i].first, wait.atLeastMs);
    EXPECT_LT(results[i].first, wait.belowMs);
  }
  // The timer going off later does not cut short what the program does then.
  EXPECT_NE(reported.find("slow 1\n"), std::string::npos) << reported;
}

}  // namespace
}  // namespace mkt
