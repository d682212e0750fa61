#include "exchange/class_exchange.h"

#include <memory>

#include "codepage/letters.h"
#include "exchange/grades_csv.h"
#include "exchange/roster_csv.h"
#include "fileaccess/file_lock.h"
#include "fileaccess/files.h"
#include "model/field_lengths.h"
#include "model/gradebook.h"
#include "storage/class_files.h"
#include "storage/class_format.h"
#include "storage/class_lock.h"
#include "storage/student_ids.h"

namespace mkt {
namespace {

// What the subject and class prompts of Load File and Save As let a teacher type.
bool QueryText(const std::string& text, int maxLength) {
  if (text.empty() || text.size() > static_cast<std::size_t>(maxLength)) return false;
  for (char c : text) {
    if (c < '!' || c > 'z') return false;
  }
  return true;
}

// A subject that stands in the start folder as a link or anything but a
// folder is refused as Load File refuses it: "MATH: not a folder".
bool SubjectRefused(const std::string& startFolder, const std::string& subject,
                    std::string& problem) {
  const std::string found = FindIgnoringCase(startFolder, subject);
  if (found.empty() || StatusOf(JoinPath(startFolder, found)).isFolder) return false;
  problem =
      std::string(problem::kNotAFolder.before) + subject + std::string(problem::kNotAFolder.after);
  return true;
}

}  // namespace

std::string FailureText(const std::string& path, int code) {
  const std::string message(FailureEntryFor(code).message);
  std::string reason = SystemReasonFor(code);
  if (SameIgnoringCase(reason, message)) reason.clear();  // "Disk full (61)" says it all
  return path + ": " + message + " (" + std::to_string(code) + ")" +
         (reason.empty() ? "" : ": " + reason);
}

std::string SaveFailureText(const std::string& path, int code, const ClassFilesWrite& write) {
  if (!write.leftForNextLoad) return FailureText(path, code);
  return path + ": " + SystemReasonText(write.systemError) + kLeftForNextLoad;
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
  std::vector<std::string> warnings;
  return ExportClassCsv(startFolder, choice, CsvLayout::kGeneric, csv, problem, warnings);
}

namespace {

// Reads an existing class as Load File does, finishing a killed save first
// unless a running program holds the class. False, with one line in problem,
// when it cannot be read whole.
// Where the class read goes, with what was wrong with it.
struct ClassRead {
  Gradebook& book;
  std::string& device;
  std::string& problem;
  std::vector<std::string>& warnings;
  bool* studentIdsWhole = nullptr;  // false when the side file was not read whole
};

bool ReadExistingClass(const std::string& startFolder, const ClassChoice& choice,
                       const ClassLock& lock, const ClassRead& into) {
  Gradebook& book = into.book;
  std::string& device = into.device;
  std::string& problem = into.problem;
  std::vector<std::string>& warnings = into.warnings;
  problem = ClassChoiceProblem(choice);
  if (!problem.empty() || SubjectRefused(startFolder, choice.subject, problem)) return false;
  if (!SubjectPresent(startFolder, choice.subject)) {
    problem = choice.subject + " does not exist";
    return false;
  }
  const std::string path = ClassPath(startFolder, choice.subject, choice.className, choice.period);
  // As Load File reads a class: a save another run of the program was
  // making when it was killed is finished first. A class a running program
  // holds is that program's to finish; it is read as its files stand.
  FolderNames listed;  // for the names the read looks for
  if (lock.Allowed()) {
    if (int code = FinishSave(path, path.back(), &listed); code != kFileOk) {
      problem = FailureText(path, code);
      return false;
    }
  }
  if (FileSizeOf(path) == 0) {
    problem = choice.className + " does not exist";
    return false;
  }
  const ClassFilesRead read = ReadClassFilesFrom(book, device, path, path.back(), &listed);
  if (read.code != kFileOk || read.readPastEnd) {
    problem = FailureText(path, read.code != kFileOk ? read.code : failure::kReadPastEnd);
    return false;
  }
  if (!read.studentIdsProblem.empty()) {
    warnings.push_back(read.studentIdsProblem + (read.studentIdsRead
                                                     ? ": the line is left out"
                                                     : ": the class is read without IDs"));
  }
  if (into.studentIdsWhole != nullptr) *into.studentIdsWhole = read.studentIdsWhole;
  return true;
}

std::string ClassPathOf(const std::string& startFolder, const ClassChoice& choice) {
  return ClassPath(startFolder, choice.subject, choice.className, choice.period);
}

}  // namespace

bool ExportClassCsv(const std::string& startFolder, const ClassChoice& choice, CsvLayout layout,
                    std::string& csv, std::string& problem, std::vector<std::string>& warnings) {
  FileLock none;
  ClassLock lock(none, ClassPathOf(startFolder, choice));
  auto book = std::make_unique<Gradebook>();
  std::string device;
  if (!ReadExistingClass(startFolder, choice, lock, {*book, device, problem, warnings})) {
    return false;
  }
  if (layout != CsvLayout::kGeneric) {
    for (const std::string& note : PlatformExportNotes(*book, layout)) {
      warnings.push_back(choice.className + ": " + note);
    }
  }
  csv = GradesCsv(*book, layout);
  return true;
}

namespace {

// An existing class read to be changed from the command line and, when the
// change is applied, written back as Save writes it.
class ClassToChange {
 public:
  ClassToChange(const std::string& startFolder, const ClassChoice& choice)
      : startFolder_(startFolder),
        choice_(choice),
        path_(ClassPathOf(startFolder, choice)),
        lock_(none_, path_),
        book_(std::make_unique<Gradebook>()) {}

