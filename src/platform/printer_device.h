#pragma once
// The printer ports as devices that take raw bytes and fail with the
// program's numbered codes. "LPT1:BIN" to "LPT3:BIN" are the parallel (or USB)
// printer devices, "COM2" and "COM3" the serial lines in raw mode. The table
// can be replaced, so a test can point a port at a file, a FIFO or /dev/full.

#include <array>
#include <memory>
#include <string>
#include <string_view>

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
  kPortPlain = 0,     // bytes are written and nothing more (a file in tests)
  kPortParallel = 1,  // the lp driver reports paper, fault and off line
  kPortSerial = 2,    // a terminal line, set to raw mode so no byte is changed
};

struct PrinterPort {
  std::string deviceName;  // as the port menu stores it: "LPT1:BIN", "COM2"
  // The second path is used only where the first does not exist.
  std::array<std::string, 2> paths;
  PortKind kind = kPortPlain;
};

struct PrinterDeviceTable {
  std::array<PrinterPort, 6> port;  // entries 1..5 as the port menu numbers them; 0 spare
  int timeoutMs = 10000;            // a printer that takes no byte for this long is off line
};

// LPT1..3 on /dev/lp0..2 (or /dev/usb/lp0..2), COM2 and COM3 on /dev/ttyS1 and /dev/ttyS2.
PrinterDeviceTable DefaultPrinterDevices();

// The code for a failed write to a parallel printer from the lp driver's
// status byte; fallback where the status names no trouble.
int CodeForPrinterStatus(int lpStatus, int fallback);

// One open printer device. Open for the whole report, write, close; the
// destructor closes what is still open.
class PrinterDevice {
 public:
  PrinterDevice();
  ~PrinterDevice();
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  // 0, or kDeviceUnavailable for a name not in the table or a missing device,
  // kPrinterNotConnected when nothing takes the device's output within the
  // time-out, and CodeForDeviceErrno's code for an open the system refuses.
  int Open(const PrinterDeviceTable& table, const std::string& deviceName);
  // Sends every byte unchanged. 0 when all went out; otherwise the code of the
  // first failure (24, 25, 27 or 57), and the bytes before it stay sent.
  int Write(std::string_view bytes);
  // 0, or kDeviceIoError when the system reports a failure on closing.
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  struct SavedLine;  // a serial line's settings, put back on closing

  int FailureCode(int error) const;

  int fd_ = -1;
  std::unique_ptr<SavedLine> savedLine_;
  PortKind kind_ = kPortPlain;
  int timeoutMs_ = 10000;
};

}  // namespace mkt
