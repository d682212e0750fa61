#include "storage/class_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "codepage/letters.h"
#include "fileaccess/files.h"
#include "model/field_lengths.h"
#include "model/grade_computation.h"
#include "model/score_types.h"
#include "numbers/number_text.h"

namespace mkt {
namespace {

constexpr char kLineEnd[] = "\r\n";
// DOS editors may leave this byte at the end of a text file; nothing after it is data.
constexpr char kEndOfFileMark = '\x1A';

// A text value between double quotes. A quote, a line end or the end-of-file
// mark inside the text would shift every later value, so they are left out.
void AppendQuoted(std::string& out, const std::string& text) {
  out.push_back('"');
  for (char c : text) {
    if (c == '"' || c == '\r' || c == '\n' || c == kEndOfFileMark) continue;
    out.push_back(c);
  }
  out.push_back('"');
}

std::string Quoted(const std::string& text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

std::string ColumnFileDevice(const std::string& printerDevice) {
  const bool listed =
      std::ranges::find(kColumnFileDevices, printerDevice) != kColumnFileDevices.end();
  return listed ? printerDevice : std::string();
}

std::string IntegerText(std::int16_t value) {
  return std::to_string(value);
}

// Reads the values of one file, one after another, whatever the lines.
class ValueReader {
 public:
  explicit ValueReader(const std::string& bytes) : bytes_(bytes), end_(bytes.find(kEndOfFileMark)) {
    if (end_ == std::string::npos) end_ = bytes_.size();
  }

  bool pastEnd() const { return pastEnd_; }

  // Back to the first byte, as if the file had been opened again.
  void Restart() {
    pos_ = 0;
    pastEnd_ = false;
  }

  // Each read returns false, leaving the target unchanged, when no value is left.
  bool ReadText(std::string& out) { return NextValue(out); }

  bool ReadReal(double& out) {
    std::string raw;
    if (!NextValue(raw)) return false;
    out = CellValue(raw);
    return true;
  }

  // Out-of-range values are clamped to the 16-bit range rather than wrapped,
  // so that a huge value stays huge instead of turning into a small one.
  bool ReadInteger(std::int16_t& out) {
    double value = 0;
    if (!ReadReal(value)) return false;
    value = RoundHalfEven(value);
    if (value > std::numeric_limits<std::int16_t>::max()) {
      out = std::numeric_limits<std::int16_t>::max();
    } else if (value < std::numeric_limits<std::int16_t>::min()) {
      out = std::numeric_limits<std::int16_t>::min();
    } else {
      out = static_cast<std::int16_t>(value);
    }
    return true;
  }

 private:
  bool AtLineEnd() const { return bytes_[pos_] == '\r' || bytes_[pos_] == '\n'; }

  // Steps over the comma or line end (CR LF, CR or LF) that ends a value.
  void SkipSeparator() {
    if (pos_ >= end_) return;
    if (bytes_[pos_] == ',') {
      ++pos_;
    } else if (bytes_[pos_] == '\r') {
      ++pos_;
      if (pos_ < end_ && bytes_[pos_] == '\n') ++pos_;
    } else if (bytes_[pos_] == '\n') {
      ++pos_;
    }
  }

  bool NextValue(std::string& out) {
    while (pos_ < end_ && bytes_[pos_] == ' ') ++pos_;
    if (pos_ >= end_) {
      pastEnd_ = true;
      return false;
    }
    out.clear();
    if (bytes_[pos_] == '"') {
      // A text whose closing quote is missing ends with its line.
      ++pos_;
      const std::size_t start = pos_;
      while (pos_ < end_ && bytes_[pos_] != '"' && !AtLineEnd()) ++pos_;
      out.assign(bytes_, start, pos_ - start);
      if (pos_ < end_ && bytes_[pos_] == '"') ++pos_;
      // Whatever stands between the closing quote and the separator is not part of the value.
      while (pos_ < end_ && bytes_[pos_] != ',' && !AtLineEnd()) ++pos_;
    } else {
      const std::size_t start = pos_;
      while (pos_ < end_ && bytes_[pos_] != ',' && !AtLineEnd()) ++pos_;
      std::size_t stop = pos_;
      while (stop > start && bytes_[stop - 1] == ' ') --stop;
      out.assign(bytes_, start, stop - start);
    }
    SkipSeparator();
    return true;
  }

  const std::string& bytes_;
  std::size_t end_;
  std::size_t pos_ = 0;
  bool pastEnd_ = false;
};

// The longest text each field can hold. A longer one in a file (which the
// program never writes) is cut, so it cannot run over the screen or grow the
// class. No cell the program writes comes near its bound.
constexpr std::size_t kPointsPossibleLength = 3;
constexpr std::size_t kCellLength = 24;
constexpr std::size_t kDeviceLength = 8;

void Cut(std::string& text, std::size_t length) {
  if (text.size() > length) text.resize(length);
}

struct LayoutShape {
  int gradeColumns;
  int pages;
  bool pointsCells;  // two values per cell; otherwise the points are rebuilt
  bool integerScoreType;
};

LayoutShape ShapeOf(ClassLayout layout) {
  switch (layout) {
    case ClassLayout::kCurrent:
      return {kGradeNumbers, kPages, true, true};
    case ClassLayout::kOlder:
      return {kGradeNumbers, kPages, true, false};
    case ClassLayout::kOldest:
      break;
  }
  return {24, 3, false, false};
}

// The oldest layout kept no points: they are the grade's share of the points
// possible, written with a blank in the sign place when not negative.
std::string RebuiltPoints(const std::string& grade, const std::string& pointsPossible) {
  const double points = CellValue(grade) * CellValue(pointsPossible) / 100;
  const std::string text = FileNumberText(points);
  return points < 0 ? text : " " + text;
}

void ReadGradeColumns(ValueReader& reader, Gradebook& book, const LayoutShape& shape) {
  for (int number = 1; number <= shape.gradeColumns; ++number) {
    GradeColumn column = book.Column(number);
    reader.ReadReal(column.weight);
    reader.ReadText(column.description);
    Cut(column.description, kDescriptionLength);
    if (shape.integerScoreType) {
      reader.ReadInteger(column.scoreType);
    } else {
      std::string name;
      if (reader.ReadText(name)) column.scoreType = ScoreTypeFromColumnFileText(name);
    }
    reader.ReadText(column.pointsPossible);
    Cut(column.pointsPossible, kPointsPossibleLength);
    reader.ReadInteger(column.statisticsOn);
    book.SetColumn(number, column);
  }
}

void ReadGradeDisplay(ValueReader& reader, Gradebook& book) {
  std::int16_t display = book.GradeDisplay();
  reader.ReadInteger(display);
  book.SetGradeDisplay(display);
}

void ReadRows(ValueReader& reader, Gradebook& book, const LayoutShape& shape) {
  for (int row = 1; row <= kRows; ++row) {
    std::string lastName = book.LastName(row);
    std::string firstName = book.FirstName(row);
    reader.ReadText(lastName);
    reader.ReadText(firstName);
    Cut(lastName, kNameLength);
    Cut(firstName, kNameLength);
    book.SetLastName(row, lastName);
    book.SetFirstName(row, firstName);
    for (int page = 1; page <= shape.pages; ++page) {
      for (int column = 1; column <= kColumns; ++column) {
        std::string grade;
        std::string points;
        reader.ReadText(grade);
        Cut(grade, kCellLength);
        if (shape.pointsCells) {
          reader.ReadText(points);
          Cut(points, kCellLength);
        } else {
          const GradeColumn& settings = book.Column(GradeNumber(page, column));
          if (settings.scoreType == kPointsCorrect) {
            points = RebuiltPoints(grade, settings.pointsPossible);
          }
        }
        book.SetGrade(page, row, column, grade);
        book.SetPoints(page, row, column, points);
        if (book.PageFlag(page) == 0 && !grade.empty()) book.SetPageFlag(page, 1);
        if (row == kRows) UpdateClassAverage(book, page, column);
      }
    }
    UpdateStudentAverage(book, row);
  }
}

}  // namespace

void AppendClassFileRow(const Gradebook& book, int row, std::string& out) {
  AppendQuoted(out, book.LastName(row));
  out.push_back(',');
  AppendQuoted(out, book.FirstName(row));
  out += kLineEnd;
  for (int page = 1; page <= kPages; ++page) {
    for (int column = 1; column <= kColumns; ++column) {
      AppendQuoted(out, book.Grade(page, row, column));
      out += kLineEnd;
      AppendQuoted(out, book.Points(page, row, column));
      out += kLineEnd;
    }
  }
}

std::string ClassFileText(const Gradebook& book) {
  std::string out;
  out.reserve(kRows * 600);
  for (int row = 1; row <= kRows; ++row) AppendClassFileRow(book, row, out);
  return out;
}

std::string ColumnFileText(const Gradebook& book, const std::string& printerDevice) {
  std::string out = Quoted(kColumnFileTag) + kLineEnd;
  out += IntegerText(book.GradeDisplay()) + kLineEnd;
  out += Quoted(ColumnFileDevice(printerDevice)) + kLineEnd;
  for (int page = 1; page <= kPages; ++page) out += IntegerText(book.PageFlag(page)) + kLineEnd;
  for (int number = 1; number <= kGradeNumbers; ++number) {
    const GradeColumn& column = book.Column(number);
    out += FileNumberText(column.weight) + "," + Quoted(column.description) + "," +
           IntegerText(column.scoreType) + "," + Quoted(column.pointsPossible) + "," +
           IntegerText(column.statisticsOn) + kLineEnd;
  }
  return out;
}

std::string CompanionName(const std::string& classFilePath, char period,
                          const std::string& extension) {
  // Only a "." in the file name itself counts, never one in a folder name.
  const std::string name = BaseNameOf(classFilePath);
  const std::size_t dot = name.rfind('.');
  const std::size_t stemEnd = classFilePath.size() - name.size() + std::min(dot, name.size());
  return classFilePath.substr(0, stemEnd) + extension + period;
}

std::string ClassFileOfName(const std::string& name) {
  const std::string upper = UpperAscii(name);
  const std::size_t dot = upper.rfind('.');
  if (dot == 0 || dot == std::string::npos || upper.size() - dot != 4) return {};
  const char period = upper.back();
  if (period < '1' || period > '8') return {};
  const std::string_view kind = std::string_view(upper).substr(dot + 1, 2);
  if (std::find(std::begin(kClassFileKinds), std::end(kClassFileKinds), kind) ==
      std::end(kClassFileKinds)) {
    return {};
  }
  return upper.substr(0, dot) + ".GP" + period;
}

bool IsKeptFileName(const std::string& name) {
  return !ClassFileOfName(name).empty() || UpperAscii(name).rfind(".MKT+", 0) == 0;
}

ClassReadResult ReadClassFiles(Gradebook& book, std::string& printerDevice,
                               const std::string& columnBytes, const std::string& classBytes) {
  ClassReadResult result;
  ValueReader columnReader(columnBytes);
  std::string tag;
  columnReader.ReadText(tag);
  if (tag == kColumnFileTag) {
    result.layout = ClassLayout::kCurrent;
    ReadGradeDisplay(columnReader, book);
    std::string deviceInFile;
    columnReader.ReadText(deviceInFile);  // the device in use stays
    for (int page = 1; page <= kPages; ++page) {
      std::int16_t flag = book.PageFlag(page);
      columnReader.ReadInteger(flag);
      book.SetPageFlag(page, flag);
    }
  } else if (tag == kOlderColumnFileTag) {
    result.layout = ClassLayout::kOlder;
    ReadGradeDisplay(columnReader, book);
    columnReader.ReadText(printerDevice);
    Cut(printerDevice, kDeviceLength);
    for (int page = 1; page <= kPages; ++page) book.SetPageFlag(page, 0);
  } else {
    // No tag: the first value already belonged to the first grade column.
    result.layout = ClassLayout::kOldest;
    columnReader.Restart();
    for (int page = 1; page <= kPages; ++page) book.SetPageFlag(page, 0);
  }
  const LayoutShape shape = ShapeOf(result.layout);
  ReadGradeColumns(columnReader, book, shape);

  ValueReader classReader(classBytes);
  ReadRows(classReader, book, shape);
  result.readPastEnd = columnReader.pastEnd() || classReader.pastEnd();
  return result;
}

}  // namespace mkt
