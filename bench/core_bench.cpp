// Timings of the work behind the main screen: reading and writing a full
// class in memory, one full redraw of the main screen, and the averages; and
// the allocations of grade entry and cursor moves (operator new is counted in
// this binary).

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "../tests/support/temp_folder.h"
#include "app/main_loop.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "app/undo_keys.h"
#include "filing/class_recovery.h"
#include "full_class.h"
#include "grading/distribution_window.h"
#include "model/grade_computation.h"
#include "model/gradebook.h"
#include "model/undo_history.h"
#include "platform/headless_console.h"
#include "recovery/recovery_writer.h"
#include "storage/class_format.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_screen_writer.h"
#include "ui/screen.h"

namespace mkt {
namespace {

// Every operator new of this binary, counted (the replacements are at the end).
std::size_t allocations = 0;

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

// The console as the program has it on a terminal: every wait sends the
// screen's changes through the terminal writer, to a model of an
// xterm-256color terminal (its description read from the system), the bytes
// built in one string kept from wait to wait.
class WriterConsole : public HeadlessConsole {
 public:
  explicit WriterConsole(const TerminalCapabilities& caps)
      : caps_(caps), glyphs_(Glyphs(caps_)), strings_(caps_) {}
  void Flush() override {
    HeadlessConsole::Flush();
    out_.clear();
    UpdateScreen({caps_, glyphs_, strings_, kScreenColumns, kScreenRows}, shown_, Screen(),
                 {CursorRow(), CursorColumn(), CursorVisible()}, out_);
    Screen().TakeChangedRows();
    bytes_ += out_.size();
    allocationsAtFlush_ = allocations;
  }
  std::size_t BytesSent() const { return bytes_; }
  std::size_t AllocationsAtLastFlush() const { return allocationsAtFlush_; }

 private:
  static TerminalGlyphs Glyphs(const TerminalCapabilities& caps) {
    std::setlocale(LC_CTYPE, "C.UTF-8");  // the glyphs' widths, as on a real terminal
    return BuildTerminalGlyphs(caps, true);
  }
  TerminalCapabilities caps_;
  TerminalGlyphs glyphs_;
  TerminalStrings strings_;
  ShownScreen shown_;
  std::string out_;
  std::size_t bytes_ = 0;
  std::size_t allocationsAtFlush_ = 0;
};

std::optional<TerminalCapabilities> XtermCapabilities() {
  if (!LoadTerminalDescription("xterm-256color")) return std::nullopt;
  TerminalCapabilities caps = ReadTerminalCapabilities();
  UnloadTerminalDescription();
  return caps;
}

// The full class on the main screen of a WriterConsole, with g1 of page 1
// (a percentage column) empty for grades to be typed down it; range 1 keeps
// the recovery copy of it current at every wait, as the program does.
struct MainScreenAtWork {
  static constexpr int kColumn = 1;

  MainScreenAtWork(const benchmark::State& state, const TerminalCapabilities& caps)
      : console(caps) {
    program.openClass.book = FullClass();
    program.screen.colors = ColorSchemeFor(kColor);
    EmptyTheColumn();
    if (state.range(0) != 0) {
      program.settings.startFolder = folder.Path();
      KeepRecoveryCopy(program.openClass, program.screen, program.settings);
    }
    DrawMainScreen(program, 1, "/home/teacher/MATH1.GP1", 0);
    ToTheColumnTop();
  }

  void EmptyTheColumn() {
    Gradebook& book = program.openClass.book;
    for (int r = 1; r <= kRows; ++r) book.SetGrade(1, r, kColumn, "");
    for (int r = 1; r <= kRows; ++r) UpdateStudentAverage(book, r);
    UpdateClassAverage(book, 1, kColumn);
    UpdateStdDeviation(book, 1, kColumn);
    program.openClass.history.EndAction();
  }

  // The cursor on the column's first row, the grid drawn and sent.
  void ToTheColumnTop() {
    program.view.grid = {.page = 1,
                         .topRow = 0,
                         .cursorRow = kFirstGridRow,
                         .cursorColumn = GradeScreenColumn(kColumn),
                         .gradeColumn = kColumn};
    program.view.redrawCode = kRedrawGrid;
    Redraw(program);
    Wait();
  }

