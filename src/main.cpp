#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "app/start_up.h"
#include "codepage/letters.h"
#include "codepage/visible_text.h"
#include "config/settings_file.h"
#include "exchange/class_exchange.h"
#include "exchange/grade_import.h"
#include "exchange/grades_csv.h"
#include "fileaccess/files.h"
#include "fileaccess/folder.h"
#include "fileaccess/named_file.h"
#include "recovery/copy_files.h"
#include "storage/class_format.h"
#include "terminal/terminal_console.h"

namespace {

constexpr char kUsage[] =
    "Usage: marktally\n"
    "       marktally --export-csv SUBJECT PERIOD CLASS [-o FILE] [--for moodle|canvas]\n"
    "       marktally --import-roster FILE SUBJECT PERIOD CLASS [--apply]\n"
    "       marktally --import-grades FILE SUBJECT PERIOD CLASS [--apply]\n"
    "                 [--column gN=HEADING ...]\n"
    "       marktally --help | --version\n";

constexpr char kHelp[] =
    "\n"
    "A full-screen gradebook for an 80 x 25 terminal. Without options it starts\n"
    "the gradebook in the current folder, which holds the subject folders and\n"
    "the settings file @XMKT.CFG.\n"
    "\n"
    "The averages and the deviation leave empty cells out; an \"I\" counts as 0,\n"
    "and a letter as its percentage (A 95, B 85, C 75, D 65, F 55).\n"
    "An X typed as the whole of a grade excuses the cell: it shows EX and counts\n"
    "nowhere. F3, Student: the ID and e-mail of the student under the cursor,\n"
    "Withdrawn (y: the grades stay, the class figures leave the student out) and\n"
    "Remove from class (Ctrl-Z brings the student back). F3, Categories: up to 8,\n"
    "each a name, a weight in percent, Drop lowest (0 to 9) and grade numbers\n"
    "such as 1-6,9. A student's average is then sum(weight x category average) /\n"
    "sum(weight) over the categories in which the student has a grade; a\n"
    "category's average leaves out the student's lowest grades there (one always\n"
    "stays), and grade numbers in no category are left out.\n"
    "\n"
    "  --export-csv SUBJECT PERIOD CLASS\n"
    "                     write the class's grades as CSV (UTF-8) to standard\n"
    "                     output, or to FILE with -o FILE; --for moodle or\n"
    "                     --for canvas in that platform's import layout\n"
    "                     (numbers only: a letter as its percentage, \"I\" as 0)\n"
    "  --import-roster FILE SUBJECT PERIOD CLASS\n"
    "                     make a new class from a CSV file of names\n"
    "                     (Last name, First name, or Name as \"Last, First\";\n"
    "                     IDs and e-mail kept; names cut to 15 characters);\n"
    "                     on a class that exists, show what it would change\n"
    "                     (students matched by ID, e-mail, then name; new\n"
    "                     ones added after the last row; IDs and e-mail\n"
    "                     filled in or corrected; none removed); --apply\n"
    "                     writes it\n"
    "  --import-grades FILE SUBJECT PERIOD CLASS\n"
    "                     show what a CSV file of grades would change in the\n"
    "                     class; --apply writes it; --column g9=\"Quiz 3\"\n"
    "                     puts the file's column \"Quiz 3\" in grade 9; \"-\" is\n"
    "                     no grade, EX excuses; a value that does not fit is\n"
    "                     skipped, the rest goes in, and the exit status is 1\n"
    "  --help             show this help and end\n"
    "  --version          show the version and end\n"
    "\n"
    "Keys on the main screen: F1 File (its New Period starts the next grading\n"
    "period of the class: names and columns kept, no grades), F2 Print, F3\n"
    "Options, F4 calendar, F5 quit, F6 how the grades of the column under the cursor are spread "
    "(on a\n"
    "name: the students' averages), Ctrl-Z undo the last change to the class,\n"
    "Ctrl-Y redo it. A grade over 100% (or over the points possible) is kept\n"
    "and named on the status line; so is each save (\"Saved ALG1.GP1\").\n"
    "F2 Student Report prints a page for each student, or the one under the\n"
    "cursor: every grade as typed, the categories and the average.\n"
    "\n"
    "PERIOD is the grading period, 1 to 8. A FILE is taken as the shell takes\n"
    "it (from the current folder, \"..\" and links followed); -o never writes over\n"
    "a class file, its backups or side files, or the settings file. A failure\n"
    "exits 1, a wrong option or operand 2. NO_COLOR set (not empty) shows the\n"
    "program without colours. See marktally(1).\n";

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

int UsageError(const std::string& why) {
  std::fprintf(stderr, "marktally: %s\n%s", mkt::VisibleText(why).c_str(), kUsage);
  return kBadUsage;
}

// Every message may hold text from a file, the command line or the
// environment: its control bytes are shown, never sent.
int Fail(const std::string& why) {
  std::fprintf(stderr, "marktally: %s\n", mkt::VisibleText(why).c_str());
  return kFailed;
}

// Writes the text on standard output; a write that fails (a full disk, a
// closed pipe) is a failure, not a success.
int Show(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return Fail("cannot write to standard output");
  }
  return 0;
}

