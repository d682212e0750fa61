/*
 * Runs the operations that change a whole class at once: clearing it for a new file, sorting its
 * students by name, and starting its next period. Answers are queued as keys before the call that
 * will ask for them, and the book, the view, the unsaved flag and the screen are compared
 * afterwards. Some tests call the operation directly; others go through the menus and the main
 * loop, which also covers the redraw. The next-period tests work on a class really saved in a
 * temporary folder, since file names, locks and undo are part of what they compare.
 */
#include "grading/class_maintenance.h"

#include <string>

#include "app/main_screen.h"
#include "filing/load_save.h"
#include "model/grade_computation.h"
#include "storage/class_format.h"
#include "storage/class_lock.h"
#include "support/book_edit.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"

namespace mkt {
namespace {

class ClassMaintenanceTest : public testing::ProgramTest {
 protected:
  void SetUp() override { UseColor(); }

  // A class with names, grades on two pages, raw points, settings and flags.
  void FillClass() {
    Gradebook& book = program.openClass.book;
    book.SetLastName(1, "Smith");
    book.SetFirstName(1, "Bob");
    book.SetLastName(3, "Jones");
    book.SetGrade(1, 1, 1, "80");
    book.SetGrade(2, 3, 4, "90");
    book.SetPoints(2, 3, 4, "45");
    // The averages are worked out once the grades are in, so that they hold something for a clear
    // to set back to 0.
    for (int page = 1; page <= 2; ++page) {
      for (int c = 1; c <= kColumns; ++c) UpdateClassAverage(book, page, c);
    }
    UpdateStudentAverage(book, 1);
    UpdateStudentAverage(book, 3);
    // Grade number 12 is page 2, column 4 (8 columns on page 1, plus 4), the column of the 90
    // entered above: 45 of 50 points is 90 percent.
    book.SetColumn(12, {4, "Test 1", kPointsCorrect, 1, "50"});
    book.SetColumn(3, {0.5, "Quiz", kLetterGrade, 0, "20"});
    book.stdDeviation[12] = 7.5;
    book.SetPageFlag(1, 1);
    book.SetPageFlag(2, 1);
    book.SetGradeDisplay(kDisplayLetter);
    // Page 2, top row 12, cursor at row 9 and column 55, grade column 4. None of these is a
    // starting value, so a clear that reset one of them would be noticed.
    program.view.grid = {2, 12, 9, 55, 4};
  }

