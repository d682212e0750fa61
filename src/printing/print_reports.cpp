#include "printing/print_reports.h"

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

PrintJob JobFor(const Program& program, const std::string& report) {
  return PrintJob{program.settings.startFolder, ReportFileStem(program, report),
                  ReportFileExtension(program), !program.settings.plainText,
                  PlainTextQueueOptions(report)};
}

// Closes the device before the handler runs, so a handler that throws leaves
// nothing open, and the printer keeps what it already took. The problem box
// shows over the device's answer, or the "Printing" status line where it
// gave none; a failure the trap lets pass still ends the report, so the
// status line must not go on saying it prints.
void Fail(Program& program, PrinterDevice& device, int code,
          const DeviceErrorHandler& onDeviceError) {
  device.Abandon();
  // The status line is written again below: only the right half comes back.
  AnswerUnderTheBox answer(program.console, device.Answer(), kStatusLineColumns + 1);
  if (onDeviceError) onDeviceError(code);
  ShowFileStatus(program.console, program.currentFileName);
}

// The last step of a report: the device has taken everything. The print
// queue and a report file say where the report went.
void Finish(Program& program, PrinterDevice& device, const DeviceErrorHandler& onDeviceError) {
  if (const int code = device.Close(); code != 0) return Fail(program, device, code, onDeviceError);
  if (device.Kind() == kPortPrintQueue || device.Kind() == kPortNewFile) {
    ShowStatus(program.console, SentStatusText(device.Kind(), device.Destination(),
                                               device.QueueState(), !program.settings.plainText));
  }
}

}  // namespace

void PrintClassList(Program& program, const DeviceErrorHandler& onDeviceError) {
  if (!ReadyToPrint(program)) return;
  ShowStatus(program.console, ClassListStatusText(program));
  program.console.Flush();  // a slow printer must not hide what is going on
  PrinterDevice device;
  int code = device.Open(program.printerDevices, program.settings.printerDevice,
                         JobFor(program, "classlist"));
  if (code == 0) code = device.Write(ClassListReport(program));
  if (code != 0) return Fail(program, device, code, onDeviceError);
  ShowFileStatus(program.console, program.currentFileName);
  Finish(program, device, onDeviceError);
}

void PrintGrades(Program& program, const DeviceErrorHandler& onDeviceError) {
  if (!ReadyToPrint(program)) return;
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
  Finish(program, device, onDeviceError);
}

}  // namespace mkt
