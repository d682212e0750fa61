#pragma once
// The printer ports as devices that take raw bytes and fail with the
// program's numbered codes. "LPT1:BIN" to "LPT3:BIN" are the parallel (or USB)
// printer devices, "COM2" and "COM3" the serial lines in raw mode, "LP" the
// system print queue and "FILE" a new report file. The table can be replaced,
// so a test can point a port at a file, a FIFO or /dev/full.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/print_queue.h"
#include "platform/failure_codes.h"

namespace mkt {

// The codes a printer device gives (platform/failure_codes.h).
using failure::kDeviceIoError;
using failure::kDeviceUnavailable;
using failure::kPrinterFailure;
using failure::kPrinterNotConnected;
using failure::kPrinterOutOfPaper;

enum class DeviceStep { kOpen, kWrite };

// The program's code for a failed open or write of a printer device. The
// printer drivers (lp, usblp) give ENOSPC for a printer out of paper and EIO
// for one off line or faulty; a reader that went away (EPIPE) or a device that
// takes nothing in time is a printer not connected.
int CodeForDeviceErrno(int errorNumber, DeviceStep step);

enum PortKind : int {
  kPortPlain = 0,       // bytes are written and nothing more (a file in tests)
  kPortParallel = 1,    // the lp driver reports paper, fault and off line
  kPortSerial = 2,      // a terminal line, set to raw mode so no byte is changed
  kPortPrintQueue = 3,  // the system print queue, through lp
  kPortNewFile = 4,     // a report file of its own in the job's folder
};

struct PrinterPort {
  std::string deviceName;  // as the port menu stores it: "LPT1:BIN", "COM2"
  // The second path is used only where the first does not exist.
  std::array<std::string, 2> paths;
  PortKind kind = kPortPlain;
};

struct PrinterDeviceTable {
  std::array<PrinterPort, 8> port;  // entries 1..7 as the port menu numbers them; 0 spare
  int timeoutMs = 10000;            // a printer that takes no byte for this long is off line
};

// LPT1..3 on /dev/lp0..2 (or /dev/usb/lp0..2), COM2 and COM3 on /dev/ttyS1 and
// /dev/ttyS2, then the print queue and the report file.
PrinterDeviceTable DefaultPrinterDevices();

// True when the device is the print queue and the queue a job would go to
// has a driver, which reads what it gets as text: a printer type's codes
// would come out as they are, or not at all.
bool QueueHasDriver(const PrinterDeviceTable& table, const std::string& deviceName);

// What a report needs besides its bytes on the two newer ports.
struct PrintJob {
  std::string folder;     // a report file goes here
  std::string fileStem;   // its name, before a "-2" that keeps an older one and the extension
  std::string extension;  // ".txt", ".prn"
  bool raw = true;        // the print queue passes the bytes unchanged (else prints them as text)
  std::vector<std::string> queueOptions;  // for text, the print queue's "-o" options ("cpi=17")
};

// The code for a failed write to a parallel printer from the lp driver's
// status byte; fallback where the status names no trouble.
[[nodiscard]] int CodeForPrinterStatus(int lpStatus, int fallback);

// One open printer device. Open for the whole report, write, close; the
// destructor abandons what is still open.
class PrinterDevice {
 public:
  PrinterDevice();
  ~PrinterDevice();
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  // 0, or kDeviceUnavailable for a name not in the table (letter case aside)
  // or a missing device, kPrinterNotConnected when nothing takes the device's
  // output within the time-out, CodeForDeviceErrno's code for an open the
  // system refuses. A report file that cannot be made gives its file code.
  [[nodiscard]] int Open(const PrinterDeviceTable& table, const std::string& deviceName,
                         const PrintJob& job = {});
  // Sends every byte unchanged. 0 when all went out; otherwise the code of the
  // first failure (24, 25, 27 or 57, a file code for a report file, lp's
  // answer when it stopped reading), and the bytes before it stay sent.
  [[nodiscard]] int Write(std::string_view bytes);
  // Waits, within the time-out, until the device has taken every byte (a
  // serial line gets its settings back only then), then closes. 0; the code
  // of a device that never takes the rest (24 or the printer's own state), of
  // a print queue that fails (25, or 68 when there is no queue to take it),
  // or 57 when closing fails. Closed either way.
  [[nodiscard]] int Close();
  // Closes at once after a failure: what the device has not taken is dropped,
  // a print queue job is stopped and a report file left unfinished is removed.
  void Abandon();
  bool IsOpen() const { return fd_ >= 0; }
  PortKind Kind() const { return kind_; }
  // Where the bytes went: the report file's path, or the print queue that
  // took the job (the destination named, empty for the default, where lp did
  // not say).
  const std::string& Destination() const { return destination_; }
  // The print queue's state after it took the job.
  const PrintQueueState& QueueState() const { return queueState_; }
  // After a failure, what the device or the system said about it in one line
  // (lp's first line, "Cannot create NAME: read-only folder"); may be empty.
  const std::string& Answer() const { return answer_; }

 private:
  struct SavedLine;  // a serial line's settings, put back on closing

  int OpenReportFile(const PrintJob& job);
  int WaitUntilTaken();
  int WriteFailure(int error);
  int FailureCode(int error) const;
  int FinishQueueJob();
  void NoteFileFailure(const char* step, int error);

  int fd_ = -1;
  std::unique_ptr<SavedLine> savedLine_;
  PortKind kind_ = kPortPlain;
  int timeoutMs_ = 10000;
  PrintQueueJob queue_;
  std::string destination_;
  PrintQueueState queueState_;
  std::string answer_;
  std::string reportPath_;  // the report file while it is being written
};

}  // namespace mkt
