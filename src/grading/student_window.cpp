/*
 * Runs the window in which one student's ID, e-mail address and withdrawn mark are changed, or the
 * student is removed. StudentWindow checks the row, then Window::Run draws the frame and loops: it
 * draws the fields, polls for a key, lets Move take Up and Down, and gives the other usable keys
 * except Esc to HandleKey, which picks a handler by field_. The handlers write straight into the
 * Gradebook, so Esc has nothing left to store; at the end Run compares revisions to decide on
 * notSaved.
 */
#include "grading/student_window.h"

#include <iterator>
#include <string>

#include "codepage/cp437.h"
#include "exchange/csv.h"
#include "model/field_lengths.h"
#include "ui/keys.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace mkt {
namespace {

constexpr Rect kArea{5, 3, 15, 76};
constexpr int kLabelColumn = 7;
constexpr int kInnerWidth = kArea.width - 2;
constexpr char kDoneLine[] = "Press Esc when done - Changes are recorded automatically";

// The values index kStudentFields and are the cases of HandleKey, so the order here and in the
// table must stay the same.
enum StudentFieldName { kIdField, kEmailField, kWithdrawnField, kRemoveField };

// The window's fields, top to bottom: where the cursor sits and the help line
// under them.
struct StudentField {
  int row;
  int column;
  const char* help;
};
constexpr StudentField kStudentFields[] = {
    {9, 16, " Student ID at the learning platform - Type in using keyboard "},
    {11, 16, " E-mail address - Type in using keyboard "},
    {13, 24, " Kept with every grade, left out of the class figures - Type y or n "},
    {15, kLabelColumn, " Takes the student out of the class - Press Enter "},
};
constexpr int kFieldCount = static_cast<int>(std::size(kStudentFields));

// "Baker, Ann", or the last name alone.
std::string NameText(const Gradebook& book, int row) {
  const std::string last = Trimmed(book.LastName(row));
  const std::string first = Trimmed(book.FirstName(row));
  return first.empty() ? last : last + ", " + first;
}

class Window {
 public:
  Window(OpenClass& openClass, int row, ScreenContext& screen)
      : openClass_(openClass),
        book_(openClass.book),
        row_(row),
        console_(screen.console),
        colors_(screen.colors) {}

  void Run() {
    const ColorPair editor = colors_.editor;
    DrawWindow(console_, kArea, {editor, kFrameDoubleVertical, kShadowSeeThroughRight}, "Student");
    Write(6, kLabelColumn, "Student " + std::to_string(row_) + ": " + NameText(book_, row_));
    Write(7, kArea.left + 1, std::string(kInnerWidth, kBoxHorizontal));
    Write(18, kArea.left + 1, Centred(kDoneLine));
    const std::uint64_t before = book_.Revision();
    bool help = true;
    // A removal ends the loop at once, before DrawFields would read a row that no longer holds the
    // student.
    while (!removed_) {
      DrawFields();
      if (help) DrawHelp();
      console_.MoveCursor(kStudentFields[field_].row, kStudentFields[field_].column, 1);
      const std::optional<Key> key = console_.PollKey();
      if (!key) {
        console_.IdleWait();
        continue;
      }
      // Up and Down count as moves even at the first or last field, so they never reach a handler.
      help = Move(*key);
      if (help || (!key->HasCharacter() && !OpensField(*key))) continue;
      if (*key == key::kEsc) break;
      HandleKey(*key);
    }
    // Only set here, not cleared: changes made before the window opened may still need saving.
    if (book_.Revision() != before) openClass_.notSaved = true;
  }

 private:
  void Write(int row, int column, const std::string& text) {
    WriteAt(console_, row, column, text, colors_.editor);
  }