  // Reads the class; false, with why in problems, when it cannot be read or
  // (to apply a change) a running program holds it. The lock is then held to
  // the end: no program loads the class while it is written.
  bool Read(bool apply, std::vector<std::string>& problems, std::vector<std::string>& warnings) {
    std::string problem;
    if (!ReadExistingClass(startFolder_, choice_, lock_,
                           {*book_, device_, problem, warnings, &studentIdsWhole_})) {
      problems.push_back(problem);
      return false;
    }
    if (apply && !lock_.Allowed()) {
      problems.push_back(ClassNameOf(path_) + " in use elsewhere");
      return false;
    }
    return true;
  }
  Gradebook& Book() { return *book_; }
  bool StudentIdsWhole() const { return studentIdsWhole_; }
  std::string StudentIdsName() const { return BaseNameOf(StudentIdsFileName(path_, path_.back())); }

  // Writes the class back. A side file that was not read whole is the
  // teacher's to mend, never written over from here.
  bool Write(std::vector<std::string>& problems, std::vector<std::string>& warnings,
             bool& leftForNextLoad) {
    ClassFilesWrite write;
    write.keepStudentIds = !studentIdsWhole_;
    if (int code = WriteClassFiles(*book_, device_, path_, path_.back(), write); code != kFileOk) {
      problems.push_back(SaveFailureText(path_, code, write));
      leftForNextLoad = write.leftForNextLoad;
      return false;
    }
    if (write.keepStudentIds)
      warnings.push_back(StudentIdsName() + " kept as it was: not read whole");
    return true;
  }

