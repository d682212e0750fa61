#pragma once
// The bytes of the two class files, the ClassFile (roster and grade cells) and
// the ColumnFile (tag, display, printer device, page flags, grade columns), in
// memory: the load and save flows do the file access. The reader also accepts
// the two older ColumnFile layouts.

#include <array>
#include <string>
#include <string_view>

#include "model/gradebook.h"

namespace mkt {

inline constexpr char kColumnFileTag[] = "MKT1.3";
inline constexpr char kOlderColumnFileTag[] = "MKT1.1d";

// The 3880 lines of the ClassFile, each ending in CR LF.
std::string ClassFileText(const Gradebook& book);
// The 97 of them that belong to one row (its names, then its grade and points
// cells page by page), appended to out: the ClassFile is rows 1 to 40 in turn.
void AppendClassFileRow(const Gradebook& book, int row, std::string& out);
// The printer devices line 3 of the ColumnFile may name, the first port first.
// The other ports (the print queue, a report file) live in the settings file
// only.
inline constexpr std::array<std::string_view, 5> kColumnFileDevices{"LPT1:BIN", "LPT2:BIN",
                                                                    "LPT3:BIN", "COM2", "COM3"};

// The 57 lines of the ColumnFile in the current layout. Line 3 names the
// printer device only when it is "LPT1:BIN" to "LPT3:BIN", "COM2" or "COM3";
// for any other it is empty.
std::string ColumnFileText(const Gradebook& book, const std::string& printerDevice);

// The ClassFile path cut before the last "." of its file name (the whole path
// when the name has none), then the extension and the period digit.
std::string CompanionName(const std::string& classFilePath, char period,
                          const std::string& extension);
inline std::string ColumnFileName(const std::string& classFilePath, char period) {
  return CompanionName(classFilePath, period, ".CF");
}
inline std::string ClassBackupName(const std::string& classFilePath, char period) {
  return CompanionName(classFilePath, period, ".BK");
}
inline std::string ColumnBackupName(const std::string& classFilePath, char period) {
  return CompanionName(classFilePath, period, ".CB");
}

// Every kind of file a class keeps, by the first two letters of its
// extension (the period follows): the ClassFile, the ColumnFile, their
// backups, the student IDs and their backup. A new side file adds its kind.
inline constexpr std::string_view kClassFileKinds[] = {"GP", "CF", "BK", "CB", "ID", "IB"};

// The ClassFile a file of a class belongs to, in capitals ("alg1.cf3" gives
// "ALG1.GP3"): a name, a "." and a kind with a period 1 to 8. Empty for a
// name of no such kind.
std::string ClassFileOfName(const std::string& name);

// True for a name of a file the program keeps beside its classes: one of a
// class's kinds, or a save's journal, staged file or lock (".mkt+...").
bool IsKeptFileName(const std::string& name);

enum class ClassLayout {
  kCurrent,  // tag "MKT1.3"
  kOlder,    // tag "MKT1.1d"
  kOldest,   // no tag, 24 grade columns, 3 pages, one value per cell
};

struct ClassReadResult {
  ClassLayout layout = ClassLayout::kOldest;
  // At least one value could not be read because a file ended early. Every
  // such value was left as it was; reading went on with the next step.
  bool readPastEnd = false;
};

// Fills the Gradebook from the bytes of the ColumnFile and the ClassFile,
// recomputing each row's StudentAverage and the ClassAverage of every column
// the layout holds. The printer device changes only for the "MKT1.1d" layout.
// Any input is safe to read.
ClassReadResult ReadClassFiles(Gradebook& book, std::string& printerDevice,
                               const std::string& columnBytes, const std::string& classBytes);

}  // namespace mkt
