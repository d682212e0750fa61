#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/start_up.h"
#include "exchange/class_exchange.h"
#include "fileaccess/files.h"
#include "model/program.h"
#include "system/dos_services.h"
#include "terminal/terminal_console.h"

namespace {

constexpr char kUsage[] =
    "Usage: marktally\n"
    "       marktally --export-csv SUBJECT PERIOD CLASS [-o FILE]\n"
    "       marktally --import-roster FILE SUBJECT PERIOD CLASS\n"
    "       marktally --help | --version\n";

constexpr char kHelp[] =
    "\n"
    "A full-screen gradebook for an 80 x 25 terminal. Without options it starts\n"
    "the gradebook in the current folder, which holds the subject folders and\n"
    "the settings file @XMKT.CFG.\n"
    "\n"
    "The averages and the deviation leave empty cells out; an \"I\" counts as 0,\n"
    "and a letter as its percentage (A 95, B 85, C 75, D 65, F 55).\n"
    "\n"
    "  --export-csv SUBJECT PERIOD CLASS\n"
    "                     write the class's grades as CSV (UTF-8) to standard\n"
    "                     output, or to FILE with -o FILE\n"
    "  --import-roster FILE SUBJECT PERIOD CLASS\n"
    "                     make a new class from a CSV file of names\n"
    "                     (Last name, First name)\n"
    "  --help             show this help and end\n"
    "  --version          show the version and end\n"
    "\n"
    "Keys on the main screen: F1 File, F2 Print, F3 Options, F4 calendar, F5\n"
    "quit, F6 how the grades of the column under the cursor are spread (on a\n"
    "name: the students' averages), Ctrl-Z undo the last change to the class,\n"
    "Ctrl-Y redo it.\n"
    "\n"
    "PERIOD is the grading period, 1 to 8. NO_COLOR set (not empty) shows the\n"
    "program without colours. See marktally(1).\n";

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

int UsageError(const std::string& why) {
  std::fprintf(stderr, "marktally: %s\n%s", why.c_str(), kUsage);
  return kBadUsage;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "marktally: %s\n", why.c_str());
  return kFailed;
}

std::string StartFolder() {
  std::string drive;
  std::string folder;
  mkt::CurrentDriveAndFolder(drive, folder);
  return folder;
}

int ExportCsv(const std::vector<std::string>& args) {
  // SUBJECT PERIOD CLASS, with "-o FILE" before, between or after them.
  std::vector<std::string> operands;
  std::string output = "-";
  bool outputGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "--output") {
      if (outputGiven || i + 1 >= args.size()) return UsageError(args[i] + " needs one FILE");
      output = args[++i];
      outputGiven = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return UsageError("unknown option " + args[i]);
    } else {
      operands.push_back(args[i]);
    }
  }
  if (operands.size() != 3) return UsageError("--export-csv needs SUBJECT PERIOD CLASS");
  std::string csv;
  std::string problem;
  if (!mkt::ExportClassCsv(StartFolder(), {operands[0], operands[1], operands[2]}, csv, problem)) {
    return Fail(problem);
  }
  if (output == "-") {
    if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) {
      return Fail("cannot write to standard output");
    }
    return 0;
  }
  if (int code = mkt::WriteFileAtomically(output, csv); code != mkt::kFileOk) {
    return Fail(mkt::FailureText(output, code));
  }
  return 0;
}

int ImportRoster(const std::vector<std::string>& args) {
  if (args.size() != 4) return UsageError("--import-roster needs FILE SUBJECT PERIOD CLASS");
  for (const std::string& arg : args) {
    if (arg.size() > 1 && arg[0] == '-') return UsageError("unknown option " + arg);
  }
  std::string bytes;
  if (int code = mkt::ReadWholeFile(args[0], bytes); code != mkt::kFileOk) {
    return Fail(mkt::FailureText(args[0], code));
  }
  std::vector<std::string> problems;
  if (mkt::ImportRosterCsv(StartFolder(), {args[1], args[2], args[3]}, bytes, args[0], problems)) {
    return 0;
  }
  for (const std::string& problem : problems)
    std::fprintf(stderr, "marktally: %s\n", problem.c_str());
  std::fprintf(stderr, "marktally: nothing written\n");
  return kFailed;
}

int RunGradebook() {
  try {
    mkt::TerminalConsole console;
    mkt::Program program(console);
    // Only to measure what the recovery copy costs: the program without it.
    program.keepRecoveryCopy = std::getenv("MARKTALLY_NO_RECOVERY") == nullptr;
    mkt::StartUp(program);
    mkt::MainLoop(program);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "marktally: %s\n", e.what());
    return kFailed;
  }
  return 0;
}

// Writes the text on standard output; a write that fails (a full disk, a
// closed pipe) is a failure, not a success.
int Show(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return Fail("cannot write to standard output");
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
  return UsageError("unknown option " + option);
}
