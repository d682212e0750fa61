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
#include <cstring>
#include <string_view>

#include "devices/printer_device.h"

extern char** environ;

namespace mkt {
namespace {

constexpr int kWaitStepMs = 10;

void CloseEnd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Ends the job's input; lp reads its end of file and sends the job.
void CloseInput(PrintQueueJob& job) {
  CloseEnd(job.input);
}

// Takes what the tool has written on one of its outputs, keeping the first
// kMostKept bytes; closes our end at its end of file.
void ReadSome(int& fd, std::string& kept) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      const std::size_t room = kMostKept - std::min(kMostKept, kept.size());
      kept.append(buffer, std::min(room, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) CloseEnd(fd);
    return;
  }
}

void ReadOutputs(PrintQueueJob& job, int waitMs) {
  pollfd ends[2] = {{job.output, POLLIN, 0}, {job.errors, POLLIN, 0}};
  if (job.output < 0 && job.errors < 0) {
    if (waitMs > 0) ::poll(nullptr, 0, waitMs);
    return;
  }
  if (::poll(ends, 2, waitMs) <= 0) return;
  if (job.output >= 0 && ends[0].revents != 0) ReadSome(job.output, job.said);
  if (job.errors >= 0 && ends[1].revents != 0) ReadSome(job.errors, job.saidErrors);
}

// The exit status, or -1 while the tool still runs.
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

void Forget(PrintQueueJob& job) {
  CloseInput(job);
  CloseEnd(job.output);
  CloseEnd(job.errors);
}

// Waits, at most timeoutMs, for the tool to end, reading its outputs. Its
// exit status, or -1 when it was still running (it is then ended).
int WaitForTool(PrintQueueJob& job, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (job.pid >= 0 && (status = Reap(job, false)) < 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      StopPrintQueue(job);
      return -1;
    }
    ReadOutputs(job, kWaitStepMs);
  }
  // What it wrote just before it ended; a child it left behind may hold the
  // pipes open, so this does not wait.
  if (job.output >= 0) ReadSome(job.output, job.said);
  if (job.errors >= 0) ReadSome(job.errors, job.saidErrors);
  Forget(job);
  return status;
}

// The environment with LC_ALL=C in place of the user's.
std::vector<char*> ToolEnvironment() {
  static char cLocale[] = "LC_ALL=C";
  std::vector<char*> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "LC_ALL=", 7) != 0) variables.push_back(*entry);
  }
  variables.push_back(cLocale);
  variables.push_back(nullptr);
  return variables;
}

bool MakePipe(int ends[2], bool nonBlockingEnd) {
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  ::fcntl(ends[nonBlockingEnd ? 1 : 0], F_SETFL,
          ::fcntl(ends[nonBlockingEnd ? 1 : 0], F_GETFL) | O_NONBLOCK);
  return true;
}