 private:
  const std::string& startFolder_;
  const ClassChoice& choice_;
  const std::string path_;
  FileLock none_;
  ClassLock lock_;
  std::unique_ptr<Gradebook> book_;
  std::string device_;
  bool studentIdsWhole_ = true;
};

}  // namespace

bool ImportGradesCsv(const std::string& startFolder, const ClassChoice& choice,
                     const GradeImportRequest& request, bool apply, GradeImportResult& result) {
  ClassToChange target(startFolder, choice);
  if (!target.Read(apply, result.problems, result.warnings)) return false;
  GradeImportResult imported = ImportGrades(target.Book(), request);
  imported.warnings.insert(imported.warnings.begin(), result.warnings.begin(),
                           result.warnings.end());
  result = std::move(imported);
  if (!result.problems.empty()) return false;
  if (!apply || result.grades == 0) return true;
  return target.Write(result.problems, result.warnings, result.leftForNextLoad);
}

bool ClassFilePresent(const std::string& startFolder, const ClassChoice& choice) {
  return ClassChoiceProblem(choice).empty() && StatusOf(ClassPathOf(startFolder, choice)).exists;
}

bool MergeRosterCsv(const std::string& startFolder, const ClassChoice& choice, const NamedCsv& csv,
                    bool apply, RosterMergeResult& result) {
  ClassToChange target(startFolder, choice);
  std::vector<std::string> warnings;
  if (!target.Read(apply, result.problems, warnings)) return false;
  RosterMergeResult merged = MergeRoster(target.Book(), csv);
  merged.warnings.insert(merged.warnings.begin(), warnings.begin(), warnings.end());
  result = std::move(merged);
  // The IDs go in the side file, which is never written over when it was
  // not read whole: they would be lost.
  if (result.problems.empty() && result.idsChanged && !target.StudentIdsWhole()) {
    result.problems.push_back(target.StudentIdsName() +
                              " not read whole: the file's IDs and e-mail addresses "
                              "cannot go in it");
  }
  if (!result.problems.empty()) return false;
  if (!apply || result.changes == 0) return true;
  return target.Write(result.problems, result.warnings, result.leftForNextLoad);
}

bool ImportRosterCsv(const std::string& startFolder, const ClassChoice& choice,
                     const std::string& csvBytes, const std::string& csvName,
                     std::vector<std::string>& problems) {
  std::vector<std::string> warnings;
  return ImportRosterCsv(startFolder, choice, {csvBytes, csvName}, problems, warnings);
}

bool ImportRosterCsv(const std::string& startFolder, const ClassChoice& choice, const NamedCsv& csv,
                     std::vector<std::string>& problems, std::vector<std::string>& warnings) {
  const std::string& csvName = csv.name;
  if (std::string problem = ClassChoiceProblem(choice); !problem.empty()) {
    problems.push_back(problem);
    return false;
  }
  if (std::string problem; SubjectRefused(startFolder, choice.subject, problem)) {
    problems.push_back(problem);
    return false;
  }
  const std::string path = ClassPath(startFolder, choice.subject, choice.className, choice.period);
  const std::string columnPath = ResolvePathIgnoringCase(ColumnFileName(path, path.back()));
  if (StatusOf(path).exists || StatusOf(columnPath).exists) {
    problems.push_back(path + " already exists");
  }
  RosterRead roster = ReadRosterCsv(csv.bytes);
  for (const std::string& problem : roster.problems) problems.push_back(csvName + ", " + problem);
  if (roster.moreProblems > 0)
    problems.push_back("and " + std::to_string(roster.moreProblems) + " more");
  for (const std::string& warning : roster.warnings) warnings.push_back(csvName + ", " + warning);
  if (!problems.empty()) return false;

  auto book = std::make_unique<Gradebook>();
  int row = 0;
  for (const RosterName& name : roster.names) {
    ++row;
    book->SetLastName(row, name.lastName);
    book->SetFirstName(row, name.firstName);
    book->SetStudentId(row, name.studentId);
    book->SetEmail(row, name.email);
  }
  if (!SubjectPresent(startFolder, choice.subject)) {
    const std::string folder = JoinPath(startFolder, choice.subject);
    if (int code = MakeFolder(folder); code != kFileOk) {
      problems.push_back(FailureText(folder, code));
      return false;
    }
  }
  // The printer device of a new class, as the program starts one: LPT1.
  const std::string device(kColumnFileDevices[0]);
  ClassFilesWrite write;
  if (int code = WriteClassFiles(*book, device, path, path.back(), write); code != kFileOk) {
    problems.push_back(SaveFailureText(path, code, write));
    return false;
  }
  return true;
}

}  // namespace mkt
