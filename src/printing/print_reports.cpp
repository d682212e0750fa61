#include "printing/print_reports.h"

#include <string>
#include <vector>

#include "devices/printer_device.h"
#include "printing/printer_setup.h"
#include "printing/reports.h"
#include "printing/student_report.h"
#include "ui/line_editor.h"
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

// A printer type's codes for a queue whose driver reads text: while the
// object lives the report is made and sent as the plain-text type makes it,
// so the driver prints it rather than its codes; the teacher's type is back
// afterwards.
class PlainTextForDriver {
 public:
  explicit PlainTextForDriver(Settings& settings)
      : settings_(settings),
        kept_(settings_),
        active_(!settings_.plainText &&
                QueueHasDriver(settings_.printerDevices, settings_.printerDevice)) {
    if (!active_) return;
    const PrinterControl& plain = PrinterControlTable()[kPlainTextType];
    settings_.printerInit = plain.init;
    settings_.condensedOn = plain.condensedOn;
    settings_.condensedOff = plain.condensedOff;
    settings_.plainText = plain.plainText;
  }
  ~PlainTextForDriver() {
    if (!active_) return;
    settings_.printerInit = kept_.printerInit;
    settings_.condensedOn = kept_.condensedOn;
    settings_.condensedOff = kept_.condensedOff;
    settings_.plainText = kept_.plainText;
  }
  PlainTextForDriver(const PlainTextForDriver&) = delete;
  PlainTextForDriver& operator=(const PlainTextForDriver&) = delete;
  bool Active() const { return active_; }
  // The settings the report is made with while the object lives.
  const Settings& InUse() const { return settings_; }

 private:
  Settings& settings_;
  const Settings kept_;
  const bool active_;
};

PrintJob JobFor(const OpenClass& openClass, const Settings& settings, const std::string& today,
                const std::string& report) {
  return PrintJob{settings.startFolder, ReportFileStem(openClass, today, report),
                  ReportFileExtension(settings), !settings.plainText,
                  PlainTextQueueOptions(report)};
}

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
  // The status line is written again below: only the right half comes back.
  AnswerUnderTheBox answer(console, device.Answer(), kStatusLineColumns + 1);
  const FileStatusAfter fileStatus(console, openClass.currentFileName);
  if (onDeviceError) onDeviceError(code);
}

// A report made whole before it is sent: the status line while it prints,
// its name in a report file's name, and the bytes for the printer type.
struct WholeReport {
  std::string statusText;
  const char* name;
  std::function<std::string(const Settings&)> make;
};

// The last step of a report: the device has taken everything. The print
// queue and a report file say where the report went.
bool Finish(const OpenClass& openClass, ScreenContext& screen, PrinterDevice& device,
            const DeviceErrorHandler& onDeviceError, const PlainTextForDriver& plain) {
  if (const int code = device.Close(); code != 0) {
    Fail(openClass, screen.console, device, code, onDeviceError);
    return false;
  }
  if (plain.Active()) {
    // Longer than the status line: the whole row, until the next key.
    ShowWideStatus(screen.console, "Sent as plain text: the queue has a driver");
    return true;
  }
  if (device.Kind() == kPortPrintQueue || device.Kind() == kPortNewFile) {
    ShowStatus(screen.console, SentStatusText(device.Kind(), device.Destination(),
                                              device.QueueState(), !plain.InUse().plainText));
  }
  return false;
}

// A report sent whole, as the class list is: made once the printer type to
// send it in is known, so a queue with a driver gets it as plain text.
bool SendWholeReport(const OpenClass& openClass, ScreenContext& screen, Settings& settings,
                     const WholeReport& report, const DeviceErrorHandler& onDeviceError) {
  Console& console = screen.console;
  ShowStatus(console, report.statusText);
  console.Flush();  // a slow printer must not hide what is going on
  const PlainTextForDriver plain(settings);
  PrinterDevice device;
  int code = device.Open(settings.printerDevices, settings.printerDevice,
                         JobFor(openClass, settings, console.Today(), report.name));
  if (code == 0) code = device.Write(report.make(settings));
  if (code != 0) {
    Fail(openClass, console, device, code, onDeviceError);
    return false;
  }
  ShowFileStatus(console, openClass.currentFileName);
  return Finish(openClass, screen, device, onDeviceError, plain);
}

}  // namespace

bool PrintClassList(const OpenClass& openClass, ScreenContext& screen, Settings& settings,
                    const DeviceErrorHandler& onDeviceError) {
  if (!ReadyToPrint(openClass, screen, settings)) return false;
  const std::string today = screen.console.Today();
  return SendWholeReport(
      openClass, screen, settings,
      {ClassListStatusText(settings), "classlist",
       [&](const Settings& sent) { return ClassListReport(openClass, sent, today); }},
      onDeviceError);
}

bool PrintStudentReport(const OpenClass& openClass, ScreenContext& screen, Settings& settings,
                        int cursorRow, const DeviceErrorHandler& onDeviceError) {
  if (!ReadyToPrint(openClass, screen, settings)) return false;
  const Answer all =
      AskYesNo(screen.console, screen.colors, "All students (y/n)? ", "Student Report");
  if (all == Answer::kCancelled) return false;
  const std::vector<int> rows = StudentReportRows(openClass, all == Answer::kYes, cursorRow);
  if (rows.empty()) {
    ShowProblem(screen.console, screen.colors, problem::kNothingToPrint);
    return false;
  }
  const std::string today = screen.console.Today();
  return SendWholeReport(
      openClass, screen, settings,
      {StudentReportStatusText(settings), "students",
       [&](const Settings& sent) { return StudentReport(openClass, sent, today, rows); }},
      onDeviceError);
}

bool PrintGrades(const OpenClass& openClass, ScreenContext& screen, Settings& settings,
                 const DeviceErrorHandler& onDeviceError) {
  if (!ReadyToPrint(openClass, screen, settings)) return false;
  Console& console = screen.console;
  const PlainTextForDriver plain(settings);
  PrinterDevice device;
  int code = device.Open(settings.printerDevices, settings.printerDevice,
                         JobFor(openClass, settings, console.Today(), "grades"));
  if (code != 0) {
    Fail(openClass, console, device, code, onDeviceError);
    return false;
  }
  ShowStatus(console, GradesStatusText(settings));
  console.Flush();

  // The status line goes back to the file name before normal type is restored.
  const std::string report = GradesReport(openClass, settings, console.Today());
  const std::size_t endLength = GradesReportEnd(openClass, settings).size();
  code = device.Write(std::string_view(report).substr(0, report.size() - endLength));
  if (code != 0) {
    Fail(openClass, console, device, code, onDeviceError);
    return false;
  }
  ShowFileStatus(console, openClass.currentFileName);
  code = device.Write(std::string_view(report).substr(report.size() - endLength));
  if (code != 0) {
    Fail(openClass, console, device, code, onDeviceError);
    return false;
  }
  return Finish(openClass, screen, device, onDeviceError, plain);
}

}  // namespace mkt
