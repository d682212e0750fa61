#pragma once
// The system print queue through its `lp` command: started directly (no
// shell), the report's bytes on its standard input, its own output kept off
// the screen.

#include <string>
#include <vector>

namespace mkt {

// The destination the user named in LPDEST or, failing that, PRINTER; empty
// for the queue's default.
std::string PrintQueueDestination();

// lp's arguments after its name: "-o raw" so that a printer type's control
// bytes reach the printer unchanged (the queue's text filter otherwise), and
// "-d" with the destination when one is named.
std::vector<std::string> PrintQueueArguments(bool raw, const std::string& destination);

// A running lp: its process and the write end of its standard input
// (non-blocking, closed on exec).
struct PrintQueueJob {
  int pid = -1;
  int input = -1;
};

// Starts "lp" found on PATH. 0, or kDeviceUnavailable when there is no lp to start.
[[nodiscard]] int StartPrintQueue(const std::vector<std::string>& arguments, PrintQueueJob& job);

// Closes lp's input and waits, at most timeoutMs, for it to end. 0 when it
// ended well; kPrinterFailure when it ended with a failure status or by a
// signal; kPrinterNotConnected when it was still running (it is then ended).
[[nodiscard]] int FinishPrintQueue(PrintQueueJob& job, int timeoutMs);

// Ends lp at once, so an abandoned report does not print half.
void StopPrintQueue(PrintQueueJob& job);

}  // namespace mkt
