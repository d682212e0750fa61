/*
 * Drives PrinterDevice against things a test machine can provide: plain files, FIFOs,
 * pseudo-terminals and /dev/full. The fixture keeps a private folder and a device table; a test
 * points the LPT1 or COM2 entry at its own path, then goes through Open, Write and Close and
 * compares the returned codes with what arrived at the other end. Where the speed of the receiver
 * matters, a thread or a forked child does the reading. The remaining tests check the default
 * table and the two functions that turn errno values and parallel port status bits into the
 * program's codes.
 */
#include "devices/printer_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace mkt {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Takes a steady clock time, so a change of the system time during a test cannot distort the
// measured wait. Fractions of a millisecond are dropped.
long MillisecondsSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class PrinterDeviceTest : public ::testing::Test {
 protected:
  // The process id and the test name keep parallel runs out of each other's folder. Removing it
  // first clears what an aborted run with the same id may have left behind.
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("marktally_printer_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Far shorter than the default of 10000 ms, so the tests that run into the time-out end
    // quickly. Tests with a slow but working reader raise it again.
    table.timeoutMs = 300;
  }
  void TearDown() override { fs::remove_all(folder); }

  // Points LPT1 at the given paths.
  void PointLpt1At(const std::string& first, const std::string& second = "",
                   PortKind kind = kPortParallel) {
    // Replaces the whole entry, so neither default path of LPT1 stays behind; without this a test
    // could reach a real printer on the machine.
    table.port[1] = {"LPT1:BIN", {first, second}, kind};
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  // A pseudo-terminal as a serial printer's line, in the terminal's usual
  // (cooked) output mode, COM2 pointed at it. keeper holds the line open so
  // its settings outlive the device.
  void OpenCookedLineAsCom2(int& master, int& keeper) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // grantpt and unlockpt must both succeed before the slave side can be opened.
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
    const std::string slave = ::ptsname(master);
    keeper = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(keeper, 0);
    termios cooked{};
    ASSERT_EQ(::tcgetattr(keeper, &cooked), 0);
    // With OPOST and ONLCR the line turns each "\n" into "\r\n". A device that left this mode in
    // place would deliver changed bytes, which the serial tests would notice.
    cooked.c_oflag |= OPOST | ONLCR;
    ASSERT_EQ(::tcsetattr(keeper, TCSANOW, &cooked), 0);
    table.port[4] = {"COM2", {slave, ""}, kPortSerial};
  }
  // Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
  // string, which then fails the comparison with the expected bytes.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder;
  // GoogleTest builds a new fixture object for each test, so an entry or time-out changed in one
  // test does not carry over to the next.
  PrinterDeviceTable table = DefaultPrinterDevices();
};

TEST(PrinterDeviceTableTest, DefaultPorts) {
  const PrinterDeviceTable table = DefaultPrinterDevices();
  EXPECT_EQ(table.port[1].deviceName, "LPT1:BIN");
  EXPECT_EQ(table.port[1].paths[0], "/dev/lp0");
  EXPECT_EQ(table.port[1].paths[1], "/dev/usb/lp0");
  EXPECT_EQ(table.port[3].paths[0], "/dev/lp2");
  EXPECT_EQ(table.port[4].deviceName, "COM2");
  // Linux counts serial ports from 0, so COM2 is ttyS1.
  EXPECT_EQ(table.port[4].paths[0], "/dev/ttyS1");
  EXPECT_EQ(table.port[5].paths[0], "/dev/ttyS2");
  EXPECT_EQ(table.port[5].kind, kPortSerial);
  EXPECT_EQ(table.timeoutMs, 10000);
}

TEST_F(PrinterDeviceTest, EveryByteReachesAFileUnchanged) {
  // 768 bytes, with each of the 256 byte values three times. NUL, line ends and control codes are
  // among them, so any text translation on the way would show.
  std::string bytes;
  for (int repeat = 0; repeat < 3; ++repeat) {
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  }
  const std::string path = Path("printer");
  std::ofstream(path)
      << "an older and much longer content that must not survive the report......"
         "..........................................................................."
         "..........................................................................."
         "..........................................................................."
         "...........................................................................";
  PointLpt1At(path);
  PrinterDevice device;
  ASSERT_EQ(device.Open(table, "lpt1:bin"), 0);  // as an older class file names it
  // Split at byte 100 to show that a second Write continues where the first one ended.
  EXPECT_EQ(device.Write(bytes.substr(0, 100)), 0);
  EXPECT_EQ(device.Write(bytes.substr(100)), 0);
  EXPECT_EQ(device.Close(), 0);
  EXPECT_EQ(Contents(path), bytes);
}

