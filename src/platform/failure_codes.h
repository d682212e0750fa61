#pragma once
// Every numbered failure the program can show, in one table: the code (what
// the user sees in the box title), the problem box text, and what the error
// trap does afterwards. The file and device layer produces these codes; the
// trap and the problem box read the texts and the afterwards from here.

#include <array>
#include <string_view>

namespace mkt {

namespace failure {
inline constexpr int kPrinterNotConnected = 24;  // no answer in time, or nobody at the other end
inline constexpr int kPrinterFailure = 25;       // the device reported a fault
inline constexpr int kPrinterOutOfPaper = 27;
inline constexpr int kBadFileName = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kReadPastEnd = 62;
inline constexpr int kBadName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDriveNotReady = 71;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace failure

// What the error trap does once the user has closed the box.
enum class Afterwards {
  kEndPrinting,         // the report ends; the status line shows the file again
  kCloseMessageWindow,  // the load or save ends; its window comes off the screen
  kGoOn,                // the action continues with its next step
};

struct FailureEntry {
  int code;
  std::string_view message;
  Afterwards afterwards;
};

// Codes with a text of their own; every other code is kOtherFailure's.
inline constexpr std::array<FailureEntry, 9> kFailureTable{{
    {failure::kPrinterNotConnected, "Printer not connected", Afterwards::kEndPrinting},
    {failure::kPrinterFailure, "Printer failure", Afterwards::kEndPrinting},
    {failure::kPrinterOutOfPaper, "Printer out of paper", Afterwards::kEndPrinting},
    {failure::kBadFileName, "File not found", Afterwards::kCloseMessageWindow},
    {failure::kFileNotFound, "File not found", Afterwards::kCloseMessageWindow},
    {failure::kDiskFull, "Disk full", Afterwards::kCloseMessageWindow},
    {failure::kDeviceUnavailable, "Device Unavailable", Afterwards::kEndPrinting},
    {failure::kDriveNotReady, "Drive not ready", Afterwards::kCloseMessageWindow},
    {failure::kPathNotFound, "Path not found", Afterwards::kCloseMessageWindow},
}};
inline constexpr FailureEntry kOtherFailure{0, "Operation failure", Afterwards::kGoOn};

// The entry for a code; kOtherFailure (with the code filled in) when the
// table has none.
constexpr FailureEntry FailureEntryFor(int code) {
  for (const FailureEntry& entry : kFailureTable) {
    if (entry.code == code) return entry;
  }
  return FailureEntry{code, kOtherFailure.message, kOtherFailure.afterwards};
}

// Problems the program finds itself and shows at once, without the trap. The
// message is before + the name it is about (a class, a subject, a typed name;
// empty for none) + after.
struct OwnProblem {
  int code;
  std::string_view before;
  std::string_view after;
};

namespace problem {
inline constexpr OwnProblem kClassMissing{97, "", " does not exist"};
inline constexpr OwnProblem kInvalidGrade{98, "Invalid Grade Entered", ""};
inline constexpr OwnProblem kSubjectMissing{99, "", " does not exist"};
inline constexpr OwnProblem kNothingToPrint{99, "Nothing to print", ""};
inline constexpr OwnProblem kBadName{failure::kBadName, "Invalid name: ", ""};
inline constexpr OwnProblem kInUseElsewhere{failure::kPermissionDenied, "", " in use elsewhere"};
// Class files, backups and subject folders are used only as plain files and
// real folders; a link, a FIFO or a device is named and left alone.
inline constexpr OwnProblem kNotAFile{failure::kPathFileAccess, "", ": not a file"};
inline constexpr OwnProblem kNotAFolder{failure::kPathFileAccess, "", ": not a folder"};
// A student ID side file that cannot be read: the class loads without IDs.
inline constexpr OwnProblem kStudentIdsNotRead{99, "", ": student IDs not read"};
}  // namespace problem

}  // namespace mkt
