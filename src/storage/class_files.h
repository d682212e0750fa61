#pragma once
// The class on disk: its two files and their backups, written so that a
// failure never leaves a torn or half-new class behind, and read into a copy
// that replaces the class in memory only when the whole load has worked.

#include <string>

#include "model/program.h"

namespace mkt {

// Finishes or undoes what a killed save of the class left (files/save_journal.h);
// a failure to do so shows its box and ends the action, so that a half-made
// save is never read. Load and save run it before they look at the class.
void FinishSaveOrEnd(Program& program, const std::string& classFilePath, char period);

// Backs up the existing files, then writes the ClassFile and the ColumnFile,
// all four as one step: every new file is written in full before any of them
// replaces its old version, and a save killed at any moment leaves either
// the old class and backups or the new ones. Any failure writing them shows
// its box and ends the save (ActionEnded); the files on disk are then as they
// were before the save. A failing backup copy is silent.
void WriteClassFiles(Program& program, const std::string& classFilePath, char period);

// Reads the class at the path into program.book (and, for the older layout,
// the printer device). A file that cannot be opened ends the load with the
// class in memory untouched; a file that ends early is reported once and the
// values read before stay.
void ReadClassFilesFrom(Program& program, const std::string& classFilePath, char period);

}  // namespace mkt