TEST_F(PrinterDeviceTest, DeviceThatIsMissingOrNotInTheTableIsUnavailable) {
  PointLpt1At(Path("missing"), Path("missing too"));
  PrinterDevice device;
  EXPECT_EQ(device.Open(table, "LPT1:BIN"), kDeviceUnavailable);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(device.Open(table, "LPT4:BIN"), kDeviceUnavailable);
  EXPECT_EQ(device.Open(table, ""), kDeviceUnavailable);
  // No Open has succeeded so far, so Write has no device and must answer with a code.
  EXPECT_EQ(device.Write("x"), kDeviceUnavailable);
  // A folder cannot be opened for writing.
  PointLpt1At(folder.string());
  EXPECT_EQ(device.Open(table, "LPT1:BIN"), kDeviceUnavailable);
}

TEST_F(PrinterDeviceTest, SecondPathOnlyWhereTheFirstDoesNotExist) {
  const std::string first = Path("lp0"), second = Path("usb_lp0");
  std::ofstream(second).close();
  PointLpt1At(first, second);
  {
    // The device is left to its destructor here, without a Close. The contents are compared after
    // the scope ends, when the bytes must have reached the file.
    PrinterDevice device;
    ASSERT_EQ(device.Open(table, "LPT1:BIN"), 0);
    EXPECT_EQ(device.Write("usb"), 0);
  }
  EXPECT_EQ(Contents(second), "usb");
  std::ofstream(first).close();
  {
    PrinterDevice device;
    ASSERT_EQ(device.Open(table, "LPT1:BIN"), 0);
    EXPECT_EQ(device.Write("lp"), 0);
  }
  EXPECT_EQ(Contents(first), "lp");
  // Still "usb": with the first path present, the second is neither written nor emptied.
  EXPECT_EQ(Contents(second), "usb");
}

TEST_F(PrinterDeviceTest, FifoWithoutReaderIsNotConnectedAfterTheTimeOut) {
  const std::string path = Path("fifo");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  PointLpt1At(path);
  PrinterDevice device;
  const auto start = Clock::now();
  // A non-blocking open of a FIFO for writing fails while nobody reads it. Open has to keep trying
  // until the time-out, and then give a different code than for a missing device.
  EXPECT_EQ(device.Open(table, "LPT1:BIN"), kPrinterNotConnected);
  // The bounds leave room around the 300 ms time-out: 250 allows for coarse timing, 3000 for a
  // busy machine.
  EXPECT_GE(MillisecondsSince(start), 250);
  EXPECT_LT(MillisecondsSince(start), 3000);
}

TEST_F(PrinterDeviceTest, FifoReaderThatComesLateGetsEveryByte) {
  const std::string path = Path("fifo");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  PointLpt1At(path);
  table.timeoutMs = 5000;
  // More than a pipe holds, so the writer has to wait for the reader.
  std::string bytes;
  // 300000 bytes are well above the usual 64 KiB of a Linux pipe. Because 7 is odd, the values run
  // through all 256 before they repeat.
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7);
  std::string received;
  // The pause makes Open start without a reader, so it must retry until the thread opens the FIFO.
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(path, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  {
    PrinterDevice device;
    // EXPECT and not ASSERT: leaving the test here with the thread still joinable would end the
    // whole program through std::terminate.
    EXPECT_EQ(device.Open(table, "LPT1:BIN"), 0);
    EXPECT_EQ(device.Write(bytes), 0);
    EXPECT_EQ(device.Close(), 0);
  }
  reader.join();
  // Compared after join, since the thread writes to this string until then.
  EXPECT_EQ(received, bytes);
}

TEST_F(PrinterDeviceTest, PrinterThatStopsTakingBytesTimesOut) {
  const std::string path = Path("fifo");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  PointLpt1At(path);
  // Opened for reading but never read: the pipe fills and the writer waits.
  const int stalled = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the reading side open at once although there is no writer yet.
  ASSERT_GE(stalled, 0);
  PrinterDevice device;
  ASSERT_EQ(device.Open(table, "LPT1:BIN"), 0);
  const auto start = Clock::now();
  // 1 << 20 is 1048576 bytes, more than the pipe takes by default, so Write gets stuck partway and
  // must give up after the time-out.
  EXPECT_EQ(device.Write(std::string(1 << 20, 'x')), kPrinterNotConnected);
  EXPECT_GE(MillisecondsSince(start), 250);
  EXPECT_LT(MillisecondsSince(start), 3000);
  // A reader that goes away gives the same code, and the program lives on.
  ::close(stalled);
  // Writing to a pipe without readers raises SIGPIPE, which by default ends the process. Reaching
  // the next line shows that the device keeps this from happening.
  EXPECT_EQ(device.Write("more"), kPrinterNotConnected);
}