// Starts a tool found on PATH, its outputs into pipes of ours; with input, a
// pipe for its standard input too (else /dev/null). 0, or kDeviceUnavailable.
int StartTool(const char* name, const std::vector<std::string>& arguments, bool input,
              PrintQueueJob& job) {
  job = PrintQueueJob{};
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  // Only our ends are non-blocking; the tool reads and writes the ordinary way.
  const bool made = (!input || MakePipe(in, true)) && MakePipe(out, false) && MakePipe(err, false);
  if (!made) {
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return kDeviceUnavailable;
  }

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (input) {
    posix_spawn_file_actions_adddup2(&files, in[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);

  // The tool starts with no signal held back or ignored, whatever the program does with them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  std::string program = name;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> environment = ToolEnvironment();

  pid_t pid = -1;
  const int error =
      ::posix_spawnp(&pid, name, &files, &attributes, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  for (int fd : {in[0], out[1], err[1]}) {
    if (fd >= 0) ::close(fd);
  }
  job.input = in[1];
  job.output = out[0];
  job.errors = err[0];
  if (error != 0) {
    Forget(job);
    return kDeviceUnavailable;
  }
  job.pid = pid;
  return 0;
}

// A tool without input, run to its end; its standard output, or empty when
// it could not run or did not end well in time.
std::string AskTool(const char* name, const std::vector<std::string>& arguments, int timeoutMs) {
  PrintQueueJob tool;
  if (StartTool(name, arguments, false, tool) != 0) return {};
  const int status = WaitForTool(tool, timeoutMs);
  if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return tool.said;
}

bool Says(const std::string& text, const char* words) {
  return text.find(words) != std::string::npos;
}

}  // namespace

std::string PrintQueueDestination() {
  for (const char* name : {"LPDEST", "PRINTER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::vector<std::string> PrintQueueArguments(bool raw, const std::vector<std::string>& options,
                                             const std::string& destination) {
  std::vector<std::string> arguments;
  if (raw) {
    arguments.insert(arguments.end(), {"-o", "raw"});
  } else {
    // Said rather than guessed from the first bytes, so the text filter takes it.
    arguments.insert(arguments.end(), {"-o", "document-format=text/plain"});
    for (const std::string& option : options) arguments.insert(arguments.end(), {"-o", option});
  }
  // "-d" and the name as two arguments: lp takes the next one as the name
  // whatever it looks like, so a name cannot pass for an option.
  if (!destination.empty()) arguments.insert(arguments.end(), {"-d", destination});
  return arguments;
}

int StartPrintQueue(const std::vector<std::string>& arguments, PrintQueueJob& job) {
  return StartTool("lp", arguments, true, job);
}

int FinishPrintQueue(PrintQueueJob& job, int timeoutMs) {
  CloseInput(job);
  if (job.pid < 0) {
    Forget(job);
    return 0;
  }
  const int status = WaitForTool(job, timeoutMs);
  if (status < 0) return kPrinterNotConnected;
  return CodeForPrintQueueAnswer(status, job.saidErrors);
}

void StopPrintQueue(PrintQueueJob& job) {
  CloseInput(job);
  if (job.pid >= 0) {
    ::kill(job.pid, SIGKILL);
    Reap(job, true);
  }
  CloseEnd(job.output);
  CloseEnd(job.errors);
}

int CodeForPrintQueueAnswer(int status, const std::string& errors) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  if (!WIFEXITED(status)) return kPrinterFailure;
  // lp's words in the C locale. No scheduler reads as one of the first two.
  const std::string line = FirstLine(errors);
  for (const char* noQueue :
       {"does not exist", "No default destination", "Unable to connect", "not responding"}) {
    if (Says(line, noQueue)) return kDeviceUnavailable;
  }
  return kPrinterFailure;
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string QueueOfRequest(const std::string& lpOutput) {
  const std::string start = "request id is ";
  const std::string line = FirstLine(lpOutput);
  if (line.compare(0, start.size(), start) != 0) return {};
  const std::string id = line.substr(start.size(), line.find(' ', start.size()) - start.size());
  const std::size_t dash = id.find_last_of('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == id.size()) return {};
  return id.substr(0, dash);
}

PrintQueueState ParseQueueOptions(const std::string& lpoptionsOutput) {
  PrintQueueState state;
  const std::string line = FirstLine(lpoptionsOutput);
  // Values with blanks come in single quotes; a quote inside one as '\''.
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t nameEnd = line.find_first_of("= ", at);
    const std::string name = line.substr(at, nameEnd - at);
    at = nameEnd;
    std::string value;
    if (at != std::string::npos && line[at] == '=') {
      ++at;
      bool quoted = false;
      for (; at < line.size() && (quoted || line[at] != ' '); ++at) {
        if (line[at] == '\'') {
          quoted = !quoted;
        } else if (line[at] == '\\' && at + 1 < line.size()) {
          value += line[++at];
        } else {
          value += line[at];
        }
      }
    }
    if (name == "printer-state") {
      state.known = true;
      state.stopped = value == "5";
    } else if (name == "printer-make-and-model") {
      // The scheduler's own name for a queue without a driver.
      state.hasDriver = !value.empty() && value != "Local Raw Printer";
    }
    if (at == std::string::npos) break;
  }
  return state;
}

PrintQueueState AskPrintQueueState(const std::string& queue, int timeoutMs) {
  if (queue.empty()) return {};
  return ParseQueueOptions(AskTool("lpoptions", {"-p", queue}, timeoutMs));
}

std::string QueueForDestination(const std::string& destination, int timeoutMs) {
  if (!destination.empty()) return destination;
  constexpr std::string_view kDefault = "system default destination: ";
  const std::string line = FirstLine(AskTool("lpstat", {"-d"}, timeoutMs));
  if (line.compare(0, kDefault.size(), kDefault) != 0) return {};
  return line.substr(kDefault.size());
}

bool SchedulerNotRunning(int timeoutMs) {
  return FirstLine(AskTool("lpstat", {"-r"}, timeoutMs)) == "scheduler is not running";
}

}  // namespace mkt
