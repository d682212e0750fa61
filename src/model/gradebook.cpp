#include "model/gradebook.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "model/field_lengths.h"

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
  if (recorder_.to != nullptr) recorder_.to->ClassReplaced();
  return *this;
}

void Gradebook::SetLastName(int row, const std::string& text) {
  if (lastName_[row] == text) return;
  Tell(ChangeKind::kLastName, {0, row, 0}, lastName_[row], text);
  lastName_[row] = text;
  RowChanged(row);
}

void Gradebook::SetFirstName(int row, const std::string& text) {
  if (firstName_[row] == text) return;
  Tell(ChangeKind::kFirstName, {0, row, 0}, firstName_[row], text);
  firstName_[row] = text;
  RowChanged(row);
}

void Gradebook::SetStudentId(int row, const std::string& text) {
  if (studentId_[row] == text) return;
  Tell(ChangeKind::kStudentId, {0, row, 0}, studentId_[row], text);
  studentId_[row] = text;
  RowChanged(row);
}

void Gradebook::SetEmail(int row, const std::string& text) {
  if (email_[row] == text) return;
  Tell(ChangeKind::kEmail, {0, row, 0}, email_[row], text);
  email_[row] = text;
  RowChanged(row);
}

void Gradebook::SetGrade(int page, int row, int column, const std::string& text) {
  std::string& cell = gradeCell_[page][row][column];
  if (cell == text) return;
  Tell(ChangeKind::kGrade, {page, row, column}, cell, text);
  cell = text;
  RowChanged(row);
}

void Gradebook::SetPoints(int page, int row, int column, const std::string& text) {
  std::string& cell = pointsCell_[page][row][column];
  if (cell == text) return;
  Tell(ChangeKind::kPoints, {page, row, column}, cell, text);
  cell = text;
  RowChanged(row);
}

void Gradebook::SetColumn(int number, const GradeColumn& settings) {
  if (gradeColumn_[number] == settings) return;
  if (recorder_.to != nullptr) {
    Tell(ChangeKind::kColumn, {0, 0, number}, ColumnSettingsText(gradeColumn_[number]),
         ColumnSettingsText(settings));
  }
  gradeColumn_[number] = settings;
  SettingsChanged();
}

void Gradebook::SetPageFlag(int page, std::int16_t flag) {
  if (pageFlag_[page] == flag) return;
  if (recorder_.to != nullptr) {
    Tell(ChangeKind::kPageFlag, {page, 0, 0}, std::to_string(pageFlag_[page]),
         std::to_string(flag));
  }
  pageFlag_[page] = flag;
  SettingsChanged();
}

void Gradebook::SetGradeDisplay(std::int16_t display) {
  if (gradeDisplay_ == display) return;
  if (recorder_.to != nullptr) {
    Tell(ChangeKind::kGradeDisplay, {0, 0, 0}, std::to_string(gradeDisplay_),
         std::to_string(display));
  }
  gradeDisplay_ = display;
  SettingsChanged();
}

