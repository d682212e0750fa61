#include "exchange/class_exchange.h"

#include "exchange/grades_csv.h"
#include "exchange/roster_csv.h"
#include "fileaccess/files.h"
#include "files/class_files.h"
#include "files/class_format.h"
#include "files/load_save.h"
#include "model/field_lengths.h"
#include "model/program.h"
#include "platform/headless_console.h"
#include "printing/printer_setup.h"
#include "system/dos_services.h"
#include "trap/error_trap.h"

namespace mkt {
namespace {

// No one sits at this console: a problem box the trap shows is answered at
// once, and the failure is taken from the trap instead.
class UnattendedConsole final : public HeadlessConsole {
 protected:
  std::optional<std::string> ReadKey(int timeoutMs) override {
    if (timeoutMs == 0) return std::nullopt;
    return std::string(1, '\x1B');
  }
};

// What the subject and class prompts of Load File and Save As let a teacher type.
bool QueryText(const std::string& text, int maxLength) {
  if (text.empty() || text.size() > static_cast<std::size_t>(maxLength)) return false;
  for (char c : text) {
    if (c < '!' || c > 'z') return false;
  }
  return true;
}

void PrepareProgram(Program& program, const std::string& startFolder) {
  InstallErrorTrap(program);
  program.settings.startFolder = startFolder;
  SetGradeColumnDefaults(program.book);
}

}  // namespace

std::string FailureText(const std::string& path, int code) {
  return path + ": " + ErrorMessage(code) + " (" + std::to_string(code) + ")";
}

std::string ClassChoiceProblem(const ClassChoice& choice) {
  for (const auto& [name, maxLength] : {std::pair{&choice.subject, kSubjectLength},
                                        std::pair{&choice.className, kClassNameLength}}) {
    if (!QueryText(*name, maxLength) || !IsPlainName(*name)) return "Invalid name: " + *name;
  }
  if (choice.period.size() != 1 || choice.period[0] < '1' || choice.period[0] > '8') {
    return "Invalid grading period: " + choice.period + " (1-8)";
  }
  return "";
}

bool ExportClassCsv(const std::string& startFolder, const ClassChoice& choice, std::string& csv,
                    std::string& problem) {
  problem = ClassChoiceProblem(choice);
  if (!problem.empty()) return false;
  UnattendedConsole console;
  Program program(console);
  PrepareProgram(program, startFolder);
  if (!SubjectPresent(program, choice.subject)) {
    problem = choice.subject + " does not exist";
    return false;
  }
  const std::string path = ClassPath(program, choice.subject, choice.className, choice.period);
  if (FileSizeOf(path) == 0) {
    problem = choice.className + " does not exist";
    return false;
  }
  if (int code = FailureOf(program, [&] { ReadClassFilesFrom(program, path, path.back()); })) {
    problem = FailureText(path, code);
    return false;
  }
  csv = GradesCsv(program.book);
  return true;
}

bool ImportRosterCsv(const std::string& startFolder, const ClassChoice& choice,
                     const std::string& csvBytes, const std::string& csvName,
                     std::vector<std::string>& problems) {
  if (std::string problem = ClassChoiceProblem(choice); !problem.empty()) {
    problems.push_back(problem);
    return false;
  }
  UnattendedConsole console;
  Program program(console);
  PrepareProgram(program, startFolder);
  const std::string path = ClassPath(program, choice.subject, choice.className, choice.period);
  const std::string columnPath = ResolvePathIgnoringCase(ColumnFileName(path, path.back()));
  if (StatusOf(path).exists || StatusOf(columnPath).exists) {
    problems.push_back(path + " already exists");
  }
  RosterRead roster = ReadRosterCsv(csvBytes);
  for (const std::string& problem : roster.problems) problems.push_back(csvName + ", " + problem);
  if (!problems.empty()) return false;

  int row = 0;
  for (const RosterName& name : roster.names) {
    ++row;
    program.book.roster.lastName[row] = name.lastName;
    program.book.roster.firstName[row] = name.firstName;
  }
  program.settings.printerDevice = PortDeviceNames()[1];
  if (!SubjectPresent(program, choice.subject)) {
    const std::string folder = JoinPath(startFolder, choice.subject);
    if (int code = MakeFolder(folder); code != kFileOk) {
      problems.push_back(FailureText(folder, code));
      return false;
    }
  }
  if (int code = FailureOf(program, [&] { WriteClassFiles(program, path, path.back()); })) {
    problems.push_back(FailureText(path, code));
    return false;
  }
  return true;
}

}  // namespace mkt