// A child process that reads the device's other end slowly, as a printer
// takes its bytes, and keeps what it got in a file.
class SlowReader {
 public:
  SlowReader(int fd, const std::string& keepIn) {
    // The parent returns with the child's id. The child stays inside this constructor until it
    // exits, so it never runs the rest of the test.
    pid_ = ::fork();
    if (pid_ != 0) return;
    // Only the reading end stays open here, so the reader sees the end of the report.
    for (int other = 3; other < 1024; ++other) {
      if (other != fd) ::close(other);
    }
    std::ofstream out(keepIn, std::ios::binary);
    char buffer[512];
    for (;;) {
      // At most 512 bytes a turn with a pause of about 1 ms: a report of 100000 bytes needs at
      // least 196 turns, long enough for a Close that does not wait to be caught.
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;  // end of file, or the line hung up
      out.write(buffer, n);
      out.flush();
      ::poll(nullptr, 0, 1);
    }
    // Closed by hand because _exit runs no destructors. _exit also keeps the child from running
    // the exit handlers it inherited from the test program.
    out.close();
    ::_exit(0);
  }
  // Waits for the reader to finish.
  void Join() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_;
};

// The i / 256 term shifts the pattern by one in each block of 256 bytes: byte 0 is 0, byte 256 is
// 1. Without it the blocks would be equal, and a lost or swapped block could go unnoticed.
std::string SomeReport(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(i * 31 + i / 256);
  return bytes;
}

TEST_F(PrinterDeviceTest, ASlowPrinterGetsTheWholeReportBeforeTheDeviceCloses) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PointLpt1At(fifo);
  table.timeoutMs = 5000;
  // Opened without blocking because no writer exists yet, then switched back to blocking so that
  // the child waits for bytes instead of stopping at the first empty read.
  const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(readEnd, 0);
  ::fcntl(readEnd, F_SETFL, 0);
  // A second writer, only to see how much the pipe still holds.
  const int looker = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(looker, 0);
  const std::string report = SomeReport(100000);
  PrinterDevice device;
  ASSERT_EQ(device.Open(table, "LPT1:BIN"), 0);
  // Forked after the open, so the FIFO has a writer when the child begins to read. The parent then
  // gives up its own reading end and leaves the child as the sole reader.
  SlowReader reader(readEnd, Path("received"));
  ::close(readEnd);
  EXPECT_EQ(device.Write(report), 0);
  EXPECT_EQ(device.Close(), 0);
  int queued = -1;
  // FIONREAD counts the bytes still unread in the pipe. Zero right after Close shows that Close
  // waited for the reader.
  ASSERT_EQ(::ioctl(looker, FIONREAD, &queued), 0);
  EXPECT_EQ(queued, 0) << "closed before the printer took everything";
  ::close(looker);
  // The looker must be closed by now: as an open writer it would keep the child from seeing the
  // end, and this wait would not return.
  reader.Join();
  EXPECT_EQ(Contents(Path("received")), report);
}

TEST_F(PrinterDeviceTest, ASlowSerialPrinterGetsTheWholeReportAndTheLineItsSettings) {
  int master = -1, keeper = -1;
  // An ASSERT inside the helper leaves just the helper, so the failure has to be checked here to
  // stop the test.
  ASSERT_NO_FATAL_FAILURE(OpenCookedLineAsCom2(master, keeper));
  table.timeoutMs = 5000;

  const std::string report = SomeReport(60000);
  SlowReader reader(master, Path("received"));
  PrinterDevice device;
  ASSERT_EQ(device.Open(table, "COM2"), 0);
  EXPECT_EQ(device.Write(report), 0);
  EXPECT_EQ(device.Close(), 0);
  termios after{};
  // The settings belong to the line and not to one descriptor, so they can be read through keeper
  // after the device is closed.
  ASSERT_EQ(::tcgetattr(keeper, &after), 0);
  EXPECT_NE(after.c_oflag & OPOST, 0u);
  ::close(keeper);  // the reader sees the line hang up once it has read all
  reader.Join();
  ::close(master);
  EXPECT_EQ(Contents(Path("received")), report);
}

TEST_F(PrinterDeviceTest, APrinterThatNeverTakesTheLastBytesIsReported) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PointLpt1At(fifo);
  // Open for reading but never read: the report fits in the pipe and stays there.
  const int stalled = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(stalled, 0);
  PrinterDevice device;
  ASSERT_EQ(device.Open(table, "LPT1:BIN"), 0);
  // The pipe takes these 18 bytes at once, so Write succeeds; that nobody fetches them can first
  // be seen in Close.
  EXPECT_EQ(device.Write("a short class list"), 0);
  const auto start = Clock::now();
  EXPECT_EQ(device.Close(), kPrinterNotConnected);
  EXPECT_GE(MillisecondsSince(start), 250);
  EXPECT_LT(MillisecondsSince(start), 3000);
  // Close lets go of the device even when it reports a failure.
  EXPECT_FALSE(device.IsOpen());
  ::close(stalled);
}