  // Holds for both kinds of clear, with or without the class list. The top row is left to the
  // caller, because only the full clear sets it back to 0.
  void ExpectGradesAndSettingsCleared() {
    const Gradebook& book = program.openClass.book;
    for (int page = 1; page <= kPages; ++page) {
      for (int row = 1; row <= kRows; ++row) {
        for (int c = 1; c <= kColumns; ++c) {
          EXPECT_EQ(book.Grade(page, row, c), "");
          EXPECT_EQ(book.Points(page, row, c), "");
        }
      }
    }
    for (int row = 1; row <= kRows; ++row) EXPECT_EQ(book.studentAverage[row], 0);
    for (int n = 1; n <= kGradeNumbers; ++n) {
      EXPECT_EQ(book.classAverage[n], 0) << n;
      EXPECT_EQ(book.Column(n).weight, 1) << n;
      EXPECT_EQ(book.Column(n).description, "") << n;
      EXPECT_EQ(book.Column(n).scoreType, kPercentageCorrect) << n;
      EXPECT_EQ(book.Column(n).statisticsOn, 0) << n;
    }
    // What neither clear touches.
    EXPECT_EQ(book.Column(12).pointsPossible, "50");
    EXPECT_EQ(book.Column(3).pointsPossible, "20");
    EXPECT_EQ(book.stdDeviation[12], 7.5);
    EXPECT_EQ(book.PageFlag(1), 1);
    EXPECT_EQ(book.PageFlag(2), 1);
    EXPECT_EQ(program.view.grid.page, 2);
    EXPECT_EQ(program.view.grid.cursorRow, 9);
    EXPECT_EQ(program.view.grid.cursorColumn, 55);
    EXPECT_EQ(program.view.grid.gradeColumn, 4);
    EXPECT_EQ(program.openClass.currentFileName, "");
    // The 17 characters of text plus 22 blanks fill columns 1 to 39, so nothing of a longer file
    // name may remain behind the new one.
    EXPECT_EQ(Text(25, 1, 39), " File: <New File>" + std::string(22, ' '));
  }
};

TEST_F(ClassMaintenanceTest, NewFileClearsAllOrKeepsTheClassList) {
  // The question is whether to keep the class list: n clears everything, y clears the grades and
  // settings only, and Esc leaves the class alone. It is asked only if the class has a file name
  // or its roster was changed; otherwise everything is cleared at once.
  enum Outcome { kEverything, kGradesOnly, kNothing };
  struct Case {
    const char* name;
    const char* fileName;
    bool rosterChanged;
    const char* keys;
    Outcome outcome;
  } cases[] = {
      {"fresh class, no question", "", false, "", kEverything},
      {"loaded class, n", "/class/MATH/ALG.GP1", false, "n\r", kEverything},
      {"loaded class, N", "/class/MATH/ALG.GP1", false, "N\r", kEverything},
      {"loaded class, y", "/class/MATH/ALG.GP1", false, "y\r", kGradesOnly},
      {"typed names, Y", "", true, "Y\r", kGradesOnly},
      {"typed names, Esc", "", true, "\x1b", kNothing},
      {"loaded class, Esc", "/class/MATH/ALG.GP1", false, "\x1b", kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // FillClass sets only some of the fields, so the book must start empty or data kept by the
    // case before would leak into this one.
    program.openClass.book = Gradebook{};
    FillClass();
    program.openClass.book.SetStudentId(1, "S-1001");
    program.openClass.book.SetEmail(3, "jones@school.org");
    program.openClass.book.SetWithdrawn(3, true);
    program.openClass.book.SetExcused(1, 1, 2, true);
    // Bits 1 and 2 are set, so the list reads "1,2" when the category is kept.
    program.openClass.book.SetCategory(2, {"Tests", 40, 1, {0b110}});
    program.openClass.currentFileName = c.fileName;
    program.openClass.rosterChanged = c.rosterChanged;
    program.openClass.notSaved = false;
    console.ClearBeeps();
    Type(c.keys);
    NewFile(program.openClass, program.view, program.screen);
    EXPECT_EQ(console.KeysLeft(), 0u);
    EXPECT_EQ(console.Beeps().empty(), c.keys[0] == '\0');  // the question beeps
    const Gradebook& book = program.openClass.book;
    if (c.outcome == kNothing) {
      EXPECT_EQ(book.LastName(1), "Smith");
      EXPECT_EQ(book.Grade(2, 3, 4), "90");
      EXPECT_EQ(book.Column(12).weight, 4);
      EXPECT_EQ(program.openClass.currentFileName, c.fileName);
      EXPECT_FALSE(program.openClass.notSaved);
      // Nothing was cleared, so the checks below do not apply.
      continue;
    }
    ExpectGradesAndSettingsCleared();
    EXPECT_FALSE(book.Excused(1, 1, 2));
    EXPECT_EQ(program.openClass.rosterChanged, c.rosterChanged);
    if (c.outcome == kEverything) {
      for (int row = 1; row <= kRows; ++row) {
        EXPECT_EQ(book.LastName(row), "");
        EXPECT_EQ(book.FirstName(row), "");
        EXPECT_FALSE(book.RowHasIds(row));
        EXPECT_FALSE(book.Withdrawn(row));
      }
      EXPECT_FALSE(book.CategoriesInUse());
      EXPECT_EQ(book.Category(2), GradeCategory{});
      EXPECT_EQ(book.GradeDisplay(), kDisplayPercentage);
      EXPECT_EQ(program.view.grid.topRow, 0);
      // An emptied class has nothing worth saving. With the class list kept, the flag goes up
      // instead, as the names are now in a class without a file.
      EXPECT_FALSE(program.openClass.notSaved);
      EXPECT_EQ(Text(5, 5, 19), std::string(15, ' '));
    } else {
      EXPECT_EQ(book.LastName(1), "Smith");
      EXPECT_EQ(book.FirstName(1), "Bob");
      EXPECT_EQ(book.LastName(3), "Jones");
      EXPECT_EQ(book.StudentId(1), "S-1001");  // the IDs stay with the class list
      EXPECT_EQ(book.Email(3), "jones@school.org");
      EXPECT_TRUE(book.Withdrawn(3));  // and so do the withdrawn marks and categories
      EXPECT_EQ(book.Category(2).name, "Tests");
      EXPECT_EQ(GradeNumberListText(book.Category(2).numbers), "1,2");
      EXPECT_EQ(book.GradeDisplay(), kDisplayLetter);
      EXPECT_EQ(program.view.grid.topRow, 12);
      EXPECT_TRUE(program.openClass.notSaved);
    }
  }
}

TEST_F(ClassMaintenanceTest, KeptClassListShowsOnTheRedrawnGrid) {
  FillClass();
  // FillClass scrolls the grid down; back at the top, student row 1 stands on screen row 5. The
  // changed roster below makes NewFile ask even though there is no file name.
  program.view.grid = {};
  program.openClass.rosterChanged = true;
  Type("y\r");
  // NewFile hands back which redraw is needed, and Redraw acts on the code stored in the view.
  // Without storing it the kept names would not be drawn.
  program.view.redrawCode = NewFile(program.openClass, program.view, program.screen);
  EXPECT_EQ(program.view.redrawCode, kRedrawGrid);
  Redraw(program);
  EXPECT_EQ(Text(5, 5, 9), "Smith");
  EXPECT_EQ(Text(5, 20, 22), "Bob");
  EXPECT_EQ(Text(5, 35, 44), std::string(10, ' '));  // no average, no grade
}

class AlphabetizeTest : public ClassMaintenanceTest {
 protected:
  // Gives the row a last and first name and cells that name the student, on
  // the first and last page, with raw points and its average.
  void Student(int row, const std::string& last, const std::string& first) {
    // Each value is made from the name or the row number, so a field left behind when rows are
    // exchanged shows up as belonging to another student. A new field kept per student should be
    // added here and in ExpectStudent.
    Gradebook& book = program.openClass.book;
    book.SetLastName(row, last);
    book.SetFirstName(row, first);
    book.SetGrade(1, row, 1, last + first);
    book.SetGrade(6, row, 8, first + last);
    book.SetPoints(3, row, 5, "p" + last + first);
    book.SetStudentId(row, "id" + last);
    book.SetEmail(row, first + "@school.org");
    book.SetWithdrawn(row, row % 2 == 1);
    book.SetExcused(4, row, 1 + row % kColumns, true);
    book.studentAverage[row] = static_cast<float>(row);
  }
  // The row holds the student who was first put in at fromRow.
  void ExpectStudent(int row, const std::string& last, const std::string& first, int fromRow) {
    const Gradebook& book = program.openClass.book;
    EXPECT_EQ(book.LastName(row), last) << row;
    EXPECT_EQ(book.FirstName(row), first) << row;
    EXPECT_EQ(book.Grade(1, row, 1), last + first) << row;
    EXPECT_EQ(book.Grade(6, row, 8), first + last) << row;
    EXPECT_EQ(book.Points(3, row, 5), "p" + last + first) << row;
    EXPECT_EQ(book.StudentId(row), "id" + last) << row;
    EXPECT_EQ(book.Email(row), first + "@school.org") << row;
    // The marks made from a row number are worked out again from the row the student came from,
    // not from the present one. For fromRow 5 that is withdrawn, with page 4, column 6 excused.
    EXPECT_EQ(book.Withdrawn(row), fromRow % 2 == 1) << row;
    // The shift needs a 64-bit one: from row 7 the excused column is 8, grade number 32, which is
    // too far for a 32-bit value.
    EXPECT_EQ(book.ExcusedCells(row),
              GradeNumberSet(1ULL << GradeNumber(4, 1 + fromRow % kColumns)))
        << row;
    EXPECT_EQ(book.studentAverage[row], static_cast<float>(fromRow)) << row;
  }
  void Alphabetize(const std::string& answer) {
    Type(answer);
    AlphabetizeRoster(program.openClass, program.screen);
    // The question has to take the whole answer. Keys left over would mean that it was not asked.
    EXPECT_EQ(console.KeysLeft(), 0u);
  }
};

TEST_F(AlphabetizeTest, SortsRowsInUseInTheirOwnPlaces) {
  // Rows 2, 5 and 9 are the ones sorted, and the same three rows receive the result. Case is
  // ignored, so adams comes before Brown, although a capital B has the lower character code.
  Student(2, "Smith", "Ann");
  Student(5, "adams", "Cy");
  Student(9, "Brown", "Di");
  Student(7, "", "Ghost");  // a row without a last name stays where it is
  Alphabetize("y\r");
  ExpectStudent(2, "adams", "Cy", 5);
  ExpectStudent(5, "Brown", "Di", 9);
  ExpectStudent(9, "Smith", "Ann", 2);
  ExpectStudent(7, "", "Ghost", 7);
  for (int row : {1, 3, 4, 6, 8, 10, 40})
    EXPECT_EQ(program.openClass.book.LastName(row), "") << row;
  EXPECT_TRUE(program.openClass.notSaved);
}

TEST_F(AlphabetizeTest, EqualLastNamesGoByFirstName) {
  Student(1, "Smith", "Bob");
  // First names are compared without regard to case too: al comes before Bob, where plain
  // character codes would put the capital first.
  Student(2, "Smith", "al");
  Student(3, "Baker", "Zed");
  Alphabetize("Y\r");
  ExpectStudent(1, "Baker", "Zed", 3);
  ExpectStudent(2, "Smith", "al", 2);
  ExpectStudent(3, "Smith", "Bob", 1);
}

// Last names that differ only in case are equal for the order and are not
// ordered by first name: their order is what the exchanges leave (a stable
// sort would keep Smith before SMITH).
TEST_F(AlphabetizeTest, CaseOnlyDifferencesEndWhereTheExchangesLeaveThem) {
  Student(1, "Smith", "B");
  Student(2, "SMITH", "A");
  Student(3, "adams", "C");
  Student(4, "Zorn\xB1", "D");  // a character that is no letter sorts by its code, after z
  Student(5, "Zornz", "E");
  Alphabetize("y\r");
  // This is the order that exchanging rows 1 and 3 gives: adams moves to the top, Smith drops to
  // row 3, and SMITH stays in the middle.
  ExpectStudent(1, "adams", "C", 3);
  ExpectStudent(2, "SMITH", "A", 2);
  ExpectStudent(3, "Smith", "B", 1);
  ExpectStudent(4, "Zornz", "E", 5);
  ExpectStudent(5, "Zorn\xB1", "D", 4);
}

// An accented letter sorts beside its plain one; names equal but for their
// accents then go by character code.
TEST_F(AlphabetizeTest, AccentedLettersSortBesideTheirPlainLetters) {
  Student(1, "Evans", "A");
  Student(2, "\x90mile", "B");  // Emile with an acute E
  Student(3, "Baker", "C");
  Student(4, "\x8Fngstr\x94m", "D");  // Angstrom with a ring and an umlaut
  Student(5, "Emile", "E");
  Student(6, "Adams", "F");
  Student(7, "\x82mile", "G");  // lower-case acute e
  Student(8, "Zorn\x81", "H");  // u with umlaut: before Zornz
  Student(9, "Zornz", "I");
  Alphabetize("y\r");
  ExpectStudent(1, "Adams", "F", 6);
  ExpectStudent(2, "\x8Fngstr\x94m", "D", 4);
  ExpectStudent(3, "Baker", "C", 3);
  // The three Emiles are equal without their accents, so their codes decide: plain E is 0x45, then
  // 0x82, then 0x90. The lower-case accented one therefore comes before the capital, though it was
  // entered after it.
  ExpectStudent(4, "Emile", "E", 5);
  ExpectStudent(5, "\x82mile", "G", 7);
  ExpectStudent(6, "\x90mile", "B", 2);
  ExpectStudent(7, "Evans", "A", 1);
  ExpectStudent(8, "Zorn\x81", "H", 8);
  ExpectStudent(9, "Zornz", "I", 9);
}

TEST_F(AlphabetizeTest, AnythingButYesChangesNothing) {
  for (const char* answer : {"n\r", "N\r", "\x1b"}) {
    program.openClass.book = Gradebook{};
    // The two names are out of order on purpose: a sort that ran in spite of the answer would
    // exchange them.
    Student(1, "Smith", "Bob");
    Student(2, "adams", "Al");
    program.openClass.notSaved = false;
    Alphabetize(answer);
    ExpectStudent(1, "Smith", "Bob", 1);
    ExpectStudent(2, "adams", "Al", 2);
    EXPECT_FALSE(program.openClass.notSaved);
  }
}

// Through the Options menu the grid is redrawn whatever the answer: names
// only reach the screen with a grid redraw.
TEST_F(AlphabetizeTest, OptionsMenuRedrawsTheGridEitherWay) {
  Student(1, "Smith", "Bob");
  Student(2, "adams", "Al");
  // F3 opens the Options menu and two Downs reach the line. The first Enter of the typed text
  // picks it; the rest answers the question.
  Press(key::kF3);
  Press(key::kDown);
  Press(key::kDown);
  Type("\rn\r");
  RunMainLoop();
  EXPECT_EQ(Text(5, 5, 9), "Smith");
  EXPECT_EQ(Text(6, 5, 9), "adams");
  EXPECT_FALSE(program.openClass.notSaved);
  Press(key::kF3);
  Press(key::kDown);
  Press(key::kDown);
  Type("\ry\r");
  RunMainLoop();
  EXPECT_EQ(Text(5, 5, 9), "adams");
  EXPECT_EQ(Text(5, 20, 21), "Al");
  EXPECT_EQ(Text(6, 5, 9), "Smith");
  // The grade cell has moved along with its student, on the screen as well as in the book.
  EXPECT_EQ(Text(6, 40, 47), "SmithBob");
  EXPECT_EQ(Attr(5, 5), 0x70);  // the cursor stays on screen row 5, now adams
  EXPECT_TRUE(program.openClass.notSaved);
}

TEST_F(ClassMaintenanceTest, NewFileFromTheFileMenu) {
  FillClass();
  program.view.grid = {};
  // The file name makes NewFile ask, and the n after the first Enter is the answer that also drops
  // the class list.
  program.openClass.currentFileName = "/class/MATH/ALG.GP1";
  Press(key::kF1);
  Type("\rn\r");
  RunMainLoop();
  EXPECT_EQ(program.openClass.book.LastName(1), "");
  EXPECT_EQ(Text(25, 1, 18), " File: <New File> ");
}

// The next period of a saved class, through the File menu's last line.
class NewPeriodTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    UseColor();
    program.settings.startFolder = folder.Path();
    program.settings.printerDevice = "LPT1:BIN";
    // Categories, IDs, an excused cell, a withdrawn student, every kind of
    // column, points, statistics and the letter display.
    Gradebook& book = program.openClass.book;
    book.SetLastName(1, "Baker");
    book.SetFirstName(1, "Ann");
    book.SetStudentId(1, "S-1001");
    book.SetEmail(1, "baker@school.org");
    book.SetLastName(2, "Davis");
    book.SetFirstName(2, "Carl");
    book.SetWithdrawn(2, true);
    book.SetLastName(3, "Evans");
    book.SetStudentId(3, "S-1003");
    book.SetColumn(1, {2, "Quiz 1", kPointsCorrect, 1, "20"});
    book.SetColumn(2, {1, "Essay", kLetterGrade, 0, ""});
    book.SetColumn(9, {0.5, "Homework", kPercentageCorrect, 1, ""});
    // 15 of the 20 points possible is the 75 percent entered next.
    book.SetPoints(1, 1, 1, "15");
    book.SetGrade(1, 1, 1, "75");
    book.SetGrade(1, 2, 2, "B");
    book.SetGrade(2, 3, 1, "88");
    book.SetExcused(1, 3, 1, true);
    book.SetPageFlag(1, 1);
    book.SetCategory(1, {"Quizzes", 60, 1, {0b10}});
    // Grade number 9 is the first column of page 2, the one holding the 88. With grade number 1 in
    // the first category, the three columns set up above all belong to one.
    book.SetCategory(2, {"Work", 40, 0, GradeNumberSet().set(2).set(9)});
    book.SetGradeDisplay(kDisplayLetter);
    // Comes after all grades and settings, because the figures are worked out from them and must
    // agree with them when the class is saved.
    RecomputeAllFigures(book);
    // Folder, period and name, in the order SaveAs asks for them; the class ends up as
    // MATH/ALG1.GP1. The keys must be queued first, as SaveAs reads them while it runs.
    Type("MATH\r1\rALG1\r");
    EXPECT_TRUE(SaveAs(program.openClass, program.screen, program.settings));
    // Closes the set-up as an undo step of its own, so that Ctrl-Z in a test takes back the new
    // period and not the data entered here.
    program.openClass.history.EndAction();
  }
  void NewPeriodFromMenu(const std::string& period) {
    // The menu opens on its first line, and Up from there goes round to the last one. The typed
    // Enter picks it, and the period answers its question.
    Press(key::kF1);
    Press(key::kUp);  // the last line
    Type("\r" + period + "\r");
    RunMainLoop();
  }
  // Picks the third line of the File menu. The answer holds the keys for the overwrite question;
  // with an empty one the script ends right after the choice, so a question would be left standing
  // on the screen.
  void SaveFromMenu(const std::string& answer) {
    Press(key::kF1);
    Press(key::kDown);
    console.Pause();
    Press(key::kDown);
    Type("\r" + answer);
    RunMainLoop();
  }
  static std::string Expected(const std::string& name) {
    return testing::ReadBytes(std::string(MARKTALLY_FIXTURES) + "/new_period/" + name);
  }
  std::string Path(const std::string& relative) const { return folder / relative; }
  // The lookup goes by the lock file that belongs to the class file. In this test's own temporary
  // folder, the program under test is the one to hold such a lock.
  bool LockedByThisProgram(const std::string& path) const {
    return FileLockedByOther(ClassLockPath(path));
  }