  // The main loop from its wait for a key (the before-wait work, the screen
  // sent) through the keys typed, up to its next wait once it has sent the
  // screen: the allocations made meanwhile.
  std::size_t Run(const std::vector<Key>& keys) {
    console.Pause();                          // the program sleeps until they come
    for (Key key : keys) console.Press(key);  // the script's own memory is not the program's
    const std::size_t before = allocations;
    try {
      for (;;) MainLoopPass(program);
    } catch (const ScriptExhausted&) {
      // the wait after the keys, where the program would sleep
    }
    return console.AllocationsAtLastFlush() - before;
  }

  // The screen as the main loop leaves it for a wait.
  void Wait() {
    const GridPosition& grid = program.view.grid;
    console.MoveCursor(grid.cursorRow, grid.cursorColumn, 0);
    console.Flush();
  }

  testing::TempFolder folder;
  WriterConsole console;
  Program program{console};
};

// 87 Enter down the empty column of a full class, all 40 rows, the grid
// scrolling a row at each of the last 20; the column is emptied again (not
// counted) once it is full. Range 1 with the recovery copy kept. Reports -1
// where too few entries ran to count any.
void BM_GradeEntryAllocations(benchmark::State& state) {
  const std::optional<TerminalCapabilities> caps = XtermCapabilities();
  if (!caps) {
    state.SkipWithError("no terminal description for xterm-256color");
    return;
  }
  MainScreenAtWork work(state, *caps);
  constexpr std::size_t kWarmUp = kMostKeptSteps + 2 * kRows;
  const std::vector<Key> kEntry = {Key::Character('8'), Key::Character('7'), key::kEnter};
  std::size_t counted = 0;
  std::size_t entries = 0;
  for (auto _ : state) {
    if (work.program.view.grid.StudentRow() == kRows && entries > 0 &&
        !work.program.openClass.book.Grade(1, kRows, MainScreenAtWork::kColumn).empty()) {
      state.PauseTiming();
      work.EmptyTheColumn();
      work.ToTheColumnTop();
      state.ResumeTiming();
    }
    const std::size_t made = work.Run(kEntry);
    // Not counted until the undo history holds as many steps as it keeps:
    // its lists grow until then.
    if (entries++ >= kWarmUp) counted += made;
  }
  state.counters["allocations a grade"] =
      entries > kWarmUp ? static_cast<double>(counted) / static_cast<double>(entries - kWarmUp)
                        : -1;
  state.counters["bytes sent a grade"] =
      static_cast<double>(work.console.BytesSent()) / static_cast<double>(entries);
}
BENCHMARK(BM_GradeEntryAllocations)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Down, Right, Up and Left around the first page of the full class, no
// scroll and no page change.
void BM_CursorMoveAllocations(benchmark::State& state) {
  const std::optional<TerminalCapabilities> caps = XtermCapabilities();
  if (!caps) {
    state.SkipWithError("no terminal description for xterm-256color");
    return;
  }
  MainScreenAtWork work(state, *caps);
  std::vector<Key> round;
  round.insert(round.end(), kGridRows - 1, key::kDown);
  round.insert(round.end(), kColumns - 1, key::kRight);
  round.insert(round.end(), kGridRows - 1, key::kUp);
  round.insert(round.end(), kColumns - 1, key::kLeft);
  std::size_t counted = 0;
  std::size_t moves = 0;
  for (auto _ : state) {
    const std::size_t made = work.Run({round[moves % round.size()]});
    if (moves++ >= round.size()) counted += made;
  }
  state.counters["allocations a move"] =
      moves > round.size()
          ? static_cast<double>(counted) / static_cast<double>(moves - round.size())
          : -1;
}
BENCHMARK(BM_CursorMoveAllocations)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mkt

// Counted, and otherwise as the library's own: malloc and free. Never inlined,
// so the compiler pairs each call with its own kind.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++mkt::allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  return operator new(size);
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++mkt::allocations;
  return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align) {
  ++mkt::allocations;
  const auto alignment = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)) {
    return p;
  }
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align) {
  return operator new(size, align);
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
