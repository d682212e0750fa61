/*
 * Turns errno values into the program's failure codes and keeps, per thread, the words for the
 * latest failure. Recording goes through FailedWithReason, which overwrites the previous entry;
 * SystemReasonFor then hands the words back only to a caller asking with the same code. A success
 * does not clear the entry, so the reason has to be asked for before another call can fail.
 */
#include "fileaccess/failure_reasons.h"

#include <cerrno>
#include <cstring>

#include "fileaccess/folder.h"
#include "fileaccess/paths.h"

namespace mkt {
namespace {

bool FolderExists(const std::string& path) {
  Folder folder;
  // Any failure to reach the folder counts as absent, not just a missing one.
  return LocateFolder(path, folder) == 0;
}

}  // namespace

namespace {

struct FailureReason {
  int code = 0;
  std::string reason;
};

// Like errno, the last failure's reason belongs to the thread that met it.
FailureReason& LastFailure() {
  thread_local FailureReason last;
  return last;
}

int CodeForErrnoUnrecorded(int errorNumber, FileOperation operation, const std::string& path) {
  using namespace failure;
  switch (errorNumber) {
    case ENOENT:
      if (operation != FileOperation::kOpenForReading) return kPathNotFound;
      // With no path there is no folder to look at, so the file itself is taken to be what is
      // missing.
      return path.empty() || FolderExists(FolderOf(path)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case EIO:
      return kDeviceIoError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadName;
    case EEXIST:
      return operation == FileOperation::kMakeFolder ? kPathFileAccess : kFileExists;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kDriveNotReady;
    default:
      return kPathFileAccess;
  }
}

struct ReasonWords {
  int errorNumber;
  const char* words;
};

// The common reasons in the program's words; any other is the system's own.
constexpr ReasonWords kReasonWords[] = {
    {EACCES, "permission denied"},
    {EPERM, "permission denied"},
    {ENOENT, "no such file or folder"},
    {EROFS, "read-only file system"},
    {ENOSPC, "disk full"},
    {EDQUOT, "disk quota exceeded"},
    {EFBIG, "file too large"},
    {EIO, "input/output error"},
    {ENOTDIR, "not a folder"},
    {EISDIR, "is a folder"},
    {ELOOP, "too many levels of symbolic links"},
    {ENAMETOOLONG, "file name too long"},
    {EMFILE, "too many open files"},
    {ENFILE, "too many open files"},
};

}  // namespace

std::string SystemReasonText(int errorNumber) {
  for (const ReasonWords& known : kReasonWords) {
    if (known.errorNumber == errorNumber) return known.words;
  }
  std::string text = std::strerror(errorNumber);
  // Lowers an ASCII capital so the words can follow a failure in mid-sentence: 'B' (66) becomes
  // 'b' (98).
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

std::string SystemReasonFor(int code) {
  const FailureReason& last = LastFailure();
  // If 76 was recorded and then 53, asking for 76 gives an empty text.
  return code != kFileOk && last.code == code ? last.reason : std::string();
}

int FailedWithReason(int code, const std::string& reason) {
  LastFailure() = {code, reason};
  return code;
}

int CodeForErrno(int errorNumber, FileOperation operation, const std::string& path) {
  // Both arguments are worked out before the entry is written, so a failure recorded while looking
  // for the folder cannot replace this one.
  return FailedWithReason(CodeForErrnoUnrecorded(errorNumber, operation, path),
                          SystemReasonText(errorNumber));
}

}  // namespace mkt