  testing::TempFolder folder;
};

TEST_F(NewPeriodTest, MakesTheNextPeriodWhichUndoTakesBack) {
  const std::string first = Path("MATH/ALG1.GP1");
  const std::string firstText = ClassText(program.openClass.book);
  Press(key::kRight);
  Press(key::kRight);  // onto g1, whose class average the statistics line shows
  NewPeriodFromMenu("2");
  // The new period has no grades yet, so the average of g1 must drop to 0.0 on the screen as well,
  // not only in the book.
  EXPECT_NE(Text(3, 1, 80).find("Class Ave:  0.0"), std::string::npos) << Text(3, 1, 80);
  const std::string second = Path("MATH/ALG1.GP2");
  EXPECT_EQ(program.openClass.currentFileName, second);
  EXPECT_TRUE(program.openClass.notSaved);
  EXPECT_NE(Text(25, 1, 39).find("ALG1.GP2"), std::string::npos) << Text(25, 1, 39);
  EXPECT_EQ(program.openClass.book.GradeDisplay(), kDisplayLetter);
  EXPECT_FALSE(testing::Exists(second));  // not written until saved
  // The lock follows the class's current file name: it is given up when the name changes to period
  // 2 and must be taken again when undo brings the first name back.
  EXPECT_FALSE(LockedByThisProgram(first));

  // Undone, the class is the first period's as saved, nothing to save.
  Press(key::kCtrlZ);
  RunMainLoop();
  EXPECT_EQ(ClassText(program.openClass.book), firstText);
  EXPECT_EQ(program.openClass.currentFileName, first);
  EXPECT_FALSE(program.openClass.notSaved);
  EXPECT_TRUE(LockedByThisProgram(first));

  Press(key::kCtrlY);
  RunMainLoop();
  EXPECT_EQ(program.openClass.currentFileName, second);
  EXPECT_TRUE(program.openClass.notSaved);
  SaveFromMenu("");  // no file of period 2 yet: no question
  EXPECT_FALSE(program.openClass.notSaved);
  for (const char* name : {"ALG1.GP2", "ALG1.CF2", "ALG1.ID2"}) {
    // Comparing inside EXPECT_TRUE keeps a failure short: it prints the name of the file and not
    // the bytes of both.
    EXPECT_TRUE(testing::ReadBytes(Path(std::string("MATH/") + name)) == Expected(name)) << name;
  }
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(NewPeriodTest, SavingOverAPeriodThatHasFilesAsksFirst) {
  const std::string first = Path("MATH/ALG1.GP1");
  const std::string saved = testing::ReadBytes(first);
  // Going from period 1 to period 1 gives the new class the name of the file already saved, which
  // is what brings up the overwrite question.
  NewPeriodFromMenu("1");
  SaveFromMenu("");
  bool asked = false;
  // The whole screen is searched, so the test does not depend on where the question is placed.
  for (int row = 1; row <= 25; ++row) {
    asked = asked || Text(row, 1, 80).find("File Exists, Overwrite? (y/n) ") != std::string::npos;
  }
  EXPECT_TRUE(asked);
  // A declined save must leave both sides as they were: the old file byte for byte, and the new
  // period still marked as unsaved.
  for (const char* declined : {"n\r", "\x1b"}) {
    SaveFromMenu(declined);
    EXPECT_EQ(testing::ReadBytes(first), saved);
    EXPECT_TRUE(program.openClass.notSaved);
  }
  SaveFromMenu("y\r");
  EXPECT_FALSE(program.openClass.notSaved);
  // The stored file of period 2 serves here as well: the period is part of the file name, while
  // the contents come out the same.
  EXPECT_TRUE(testing::ReadBytes(first) == Expected("ALG1.GP2"));
  EXPECT_EQ(console.KeysLeft(), 0u);
}

// A class never saved has no period to follow.
TEST_F(NewPeriodTest, AClassWithoutAFileOnlyBeeps) {
  program.openClass.currentFileName.clear();
  program.openClass.notSaved = false;
  console.ClearBeeps();
  Press(key::kF1);
  Press(key::kUp);
  // Only the Enter that picks the line is typed. No period follows, because the command stops with
  // its beep before asking for one.
  Type("\r");
  RunMainLoop();
  EXPECT_EQ(console.Beeps().size(), 1u);
  EXPECT_EQ(program.openClass.book.Grade(1, 1, 1), "75");
}

}  // namespace
}  // namespace mkt