  static std::string Centred(const std::string& text) {
    // Fills the whole inner width, which also wipes a longer help line shown before. The text must
    // fit kInnerWidth, as the subtraction is unsigned. The 56 characters of kDoneLine in a width
    // of 74 get 9 blanks on each side.
    const std::size_t left = (kInnerWidth - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(kInnerWidth - text.size() - left, ' ');
  }

  void DrawFields() {
    // Converted to code page 437 before padding: there one byte is one screen cell, so the byte
    // count in Padded is also the width.
    Write(9, kLabelColumn,
          "ID:      " + Padded(Utf8ToCp437(book_.StudentId(row_)), kTypedIdLength));
    Write(11, kLabelColumn,
          "E-mail:  " + Padded(Utf8ToCp437(book_.Email(row_)), kTypedEmailLength));
    // "No " ends in a blank to cover the last letter of "Yes".
    Write(13, kLabelColumn,
          std::string("Withdrawn (y/n): ") + (book_.Withdrawn(row_) ? "Yes" : "No "));
    Write(15, kLabelColumn, "Remove from class");
    console_.SetColors(colors_.normal.foreground, colors_.normal.background);
  }

  // A text shown in a field as wide as it: longer ones (from a roster) are cut.
  static std::string Padded(const std::string& text, int width) {
    const auto size = static_cast<std::size_t>(width);
    return text.size() >= size ? text.substr(0, size) : text + std::string(size - text.size(), ' ');
  }

  void DrawHelp() {
    WriteAt(console_, 17, kArea.left + 1, Centred(kStudentFields[field_].help), colors_.normal);
  }

  // Up and Down go between the fields; true when the key was one of them.
  bool Move(Key key) {
    if (key == key::kUp) {
      if (field_ > 0) --field_;
    } else if (key == key::kDown) {
      if (field_ < kFieldCount - 1) ++field_;
    } else {
      return false;
    }
    return true;
  }

  void HandleKey(Key key) {
    switch (field_) {
      case kIdField:
        EditText(key, kTypedIdLength, book_.StudentId(row_), &Gradebook::SetStudentId);
        break;
      case kEmailField:
        EditText(key, kTypedEmailLength, book_.Email(row_), &Gradebook::SetEmail);
        break;
      case kWithdrawnField:
        TypeWithdrawn(key);
        break;
      default:
        Remove(key);
        break;
    }
  }

  void EditText(Key key, int maxLength, const std::string& stored,
                void (Gradebook::*set)(int, const std::string&)) {
    if (!OpensField(key)) return;
    const StudentField& place = kStudentFields[field_];
    // The edit works on a converted copy; the stored UTF-8 text changes only when StartFieldEdit
    // returns true.
    std::string text = Utf8ToCp437(stored);
    if (!StartFieldEdit(
            console_, colors_,
            {.column = place.column, .row = place.row, .maxLength = maxLength, .rules = kTextRules},
            text, key)) {
      return;
    }
    // Blanks at either end would keep the ID from matching the platform's.
    (book_.*set)(row_, Cp437ToUtf8(Trimmed(text)));
  }

  void TypeWithdrawn(Key key) {
    // Enter is passed over without a beep; keys other than y and n get one.
    if (key == key::kEnter) return;
    const char typed = key.character;
    if (typed == 'y' || typed == 'Y') {
      book_.SetWithdrawn(row_, true);
    } else if (typed == 'n' || typed == 'N') {
      book_.SetWithdrawn(row_, false);
    } else {
      key::BeepUnused(console_);
    }
  }

  void Remove(Key key) {
    if (key != key::kEnter) {
      key::BeepUnused(console_);
      return;
    }
    // Any answer but yes leaves the student in the class and the loop running.
    if (AskYesNo(console_, colors_, "Remove " + NameText(book_, row_) + " (y/n)? ", "Query") ==
        Answer::kYes) {
      book_.RemoveStudent(row_);
      removed_ = true;
    }
  }

  OpenClass& openClass_;
  Gradebook& book_;
  const int row_;
  Console& console_;
  const ColorScheme& colors_;
  int field_ = kIdField;
  bool removed_ = false;
};

}  // namespace

bool StudentWindow(OpenClass& openClass, int row, ScreenContext& screen) {
  // The range is tested first, so RowInUse is never asked about a row outside 1 to kRows.
  if (row < 1 || row > kRows || !openClass.book.RowInUse(row)) {
    key::BeepUnused(screen.console);
    return false;
  }
  Window(openClass, row, screen).Run();
  return true;
}

}  // namespace mkt
