// Timings of the work behind the main screen: reading and writing a full
// class in memory, one full redraw of the main screen, and the averages.

#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/temp_folder.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "app/undo_keys.h"
#include "filing/class_recovery.h"
#include "full_class.h"
#include "grading/distribution_window.h"
#include "model/grade_computation.h"
#include "model/gradebook.h"
#include "platform/headless_console.h"
#include "recovery/recovery_writer.h"
#include "storage/class_format.h"
#include "ui/screen.h"

namespace mkt {
namespace {

void BM_SaveFullClass(benchmark::State& state) {
  const Gradebook book = FullClass();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string classText = ClassFileText(book);
    std::string columnText = ColumnFileText(book, "LPT1:BIN");
    bytes = classText.size() + columnText.size();
    benchmark::DoNotOptimize(classText.data());
    benchmark::DoNotOptimize(columnText.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveFullClass)->Unit(benchmark::kMicrosecond);

void BM_LoadFullClass(benchmark::State& state) {
  const Gradebook source = FullClass();
  const std::string classText = ClassFileText(source);
  const std::string columnText = ColumnFileText(source, "LPT1:BIN");
  {
    Gradebook check;
    std::string device;
    const ClassReadResult result = ReadClassFiles(check, device, columnText, classText);
    if (result.readPastEnd || result.layout != ClassLayout::kCurrent ||
        ClassFileText(check) != ClassFileText(source)) {
      state.SkipWithError("the class read back differs from the class written");
      return;
    }
  }
  for (auto _ : state) {
    Gradebook book;
    std::string device;
    ClassReadResult result = ReadClassFiles(book, device, columnText, classText);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(book.studentAverage.data());
  }
}
BENCHMARK(BM_LoadFullClass)->Unit(benchmark::kMicrosecond);

void BM_DrawFullMainScreen(benchmark::State& state) {
  HeadlessConsole console;
  Program program(console);
  program.openClass.book = FullClass();
  program.settings.displayType = kColor;
  program.screen.colors = {{7, 1}, {0, 3}, {15, 4}, {15, 1}};
  console.SetColors(7, 1);
  for (auto _ : state) {
    DrawMainScreen(program, 1, "/home/teacher/MATH1.GP1", 0);
    DrawNames(program, 0);
    DrawGrid(program, 1, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawFullMainScreen)->Unit(benchmark::kMicrosecond);

// F6 over the full main screen: the screen kept, the figures of a full
// column worked out and the window drawn, then the screen given back.
void BM_OpenGradeDistribution(benchmark::State& state) {
  HeadlessConsole console;
  Program program(console);
  program.openClass.book = FullClass();
  program.screen.colors = ColorSchemeFor(kColor);
  DrawMainScreen(program, 1, "/home/teacher/MATH1.GP1", 0);
  DrawNames(program, 0);
  DrawGrid(program, 1, 0);
  ScreenSave under;
  for (auto _ : state) {
    SaveScreen(console, under);
    DrawGradeDistribution(console, program.screen.colors, program.openClass.book, 1);
    RestoreScreen(console, under);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OpenGradeDistribution)->Unit(benchmark::kMicrosecond);

// Left or Right in the window: the screen under it put back and the next
// column's window drawn, through all 48 columns and the averages.
void BM_MoveGradeDistribution(benchmark::State& state) {
  HeadlessConsole console;
  Program program(console);
  program.openClass.book = FullClass();
  program.screen.colors = ColorSchemeFor(kColor);
  DrawMainScreen(program, 1, "/home/teacher/MATH1.GP1", 0);
  DrawNames(program, 0);
  DrawGrid(program, 1, 0);
  ScreenSave under;
  SaveScreen(console, under);
  int number = 0;
  for (auto _ : state) {
    number = (number + 1) % (kGradeNumbers + 1);
    RestoreScreen(console, under);
    DrawGradeDistribution(console, program.screen.colors, program.openClass.book, number);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MoveGradeDistribution)->Unit(benchmark::kMicrosecond);

void BM_UpdateAllStudentAverages(benchmark::State& state) {
  Gradebook book = FullClass();
  for (auto _ : state) {
    for (int r = 1; r <= kRows; ++r) UpdateStudentAverage(book, r);
    benchmark::DoNotOptimize(book.studentAverage.data());
  }
}
BENCHMARK(BM_UpdateAllStudentAverages)->Unit(benchmark::kMicrosecond);

// The console's before-wait work on a full class in a real folder: a wait
// with the class as the copy holds it, and a wait after one grade changed
// (the copy written, not yet flushed to the disk).
// The class the measuring script types: 20 names, two columns of grades.
Gradebook TypedClass() {
  Gradebook book;
  SetGradeColumnDefaults(book);
  for (int r = 1; r <= 20; ++r) {
    book.SetLastName(r, "Last" + std::to_string(r));
    book.SetFirstName(r, "First" + std::to_string(r));
    book.SetGrade(1, r, 1, std::to_string(70 + r));
    book.SetGrade(1, r, 2, std::to_string(60 + r));
  }
  book.SetPageFlag(1, 1);
  return book;
}

// A program keeping the copy of the typed class (range 0) or the full one (1),
// with unsaved changes.
struct RecoveringProgram {
  explicit RecoveringProgram(const benchmark::State& state) {
    program.settings.startFolder = folder.Path();
    program.openClass.book = state.range(0) ? FullClass() : TypedClass();
    KeepRecoveryCopy(program.openClass, program.screen, program.settings);
    program.openClass.notSaved = true;
  }
  testing::TempFolder folder;
  HeadlessConsole console;
  Program program{console};
};

void BM_RecoveryWaitUnchanged(benchmark::State& state) {
  RecoveringProgram recovering(state);
  Program& program = recovering.program;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, false));
}
BENCHMARK(BM_RecoveryWaitUnchanged)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RecoveryWaitAfterAGrade(benchmark::State& state) {
  RecoveringProgram recovering(state);
  Program& program = recovering.program;
  KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings,
                          false);  // the whole copy, written once
  const std::uint64_t before = program.openClass.recovery.Counts().bytesWritten;
  int grade = 0;
  for (auto _ : state) {
    program.openClass.book.SetGrade(1, 1, 1, std::to_string(50 + grade++ % 50));
    program.openClass.history.EndAction();
    benchmark::DoNotOptimize(
        KeepRecoveryCopyCurrent(program.openClass, program.screen, program.settings, false));
  }
  // A grade is a record of the copy's log, written as it is typed.
  state.counters["bytes a grade"] = benchmark::Counter(
      static_cast<double>(program.openClass.recovery.Counts().bytesWritten - before) /
      static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RecoveryWaitAfterAGrade)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Ctrl-Z then Ctrl-Y of a grade on a full class, the figures worked out again,
// against typing that grade (the same figures).
void BM_UndoAndRedoAGrade(benchmark::State& state) {
  testing::TempFolder folder;
  HeadlessConsole console;
  Program program(console);
  program.openClass.book = FullClass();
  program.openClass.book.SetGrade(1, 1, 1, "55");
  program.openClass.history.EndAction();
  for (auto _ : state) {
    UndoKey(program);
    RedoKey(program);
  }
}
BENCHMARK(BM_UndoAndRedoAGrade)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mkt