// The current folder, held open: every file below it is reached from it.
std::string StartFolder() {
  std::string drive;
  std::string folder;
  mkt::CurrentDriveAndFolder(drive, folder);
  static_cast<void>(mkt::HoldStartFolder(folder));
  return folder;
}

// The program's own file that an export to output would write over, as it
// stands below the start folder ("MATH/ALG1.GP1", "@XMKT.CFG"): a file a
// class keeps in a subject folder, or the settings file, whatever the letter
// case and whatever path leads there. Empty for any other file.
// Why -o may not write where it points: a file the program keeps (a class's
// files, the settings file) or anything in its own folder (the recovery
// copies). Empty when it may.
std::string RefusedOutput(const std::string& start, const std::string& output) {
  std::string folder;
  std::string name;
  std::string realStart;
  if (mkt::PlaceOfNamedFile(output, folder, name) != 0 || !mkt::RealFolderPath(start, realStart)) {
    return "";
  }
  const std::string own = mkt::FolderOf(mkt::RecoveryFolder(realStart));
  if (folder == own || folder.rfind(own + "/", 0) == 0) {
    return "refusing to write in " + mkt::BaseNameOf(own) + ": " +
           mkt::JoinPath(folder.substr(realStart.size() + 1), name);
  }
  const std::string kept = "refusing to write over a class file: ";
  if (folder == realStart &&
      (mkt::SameIgnoringCase(name, mkt::kConfigFileName) || mkt::IsKeptFileName(name))) {
    return kept + name;
  }
  if (folder != realStart && mkt::FolderOf(folder) == realStart && mkt::IsKeptFileName(name)) {
    return kept + mkt::BaseNameOf(folder) + "/" + name;
  }
  return "";
}

void Warn(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "marktally: %s\n", mkt::VisibleText(warning).c_str());
  }
}

// The export to where -o sends it: standard output ("-"), a stream, or a file.
int WriteExport(const std::string& output, const std::string& csv) {
  // Standard output by its name is standard output, whatever it is (a file, a pipe).
  if (output == "-" || output == "/dev/stdout" || output == "/dev/fd/1") return Show(csv);
  if (mkt::IsStreamTarget(output)) {
    // A terminal, a pipe or a device is written to as it is, never replaced.
    if (int code = mkt::WriteToStream(output, csv); code != mkt::kFileOk) {
      return Fail(mkt::FailureText(output, code));
    }
    return 0;
  }
  if (int code = mkt::WriteNamedFile(output, csv); code != mkt::kFileOk) {
    return Fail(mkt::FailureText(output, code));
  }
  return 0;
}

