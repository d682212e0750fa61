#include "ui/problem_box.h"

#include "codepage/visible_text.h"
#include "ui/screen.h"

namespace mkt {

void ShowProblem(Console& console, const ColorScheme& colors, const std::string& message,
                 int code) {
  ScreenSave save;
  SaveScreen(console, save);
  std::string number = (code < 0 ? "-" : " ") + std::to_string(code < 0 ? -code : code);
  DrawWindow(console, {10, 25, 8, 30}, {kAlertFrame, kFrameDouble, kShadowSampledRight},
             "PROBLEM " + number);
  console.Beep(1800, 1);
  console.SetColors(colors.message.foreground, colors.message.background);
  WriteAt(console, 12, 28, message, colors.message);
  WriteAt(console, 14, 28, "Press any key to continue", colors.message);
  // A key of two characters is taken whole, so its scan code cannot reach
  // whatever reads the keyboard next.
  if (console.WaitKey() == std::string(1, '\0')) console.WaitKey();
  console.SetColors(colors.normal.foreground, colors.normal.background);
  RestoreScreen(console, save);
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
  const std::size_t keep = kStatusWidth - label.size() - 3;
  return label + "..." + shown.substr(shown.size() - keep);
}

void ShowStatus(Console& console, const std::string& text) {
  console.SetColors(kReverse.foreground, kReverse.background);
  console.MoveCursor(25, 1, 0);
  console.PrintText(std::string(39, ' '));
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