// The printer drivers say ENOSPC for a printer out of paper, as a full device does.
TEST_F(PrinterDeviceTest, AFullDeviceIsAPrinterOutOfPaper) {
  // Linux lets /dev/full be opened for writing but fails each write to it with ENOSPC.
  PointLpt1At("/dev/full");
  PrinterDevice device;
  ASSERT_EQ(device.Open(table, "LPT1:BIN"), 0);
  EXPECT_EQ(device.Write("class list"), kPrinterOutOfPaper);
}

TEST(PrinterDeviceCodes, ErrnoMapsToTheProgramsCodes) {
  struct Case {
    int errorNumber;
    int onOpen;
    int onWrite;
  };
  // The codes are written as numbers so that a changed constant shows up here. EBADF and EFBIG are
  // the rows where the step matters: 68 on open, 57 on write.
  const Case cases[] = {
      {ENOENT, 68, 68}, {ENXIO, 68, 68},   {ENODEV, 68, 68}, {EACCES, 68, 68}, {EPERM, 68, 68},
      {EBUSY, 68, 68},  {ENOTDIR, 68, 68}, {EISDIR, 68, 68}, {EAGAIN, 24, 24}, {ETIMEDOUT, 24, 24},
      {EPIPE, 24, 24},  {ENOSPC, 27, 27},  {EIO, 25, 25},    {EBADF, 68, 57},  {EFBIG, 68, 57},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeForDeviceErrno(c.errorNumber, DeviceStep::kOpen), c.onOpen) << c.errorNumber;
    EXPECT_EQ(CodeForDeviceErrno(c.errorNumber, DeviceStep::kWrite), c.onWrite) << c.errorNumber;
  }
}

TEST(PrinterStatusTest, CodesFromTheParallelStatus) {
  // LP_PERRORP is set while there is no error and LP_PBUSY while the printer is not busy, so these
  // three bits together mean ready. The status then tells nothing, and the second argument comes
  // back as the code.
  const int ready = LP_PERRORP | LP_PSELECD | LP_PBUSY;
  EXPECT_EQ(CodeForPrinterStatus(ready, kPrinterNotConnected), kPrinterNotConnected);
  EXPECT_EQ(CodeForPrinterStatus(ready, kDeviceIoError), kDeviceIoError);
  EXPECT_EQ(CodeForPrinterStatus(ready | LP_POUTPA, 0), kPrinterOutOfPaper);
  // LP_PERRORP is missing, so the error line is active too; out of paper still wins as the more
  // exact answer.
  EXPECT_EQ(CodeForPrinterStatus(LP_PSELECD | LP_POUTPA, 0), kPrinterOutOfPaper);
  EXPECT_EQ(CodeForPrinterStatus(LP_PERRORP, 0), kPrinterNotConnected);  // off line
  EXPECT_EQ(CodeForPrinterStatus(LP_PSELECD, 0), kPrinterFailure);       // error line active
}

TEST_F(PrinterDeviceTest, SerialLineIsRawWhileOpenAndRestoredAfter) {
  int master = -1, keeper = -1;
  ASSERT_NO_FATAL_FAILURE(OpenCookedLineAsCom2(master, keeper));
  {
    PrinterDevice device;
    ASSERT_EQ(device.Open(table, "COM2"), 0);
    termios line{};
    ASSERT_EQ(::tcgetattr(keeper, &line), 0);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    // The length is given because the text holds a NUL: without it the string would end after four
    // bytes.
    EXPECT_EQ(device.Write(std::string("\n\r\x1B\x0F\x00\xFF", 6)), 0);
    std::string received;
    pollfd ready{master, POLLIN, 0};
    // The terminal may hand over the bytes in several pieces. The 2000 ms limit turns a lost byte
    // into a failed comparison instead of a test that hangs.
    while (received.size() < 6 && ::poll(&ready, 1, 2000) > 0) {
      char buffer[64];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(received, std::string("\n\r\x1B\x0F\x00\xFF", 6));
    EXPECT_EQ(device.Close(), 0);
  }
  termios after{};
  ASSERT_EQ(::tcgetattr(keeper, &after), 0);
  EXPECT_NE(after.c_oflag & OPOST, 0u);
  ::close(keeper);
  ::close(master);
}

}  // namespace
}  // namespace mkt