void Gradebook::SwapRows(int first, int second) {
  if (first == second) return;
  Tell(ChangeKind::kSwapRows, {0, first, second}, {}, {});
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

namespace {

std::int16_t NumberOf(const std::string& text) {
  std::int16_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool InRange(int value, int lowest, int highest) {
  return value >= lowest && value <= highest;
}

constexpr char kSeparator = '\x1F';

}  // namespace

void Gradebook::Apply(const Change& change, bool undo) {
  const std::string& text = undo ? change.before : change.after;
  switch (change.kind) {
    case ChangeKind::kLastName:
      return SetLastName(change.row, text);
    case ChangeKind::kFirstName:
      return SetFirstName(change.row, text);
    case ChangeKind::kGrade:
      return SetGrade(change.page, change.row, change.column, text);
    case ChangeKind::kPoints:
      return SetPoints(change.page, change.row, change.column, text);
    case ChangeKind::kColumn: {
      GradeColumn column;
      if (ReadColumnSettingsText(text, column)) SetColumn(change.column, column);
      return;
    }
    case ChangeKind::kPageFlag:
      return SetPageFlag(change.page, NumberOf(text));
    case ChangeKind::kGradeDisplay:
      return SetGradeDisplay(NumberOf(text));
    case ChangeKind::kSwapRows:
      return SwapRows(change.row, change.column);
    case ChangeKind::kStudentId:
      return SetStudentId(change.row, text);
    case ChangeKind::kEmail:
      return SetEmail(change.row, text);
  }
}

std::string Gradebook::TextOf(const Change& change) const {
  switch (change.kind) {
    case ChangeKind::kLastName:
      return lastName_[change.row];
    case ChangeKind::kFirstName:
      return firstName_[change.row];
    case ChangeKind::kGrade:
      return gradeCell_[change.page][change.row][change.column];
    case ChangeKind::kPoints:
      return pointsCell_[change.page][change.row][change.column];
    case ChangeKind::kColumn:
      return ColumnSettingsText(gradeColumn_[change.column]);
    case ChangeKind::kPageFlag:
      return std::to_string(pageFlag_[change.page]);
    case ChangeKind::kGradeDisplay:
      return std::to_string(gradeDisplay_);
    case ChangeKind::kSwapRows:
      return {};
    case ChangeKind::kStudentId:
      return studentId_[change.row];
    case ChangeKind::kEmail:
      return email_[change.row];
  }
  return {};
}

bool ChangeFits(const Change& change) {
  const int kind = static_cast<int>(change.kind);
  if (kind < 1 || kind > kLastChangeKind) return false;
  const bool page = InRange(change.page, 1, kPages);
  const bool row = InRange(change.row, 1, kRows);
  const bool column = InRange(change.column, 1, kColumns);
  const auto textsUpTo = [&](std::size_t most) {
    return change.before.size() <= most && change.after.size() <= most;
  };
  constexpr std::size_t kLongestText = 255;
  switch (change.kind) {
    case ChangeKind::kLastName:
    case ChangeKind::kFirstName:
    case ChangeKind::kStudentId:
    case ChangeKind::kEmail:
      return row && textsUpTo(kLongestText);
    case ChangeKind::kGrade:
    case ChangeKind::kPoints:
      return page && row && column && textsUpTo(kLongestText);
    case ChangeKind::kColumn: {
      GradeColumn ignored;
      return InRange(change.column, 1, kGradeNumbers) && textsUpTo(kLongestText) &&
             ReadColumnSettingsText(change.before, ignored) &&
             ReadColumnSettingsText(change.after, ignored);
    }
    case ChangeKind::kPageFlag:
      return page && textsUpTo(6);
    case ChangeKind::kGradeDisplay:
      return textsUpTo(6);
    case ChangeKind::kSwapRows:
      return row && InRange(change.column, 1, kRows) && change.row != change.column && textsUpTo(0);
  }
  return false;
}

// Weight (shortest text that reads back the same double), score type,
// statistics, points possible, then the description, which may hold anything.
std::string ColumnSettingsText(const GradeColumn& column) {
  char weight[32];
  const auto end = std::to_chars(weight, weight + sizeof weight, column.weight).ptr;
  std::string text(weight, end);
  text += kSeparator;
  text += std::to_string(column.scoreType);
  text += kSeparator;
  text += std::to_string(column.statisticsOn);
  text += kSeparator;
  text += column.pointsPossible;
  text += kSeparator;
  text += column.description;
  return text;
}

bool ReadColumnSettingsText(const std::string& text, GradeColumn& column) {
  std::string parts[4];
  std::size_t at = 0;
  for (std::string& part : parts) {
    const std::size_t end = text.find(kSeparator, at);
    if (end == std::string::npos) return false;
    part = text.substr(at, end - at);
    at = end + 1;
  }
  GradeColumn read;
  const auto number = [](const std::string& part, auto& value) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc{} && end == part.data() + part.size() && !part.empty();
  };
  if (!number(parts[0], read.weight) || !number(parts[1], read.scoreType) ||
      !number(parts[2], read.statisticsOn)) {
    return false;
  }
  read.pointsPossible = parts[3];
  read.description = text.substr(at);
  column = read;
  return true;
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
