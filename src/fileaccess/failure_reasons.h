#pragma once
// A failed system call as the program's numbered code (platform/failure_codes.h),
// and the system's reason for it in plain words for the messages that show it.

#include <string>

#include "platform/failure_codes.h"

namespace mkt {

inline constexpr int kFileOk = 0;

// What was being done when a call failed; the same errno means different
// things for a file opened for reading and a file being created. Printer
// devices have a mapping of their own (devices/printer_device.h).
enum class FileOperation {
  kOpenForReading,
  kCreate,  // opening for writing, creating or replacing
  kRead,
  kWrite,
  kClose,
  kMakeFolder,
  kListFolder,
  kRename,
  kRemove,
};

// The program's code for a failed system call. For kOpenForReading, ENOENT is
// 53 when the file's folder exists and 76 when it does not; pass the path so
// the folder can be looked at (it may be empty for the other operations).
[[nodiscard]] int CodeForErrno(int errorNumber, FileOperation operation,
                               const std::string& path = {});

// The system's words for an errno, as a message gives them after the
// failure ("permission denied", "read-only file system", "disk full").
std::string SystemReasonText(int errorNumber);
// The words for why the last failure of this thread that gave code failed:
// CodeForErrno and the refusals of this layer record them. Empty when the
// last failure gave another code, so a reason is never shown beside a
// failure it does not belong to.
std::string SystemReasonFor(int code);
// Records the reason for a failure with code that no errno gave (a folder
// where a file belongs); returns code.
int FailedWithReason(int code, const std::string& reason);

}  // namespace mkt
