#pragma once
// A save of a class replaces up to four files (the ClassFile, the ColumnFile
// and their two backups). They change together or not at all: every new file
// is first written in full under a staged name, then the journal naming each
// staged file and the file it replaces is written and flushed (the moment the
// save counts as made), then the staged files are renamed over their targets
// and the journal is removed. A save killed before the journal leaves only
// staged files, which are removed; one killed after it is finished from the
// journal by the next load or save of the class.

#include <string>
#include <vector>

#include "storage/folder_listing.h"

namespace mkt {

class Folder;  // fileaccess/folder.h

// One staged file and the file it replaces, both names in the class's folder.
struct JournalEntry {
  std::string staged;
  std::string target;
};

// The journal of a class, beside it: ".mkt+save+" and the ClassFile's name in
// capitals.
std::string JournalPath(const std::string& classFilePath);

// The journal's bytes: a first line, one line per entry (staged name, a tab,
// target name) and a last line with the count and a check sum, so a journal
// that is not whole is never taken for one.
std::string JournalText(const std::vector<JournalEntry>& entries);
// The entries of a whole journal of this class; false for anything else
// (torn, foreign, or naming a file that is not one of the class's four).
bool ReadJournal(const std::string& text, const std::string& classFilePath, char period,
                 std::vector<JournalEntry>& entries);

// Makes the save: writes and flushes the journal, renames every staged file
// over its target, removes the journal. 0, or the code of the step that
// failed; once the journal is written, a failure leaves it and every staged
// file not yet renamed for the next load or save to finish (systemError, when
// given, gets the errno of a rename that failed).
[[nodiscard]] int CommitSave(const std::string& classFilePath,
                             const std::vector<JournalEntry>& entries);
// The same in the class's folder, held open: classFileName is the ClassFile's name in it.
[[nodiscard]] int CommitSave(const Folder& folder, const std::string& classFileName,
                             const std::vector<JournalEntry>& entries, int* systemError);

// Finishes what a killed save of the class left (renames still to be made
// from a whole journal), then removes the journal and every staged file of
// the class that no journal names, and those of the folder's other classes
// (RemoveStrayStagedFiles), all from the folder's names as they are once the
// renames are made (NamesOfFolder). 0, or the code of a rename that failed:
// the class must then not be read. listing, when given, gets those names,
// for the names the load or save it starts looks for: they then need no
// listing of their own.
[[nodiscard]] int FinishInterruptedSave(const std::string& classFilePath, char period,
                                        FolderNames* listing = nullptr);
// folderPath is the held folder's path, for the other classes' locks.
[[nodiscard]] int FinishInterruptedSave(const Folder& folder, const std::string& folderPath,
                                        const std::string& classFileName, char period,
                                        FolderNames* listing = nullptr);

// Removes the staged files in the folder that a killed save of any class
// left: those of a class no program holds (its lock is taken for the while)
// that its journal does not name. A journal is left for its class's own next
// load or save to finish; a class another program holds is passed over.
void RemoveStrayStagedFiles(const std::string& folder);
// The same from a listing of the folder's names already made.
void RemoveStrayStagedFiles(const std::string& folder, const std::vector<std::string>& names);

}  // namespace mkt