int ExportCsv(const std::vector<std::string>& args) {
  // SUBJECT PERIOD CLASS, with "-o FILE" and "--for PLATFORM" before, between
  // or after them.
  std::vector<std::string> operands;
  std::string output = "-";
  bool outputGiven = false;
  mkt::CsvLayout layout = mkt::CsvLayout::kGeneric;
  bool layoutGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "--output") {
      if (outputGiven || i + 1 >= args.size()) return UsageError(args[i] + " needs one FILE");
      output = args[++i];
      outputGiven = true;
    } else if (args[i] == "--for") {
      if (layoutGiven || i + 1 >= args.size()) return UsageError("--for needs moodle or canvas");
      const std::string& platform = args[++i];
      if (platform != "moodle" && platform != "canvas") {
        return UsageError("--for needs moodle or canvas");
      }
      layout = platform == "moodle" ? mkt::CsvLayout::kMoodle : mkt::CsvLayout::kCanvas;
      layoutGiven = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return UsageError("unknown option " + args[i]);
    } else {
      operands.push_back(args[i]);
    }
  }
  if (operands.size() != 3) return UsageError("--export-csv needs SUBJECT PERIOD CLASS");
  if (std::string why = mkt::ClassChoiceProblem({operands[0], operands[1], operands[2]});
      !why.empty()) {
    return UsageError(why);
  }
  std::string csv;
  std::string problem;
  std::vector<std::string> warnings;
  const std::string start = StartFolder();
  if (const std::string refused = RefusedOutput(start, output); !refused.empty()) {
    return Fail(refused);
  }
  if (!mkt::ExportClassCsv(start, {operands[0], operands[1], operands[2]}, layout, csv, problem,
                           warnings)) {
    return Fail(problem);
  }
  Warn(warnings);
  return WriteExport(output, csv);
}

// A save that failed after its journal was written has written something:
// the next load finishes it.
bool LeftForNextLoad(const std::vector<std::string>& problems) {
  return !problems.empty() && problems.back().ends_with(mkt::kLeftForNextLoad);
}

// What an import into an existing class did or would do on standard output,
// then why it was refused on standard error. The report names the file's
// IDs, addresses, names and headings: their control bytes are shown, never
// sent.
struct ImportOutcome {
  bool imported;
  bool apply;
  bool changed;
  bool leftForNextLoad;
  bool skipped = false;  // values left out though the rest went in
};
int ReportImport(const std::vector<std::string>& report, const std::vector<std::string>& problems,
                 std::size_t moreProblems, const ImportOutcome& outcome) {
  std::string text;
  for (const std::string& line : report) text += mkt::VisibleText(line) + "\n";
  if (outcome.imported) {
    text += outcome.apply ? (outcome.changed ? "written\n" : "nothing to write\n")
                          : "nothing written: --apply writes it\n";
  }
  if (int code = Show(text); code != 0) return code;
  // Values skipped are grades the class did not get, though the rest went in.
  if (outcome.imported) return outcome.skipped ? kFailed : 0;
  for (const std::string& problem : problems) {
    std::fprintf(stderr, "marktally: %s\n", mkt::VisibleText(problem).c_str());
  }
  if (moreProblems > 0) std::fprintf(stderr, "marktally: and %zu more\n", moreProblems);
  if (!outcome.leftForNextLoad) std::fprintf(stderr, "marktally: nothing written\n");
  return kFailed;
}

