#include "storage/save_journal.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <string_view>

#include "codepage/letters.h"
#include "fileaccess/file_lock.h"
#include "fileaccess/files.h"
#include "fileaccess/folder.h"
#include "numbers/checksum.h"
#include "storage/class_format.h"
#include "storage/class_lock.h"
#include "storage/student_ids.h"

namespace mkt {
namespace {

constexpr char kFirstLine[] = "marktally save 1\n";
// How every staged name, and the journal's, begins.
constexpr std::string_view kStagedPrefix = ".mkt+";

// The checksum tells a whole journal from a torn or altered one.
std::string LastLine(const std::string& body, std::size_t count) {
  return "end " + std::to_string(count) + " " + HexDigits(Fnv1a64(body), 16) + "\n";
}

// The files a save of the class may replace: its four, and the student ID
// side file and its backup.
std::vector<std::string> ClassFileNames(const std::string& classFilePath, char period) {
  return {BaseNameOf(classFilePath),
          BaseNameOf(ColumnFileName(classFilePath, period)),
          BaseNameOf(ClassBackupName(classFilePath, period)),
          BaseNameOf(ColumnBackupName(classFilePath, period)),
          BaseNameOf(StudentIdsFileName(classFilePath, period)),
          BaseNameOf(StudentIdsBackupName(classFilePath, period))};
}

// The six characters staging adds are letters and digits.
bool StagedByUs(const std::string& staged, const std::string& target) {
  if (!IsStagedFileFor(staged, target)) return false;
  for (std::size_t i = staged.size() - 6; i < staged.size(); ++i) {
    const char ch = staged[i];
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) {
      return false;
    }
  }
  return true;
}

bool NamesOneOf(const std::string& name, const std::vector<std::string>& names) {
  for (const std::string& candidate : names) {
    if (SameIgnoringCase(name, candidate)) return true;
  }
  return false;
}

// The class's own staged files (and those of its journal) that a killed
// save left, found among the folder's staged names; staged keeps the rest.
void RemoveStaleFiles(const Folder& folder, std::vector<std::string>& staged,
                      const std::string& classFilePath, char period) {
  std::vector<std::string> names = ClassFileNames(classFilePath, period);
  names.push_back(BaseNameOf(JournalPath(classFilePath)));
  std::erase_if(staged, [&](const std::string& entry) {
    const bool stale = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return IsStagedFileFor(entry, name);
    });
    if (stale) (void)folder.Remove(entry);
    return stale;
  });
}

// The ClassFile (in capitals) of the class a staged file's name belongs to:
// ".mkt+" + one of its files (the four class files, the student IDs and their
// backup) or its journal + "+" + six characters.
// Empty for any other name.
std::string ClassOfStagedName(const std::string& name) {
  constexpr std::string_view kJournal = ".mkt+save+";
  constexpr std::size_t kTail = 7;  // "+" and mkstemp's six characters
  if (name.size() <= kStagedPrefix.size() + kTail ||
      name.compare(0, kStagedPrefix.size(), kStagedPrefix) != 0 ||
      name[name.size() - kTail] != '+') {
    return {};
  }
  const std::string target =
      UpperAscii(name.substr(kStagedPrefix.size(), name.size() - kStagedPrefix.size() - kTail));
  if (target.compare(0, kJournal.size(), UpperAscii(std::string(kJournal))) == 0) {
    return target.substr(kJournal.size());
  }
  return ClassFileOfName(target);
}

// Renames one staged file of a save over its target. A rename that fails
// leaves the staged file where it is: with the journal it is what the next
// load or save finishes the save from, so the class is never left half-new.
int RenameStaged(const Folder& folder, const JournalEntry& entry, int* systemError) {
  const FileStatus target = StatusOf(folder, entry.target);
  if (target.exists && !target.isFile) return failure::kPathFileAccess;
  const int error = folder.Rename(entry.staged, entry.target);
  if (error == 0) return kFileOk;
  if (systemError != nullptr) *systemError = error;
  return CodeForErrno(error, FileOperation::kRename);
}

// The staged files of one class that its journal names; false when the
// journal is there but cannot be read (nothing of the class is touched then).
bool NamedByJournal(const std::string& classPath, std::vector<std::string>& named) {
  named.clear();
  const std::string journal = JournalPath(classPath);
  if (!StatusOf(journal).exists) return true;
  std::string text;
  if (ReadWholeFile(journal, text) != kFileOk) return false;
  std::vector<JournalEntry> entries;
  if (ReadJournal(text, classPath, classPath.back(), entries)) {
    for (const JournalEntry& entry : entries) named.push_back(entry.staged);
  }
  return true;
}

}  // namespace

void RemoveStrayStagedFiles(const std::string& folder, const std::vector<std::string>& names) {
  std::map<std::string, std::vector<std::string>> byClass;
  for (const std::string& name : names) {
    const std::string classFile = ClassOfStagedName(name);
    if (!classFile.empty()) byClass[classFile].push_back(name);
  }
  for (const auto& [classFile, staged] : byClass) {
    const std::string classPath = JoinPath(folder, classFile);
    // A program saving the class holds it from before its first staged file
    // to its journal's end; while this lock is held, none can.
    FileLock lock;
    if (TryLockFile(ClassLockPath(classPath), lock) != kLockTaken) continue;
    std::vector<std::string> named;
    if (!NamedByJournal(classPath, named)) continue;
    for (const std::string& name : staged) {
      if (!NamesOneOf(name, named)) (void)RemoveFile(JoinPath(folder, name));
    }
  }
}

void RemoveStrayStagedFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (ListFolder(folder, names) == kFileOk) RemoveStrayStagedFiles(folder, names);
}

std::string JournalPath(const std::string& classFilePath) {
  std::string name = BaseNameOf(classFilePath);
  name = UpperAscii(name);
  return JoinPath(FolderOf(classFilePath), ".mkt+save+" + name);
}

std::string JournalText(const std::vector<JournalEntry>& entries) {
  std::string body = kFirstLine;
  for (const JournalEntry& entry : entries) body += entry.staged + "\t" + entry.target + "\n";
  return body + LastLine(body, entries.size());
}

bool ReadJournal(const std::string& text, const std::string& classFilePath, char period,
                 std::vector<JournalEntry>& entries) {
  entries.clear();
  const std::string::size_type lastStart = text.rfind('\n', text.size() < 2 ? 0 : text.size() - 2);
  if (text.empty() || text.back() != '\n' || lastStart == std::string::npos) return false;
  const std::string body = text.substr(0, lastStart + 1);
  if (body.compare(0, sizeof kFirstLine - 1, kFirstLine) != 0) return false;
  const std::vector<std::string> names = ClassFileNames(classFilePath, period);
  std::vector<JournalEntry> found;
  std::string::size_type pos = sizeof kFirstLine - 1;
  while (pos < body.size()) {
    const std::string::size_type end = body.find('\n', pos);
    const std::string line = body.substr(pos, end - pos);
    pos = end + 1;
    const std::string::size_type tab = line.find('\t');
    if (tab == std::string::npos) return false;
    JournalEntry entry{line.substr(0, tab), line.substr(tab + 1)};
    // Only the class's own files, and only from names that staging makes.
    if (!NamesOneOf(entry.target, names) || !StagedByUs(entry.staged, entry.target)) {
      return false;
    }
    found.push_back(std::move(entry));
  }
  if (text.substr(lastStart + 1) != LastLine(body, found.size())) return false;
  entries = std::move(found);
  return true;
}

int CommitSave(const Folder& folder, const std::string& classFileName,
               const std::vector<JournalEntry>& entries, int* systemError) {
  const std::string journal = BaseNameOf(JournalPath(classFileName));
  if (int code = WriteFileAtomically(folder, journal, JournalText(entries)); code != kFileOk) {
    return code;
  }
  for (const JournalEntry& entry : entries) {
    if (int code = RenameStaged(folder, entry, systemError); code != kFileOk) return code;
  }
  // The renames are made: the save has happened. A folder that cannot be
  // flushed is no failure (as for one staged file), and a journal left behind
  // names staged files that are all gone, which the next finish passes over.
  (void)folder.Sync();
  (void)RemoveFile(folder, journal);
  return kFileOk;
}

int CommitSave(const std::string& classFilePath, const std::vector<JournalEntry>& entries) {
  Folder folder;
  std::string name;
  if (LocateFile(classFilePath, folder, name) != 0) return failure::kPathNotFound;
  return CommitSave(folder, name, entries, nullptr);
}

int FinishInterruptedSave(const Folder& folder, const std::string& folderPath,
                          const std::string& classFileName, char period, FolderNames* listing) {
  const std::string journal = BaseNameOf(JournalPath(classFileName));
  if (folder.Status(journal).exists) {
    std::string text;
    std::vector<JournalEntry> entries;
    // A journal that cannot be read now may be read later: it and the files
    // it names stay, or a half-made save would be left half-made for good.
    if (int code = ReadWholeFile(folder, journal, text); code != kFileOk) return code;
    if (ReadJournal(text, classFileName, period, entries)) {
      for (const JournalEntry& entry : entries) {
        if (!folder.Status(entry.staged).isFile) continue;  // renamed before the kill
        if (int code = RenameStaged(folder, entry, nullptr); code != kFileOk) return code;
      }
      (void)folder.Sync();  // as after a save: no failure of the class
    }
    if (folder.Status(journal).isFile) (void)RemoveFile(folder, journal);  // done or foreign
  }
  // The same names for both sweeps and the names looked for after them: the
  // folder's size costs a listing once, and none while its listing is kept.
  FolderNames found;
  if (NamesOfFolder(folder, found) != 0) return kFileOk;
  // Most of a teacher's folder is other files: only staged names are looked at.
  std::vector<std::string> staged = found.Beginning(kStagedPrefix);
  RemoveStaleFiles(folder, staged, classFileName, period);
  RemoveStrayStagedFiles(folderPath, staged);
  if (listing != nullptr) *listing = std::move(found);
  return kFileOk;
}

int FinishInterruptedSave(const std::string& classFilePath, char period, FolderNames* listing) {
  Folder folder;
  std::string name;
  if (int error = LocateFile(classFilePath, folder, name); error != 0) {
    // No folder: no save was made in it.
    return error == ENOENT ? kFileOk : failure::kPathFileAccess;
  }
  return FinishInterruptedSave(folder, FolderOf(classFilePath), name, period, listing);
}

}  // namespace mkt
