#include "model/gradebook.h"

#include <algorithm>
#include <utility>

namespace mkt {

Gradebook::Gradebook() {
  SetGradeColumnDefaults(*this);
}

Gradebook& Gradebook::operator=(const Gradebook& other) {
  if (this == &other) return *this;
  const std::uint64_t revision = std::max(revision_, other.revision_);
  lastName_ = other.lastName_;
  firstName_ = other.firstName_;
  studentId_ = other.studentId_;
  email_ = other.email_;
  gradeCell_ = other.gradeCell_;
  pointsCell_ = other.pointsCell_;
  gradeColumn_ = other.gradeColumn_;
  pageFlag_ = other.pageFlag_;
  gradeDisplay_ = other.gradeDisplay_;
  studentAverage = other.studentAverage;
  classAverage = other.classAverage;
  stdDeviation = other.stdDeviation;
  revision_ = revision + 1;
  rowRevision_.fill(revision_);
  settingsRevision_ = revision_;
  return *this;
}

void Gradebook::SetLastName(int row, const std::string& text) {
  if (lastName_[row] == text) return;
  lastName_[row] = text;
  RowChanged(row);
}

void Gradebook::SetFirstName(int row, const std::string& text) {
  if (firstName_[row] == text) return;
  firstName_[row] = text;
  RowChanged(row);
}

void Gradebook::SetStudentId(int row, const std::string& text) {
  if (studentId_[row] == text) return;
  studentId_[row] = text;
  RowChanged(row);
}

void Gradebook::SetEmail(int row, const std::string& text) {
  if (email_[row] == text) return;
  email_[row] = text;
  RowChanged(row);
}

void Gradebook::SetGrade(int page, int row, int column, const std::string& text) {
  std::string& cell = gradeCell_[page][row][column];
  if (cell == text) return;
  cell = text;
  RowChanged(row);
}

void Gradebook::SetPoints(int page, int row, int column, const std::string& text) {
  std::string& cell = pointsCell_[page][row][column];
  if (cell == text) return;
  cell = text;
  RowChanged(row);
}

void Gradebook::SetColumn(int number, const GradeColumn& settings) {
  if (gradeColumn_[number] == settings) return;
  gradeColumn_[number] = settings;
  SettingsChanged();
}

void Gradebook::SetPageFlag(int page, std::int16_t flag) {
  if (pageFlag_[page] == flag) return;
  pageFlag_[page] = flag;
  SettingsChanged();
}

void Gradebook::SetGradeDisplay(std::int16_t display) {
  if (gradeDisplay_ == display) return;
  gradeDisplay_ = display;
  SettingsChanged();
}

void Gradebook::SwapRows(int first, int second) {
  if (first == second) return;
  std::swap(lastName_[first], lastName_[second]);
  std::swap(firstName_[first], firstName_[second]);
  std::swap(studentId_[first], studentId_[second]);
  std::swap(email_[first], email_[second]);
  std::swap(studentAverage[first], studentAverage[second]);
  for (int page = 1; page <= kPages; ++page) {
    std::swap(gradeCell_[page][first], gradeCell_[page][second]);
    std::swap(pointsCell_[page][first], pointsCell_[page][second]);
  }
  RowChanged(first);
  RowChanged(second);
}

void Gradebook::ClearNames(int row) {
  SetLastName(row, "");
  SetFirstName(row, "");
  SetStudentId(row, "");
  SetEmail(row, "");
}

void Gradebook::ClearCells(int row) {
  for (int page = 1; page <= kPages; ++page) {
    for (int column = 1; column <= kColumns; ++column) {
      SetGrade(page, row, column, "");
      SetPoints(page, row, column, "");
    }
  }
}

void ResetGradeColumn(GradeColumn& column) {
  column.weight = 1;
  column.description.clear();
  column.statisticsOn = 0;
  column.scoreType = kPercentageCorrect;
}

void SetGradeColumnDefaults(Gradebook& book) {
  for (int n = 1; n <= kGradeNumbers; ++n) {
    GradeColumn column = book.Column(n);
    ResetGradeColumn(column);
    book.SetColumn(n, column);
  }
}

}  // namespace mkt
