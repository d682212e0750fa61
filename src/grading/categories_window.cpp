/*
 * Edits the grading policy in place: Window::Run draws every category, polls for a key and lets it
 * move the cursor, open the field under it or end the loop. An opened field is typed into a text,
 * which the field's own function in kCategoryFields checks and puts into a copy of the category.
 * Only an accepted copy is stored in the Gradebook, and the next pass of the loop draws what is
 * stored. A refused text leaves a note on the status line, taken away before the next key is
 * handled. At the end the book's revision tells whether the class needs saving.
 */
#include "grading/categories_window.h"

#include <charconv>
#include <iterator>
#include <string>

#include "exchange/csv.h"
#include "model/field_lengths.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/problem_box.h"
#include "ui/screen.h"

namespace mkt {
namespace {

// Row, column, height and width with the frame: rows 3 to 19, columns 3 to 78. What is written at
// fixed places must stay within rows 4 to 18 and columns 4 to 77.
constexpr Rect kArea{3, 3, 17, 76};
constexpr int kInnerWidth = kArea.width - 2;
constexpr int kFirstCategoryRow = 6;  // category 1; the others below it
// The eight category lines take rows 6 to 13 and the rule row 14, so one more category would need
// this row and the help row moved down.
constexpr int kTotalsRow = 15;
constexpr int kHelpRow = 17;
constexpr int kGradeNumberListLength = 32;
constexpr char kDoneLine[] = "Press Esc when done - Changes are recorded automatically";

// What a key typed in a field works on: the category as it will be stored,
// and why a text was refused.
struct CategoryKey {
  const Gradebook& book;
  // Counted from 1, as the Gradebook counts its categories.
  int index;
  std::string& text;
  // A copy, not the book's own: a function that refuses the text can leave it as it is, since Edit
  // then drops it.
  GradeCategory& category;
  // Shown on the status line when the text is refused, so a function returning false must have
  // filled it.
  std::string& problem;
};

// Nothing is refused here: a text of blanks only becomes an empty name.
bool TakeName(CategoryKey& k) {
  k.category.name = Trimmed(k.text);
  return true;
}

// A whole number of the text, from 0 to most; an empty text is 0.
bool ReadWhole(const std::string& text, int most, int& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  int read = 0;
  // The whole text must be used up: "12a" stops at the "a" and is refused, as is a number too
  // large for an int. On a refusal the caller's value keeps what it had.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (error != std::errc{} || end != text.data() + text.size() || read < 0 || read > most) {
    return false;
  }
  value = read;
  return true;
}

bool TakeWeight(CategoryKey& k) {
  if (ReadWhole(k.text, kMostCategoryWeight, k.category.weight)) return true;
  k.problem = "The weight is 0 to 100 percent";
  return false;
}

bool TakeDropLowest(CategoryKey& k) {
  if (ReadWhole(k.text, kMostDropLowest, k.category.dropLowest)) return true;
  k.problem = "Drop lowest is 0 to 9";
  return false;
}

// The one field that needs the book and the category's index besides the text; the reason for a
// refusal comes from ReadCategoryNumbers.
bool TakeGradeNumbers(CategoryKey& k) {
  return ReadCategoryNumbers(k.book, k.index, k.text, k.category.numbers, k.problem);
}

// The four fields of a category's line, left to right: where each sits, what
// it takes, its help line, and how the text typed there goes into the
// category (false, with why, when it is refused).
struct CategoryField {
  Field field;  // its row is the first category's
  const char* help;
  bool (*take)(CategoryKey& k);
};
// The order is that of the cases in FieldText, and field_ indexes both: a field added or moved
// here must be added or moved there too. The range from ',' to '9' also takes in '.' and '/',
// which the rules of the last field refuse again.
const CategoryField kCategoryFields[] = {
    {{.column = 8, .row = kFirstCategoryRow, .maxLength = kCategoryNameLength, .rules = kTextRules},
     " Name of the category - Type in using keyboard ",
     TakeName},
    {{.column = 25,
      .row = kFirstCategoryRow,
      .maxLength = 3,
      .range = kDigitRange,
      .rules = kWholeNumberRules},
     " Its weight in the average, 0 to 100 percent - Use the number keys ",
     TakeWeight},
    {{.column = 37,
      .row = kFirstCategoryRow,
      .maxLength = 1,
      .range = kDigitRange,
      .rules = kWholeNumberRules},
     " How many of its lowest grades are left out, 0 to 9 - Use the number keys ",
     TakeDropLowest},
    {{.column = 45,
      .row = kFirstCategoryRow,
      .maxLength = kGradeNumberListLength,
      .range = {',', '9'},
      .rules = {.refused = "./"}},
     " Its grade numbers, such as 1-6,9 - Use the number keys, - and , ",
     TakeGradeNumbers},
};
constexpr int kFieldCount = static_cast<int>(std::size(kCategoryFields));

struct HeadingText {
  int column;
  const char* text;
};
// The narrow fields sit under the middle of their headings: "Drop lowest" covers columns 32 to 42,
// and its one digit is at 37.
constexpr HeadingText kHeadings[] = {
    {8, "Name"}, {24, "Weight"}, {32, "Drop lowest"}, {45, "Grade numbers"}};

// Fills the whole inner width, so a shorter help line wipes out a longer one. The text must not be
// longer than kInnerWidth, as the subtraction is unsigned; the help for drop lowest is exactly 74
// characters and gets no blanks at all.
std::string Centred(const std::string& text) {
  const std::size_t left = (kInnerWidth - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(kInnerWidth - text.size() - left, ' ');
}

// The blanks wipe out what a longer text left in the field; a text longer than the field is cut on
// the screen only.
std::string Padded(const std::string& text, int width) {
  const auto size = static_cast<std::size_t>(width);
  return text.size() >= size ? text.substr(0, size) : text + std::string(size - text.size(), ' ');
}

// The texts of a category's four fields; a weight or drop lowest of 0 shows
// blank, so typing on a new category asks nothing first.
std::string FieldText(const GradeCategory& category, int field) {
  const auto shown = [](int value) { return value == 0 ? std::string() : std::to_string(value); };
  switch (field) {
    case 0:
      return category.name;
    case 1:
      return shown(category.weight);
    case 2:
      return shown(category.dropLowest);
    default:
      return GradeNumberListText(category.numbers);
  }
}

class Window {
 public:
  Window(OpenClass& openClass, ScreenContext& screen)
      : openClass_(openClass),
        book_(openClass.book),
        console_(screen.console),
        colors_(screen.colors) {}

  void Run() {
    DrawWindow(console_, kArea, {colors_.editor, kFrameDoubleVertical, kShadowSeeThroughRight},
               "Categories");
    for (const HeadingText& heading : kHeadings) Write(4, heading.column, heading.text);
    Write(5, kArea.left + 1, std::string(kInnerWidth, kBoxHorizontal));
    Write(kTotalsRow - 1, kArea.left + 1, std::string(kInnerWidth, kBoxHorizontal));
    Write(kHelpRow + 1, kArea.left + 1, Centred(kDoneLine));
    // Compared after the loop, so looking around without a change leaves notSaved as it was; it is
    // set here but not cleared.
    const std::uint64_t before = book_.Revision();
    bool help = true;
    for (;;) {
      // Drawn on every pass, also while idle, so a field shows the stored value again after a
      // refused or abandoned edit.
      DrawCategories();
      if (help) {
        WriteAt(console_, kHelpRow, kArea.left + 1, Centred(kCategoryFields[field_].help),
                colors_.normal);
      }
      const Field& place = kCategoryFields[field_].field;
      // Comes after the drawing, so that the cursor ends on the chosen field; category 1 is on the
      // field's own row, hence the minus 1.
      console_.MoveCursor(place.row + index_ - 1, place.column, 1);
      const std::optional<Key> key = console_.PollKey();
      if (!key) {
        console_.IdleWait();
        continue;
      }
      // Must come before the key is acted on: RestoreScreen puts back the screen as it was before
      // the note, and would undo anything drawn for this key.
      ClearNote();
      help = Move(*key);
      // A movement key is finished here and has its new help line drawn on the next pass. A key
      // that neither has a character nor opens a field is ignored.
      if (help || (!key->HasCharacter() && !OpensField(*key))) continue;
      if (*key == key::kEsc) break;
      if (OpensField(*key)) Edit(*key);
    }
    if (book_.Revision() != before) openClass_.notSaved = true;
  }

 private:
  void Write(int row, int column, const std::string& text) {
    WriteAt(console_, row, column, text, colors_.editor);
  }

  void DrawCategories() {
    int weights = 0;
    int inNone = 0;
    for (int index = 1; index <= kMostCategories; ++index) {
      const GradeCategory& category = book_.Category(index);
      const int row = kFirstCategoryRow + index - 1;
      Write(row, 5, std::to_string(index) + ".");
      for (int field = 0; field < kFieldCount; ++field) {
        const Field& place = kCategoryFields[field].field;
        Write(row, place.column, Padded(FieldText(category, field), place.maxLength));
      }
      Write(row, 28, "%");
      weights += category.weight;
    }
    // Category 0 is the answer for a grade number that no category holds.
    for (int n = 1; n <= kGradeNumbers; ++n) inNone += book_.CategoryOf(n) == 0 ? 1 : 0;
    // From column 8 the two parts of 30 and 40 characters end at column 77, the last one inside
    // the frame. The sum is only shown: weights of 60 and 50 read 110% and are not refused by this
    // window.
    Write(kTotalsRow, 8,
          Padded("Sum of the weights: " + std::to_string(weights) + "%", 30) +
              Padded("Grade numbers in no category: " + std::to_string(inNone) + " of " +
                         std::to_string(kGradeNumbers),
                     40));
    console_.SetColors(colors_.normal.foreground, colors_.normal.background);
  }

  // Left and Right go between the fields of a line, Up and Down between the
  // categories; true when the key was one of them.
  bool Move(Key key) {
    // At either end the position stays, but the key still counts as a movement, so it is not
    // passed on to Edit.
    if (key == key::kLeft) {
      field_ = field_ > 0 ? field_ - 1 : field_;
    } else if (key == key::kRight) {
      field_ = field_ < kFieldCount - 1 ? field_ + 1 : field_;
    } else if (key == key::kUp) {
      index_ = index_ > 1 ? index_ - 1 : index_;
    } else if (key == key::kDown) {
      index_ = index_ < kMostCategories ? index_ + 1 : index_;
    } else {
      return false;
    }
    return true;
  }

  void Edit(Key key) {
    const CategoryField& edited = kCategoryFields[field_];
    // A copy, because the row in the table is that of category 1 and must stay so for the other
    // lines.
    Field place = edited.field;
    place.row += index_ - 1;
    std::string text = FieldText(book_.Category(index_), field_);
    // False means the edit was given up: the typed text is dropped and the book is not touched.
    if (!StartFieldEdit(console_, colors_, place, text, key)) return;
    // Starts from the stored category, so the three fields not being edited go back unchanged with
    // the new one.
    GradeCategory category = book_.Category(index_);
    std::string problem;
    CategoryKey typed{book_, index_, text, category, problem};
    if (edited.take(typed)) {
      book_.SetCategory(index_, category);
      return;
    }
    // What was refused stays on the status line until the next key.
    key::BeepUnused(console_);
    // Saved before the note is written, or ClearNote would bring the note back instead of removing
    // it.
    SaveScreen(console_, beforeNote_);
    noted_ = true;
    ShowStatus(console_, problem);
  }

  void ClearNote() {
    if (!noted_) return;
    RestoreScreen(console_, beforeNote_);
    noted_ = false;
  }

  OpenClass& openClass_;
  Gradebook& book_;
  Console& console_;
  const ColorScheme& colors_;
  int index_ = 1;
  int field_ = 0;
  // Holds a screen worth restoring only while noted_ is true.
  ScreenSave beforeNote_{};
  bool noted_ = false;
};

}  // namespace

void CategoriesWindow(OpenClass& openClass, ScreenContext& screen) {
  Window(openClass, screen).Run();
}

}  // namespace mkt
