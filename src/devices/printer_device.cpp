#include "devices/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "fileaccess/files.h"
#include "fileaccess/folder.h"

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

// Older class files name their port in any letter case ("lpt1:bin").
const PrinterPort* FindPort(const PrinterDeviceTable& table, const std::string& deviceName) {
  if (deviceName.empty()) return nullptr;
  for (std::size_t entry = 1; entry < table.port.size(); ++entry) {
    if (::strcasecmp(table.port[entry].deviceName.c_str(), deviceName.c_str()) == 0) {
      return &table.port[entry];
    }
  }
  return nullptr;
}

constexpr int kMostReportFiles = 999;  // "-2" to "-999" after the first of a day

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
  table.port[6] = {"LP", {"", ""}, kPortPrintQueue};
  table.port[7] = {"FILE", {"", ""}, kPortNewFile};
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

bool QueueHasDriver(const PrinterDeviceTable& table, const std::string& deviceName) {
  const PrinterPort* port = FindPort(table, deviceName);
  if (port == nullptr || port->kind != kPortPrintQueue) return false;
  const std::string queue = QueueForDestination(PrintQueueDestination(), table.timeoutMs);
  return AskPrintQueueState(queue, table.timeoutMs).hasDriver;
}

PrinterDevice::PrinterDevice() = default;

PrinterDevice::~PrinterDevice() {
  Abandon();
}

int PrinterDevice::Open(const PrinterDeviceTable& table, const std::string& deviceName,
                        const PrintJob& job) {
  Abandon();
  destination_.clear();
  queueState_ = {};
  answer_.clear();
  const PrinterPort* port = FindPort(table, deviceName);
  if (port == nullptr) return kDeviceUnavailable;
  kind_ = port->kind;
  timeoutMs_ = table.timeoutMs;
  if (kind_ == kPortNewFile) return OpenReportFile(job);
  if (kind_ == kPortPrintQueue) {
    destination_ = PrintQueueDestination();
    const int code =
        StartPrintQueue(PrintQueueArguments(job.raw, job.queueOptions, destination_), queue_);
    if (code != 0) answer_ = "No print system here: lp not found";
    fd_ = queue_.input;
    return code;
  }

  struct stat info {};
  const std::string* path = nullptr;
  for (const std::string& candidate : port->paths) {
    if (Exists(candidate, info)) {
      path = &candidate;
      break;
    }
  }
  if (path == nullptr) return kDeviceUnavailable;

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
      Abandon();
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
    if (written < 0 && error != EAGAIN && error != EWOULDBLOCK) return WriteFailure(error);

    // The device takes nothing now: wait for it, but not past the time-out.
    const int left = MillisecondsUntil(deadline);
    if (left == 0) return WriteFailure(ETIMEDOUT);
    // Some drivers always say ready; pause so that asking again is not a busy loop.
    if (pollSaidReady) Pause(std::min(left, kRetryMs));
    pollfd waiting{fd_, POLLOUT, 0};
    pollSaidReady = ::poll(&waiting, 1, MillisecondsUntil(deadline)) > 0;
  }
  return 0;
}

int PrinterDevice::OpenReportFile(const PrintJob& job) {
  // A new name every time: an older report of the same class and day stays.
  for (int number = 1; number <= kMostReportFiles; ++number) {
    const std::string suffix = number == 1 ? "" : "-" + std::to_string(number);
    const std::string name = job.fileStem + suffix + job.extension;
    const std::string path = JoinPath(job.folder, name);
    // Below the start folder the report's folder is reached by descriptor.
    Folder folder;
    std::string inFolder;
    if (const int error = LocateFile(path, folder, inFolder); error != 0) {
      destination_ = name;
      NoteFileFailure("Cannot create ", error);
      return CodeForErrno(error == ELOOP ? ENOTDIR : error, FileOperation::kCreate);
    }
    const int fd = folder.OpenAt(inFolder, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      fd_ = fd;
      reportPath_ = path;
      destination_ = path;
      return 0;
    }
    if (errno != EEXIST) {
      const int error = errno;
      destination_ = name;
      NoteFileFailure("Cannot create ", error);
      return CodeForErrno(error, FileOperation::kCreate, path);
    }
  }
  return failure::kFileExists;
}

// The reason in a teacher's words where one is common, the system's otherwise.
void PrinterDevice::NoteFileFailure(const char* step, int error) {
  std::string reason;
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      reason = "read-only folder";
      break;
    case ENOSPC:
    case EDQUOT:
      reason = "disk full";
      break;
    case ENOENT:
    case ENOTDIR:
      reason = "no such folder";
      break;
    default:
      reason = std::strerror(error);
  }
  const std::string& path = destination_;
  answer_ = step + path.substr(path.find_last_of('/') + 1) + ": " + reason;
}

