/*
 * Reads a Gradebook through its accessors into plain tables or a single text, and writes column
 * settings and page flags back through its setters. Tests can then compare or change many cells in
 * one statement. Rows, pages, columns and grade numbers count from 1, so the tables have an unused
 * entry at index 0.
 */
#pragma once
// Test shorthand for the Gradebook: a grade column's settings changed
// through SetColumn, and whole tables of the class read or set at once.

#include <array>
#include <cstdint>
#include <string>

#include "model/gradebook.h"

namespace mkt {

// The edit works on a copy, and the book changes only when SetColumn takes it back. If the edit
// throws, the book keeps its old settings.
template <typename Edit>
void EditColumn(Gradebook& book, int number, Edit&& edit) {
  GradeColumn column = book.Column(number);
  edit(column);
  book.SetColumn(number, column);
}

using PageFlagTable = std::array<std::int16_t, kPages + 1>;
using NameTable = std::array<std::string, kRows + 1>;

// The braces zero the table, so the unused entry 0 compares equal between two results.
inline PageFlagTable PageFlags(const Gradebook& book) {
  PageFlagTable flags{};
  for (int page = 1; page <= kPages; ++page) flags[page] = book.PageFlag(page);
  return flags;
}

// Entry 0 of the table is ignored.
inline void SetPageFlags(Gradebook& book, const PageFlagTable& flags) {
  for (int page = 1; page <= kPages; ++page) book.SetPageFlag(page, flags[page]);
}

inline NameTable LastNames(const Gradebook& book) {
  NameTable names;
  for (int row = 1; row <= kRows; ++row) names[row] = book.LastName(row);
  return names;
}

inline NameTable FirstNames(const Gradebook& book) {
  NameTable names;
  for (int row = 1; row <= kRows; ++row) names[row] = book.FirstName(row);
  return names;
}

// Indexed by page, row and column, in the order Grade takes them. The loops leave index 0 of each
// dimension as CellTable creates it.
inline CellTable GradeCells(const Gradebook& book) {
  CellTable cells;
  for (int page = 1; page <= kPages; ++page) {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        cells[page][row][column] = book.Grade(page, row, column);
      }
    }
  }
  return cells;
}

inline CellTable PointsCells(const Gradebook& book) {
  CellTable cells;
  for (int page = 1; page <= kPages; ++page) {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        cells[page][row][column] = book.Points(page, row, column);
      }
    }
  }
  return cells;
}

// Every stored field of the class as one text, to compare classes whole.
inline std::string ClassText(const Gradebook& book) {
  // One line per row, then the column settings, page flags, grade display and categories. A cell
  // reads grade/points with an X if excused, so an excused cell with neither is "/X,". Averages
  // are not included, so two classes with equal text may still differ in computed figures.
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    text += book.LastName(row) + "|" + book.FirstName(row) + "|" + book.StudentId(row) + "|" +
            book.Email(row) + "|" + (book.Withdrawn(row) ? "W" : "") + "|";
    for (int page = 1; page <= kPages; ++page) {
      for (int column = 1; column <= kColumns; ++column) {
        text += book.Grade(page, row, column) + "/" + book.Points(page, row, column) +
                (book.Excused(page, row, column) ? "X" : "") + ",";
      }
    }
    text += "\n";
  }
  for (int n = 1; n <= kGradeNumbers; ++n) text += ColumnSettingsText(book.Column(n)) + "\n";
  for (int page = 1; page <= kPages; ++page) text += std::to_string(book.PageFlag(page));
  text += std::to_string(book.GradeDisplay()) + "\n";
  for (int i = 1; i <= kMostCategories; ++i) text += CategoryText(book.Category(i)) + "\n";
  return text;
}

}  // namespace mkt
