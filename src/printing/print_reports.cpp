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
bool ReadyToPrint(Program& program) {
  if (NothingToPrint(program)) {
    ShowProblem(program.console, program.settings.colors, problem::kNothingToPrint);
    return false;
  }
  if (program.settings.printerDevice.empty()) {
    // Nothing is printed this time; the user chooses the report again.
    ChoosePrinterPort(program);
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
  explicit PlainTextForDriver(Program& program)
      : settings_(program.settings),
        kept_(settings_),
        active_(!settings_.plainText &&
                QueueHasDriver(program.printerDevices, settings_.printerDevice)) {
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

 private:
  Settings& settings_;
  const Settings kept_;
  const bool active_;
};

PrintJob JobFor(const Program& program, const std::string& report) {
  return PrintJob{program.settings.startFolder, ReportFileStem(program, report),
                  ReportFileExtension(program), !program.settings.plainText,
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

// Closes the device before the handler runs, so a handler that throws leaves
// nothing open, and the printer keeps what it already took. The problem box
// shows over the device's answer, or the "Printing" status line where it
// gave none; a failure the trap lets pass still ends the report, so the
// status line must not go on saying it prints.
void Fail(Program& program, PrinterDevice& device, int code,
          const DeviceErrorHandler& onDeviceError) {
  device.Abandon();
  AnswerUnderTheBox answer(program.console, device.Answer());
  if (onDeviceError) onDeviceError(code);
  ShowFileStatus(program.console, program.currentFileName);
}

// The last step of a report: the device has taken everything. The print
// queue and a report file say where the report went.
void Finish(Program& program, PrinterDevice& device, const DeviceErrorHandler& onDeviceError,
            const PlainTextForDriver& plain) {
  if (const int code = device.Close(); code != 0) return Fail(program, device, code, onDeviceError);
  if (plain.Active()) {
    // Longer than the status line: the whole row, until the next key.
    ShowWideStatus(program.console, "Sent as plain text: the queue has a driver");
    program.statusNoted = true;
  } else if (device.Kind() == kPortPrintQueue || device.Kind() == kPortNewFile) {
    ShowStatus(program.console, SentStatusText(device.Kind(), device.Destination(),
                                               device.QueueState(), !program.settings.plainText));
  }
}

}  // namespace

void PrintClassList(Program& program, const DeviceErrorHandler& onDeviceError) {
  if (!ReadyToPrint(program)) return;
  ShowStatus(program.console, ClassListStatusText(program));
  program.console.Flush();  // a slow printer must not hide what is going on
  const PlainTextForDriver plain(program);
  PrinterDevice device;
  int code = device.Open(program.printerDevices, program.settings.printerDevice,
                         JobFor(program, "classlist"));
  if (code == 0) code = device.Write(ClassListReport(program));
  if (code != 0) return Fail(program, device, code, onDeviceError);
  ShowFileStatus(program.console, program.currentFileName);
  Finish(program, device, onDeviceError, plain);
}

void PrintGrades(Program& program, const DeviceErrorHandler& onDeviceError) {
  if (!ReadyToPrint(program)) return;
  const PlainTextForDriver plain(program);
  PrinterDevice device;
  int code = device.Open(program.printerDevices, program.settings.printerDevice,
                         JobFor(program, "grades"));
  if (code != 0) return Fail(program, device, code, onDeviceError);
  ShowStatus(program.console, GradesStatusText(program));
  program.console.Flush();

  // The status line goes back to the file name before normal type is restored.
  const std::string report = GradesReport(program);
  const std::size_t endLength = GradesReportEnd(program).size();
  code = device.Write(std::string_view(report).substr(0, report.size() - endLength));
  if (code != 0) return Fail(program, device, code, onDeviceError);
  ShowFileStatus(program.console, program.currentFileName);
  code = device.Write(std::string_view(report).substr(report.size() - endLength));
  if (code != 0) return Fail(program, device, code, onDeviceError);
  Finish(program, device, onDeviceError, plain);
}

}  // namespace mkt
