#include "printing/print_reports.h"

#include <cstdint>
#include <string>
#include <vector>

#include "devices/printer_device.h"
#include "printing/printer_setup.h"
#include "printing/reports.h"
#include "ui/problem_box.h"

namespace mkt {
namespace {

// The checks both reports make first. False when the action is to stop here.
bool ReadyToPrint(const OpenClass& openClass, ScreenContext& screen, Settings& settings) {
  if (NothingToPrint(openClass)) {
    ShowProblem(screen.console, screen.colors, problem::kNothingToPrint);
    return false;
  }
  if (settings.printerDevice.empty()) {
    // Nothing is printed this time; the user chooses the report again.
    ChoosePrinterPort(screen, settings);
    return false;
  }
  return true;
}

PrintJob JobFor(const OpenClass& openClass, const Settings& settings, const std::string& today,
                const std::string& report) {
  return PrintJob{settings.startFolder, ReportFileStem(openClass, today, report),
                  ReportFileExtension(settings), !settings.plainText,
                  PlainTextQueueOptions(report)};
}

// What the device or the system said about a failure, on the whole bottom
// row while the problem box is up (the queue's words are longer than the
// status line); the right half of the row comes back after it.
class AnswerUnderTheBox {
 public:
  AnswerUnderTheBox(Console& console, const std::string& answer) : console_(console) {
    if (answer.empty()) return;
    for (int column = kFirstKept; column <= kScreenColumns; ++column) {
      kept_.push_back(console.Screen().Char(ScreenBuffer::Index(25, column)));
      kept_.push_back(console.Screen().Attr(ScreenBuffer::Index(25, column)));
    }
    std::string line = " " + answer;
    for (char& c : line) {
      if (c < ' ' || c > '~') c = '?';
    }
    line.resize(kScreenColumns, ' ');
    console.SetColors(kReverse.foreground, kReverse.background);
    console.MoveCursor(25, 1, 0);
    console.PrintText(line);
    console.SetColors(kAfterEdit.foreground, kAfterEdit.background);
  }
  ~AnswerUnderTheBox() {
    for (std::size_t i = 0; i < kept_.size(); i += 2) {
      const int column = kFirstKept + static_cast<int>(i / 2);
      console_.Screen().Set(ScreenBuffer::Index(25, column), kept_[i], kept_[i + 1]);
    }
  }
  AnswerUnderTheBox(const AnswerUnderTheBox&) = delete;
  AnswerUnderTheBox& operator=(const AnswerUnderTheBox&) = delete;

 private:
  static constexpr int kFirstKept = 40;  // the status line ends at column 39
  Console& console_;
  std::vector<std::uint8_t> kept_;
};

// The status line shows the class's file again when the report ends, by
// the handler's throw as well as by its return.
class FileStatusAfter {
 public:
  FileStatusAfter(Console& console, const std::string& fileName)
      : console_(console), fileName_(fileName) {}
  ~FileStatusAfter() { ShowFileStatus(console_, fileName_); }
  FileStatusAfter(const FileStatusAfter&) = delete;
  FileStatusAfter& operator=(const FileStatusAfter&) = delete;

 private:
  Console& console_;
  const std::string& fileName_;
};

// Closes the device before the handler runs, so a handler that throws leaves
// nothing open, and the printer keeps what it already took. The problem box
// shows over the device's answer, or the "Printing" status line where it
// gave none; a failure the trap lets pass still ends the report, so the
// status line must not go on saying it prints.
void Fail(const OpenClass& openClass, Console& console, PrinterDevice& device, int code,
          const DeviceErrorHandler& onDeviceError) {
  device.Abandon();
  AnswerUnderTheBox answer(console, device.Answer());
  const FileStatusAfter fileStatus(console, openClass.currentFileName);
  if (onDeviceError) onDeviceError(code);
}

// The last step of a report: the device has taken everything. The print
// queue and a report file say where the report went.
void Finish(const OpenClass& openClass, ScreenContext& screen, const Settings& settings,
            PrinterDevice& device, const DeviceErrorHandler& onDeviceError) {
  if (const int code = device.Close(); code != 0) {
    return Fail(openClass, screen.console, device, code, onDeviceError);
  }
  if (device.Kind() == kPortPrintQueue || device.Kind() == kPortNewFile) {
    ShowStatus(screen.console, SentStatusText(device.Kind(), device.Destination(),
                                              device.QueueState(), !settings.plainText));
  }
}

}  // namespace

void PrintClassList(const OpenClass& openClass, ScreenContext& screen, Settings& settings,
                    const DeviceErrorHandler& onDeviceError) {
  if (!ReadyToPrint(openClass, screen, settings)) return;
  Console& console = screen.console;
  ShowStatus(console, ClassListStatusText(settings));
  console.Flush();  // a slow printer must not hide what is going on
  PrinterDevice device;
  int code = device.Open(settings.printerDevices, settings.printerDevice,
                         JobFor(openClass, settings, console.Today(), "classlist"));
  if (code == 0) code = device.Write(ClassListReport(openClass, settings, console.Today()));
  if (code != 0) return Fail(openClass, console, device, code, onDeviceError);
  ShowFileStatus(console, openClass.currentFileName);
  Finish(openClass, screen, settings, device, onDeviceError);
}

void PrintGrades(const OpenClass& openClass, ScreenContext& screen, Settings& settings,
                 const DeviceErrorHandler& onDeviceError) {
  if (!ReadyToPrint(openClass, screen, settings)) return;
  Console& console = screen.console;
  PrinterDevice device;
  int code = device.Open(settings.printerDevices, settings.printerDevice,
                         JobFor(openClass, settings, console.Today(), "grades"));
  if (code != 0) return Fail(openClass, console, device, code, onDeviceError);
  ShowStatus(console, GradesStatusText(settings));
  console.Flush();

  // The status line goes back to the file name before normal type is restored.
  const std::string report = GradesReport(openClass, settings, console.Today());
  const std::size_t endLength = GradesReportEnd(openClass, settings).size();
  code = device.Write(std::string_view(report).substr(0, report.size() - endLength));
  if (code != 0) return Fail(openClass, console, device, code, onDeviceError);
  ShowFileStatus(console, openClass.currentFileName);
  code = device.Write(std::string_view(report).substr(report.size() - endLength));
  if (code != 0) return Fail(openClass, console, device, code, onDeviceError);
  Finish(openClass, screen, settings, device, onDeviceError);
}

}  // namespace mkt