// FILE SUBJECT PERIOD CLASS, with "--apply" before, between or after them: a
// new class from the roster, or the roster into the class that is there.
int ImportRoster(const std::vector<std::string>& args) {
  std::vector<std::string> operands;
  bool apply = false;
  for (const std::string& arg : args) {
    if (arg == "--apply") {
      apply = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() != 4) return UsageError("--import-roster needs FILE SUBJECT PERIOD CLASS");
  const mkt::ClassChoice choice{operands[1], operands[2], operands[3]};
  if (std::string why = mkt::ClassChoiceProblem(choice); !why.empty()) return UsageError(why);
  mkt::NamedCsv csv{"", operands[0]};
  const std::string start = StartFolder();
  if (int code = mkt::ReadNamedFile(csv.name, csv.bytes); code != mkt::kFileOk) {
    return Fail(mkt::FailureText(csv.name, code));
  }
  if (mkt::ClassFilePresent(start, choice)) {
    mkt::RosterMergeResult result;
    const bool merged = mkt::MergeRosterCsv(start, choice, csv, apply, result);
    Warn(result.warnings);
    return ReportImport(result.report, result.problems, result.moreProblems,
                        {merged, apply, result.changes > 0, result.leftForNextLoad});
  }
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  const bool imported = mkt::ImportRosterCsv(start, choice, csv, problems, warnings);
  Warn(warnings);
  if (imported) return 0;
  for (const std::string& problem : problems)
    std::fprintf(stderr, "marktally: %s\n", mkt::VisibleText(problem).c_str());
  if (!LeftForNextLoad(problems)) std::fprintf(stderr, "marktally: nothing written\n");
  return kFailed;
}

// FILE SUBJECT PERIOD CLASS, with "--apply" and any "--column gN=HEADING"
// before, between or after them.
int ImportGrades(const std::vector<std::string>& args) {
  std::vector<std::string> operands;
  mkt::GradeImportRequest request;
  bool apply = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--apply") {
      apply = true;
    } else if (args[i] == "--column" || args[i].rfind("--column=", 0) == 0) {
      std::string value;
      if (args[i] == "--column") {
        if (i + 1 >= args.size()) return UsageError("--column needs gN=HEADING");
        value = args[++i];
      } else {
        value = args[i].substr(9);
      }
      const std::size_t equals = value.find('=');
      const int number = mkt::GradeNumberOf(value.substr(0, equals));
      if (equals == std::string::npos || number == 0 || equals + 1 == value.size()) {
        return UsageError("--column needs gN=HEADING, N from 1 to 48: " + value);
      }
      request.columns.emplace_back(number, value.substr(equals + 1));
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return UsageError("unknown option " + args[i]);
    } else {
      operands.push_back(args[i]);
    }
  }
  if (operands.size() != 4) return UsageError("--import-grades needs FILE SUBJECT PERIOD CLASS");
  if (std::string why = mkt::ClassChoiceProblem({operands[1], operands[2], operands[3]});
      !why.empty()) {
    return UsageError(why);
  }
  request.csvName = operands[0];
  const std::string start = StartFolder();
  if (int code = mkt::ReadNamedFile(operands[0], request.csvBytes); code != mkt::kFileOk) {
    return Fail(mkt::FailureText(operands[0], code));
  }
  mkt::GradeImportResult result;
  const bool imported =
      mkt::ImportGradesCsv(start, {operands[1], operands[2], operands[3]}, request, apply, result);
  Warn(result.warnings);
  return ReportImport(
      result.report, result.problems, result.moreProblems,
      {imported, apply, result.grades > 0, result.leftForNextLoad, result.skipped > 0});
}

int RunGradebook() {
  // A copy of the class (a load's staging, the new class at start) takes
  // 170 kB: with the threshold fixed each goes back to the system when done,
  // where glibc's sliding threshold would keep every later one in the heap.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  try {
    mkt::TerminalConsole console;
    mkt::Program program(console);
    // Only to measure what the recovery copy costs: the program without it.
    program.openClass.keepRecoveryCopy = std::getenv("MARKTALLY_NO_RECOVERY") == nullptr;
    mkt::StartUp(program);
    mkt::MainLoop(program);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "marktally: %s\n", mkt::VisibleText(e.what()).c_str());
    return kFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return RunGradebook();
  const std::string option = argv[1];
  const std::vector<std::string> rest(argv + 2, argv + argc);
  if (option == "--help" || option == "-h" || option == "--version") {
    if (!rest.empty()) return UsageError(option + " takes no operand: " + rest[0]);
    if (option == "--version") return Show(std::string("marktally ") + mkt::kVersion + "\n");
    return Show(std::string(kUsage) + kHelp);
  }
  if (option == "--export-csv") return ExportCsv(rest);
  if (option == "--import-roster") return ImportRoster(rest);
  if (option == "--import-grades") return ImportGrades(rest);
  return UsageError("unknown option " + option);
}