// lp's answer once it has ended: its code, and its first line for the user.
// A queue that is not there because no scheduler runs says so.
int PrinterDevice::FinishQueueJob() {
  const int code = FinishPrintQueue(queue_, timeoutMs_);
  if (code == 0) {
    if (const std::string queue = QueueOfRequest(queue_.said); !queue.empty()) {
      destination_ = queue;
    }
    queueState_ = AskPrintQueueState(destination_, timeoutMs_);
    return 0;
  }
  answer_ = FirstLine(queue_.saidErrors);
  if (code == kPrinterNotConnected) {
    answer_ = "lp did not finish in time";
  } else if (code == kDeviceUnavailable && SchedulerNotRunning(timeoutMs_)) {
    answer_ = "lpstat: scheduler is not running";
  } else if (answer_.empty()) {
    answer_ = FirstLine(queue_.said);
  }
  return code;
}

// A device that has bytes queued still loses them when it is closed (the USB
// printer driver drops its pending transfer, a serial line its buffer), so
// the report waits for it, as long as it would wait for a write.
int PrinterDevice::WaitUntilTaken() {
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || S_ISREG(info.st_mode)) return 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
  const bool pipe = S_ISFIFO(info.st_mode);
  const bool line = !pipe && ::isatty(fd_) == 1;
  for (;;) {
    pollfd state{fd_, POLLOUT, 0};
    const int ready = ::poll(&state, 1, 0);
    if (ready > 0 && (state.revents & (POLLERR | POLLHUP))) return FailureCode(EPIPE);
    int queued = 0;
    if (pipe || line) {
      // What the reader of a FIFO or the line's transmitter has not taken yet.
      if (::ioctl(fd_, pipe ? FIONREAD : TIOCOUTQ, &queued) != 0) queued = 0;
      // A serial port's transmitter can still hold the last bytes; tcdrain would wait for them
      // without a time-out.
      int transmitter = 0;
      if (line && queued == 0 && ::ioctl(fd_, TIOCSERGETLSR, &transmitter) == 0 &&
          !(transmitter & TIOCSER_TEMT)) {
        queued = 1;
      }
    } else if (ready <= 0) {
      queued = 1;  // a printer device says it can take more once its last transfer is done
    }
    if (queued == 0) break;
    const int left = MillisecondsUntil(deadline);
    if (left == 0) return FailureCode(ETIMEDOUT);
    Pause(std::min(left, kRetryMs));
  }
  if (line) {
    while (::tcdrain(fd_) != 0 && errno == EINTR) {
    }
  }
  return 0;
}

int PrinterDevice::Close() {
  if (fd_ < 0) return 0;
  if (kind_ == kPortPrintQueue) {
    fd_ = -1;
    return FinishQueueJob();
  }
  if (const int code = WaitUntilTaken(); code != 0) {
    Abandon();
    return code;
  }
  // The line is idle now, so its old settings cannot change a byte still in flight.
  if (savedLine_) ::tcsetattr(fd_, TCSADRAIN, &savedLine_->settings);
  savedLine_.reset();
  reportPath_.clear();
  const int result = ::close(fd_);
  fd_ = -1;
  return result != 0 && errno != EINTR ? kDeviceIoError : 0;
}

void PrinterDevice::Abandon() {
  if (kind_ == kPortPrintQueue) StopPrintQueue(queue_);
  if (fd_ < 0 || kind_ == kPortPrintQueue) {
    fd_ = -1;
    return;
  }
  if (savedLine_) {
    // What a stalled line still holds would keep close waiting; it is not wanted now.
    ::tcflush(fd_, TCOFLUSH);
    ::tcsetattr(fd_, TCSANOW, &savedLine_->settings);
  }
  savedLine_.reset();
  ::close(fd_);
  fd_ = -1;
  if (!reportPath_.empty()) static_cast<void>(RemoveFile(reportPath_));
  reportPath_.clear();
}

int PrinterDevice::WriteFailure(int error) {
  if (kind_ == kPortNewFile) {
    if (error == ETIMEDOUT) return kDeviceIoError;
    NoteFileFailure("Cannot write ", error);
    return CodeForErrno(error, FileOperation::kWrite);
  }
  if (kind_ == kPortPrintQueue) {
    if (error == ETIMEDOUT) {
      answer_ = "lp took nothing in time";
      return kPrinterNotConnected;
    }
    // lp stopped reading before the end: it went away, or refused the job
    // before it read it all, and says why.
    fd_ = -1;
    const int code = FinishQueueJob();
    return code != 0 ? code : kPrinterFailure;
  }
  return FailureCode(error);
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
