#include "devices/print_queue.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "devices/printer_device.h"

extern char** environ;

namespace mkt {
namespace {

constexpr int kWaitStepMs = 10;

// Ends the job's input; lp reads its end of file and sends the job.
void CloseInput(PrintQueueJob& job) {
  if (job.input >= 0) ::close(job.input);
  job.input = -1;
}

// The exit status, or -1 while lp still runs.
int Reap(PrintQueueJob& job, bool wait) {
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(job.pid, &status, wait ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return -1;
  job.pid = -1;
  // Someone else reaped it (SIGCHLD ignored by whoever started us): nothing more to know.
  if (got < 0) return 0;
  return status;
}

}  // namespace

std::string PrintQueueDestination() {
  for (const char* name : {"LPDEST", "PRINTER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::vector<std::string> PrintQueueArguments(bool raw, const std::string& destination) {
  std::vector<std::string> arguments;
  if (raw) arguments.insert(arguments.end(), {"-o", "raw"});
  // "-d" and the name as two arguments: lp takes the next one as the name
  // whatever it looks like, so a name cannot pass for an option.
  if (!destination.empty()) arguments.insert(arguments.end(), {"-d", destination});
  return arguments;
}

int StartPrintQueue(const std::vector<std::string>& arguments, PrintQueueJob& job) {
  job = PrintQueueJob{};
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return kDeviceUnavailable;
  // Only our end waits with a time-out; lp reads its end the ordinary way.
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);

  // lp starts with no signal held back or ignored, whatever the program does with them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  std::string name = "lp";
  argv.push_back(name.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int error = ::posix_spawnp(&pid, "lp", &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  if (error != 0) {
    ::close(ends[1]);
    return kDeviceUnavailable;
  }
  job.pid = pid;
  job.input = ends[1];
  return 0;
}

int FinishPrintQueue(PrintQueueJob& job, int timeoutMs) {
  CloseInput(job);
  if (job.pid < 0) return 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status;
  while ((status = Reap(job, false)) < 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      StopPrintQueue(job);
      return kPrinterNotConnected;
    }
    ::poll(nullptr, 0, kWaitStepMs);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : kPrinterFailure;
}

void StopPrintQueue(PrintQueueJob& job) {
  CloseInput(job);
  if (job.pid < 0) return;
  ::kill(job.pid, SIGKILL);
  Reap(job, true);
}

}  // namespace mkt
