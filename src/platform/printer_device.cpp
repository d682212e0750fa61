#include "platform/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace mkt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRetryMs = 20;  // pause before asking a device again that said "not yet"

int MillisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void Pause(int milliseconds) {
  ::poll(nullptr, 0, milliseconds);
}

bool Exists(const std::string& path, struct stat& info) {
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// write() with SIGPIPE held back: a reader that went away must give EPIPE, not
// end the program.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size, int& error) {
  sigset_t pipeOnly, previous, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  ssize_t written = ::write(fd, data, size);
  error = errno;
  if (written < 0 && error == EPIPE && !alreadyPending) {
    const timespec noWait{0, 0};
    while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return written;
}

}  // namespace

struct PrinterDevice::SavedLine {
  termios settings;
};

PrinterDeviceTable DefaultPrinterDevices() {
  PrinterDeviceTable table;
  table.port[1] = {"LPT1:BIN", {"/dev/lp0", "/dev/usb/lp0"}, kPortParallel};
  table.port[2] = {"LPT2:BIN", {"/dev/lp1", "/dev/usb/lp1"}, kPortParallel};
  table.port[3] = {"LPT3:BIN", {"/dev/lp2", "/dev/usb/lp2"}, kPortParallel};
  table.port[4] = {"COM2", {"/dev/ttyS1", ""}, kPortSerial};
  table.port[5] = {"COM3", {"/dev/ttyS2", ""}, kPortSerial};
  return table;
}

int CodeForDeviceErrno(int errorNumber, DeviceStep step) {
  switch (errorNumber) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EACCES:
    case EPERM:
    case EBUSY:
    case ENOTDIR:
    case EISDIR:
      return kDeviceUnavailable;
    case EAGAIN:
    case ETIMEDOUT:
    case EPIPE:
      return kPrinterNotConnected;
    case ENOSPC:
      return kPrinterOutOfPaper;
    case EIO:
      return kPrinterFailure;
    default:
      return step == DeviceStep::kOpen ? kDeviceUnavailable : kDeviceIoError;
  }
}

int CodeForPrinterStatus(int lpStatus, int fallback) {
  if (lpStatus & LP_POUTPA) return kPrinterOutOfPaper;
  if (!(lpStatus & LP_PSELECD)) return kPrinterNotConnected;
  if (!(lpStatus & LP_PERRORP)) return kPrinterFailure;
  return fallback;
}

PrinterDevice::PrinterDevice() = default;

PrinterDevice::~PrinterDevice() {
  Close();
}

int PrinterDevice::Open(const PrinterDeviceTable& table, const std::string& deviceName) {
  Close();
  const PrinterPort* port = nullptr;
  for (std::size_t entry = 1; entry < table.port.size(); ++entry) {
    if (!deviceName.empty() && table.port[entry].deviceName == deviceName) {
      port = &table.port[entry];
      break;
    }
  }
  if (port == nullptr) return kDeviceUnavailable;

  struct stat info {};
  const std::string* path = nullptr;
  for (const std::string& candidate : port->paths) {
    if (Exists(candidate, info)) {
      path = &candidate;
      break;
    }
  }
  if (path == nullptr) return kDeviceUnavailable;

  kind_ = port->kind;
  timeoutMs_ = table.timeoutMs;
  // Non-blocking, so a printer that takes nothing cannot hang the program; the
  // writes wait for it with a time-out instead.
  const int flags = O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
  int fd = ::open(path->c_str(), flags);
  // A FIFO opens for writing only once something reads it: a printer not answering.
  while (fd < 0 && errno == ENXIO && S_ISFIFO(info.st_mode)) {
    if (MillisecondsUntil(deadline) == 0) return kPrinterNotConnected;
    Pause(kRetryMs);
    fd = ::open(path->c_str(), flags);
  }
  // The parallel port driver refuses the open with the printer's own state
  // (out of paper, off line or faulty).
  if (fd < 0) return CodeForDeviceErrno(errno, DeviceStep::kOpen);
  fd_ = fd;

  termios line{};
  if (kind_ == kPortSerial && ::tcgetattr(fd_, &line) == 0) {
    savedLine_ = std::make_unique<SavedLine>(SavedLine{line});
    termios raw = line;
    ::cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;  // no waiting for modem lines
    if (::tcsetattr(fd_, TCSANOW, &raw) != 0) {
      Close();
      return kDeviceUnavailable;
    }
  }
  return 0;
}

int PrinterDevice::Write(std::string_view bytes) {
  if (fd_ < 0) return kDeviceUnavailable;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
  bool pollSaidReady = false;
  while (!bytes.empty()) {
    int error = 0;
    const ssize_t written = WriteWithoutSigpipe(fd_, bytes.data(), bytes.size(), error);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
      pollSaidReady = false;
      continue;
    }
    if (written < 0 && error == EINTR) continue;
    if (written < 0 && error != EAGAIN && error != EWOULDBLOCK) return FailureCode(error);

    // The device takes nothing now: wait for it, but not past the time-out.
    const int left = MillisecondsUntil(deadline);
    if (left == 0) return FailureCode(ETIMEDOUT);
    // Some drivers always say ready; pause so that asking again is not a busy loop.
    if (pollSaidReady) Pause(std::min(left, kRetryMs));
    pollfd waiting{fd_, POLLOUT, 0};
    pollSaidReady = ::poll(&waiting, 1, MillisecondsUntil(deadline)) > 0;
  }
  return 0;
}

int PrinterDevice::Close() {
  if (fd_ < 0) return 0;
  if (savedLine_) ::tcsetattr(fd_, TCSANOW, &savedLine_->settings);
  savedLine_.reset();
  const int result = ::close(fd_);
  fd_ = -1;
  return result != 0 && errno != EINTR ? kDeviceIoError : 0;
}

int PrinterDevice::FailureCode(int error) const {
  const int fallback = CodeForDeviceErrno(error, DeviceStep::kWrite);
  int status = 0;
  if (kind_ == kPortParallel && ::ioctl(fd_, LPGETSTATUS, &status) == 0) {
    return CodeForPrinterStatus(status, fallback);
  }
  return fallback;
}

}  // namespace mkt
