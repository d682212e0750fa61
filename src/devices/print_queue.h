#pragma once
// The system print queue through its command-line tools: `lp` takes the job,
// `lpoptions` tells the queue's state and driver, `lpstat` whether the
// scheduler runs. Each is started directly (no shell) with LC_ALL=C, so their
// answers read the same on every machine; what they print is kept (bounded)
// so the user sees the queue's own words.

#include <string>
#include <vector>

namespace mkt {

// The destination the user named in LPDEST or, failing that, PRINTER; empty
// for the queue's default.
std::string PrintQueueDestination();

// lp's arguments after its name: "-o raw" so that a printer type's control
// bytes reach the printer unchanged; for text, the document format and each
// option as "-o" and its value; "-d" with the destination when one is named.
std::vector<std::string> PrintQueueArguments(bool raw, const std::vector<std::string>& options,
                                             const std::string& destination);

// A running tool: its process, the write end of its standard input
// (non-blocking, closed on exec) and what it has printed so far.
struct PrintQueueJob {
  int pid = -1;
  int input = -1;
  int output = -1;  // its standard output and standard error, read by us
  int errors = -1;
  std::string said;        // standard output, at most kMostKept bytes
  std::string saidErrors;  // standard error, likewise
};

// What is kept of each of a tool's two outputs.
inline constexpr std::size_t kMostKept = 4096;

// Starts "lp" found on PATH. 0, or kDeviceUnavailable when there is no lp to start.
[[nodiscard]] int StartPrintQueue(const std::vector<std::string>& arguments, PrintQueueJob& job);

// Closes lp's input and waits, at most timeoutMs, for it to end. 0 when it
// ended well; CodeForPrintQueueAnswer's code when it failed;
// kPrinterNotConnected when it was still running (it is then ended).
[[nodiscard]] int FinishPrintQueue(PrintQueueJob& job, int timeoutMs);

// Ends lp at once, so an abandoned report does not print half.
void StopPrintQueue(PrintQueueJob& job);

// The code for lp's exit (a waitpid status) and its standard error: 0 for
// success; kDeviceUnavailable where there is no queue to take the job (no
// scheduler, no default destination, a destination that does not exist);
// kPrinterFailure for a job the queue refused, or lp ending any other way.
int CodeForPrintQueueAnswer(int status, const std::string& errors);

// The first line of a tool's output, without its line end.
std::string FirstLine(const std::string& text);

// The queue that took the job, from lp's "request id is office-12 (1 file(s))";
// empty when lp said no such thing.
std::string QueueOfRequest(const std::string& lpOutput);

// What the queue's own attributes tell about a queue that took a job.
struct PrintQueueState {
  bool known = false;      // lpoptions answered for it
  bool stopped = false;    // printer-state 5: jobs wait until it is started
  bool hasDriver = false;  // not a raw queue: its driver turns what it gets into the printer's
};

// Reads lpoptions' "name=value name='a value' ..." line for a queue.
PrintQueueState ParseQueueOptions(const std::string& lpoptionsOutput);

// Asks lpoptions about the queue; unknown when it cannot tell in time.
PrintQueueState AskPrintQueueState(const std::string& queue, int timeoutMs);

// The queue a job for the destination goes to: the destination itself, or
// for none the scheduler's default ("lpstat -d"); empty when there is none.
std::string QueueForDestination(const std::string& destination, int timeoutMs);

// True when lpstat says that no scheduler is running.
bool SchedulerNotRunning(int timeoutMs);

}  // namespace mkt
