/*
 * Checks the two text files that hold a class: the column file, with tag, grade display, printer
 * device, page flags and column settings, and the class file, with names, grades and points. The
 * writer's output is pinned line by line, then fed back through ReadClassFiles together with
 * fixtures of two earlier layouts and damaged text. That call fills an existing Gradebook and a
 * device string in place, so the tests load them with marker values first to show what a read
 * replaces, empties or leaves alone. Averages and page flags are checked after the load because
 * reading also derives them from the cells.
 */
#include "storage/class_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/book_edit.h"

namespace mkt {
namespace {

// Binary mode keeps the CR LF pairs as they are on disk. A file that fails to open records a test
// failure but does not stop the test: the caller then goes on with an empty string.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(MARKTALLY_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits at CR LF alone, so a lone CR or LF stays inside its line. Text that ends in CR LF gives
// no extra empty line, which makes the count equal the number of line ends. An unfinished last
// line gets a marker, so "a\r\nb" becomes "a" and "b<no line end>" and cannot pass for a complete
// one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Everything the class files carry.
void ExpectSameClass(const Gradebook& a, const Gradebook& b) {
  // The printer device and the averages are left out of this comparison: a load may keep the
  // caller's device, and averages are computed from the cells.
  EXPECT_EQ(LastNames(a), LastNames(b));
  EXPECT_EQ(FirstNames(a), FirstNames(b));
  EXPECT_EQ(GradeCells(a), GradeCells(b));
  EXPECT_EQ(PointsCells(a), PointsCells(b));
  EXPECT_EQ(PageFlags(a), PageFlags(b));
  EXPECT_EQ(a.GradeDisplay(), b.GradeDisplay());
  for (int n = 1; n <= kGradeNumbers; ++n) {
    EXPECT_EQ(a.Column(n).weight, b.Column(n).weight) << n;
    EXPECT_EQ(a.Column(n).description, b.Column(n).description) << n;
    EXPECT_EQ(a.Column(n).scoreType, b.Column(n).scoreType) << n;
    EXPECT_EQ(a.Column(n).pointsPossible, b.Column(n).pointsPossible) << n;
    EXPECT_EQ(a.Column(n).statisticsOn, b.Column(n).statisticsOn) << n;
  }
}

// Fixes the size of the format. A row is one line of names followed by 6 pages x 8 columns x 2
// values (grade, then points) = 96 lines, so 40 rows of 97 lines give 3880. The column file has
// nine single-value lines and then one line for each of the 48 columns, whose defaults are weight
// 1 and score type 1.
TEST(ClassFileTextTest, EmptyClassIsByteExact) {
  const Gradebook book;
  std::string row = "\"\",\"\"\r\n";
  for (int i = 0; i < 96; ++i) row += "\"\"\r\n";
  std::string expected;
  for (int r = 0; r < 40; ++r) expected += row;
  EXPECT_EQ(ClassFileText(book), expected);
  EXPECT_EQ(Lines(ClassFileText(book)).size(), 3880u);

  std::string columns = "\"MKT1.3\"\r\n0\r\n\"\"\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
  for (int n = 0; n < 48; ++n) columns += "1,\"\",1,\"\",0\r\n";
  EXPECT_EQ(ColumnFileText(book, ""), columns);
}

GradeColumn Column(double weight, const std::string& description, int scoreType,
                   const std::string& pointsPossible, int statisticsOn) {
  GradeColumn column;
  column.weight = weight;
  column.description = description;
  // The cast narrows to 16 bits without a check, so callers must pass values that fit.
  column.scoreType = static_cast<std::int16_t>(scoreType);
  column.pointsPossible = pointsPossible;
  column.statisticsOn = static_cast<std::int16_t>(statisticsOn);
  return column;
}

// A class with names holding commas, weights .25, .5 and 8, every score type.
Gradebook FilledClass() {
  Gradebook book;
  book.SetLastName(1, "Smith, Jr.");
  book.SetFirstName(1, "Ann Marie");
  book.SetLastName(40, "O'Hara");
  book.SetFirstName(40, "Al,B");
  book.SetGrade(1, 1, 1, "95");
  book.SetGrade(1, 1, 2, "90");
  book.SetPoints(1, 1, 2, "45");
  book.SetGrade(1, 1, 3, "I");
  book.SetGrade(6, 40, 8, "100");
  book.SetGrade(3, 20, 4, "0");
  book.SetPoints(3, 20, 4, "I");
  book.SetColumn(1, Column(0.25, "Quiz, part 1", kLetterGrade, "", 1));
  book.SetColumn(2, Column(0.5, "Lab", kPointsCorrect, "50", 0));
  book.SetColumn(3, Column(8, "Final exam", kPercentageCorrect, "", 1));
  // Score type 99 is none of the three named types. It must be written and read back as the plain
  // number.
  book.SetColumn(48, Column(2, "", 99, "7", 0));
  // Slot 0 is a placeholder, since pages count from 1. This sets the flags of pages 1, 3 and 6.
  SetPageFlags(book, {0, 1, 0, 1, 0, 0, 1});
  book.SetGradeDisplay(kDisplayLetter);
  return book;
}

// Cell lines are found from zero-based positions: (row - 1) * 97 is the names line, the grade
// follows at + 1 + 2 * ((page - 1) * 8 + column - 1), and its points are on the next line.
TEST(ClassFileTextTest, FilledClassLines) {
  const Gradebook book = FilledClass();
  const auto classLines = Lines(ClassFileText(book));
  ASSERT_EQ(classLines.size(), 3880u);
  EXPECT_EQ(classLines[0], "\"Smith, Jr.\",\"Ann Marie\"");
  EXPECT_EQ(classLines[1], "\"95\"");
  EXPECT_EQ(classLines[2], "\"\"");
  EXPECT_EQ(classLines[3], "\"90\"");
  EXPECT_EQ(classLines[4], "\"45\"");
  EXPECT_EQ(classLines[5], "\"I\"");
  EXPECT_EQ(classLines[39 * 97], "\"O'Hara\",\"Al,B\"");
  EXPECT_EQ(classLines[3879 - 1], "\"100\"");  // page 6, column 8 of row 40
  // Row 20, page 3, column 4: 19 * 97 + 1 + 2 * 19 = 1882 for the grade and 1883 for the points.
  // The grade "0" is a real value and must not be written as an empty cell.
  EXPECT_EQ(classLines[19 * 97 + 1 + 2 * (2 * 8 + 3)], "\"0\"");
  EXPECT_EQ(classLines[19 * 97 + 2 + 2 * (2 * 8 + 3)], "\"I\"");

  const auto columnLines = Lines(ColumnFileText(book, "LPT2:BIN"));
  ASSERT_EQ(columnLines.size(), 57u);
  const std::vector<std::string> head = {"\"MKT1.3\"", "1", "\"LPT2:BIN\"", "1", "0", "1", "0",
                                         "0",          "1"};
  EXPECT_EQ(std::vector<std::string>(columnLines.begin(), columnLines.begin() + 9), head);
  // Weights below 1 are written without a leading zero, so 0.25 becomes .25. The comma in the
  // description is harmless because the text is quoted.
  EXPECT_EQ(columnLines[9], ".25,\"Quiz, part 1\",3,\"\",1");
  EXPECT_EQ(columnLines[10], ".5,\"Lab\",2,\"50\",0");
  EXPECT_EQ(columnLines[11], "8,\"Final exam\",1,\"\",1");
  EXPECT_EQ(columnLines[12], "1,\"\",1,\"\",0");
  EXPECT_EQ(columnLines[56], "2,\"\",99,\"7\",0");
}

TEST(ClassFileTextTest, RoundTripKeepsTheClassAndRecomputesAverages) {
  const Gradebook saved = FilledClass();
  Gradebook loaded;
  // A marker in a field that the load neither reads nor recomputes; a reader that reset the whole
  // Gradebook would wipe it.
  loaded.stdDeviation[3] = 4.5;  // never loaded: must stay
  std::string device = "COM3";
  const ClassReadResult result =
      ReadClassFiles(loaded, device, ColumnFileText(saved, "LPT1:BIN"), ClassFileText(saved));
  EXPECT_EQ(result.layout, ClassLayout::kCurrent);
  EXPECT_FALSE(result.readPastEnd);
  ExpectSameClass(loaded, saved);
  EXPECT_EQ(device, "COM3");
  // Row 1: 95 at .25, 90 at .5, I at 8.
  EXPECT_EQ(loaded.studentAverage[1], static_cast<float>((0.25 * 95 + 0.5 * 90) / 8.75));
  EXPECT_EQ(loaded.classAverage[1], 95.0f);
  EXPECT_EQ(loaded.classAverage[48], 100.0f);
  EXPECT_EQ(loaded.stdDeviation[3], 4.5);
}

// The format has no escape for a double quote, so one inside a text would end that text early when
// read back. The writer drops the character, turning 12" ruler into 12 ruler, and the number of
// lines stays the same.
TEST(ClassFileTextTest, DoubleQuoteInATextIsLeftOutSoTheLayoutHolds) {
  Gradebook book;
  book.SetLastName(1, "Say \"Hi\"");
  EditColumn(book, 1, [&](GradeColumn& column) { column.description = "12\" ruler"; });
  const std::string classText = ClassFileText(book);
  EXPECT_EQ(Lines(classText)[0], "\"Say Hi\",\"\"");
  EXPECT_EQ(Lines(classText).size(), 3880u);
  EXPECT_EQ(Lines(ColumnFileText(book, ""))[9], "1,\"12 ruler\",1,\"\",0");
}

// The new name is the path up to the last dot of the file name, then the extension, then the
// period digit: ALG1.GP3 with '3' and ".CF" gives ALG1.CF3. A dot in a directory such as v1.2 must
// not be taken for the start of an extension, and A.B.GP8 loses just its final part.
TEST(CompanionNameTest, CutsBeforeTheLastDotOfTheFileName) {
  const struct {
    const char* path;
    char period;
    const char* extension;
    const char* name;
  } cases[] = {
      {"/home/t/MATH/ALG1.GP3", '3', ".CF", "/home/t/MATH/ALG1.CF3"},
      {"/home/t/MATH/ALG1.GP3", '3', ".BK", "/home/t/MATH/ALG1.BK3"},
      {"/home/t/MATH/ALG1.GP3", '3', ".CB", "/home/t/MATH/ALG1.CB3"},
      {"/home/v1.2/MATH/ALG1", '5', ".CF", "/home/v1.2/MATH/ALG1.CF5"},
      {"/home/t/MATH/A.B.GP8", '8', ".CF", "/home/t/MATH/A.B.CF8"},
      {"ALG1.GP1", '1', ".CF", "ALG1.CF1"},
      {"ALG1", '1', ".CF", "ALG1.CF1"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompanionName(c.path, c.period, c.extension), c.name);
  EXPECT_EQ(ColumnFileName("/x/ALG1.GP3", '3'), "/x/ALG1.CF3");
  EXPECT_EQ(ClassBackupName("/x/ALG1.GP3", '3'), "/x/ALG1.BK3");
  EXPECT_EQ(ColumnBackupName("/x/ALG1.GP3", '3'), "/x/ALG1.CB3");
}

// A Gradebook whose every slot holds something, to see what a load leaves alone.
Gradebook MarkedClass() {
  // Grades of 77 and points of 7 differ from an empty cell, so a test can tell a cell that was
  // emptied from one that was never touched. The averages are not set here and start at 0.
  Gradebook book;
  for (int p = 1; p <= kPages; ++p) {
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        book.SetGrade(p, r, c, "77");
        book.SetPoints(p, r, c, "7");
      }
    }
  }
  for (int n = 1; n <= kGradeNumbers; ++n) book.SetColumn(n, Column(4, "kept", 3, "9", 1));
  for (int r = 1; r <= kRows; ++r) {
    book.SetLastName(r, "kept");
    book.SetFirstName(r, "kept");
  }
  SetPageFlags(book, {0, 1, 1, 1, 1, 1, 1});
  book.SetGradeDisplay(kDisplayLetter);
  return book;
}

TEST(ReadClassFilesTest, OlderLayoutTakesItsPrinterDeviceAndTextScoreTypes) {
  Gradebook book = MarkedClass();
  // MarkedClass starts with the letter display, which is also what the fixture holds. Switching to
  // percentage first makes the value read from the file visible.
  book.SetGradeDisplay(kDisplayPercentage);
  std::string device = "LPT1:BIN";
  const ClassReadResult result =
      ReadClassFiles(book, device, Fixture("older_layout.CF1"), Fixture("older_layout.GP1"));
  EXPECT_EQ(result.layout, ClassLayout::kOlder);
  EXPECT_FALSE(result.readPastEnd);
  EXPECT_EQ(device, "COM2");
  EXPECT_EQ(book.GradeDisplay(), kDisplayLetter);

  const struct {
    int number;
    double weight;
    const char* description;
    int scoreType;
    const char* pointsPossible;
    int statisticsOn;
  } columns[] = {{1, 0.5, "Quiz 1", 1, "", 1}, {2, 2, "Lab", 2, "20", 0},
                 {3, 1, "Oral", 3, "", 0},     {4, 1, "Essay", 99, "", 0},
                 {9, 4, "Midterm", 1, "", 1},  {48, 8, "Final", 1, "", 0},
                 {47, 1, "", 1, "", 0}};
  for (const auto& c : columns) {
    const GradeColumn& column = book.Column(c.number);
    EXPECT_EQ(column.weight, c.weight) << c.number;
    EXPECT_EQ(column.description, c.description) << c.number;
    EXPECT_EQ(column.scoreType, c.scoreType) << c.number;
    EXPECT_EQ(column.pointsPossible, c.pointsPossible) << c.number;
    EXPECT_EQ(column.statisticsOn, c.statisticsOn) << c.number;
  }

  // Names are replaced even by empty ones: row 3 held "kept" before the load and is empty after
  // it.
  EXPECT_EQ(book.LastName(1), "Smith, Jr.");
  EXPECT_EQ(book.FirstName(1), "Ann");
  EXPECT_EQ(book.LastName(3), "");
  EXPECT_EQ(book.Grade(1, 1, 2), "75");
  EXPECT_EQ(book.Points(1, 1, 2), "15");
  EXPECT_EQ(book.Grade(6, 2, 8), "I");
  EXPECT_EQ(book.Grade(4, 1, 1), "");  // every cell of the layout is replaced
  EXPECT_EQ(book.Points(4, 1, 1), "");
  // Flags start at 0 and follow the cells: pages 1, 2 and 6 hold grades.
  const std::array<std::int16_t, kPages + 1> flags = {0, 1, 1, 0, 0, 0, 1};
  EXPECT_EQ(PageFlags(book), flags);
  // Row 1: 90 at .5, 75 at 2, 85 at 1, 80 at 4, 100 at 8.
  EXPECT_EQ(book.studentAverage[1],
            static_cast<float>((45 + 150 + 85 + 320 + 800) / (0.5 + 2 + 1 + 4 + 8)));
  // (90 + 70 + 50) / 3 = 70. The result is narrowed to float as a last step, so the expected value
  // is computed in double and cast in the same way for an exact comparison.
  EXPECT_EQ(book.classAverage[1], static_cast<float>((90 + 70 + 50) / 3.0));
  EXPECT_EQ(book.classAverage[48], 50.0f);  // 100 and I
  EXPECT_EQ(book.classAverage[20], 0.0f);
}

// The file is written with COM2 but the caller's LPT3:BIN must survive. In this layout the stored
// device is read past to reach the flags, not handed back.
TEST(ReadClassFilesTest, CurrentLayoutKeepsThePrinterDeviceInUse) {
  Gradebook saved = FilledClass();
  Gradebook book;
  std::string device = "LPT3:BIN";
  ReadClassFiles(book, device, ColumnFileText(saved, "COM2"), ClassFileText(saved));
  EXPECT_EQ(device, "LPT3:BIN");
}

// This layout covers pages 1 to 3, which is 3 x 8 = 24 columns. Columns 25 to 48 and the cells of
// pages 4 to 6 must therefore still hold the MarkedClass values, while the flags of those later
// pages are cleared.
TEST(ReadClassFilesTest, OldestLayoutLeavesTheRestOfTheClassAlone) {
  Gradebook book = MarkedClass();
  std::string device = "LPT2:BIN";
  const ClassReadResult result =
      ReadClassFiles(book, device, Fixture("oldest_layout.CF1"), Fixture("oldest_layout.GP1"));
  EXPECT_EQ(result.layout, ClassLayout::kOldest);
  EXPECT_FALSE(result.readPastEnd);
  EXPECT_EQ(device, "LPT2:BIN");
  EXPECT_EQ(book.GradeDisplay(), kDisplayLetter);

  EXPECT_EQ(book.Column(1).description, "Test 1");
  EXPECT_EQ(book.Column(1).scoreType, kPointsCorrect);
  EXPECT_EQ(book.Column(3).weight, 0.25);
  EXPECT_EQ(book.Column(9).scoreType, kLetterGrade);
  EXPECT_EQ(book.Column(24).scoreType, 99);
  for (int n = 25; n <= kGradeNumbers; ++n) {
    EXPECT_EQ(book.Column(n).description, "kept") << n;
    EXPECT_EQ(book.Column(n).weight, 4) << n;
  }
  for (int p = 4; p <= kPages; ++p) {
    EXPECT_EQ(book.Grade(p, 1, 1), "77");
    EXPECT_EQ(book.Points(p, 40, 8), "7");
  }

  // Points are rebuilt for Points Correct columns from the grade and the points possible.
  EXPECT_EQ(book.Grade(1, 1, 1), "85");
  // The rebuilt points are text with a leading blank before the number, and the comparison is
  // exact, so the blank matters.
  EXPECT_EQ(book.Points(1, 1, 1), " 17");
  EXPECT_EQ(book.Points(1, 1, 2), " 8.5");
  EXPECT_EQ(book.Points(1, 3, 2), " 0");  // I is worth 0
  EXPECT_EQ(book.Points(1, 2, 1), " 0");  // an empty grade counts as 0
  EXPECT_EQ(book.Points(1, 1, 3), "");    // not a Points Correct column
  EXPECT_EQ(book.Grade(3, 1, 8), "70");

  // Flags of all six pages start at 0; pages 1 to 3 follow their cells.
  const std::array<std::int16_t, kPages + 1> flags = {0, 1, 1, 1, 0, 0, 0};
  EXPECT_EQ(PageFlags(book), flags);
  EXPECT_EQ(book.classAverage[1], 85.0f);
  // Page 4 still holds grades of 77 here, so 0 shows that the average of column 25 was not
  // computed from them.
  EXPECT_EQ(book.classAverage[25], 0.0f);  // beyond the layout: not recomputed
}

// Cells can raise a flag but not lower it. Page 2 is stored as 1 without any grade and stays 1;
// page 4 is stored as 0 but holds a 60, so it becomes 1.
TEST(ReadClassFilesTest, StoredPageFlagStaysAndEmptyOneFollowsTheCells) {
  Gradebook saved;
  SetPageFlags(saved, {0, 0, 1, 0, 0, 0, 0});
  saved.SetGrade(4, 7, 2, "60");
  Gradebook book;
  std::string device;
  ReadClassFiles(book, device, ColumnFileText(saved, ""), ClassFileText(saved));
  const std::array<std::int16_t, kPages + 1> flags = {0, 0, 1, 0, 1, 0, 0};
  EXPECT_EQ(PageFlags(book), flags);
}

TEST(ReadClassFilesTest, TruncatedClassFileKeepsWhatWasRead) {
  Gradebook saved = FilledClass();
  saved.SetLastName(2, "Second");
  saved.SetGrade(1, 2, 1, "60");
  saved.SetGrade(2, 2, 1, "50");
  const std::string classText = ClassFileText(saved);
  // Cut inside row 2, after its page 1 cells.
  std::size_t cut = 0;
  // Each pass moves the cut just past one line end: 97 lines for row 1, one names line for row 2,
  // and 16 lines for the eight grade and points pairs of page 1. The next line would have been the
  // 50 on page 2.
  for (int line = 0; line < 97 + 1 + 16; ++line) cut = classText.find("\r\n", cut) + 2;

  Gradebook book = MarkedClass();
  std::string device;
  const ClassReadResult result =
      ReadClassFiles(book, device, ColumnFileText(saved, ""), classText.substr(0, cut));
  EXPECT_TRUE(result.readPastEnd);
  EXPECT_EQ(book.LastName(1), "Smith, Jr.");
  EXPECT_EQ(book.Grade(1, 1, 2), "90");
  EXPECT_EQ(book.LastName(2), "Second");
  EXPECT_EQ(book.Grade(1, 2, 1), "60");
  EXPECT_EQ(book.Grade(2, 2, 1), "");  // could not be read: emptied
  EXPECT_EQ(book.Points(2, 2, 1), "");
  EXPECT_EQ(book.LastName(3), "kept");  // names that could not be read stay
  EXPECT_EQ(book.Grade(6, 40, 8), "");
  EXPECT_EQ(book.Column(2).description, "Lab");
  // Averages follow what is in memory after the load.
  EXPECT_EQ(book.studentAverage[2], 60.0f);
  EXPECT_EQ(book.studentAverage[40], 0.0f);
  // (95 + 60) / 2 = 77.5. Rows 3 to 40 held 77 before the load and would pull this off if unread
  // cells were not emptied first.
  EXPECT_EQ(book.classAverage[1], static_cast<float>((95 + 60) / 2.0));
}

TEST(ReadClassFilesTest, TruncatedColumnFileLeavesTheRestUnchanged) {
  const std::string columns = ColumnFileText(FilledClass(), "");
  // The tag, the display, the device and two page flags.
  std::size_t cut = 0;
  for (int line = 0; line < 5; ++line) cut = columns.find("\r\n", cut) + 2;
  Gradebook book = MarkedClass();
  std::string device = "COM3";
  const ClassReadResult result =
      ReadClassFiles(book, device, columns.substr(0, cut), ClassFileText(Gradebook()));
  EXPECT_TRUE(result.readPastEnd);
  EXPECT_EQ(book.GradeDisplay(), kDisplayLetter);
  EXPECT_EQ(book.PageFlag(1), 1);
  EXPECT_EQ(book.PageFlag(2), 0);
  EXPECT_EQ(book.PageFlag(3), 1);  // not read: unchanged
  EXPECT_EQ(book.Column(1).description, "kept");
  EXPECT_EQ(device, "COM3");
}

TEST(ReadClassFilesTest, ValuesAreReadWhateverTheLines) {
  // Values split and joined across lines, blanks before values and after closing
  // quotes, D exponents, lone LF and CR line ends, and text after a closing quote.
  std::string columns = "  \"MKT1.3\"  ,1\n \"LPT1:BIN\" \r 1,0,1\r\n0\r\n0\r\n1\r\n";
  // 25D-2 and 5E-1 are 0.25 and 0.5. The x after "Lab" is dropped up to the comma, so the 2 behind
  // it is still read as the next value.
  columns += "25D-2 , \"Quiz\"  ,3,\"\",1,5E-1,\"Lab\"x,2\r\n\"50\"\r\n0\r\n";
  columns += "1.6,\"\",70000,\"\",-70000\r\n";
  for (int n = 4; n <= kGradeNumbers; ++n) columns += "1,\"\",1,\"\",0\r\n";
  std::string classText = "\"Smith, Jr.\" , \"Ann\"\r\n  \"90\",\"\",\"85\"\r\n\"42\"\r\n";
  for (int i = 0; i < 93; ++i) classText += "\"\"\r\n";
  // An empty row is 7 characters for the names line and 96 cells of 4 characters, so 7 + 384 = 391
  // = 97 * 4 + 3.
  for (int r = 2; r <= kRows; ++r) classText += ClassFileText(Gradebook()).substr(0, 97 * 4 + 3);
  classText += "\x1A garbage after the end-of-file mark";

  Gradebook book;
  std::string device;
  const ClassReadResult result = ReadClassFiles(book, device, columns, classText);
  EXPECT_FALSE(result.readPastEnd);
  EXPECT_EQ(book.GradeDisplay(), 1);
  const std::array<std::int16_t, kPages + 1> flags = {0, 1, 0, 1, 0, 0, 1};
  EXPECT_EQ(PageFlags(book), flags);
  EXPECT_EQ(book.Column(1).weight, 0.25);
  EXPECT_EQ(book.Column(1).description, "Quiz");
  EXPECT_EQ(book.Column(1).scoreType, 3);
  EXPECT_EQ(book.Column(1).statisticsOn, 1);
  EXPECT_EQ(book.Column(2).weight, 0.5);
  EXPECT_EQ(book.Column(2).description, "Lab");
  EXPECT_EQ(book.Column(2).pointsPossible, "50");
  // Integers round, and clamp to 16 bits rather than wrap.
  EXPECT_EQ(book.Column(3).weight, 1.6);
  EXPECT_EQ(book.Column(3).scoreType, 32767);
  EXPECT_EQ(book.Column(3).statisticsOn, -32768);
  EXPECT_EQ(book.LastName(1), "Smith, Jr.");
  EXPECT_EQ(book.FirstName(1), "Ann");
  EXPECT_EQ(book.Grade(1, 1, 1), "90");
  EXPECT_EQ(book.Points(1, 1, 1), "");
  EXPECT_EQ(book.Grade(1, 1, 2), "85");
  EXPECT_EQ(book.Points(1, 1, 2), "42");
}

// Without its closing quote, the text ends at the line end instead of swallowing the lines after
// it. The number of values is unchanged, so the 88 on the next line still lands in the first grade
// cell.
TEST(ReadClassFilesTest, MissingClosingQuoteEndsTheTextAtItsLine) {
  Gradebook saved;
  saved.SetLastName(1, "Broken");
  saved.SetFirstName(1, "Name");
  saved.SetGrade(1, 1, 1, "88");
  std::string classText = ClassFileText(saved);
  classText.erase(classText.find("Name") + 4, 1);  // "Broken","Name
  Gradebook book;
  std::string device;
  const ClassReadResult result = ReadClassFiles(book, device, ColumnFileText(saved, ""), classText);
  EXPECT_FALSE(result.readPastEnd);
  EXPECT_EQ(book.FirstName(1), "Name");
  EXPECT_EQ(book.Grade(1, 1, 1), "88");
}

// Erasing the closing quote of the last name leaves "Broken,"Name" on the line. The first name is
// then taken from the next line, an empty grade cell, and the values after it move up by one.
TEST(ReadClassFilesTest, QuoteInsideATextShiftsValuesWithoutHarm) {
  // What a stray quote does to a file: "Broken,"Name" closes the text early.
  Gradebook saved;
  saved.SetLastName(1, "Broken");
  saved.SetFirstName(1, "Name");
  std::string classText = ClassFileText(saved);
  classText.erase(classText.find("Broken") + 6, 1);
  Gradebook book;
  std::string device;
  const ClassReadResult result = ReadClassFiles(book, device, ColumnFileText(saved, ""), classText);
  EXPECT_EQ(book.LastName(1), "Broken,");
  EXPECT_EQ(book.FirstName(1), "");  // the rest of the line after the quote is dropped
  // One value fewer on the first line: the last value of the file is missing.
  EXPECT_TRUE(result.readPastEnd);
}

// Without a tag to recognise, empty text is treated as the oldest layout. Its cells on pages 1 to
// 3 are emptied, names and columns keep their values, and page 4 lies outside the layout and keeps
// its 77.
TEST(ReadClassFilesTest, EmptyFilesAreReadPastTheEndAsTheOldestLayout) {
  Gradebook book = MarkedClass();
  std::string device = "COM2";
  const ClassReadResult result = ReadClassFiles(book, device, "", "");
  EXPECT_EQ(result.layout, ClassLayout::kOldest);
  EXPECT_TRUE(result.readPastEnd);
  EXPECT_EQ(book.Column(1).description, "kept");
  EXPECT_EQ(book.LastName(1), "kept");
  EXPECT_EQ(book.Grade(1, 1, 1), "");
  EXPECT_EQ(book.Grade(4, 1, 1), "77");
  EXPECT_EQ(device, "COM2");
}

TEST(ReadClassFilesTest, DamagedFilesNeverBreakTheReader) {
  // Mutated copies of real files; the sanitizer build catches any stray access.
  const Gradebook saved = FilledClass();
  const std::string sources[][2] = {
      {ColumnFileText(saved, "LPT1:BIN"), ClassFileText(saved)},
      {Fixture("older_layout.CF1"), Fixture("older_layout.GP1")},
      {Fixture("oldest_layout.CF1"), Fixture("oldest_layout.GP1")},
  };
  // This is a char array and not a string literal, so sizeof counts exactly the listed entries,
  // the NUL included, with no terminator added.
  const char nasty[] = {'"', ',', '\r', '\n', ' ', 'D', 'E', '-', '.', '9', '\x1A', '\0', '\xFF'};
  // The fixed seed makes the edits repeat from run to run, so a failing round number can be
  // reproduced. The standard defines the output of mt19937, and plain % avoids the distributions,
  // whose results vary between libraries.
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::string columns = sources[round % 3][0];
    std::string classText = sources[round % 3][1];
    for (std::string* text : {&columns, &classText}) {
      // The empty check is needed because the default case can cut the text to nothing, and the
      // next edit would then take a remainder by zero.
      for (int edit = 0; edit < 8 && !text->empty(); ++edit) {
        const std::size_t at = random() % text->size();
        switch (random() % 4) {
          case 0:
            (*text)[at] = nasty[random() % sizeof nasty];
            break;
          case 1:
            text->insert(at, std::string(1 + random() % 400, '9'));
            // Runs of up to 400 nines can exceed the range of a double, which tests how
            // overflowing numbers are handled.
            break;
          case 2:
            text->erase(at, 1 + random() % 50);
            break;
          default:
            text->resize(at);
            break;
        }
      }
    }
    Gradebook book;
    std::string device;
    ReadClassFiles(book, device, columns, classText);
    for (int row = 1; row <= kRows; ++row) {
      // Infinite weights or grades could turn an average into NaN through inf / inf, so the result
      // is checked as well as the absence of a crash.
      EXPECT_FALSE(std::isnan(book.studentAverage[row])) << round;
    }
  }
}

}  // namespace
}  // namespace mkt
