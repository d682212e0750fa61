/*
 * Shows problems in a box that waits for a key, and writes the status texts on row 25. ShowFailure
 * and the ShowProblem overload for an OwnProblem build the message and hand it to the overload
 * that draws, which saves the screen, waits and restores it. AnswerUnderTheBox works by lifetime:
 * its constructor covers row 25 and its destructor puts the kept cells back, so the answer stays
 * up as long as the object lives.
 */
#include "ui/problem_box.h"

#include "codepage/visible_text.h"
#include "ui/screen.h"

namespace mkt {

void ShowProblem(Console& console, const ColorScheme& colors, const std::string& message,
                 int code) {
  ScreenSave save;
  SaveScreen(console, save);
  // The sign has a place of its own: 53 gives a title ending in two blanks and 53, -53 one blank
  // and -53.
  std::string number = (code < 0 ? "-" : " ") + std::to_string(code < 0 ? -code : code);
  DrawWindow(console, {10, 25, 8, 30}, {kAlertFrame, kFrameDouble, kShadowSampledRight},
             "PROBLEM " + number);
  console.Beep(1800, 1);
  console.SetColors(colors.message.foreground, colors.message.background);
  // The box holds 26 characters a line: a longer message goes on at the
  // next line from its last blank that fits.
  constexpr std::size_t kLine = 26;
  std::size_t cut = message.size();
  if (cut > kLine) {
    // A blank at index 26 counts too, as the 26 characters before it fill the line. With blanks at
    // 20 and 26 the cut is 26 and the second line starts at 27; without a blank the word is split
    // at 26.
    cut = message.rfind(' ', kLine);
    if (cut == std::string::npos) cut = kLine;
  }
  WriteAt(console, 12, 28, message.substr(0, cut), colors.message);
  if (cut < message.size()) {
    const std::size_t rest = message.find_first_not_of(' ', cut);
    if (rest != std::string::npos) {
      WriteAt(console, 13, 28, message.substr(rest, kLine), colors.message);
    }
  }
  WriteAt(console, 14, 28, "Press any key to continue", colors.message);
  console.WaitKey();
  console.SetColors(colors.normal.foreground, colors.normal.background);
  RestoreScreen(console, save);
}

// Keeps the cells from firstKept to the right edge, two bytes each; those left of it are
// overwritten and not kept. With an empty answer nothing is kept or drawn, and the destructor has
// nothing to do.
AnswerUnderTheBox::AnswerUnderTheBox(Console& console, const std::string& answer, int firstKept)
    : console_(console), firstKept_(firstKept) {
  if (answer.empty()) return;
  for (int column = firstKept_; column <= kScreenColumns; ++column) {
    kept_.push_back(console.Screen().Char(ScreenBuffer::Index(25, column)));
    kept_.push_back(console.Screen().Attr(ScreenBuffer::Index(25, column)));
  }
  std::string line = " " + answer;
  for (char& c : line) {
    if (c < ' ' || c > '~') c = '?';
  }
  line.resize(kScreenColumns, ' ');
  console.SetColors(kReverse.foreground, kReverse.background);
  console.MoveCursor(25, 1, 0);
  console.PrintText(line);
  console.SetColors(kAfterEdit.foreground, kAfterEdit.background);
}

AnswerUnderTheBox::~AnswerUnderTheBox() {
  for (std::size_t i = 0; i < kept_.size(); i += 2) {
    const int column = firstKept_ + static_cast<int>(i / 2);
    console_.Screen().Set(ScreenBuffer::Index(25, column), kept_[i], kept_[i + 1]);
  }
}

void ShowFailure(Console& console, const ColorScheme& colors, int code) {
  ShowProblem(console, colors, std::string(FailureEntryFor(code).message), code);
}

void ShowProblem(Console& console, const ColorScheme& colors, const OwnProblem& problem,
                 const std::string& subject) {
  ShowProblem(
      console, colors,
      std::string(problem.before) + VisibleCodePageText(subject) + std::string(problem.after),
      problem.code);
}

std::string FileStatusText(const std::string& fileName, const std::string& whenEmpty) {
  if (fileName.empty()) return whenEmpty;
  const std::string shown = VisibleCodePageText(fileName);
  constexpr std::size_t kStatusWidth = 38;
  const std::string label = "File: ";
  if (label.size() + shown.size() <= kStatusWidth) return label + shown;
  // 38 less the label's 6 and the three dots leaves 29: a name of more than 32 characters shows
  // its last 29.
  const std::size_t keep = kStatusWidth - label.size() - 3;
  return label + "..." + shown.substr(shown.size() - keep);
}

void ShowStatus(Console& console, const std::string& text) {
  console.SetColors(kReverse.foreground, kReverse.background);
  console.MoveCursor(25, 1, 0);
  // Wiped first, or a shorter text would leave the end of the last one standing.
  console.PrintText(std::string(kStatusLineColumns, ' '));
  console.MoveCursor(25, 1, 0);
  console.PrintText(" " + text.substr(0, 38));
  console.SetColors(kAfterEdit.foreground, kAfterEdit.background);
}

void ShowWideStatus(Console& console, const std::string& text) {
  console.SetColors(kReverse.foreground, kReverse.background);
  console.MoveCursor(25, 1, 0);
  std::string row = " " + text;
  row.resize(kScreenColumns, ' ');
  console.PrintText(row);
  console.SetColors(kAfterEdit.foreground, kAfterEdit.background);
}

void ShowFileStatus(Console& console, const std::string& fileName) {
  ShowStatus(console, FileStatusText(fileName, "File: <New File>"));
}

}  // namespace mkt
