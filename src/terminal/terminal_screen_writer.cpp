#include "terminal/terminal_screen_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>

namespace mkt {
namespace {

// A cursor off the screen is not shown.
bool Shows(ScreenCursor cursor) {
  return cursor.visible && cursor.row >= 1 && cursor.row <= kScreenRows && cursor.column >= 1 &&
         cursor.column <= kScreenColumns;
}

// How the terminal moves the rows of a shift itself.
enum class ShiftKind { kNone, kRegion, kLines };

// One update being built: the bytes so far and the state they leave.
class Writer {
 public:
  Writer(const TerminalScreen& terminal, ShownScreen& shown, std::string& out)
      : caps_(terminal.caps),
        glyphs_(terminal.glyphs),
        strings_(terminal.strings),
        columns_(terminal.width),
        lines_(terminal.rows),
        s_(shown),
        out_(out) {}

  void Update(const ScreenBuffer& screen, ScreenCursor cursor);
  void Notice(int rows);

 private:
  void SetAcs(bool on) {
    if (on == s_.acsOn) return;
    out_ += on ? caps_.smacs : caps_.rmacs;
    s_.acsOn = on;
  }

  // Plain attributes and the terminal's colours.
  void ResetAttributes() {
    SetAcs(false);
    out_ += caps_.sgr0;
    s_.rendition = kPlainRendition;
  }

  void SetRendition(int wanted);
  std::optional<std::string> RewriteText(int row, int from, int to, std::size_t limit) const;
  void MoveTo(int row, int column);

  void Advance(int count) {
    s_.cursorColumn += count;
    // At the right margin the cursor's place depends on the terminal.
    if (s_.cursorColumn >= columns_) s_.cursorRow = s_.cursorColumn = -1;
  }

  void SetCursorState(int wanted) {
    if (wanted == s_.cursorState) return;
    out_ += wanted ? caps_.cnorm : caps_.civis;
    s_.cursorState = wanted;
  }

  void ClearAll() {
    ResetAttributes();
    out_ += caps_.clear;
    s_.cursorRow = s_.cursorColumn = caps_.clear.empty() ? -1 : 0;
  }

  const std::uint8_t* ShownRow(int row) const { return &s_.cells[row * kRowBytes]; }

  bool NeedsDrawing(const ScreenBuffer& screen, int cell) const {
    return s_.cells[cell * 2] != screen.Char(cell) || s_.cells[cell * 2 + 1] != screen.Attr(cell) ||
           (repaint_ != 0 && RowIn(repaint_, cell / kScreenColumns));
  }

  bool SameBlank(const ScreenBuffer& screen, int cell, std::uint8_t attr) const {
    return screen.Attr(cell) == attr && glyphs_.glyph[screen.Char(cell)].IsBlank();
  }

  int BlankRun(const ScreenBuffer& screen, int cell) const;
  std::size_t BlanksToRowEnd(const ScreenBuffer& screen, int cell) const;
  int EraseBlanks(const ScreenBuffer& screen, int cell);
  RowSet DifferingRows(const ScreenBuffer& screen) const;
  ShiftKind ShorterShift(const RowShift& shift);
  void Shift(const RowShift& shift);
  void DrawRow(const ScreenBuffer& screen, int row);

  const TerminalCapabilities& caps_;
  const TerminalGlyphs& glyphs_;
  TerminalStrings& strings_;
  const int columns_;
  const int lines_;
  ShownScreen& s_;
  RowSet repaint_ = 0;  // rows whose cells are drawn whatever the terminal shows
  std::string& out_;    // the bytes are appended here
};

void Writer::SetRendition(int wanted) {
  if (wanted == s_.rendition) return;
  bool all = s_.rendition < 0;
  // Bold and reverse can only be turned off by turning everything off.
  if (s_.rendition == kUnknownRendition ||
      (s_.rendition >= 0 && (s_.rendition & ~wanted & (kBoldRendition | kReverseRendition)) != 0)) {
    ResetAttributes();
    all = true;
  }
  const int had = all ? 0 : s_.rendition;
  if ((wanted & kBoldRendition) && !(had & kBoldRendition)) out_ += caps_.bold;
  if ((wanted & kReverseRendition) && !(had & kReverseRendition)) out_ += caps_.rev;
  if (caps_.colors) {
    const bool foreground = all || (had & 0xF) != (wanted & 0xF);
    const bool background = all || (had & 0x70) != (wanted & 0x70);
    if (foreground && background) {
      out_ += strings_.Colors(wanted & 0xF, (wanted >> 4) & 0x7);
    } else if (foreground) {
      out_ += strings_.setaf(wanted & 0xF);
    } else if (background) {
      out_ += strings_.setab((wanted >> 4) & 0x7);
    }
  }
  s_.rendition = wanted;
}

// The bytes that rewrite cells [from, to) of a row as the terminal already
// shows them, or nothing when that is not possible in fewer than `limit`.
std::optional<std::string> Writer::RewriteText(int row, int from, int to, std::size_t limit) const {
  std::string text;
  for (int column = from; column < to; ++column) {
    const int cell = row * kScreenColumns + column;
    const std::uint8_t ch = s_.cells[cell * 2];
    if (glyphs_.renditionOf[s_.cells[cell * 2 + 1]] != s_.rendition ||
        glyphs_.inAcs[ch] != s_.acsOn) {
      return std::nullopt;
    }
    text += glyphs_.glyph[ch].Text();
    if (text.size() >= limit) return std::nullopt;
  }
  return text;
}

// Moves the cursor by the shortest of: an absolute address, a row or column
// address, the characters already on screen between here and there, or a
// carriage return and those.
void Writer::MoveTo(int row, int column) {
  if (row == s_.cursorRow && column == s_.cursorColumn) return;
  std::string_view move = strings_.cup(row, column);
  std::string made;  // a candidate built here rather than taken from a table
  auto consider = [&move](std::string_view candidate) {
    if (candidate.size() < move.size()) move = candidate;
  };
  auto considerMade = [&move, &made](std::string candidate) {
    if (candidate.size() >= move.size()) return;
    made = std::move(candidate);
    move = made;
  };
  if (row == s_.cursorRow && s_.cursorColumn >= 0) {
    if (!strings_.hpa.Empty()) consider(strings_.hpa(column));
    if (column > s_.cursorColumn) {
      if (auto text = RewriteText(row, s_.cursorColumn, column, move.size())) considerMade(*text);
    }
    if (auto text = RewriteText(row, 0, column, move.size() - 1)) considerMade('\r' + *text);
  } else if (s_.cursorRow >= 0 && !strings_.vpa.Empty()) {
    if (column == s_.cursorColumn) consider(strings_.vpa(row));
    if (column == 0) considerMade("\r" + std::string(strings_.vpa(row)));
  }
  out_ += move;
  s_.cursorRow = row;
  s_.cursorColumn = column;
}

// Blank cells to draw from `cell` on in its attribute, which one erase can paint.
int Writer::BlankRun(const ScreenBuffer& screen, int cell) const {
  const std::uint8_t attr = screen.Attr(cell);
  const int rowEnd = (cell / kScreenColumns + 1) * kScreenColumns;
  int end = cell;
  while (end < rowEnd && SameBlank(screen, end, attr) && NeedsDrawing(screen, end)) ++end;
  return end - cell;
}

// When the rest of the row is blank in the attribute of `cell`: how many of
// those cells need drawing. 0 otherwise, or where the terminal is wider than
// the screen (erasing to the end of its line would paint beyond it).
std::size_t Writer::BlanksToRowEnd(const ScreenBuffer& screen, int cell) const {
  if (caps_.el.empty() || columns_ != kScreenColumns) return 0;
  const std::uint8_t attr = screen.Attr(cell);
  const int rowEnd = (cell / kScreenColumns + 1) * kScreenColumns;
  std::size_t count = 0;
  for (int i = cell; i < rowEnd; ++i) {
    if (!SameBlank(screen, i, attr)) return 0;
    if (NeedsDrawing(screen, i)) ++count;
  }
  return count;
}

// Paints the blanks from `cell` on by erasing, where that is shorter than
// writing them. Gives the first cell not painted, or 0 for none. Erasing
// leaves the cursor where it is.
int Writer::EraseBlanks(const ScreenBuffer& screen, int cell) {
  const int rowEnd = (cell / kScreenColumns + 1) * kScreenColumns;
  int end = 0;
  if (BlanksToRowEnd(screen, cell) > caps_.el.size()) {
    out_ += caps_.el;
    end = rowEnd;
  } else {
    const int run = BlankRun(screen, cell);
    std::size_t cost = run > 3 ? strings_.ech(run).size() : kScreenColumns;
    // What comes right after the blanks needs a move.
    const int next = cell + run;
    if (next < rowEnd && NeedsDrawing(screen, next)) {
      cost += strings_.hpa.Empty()
                  ? strings_.cup(next / kScreenColumns, next % kScreenColumns).size()
                  : strings_.hpa(next % kScreenColumns).size();
    }
    if (cost < static_cast<std::size_t>(run)) {
      out_ += strings_.ech(run);
      end = next;
    }
  }
  for (int i = cell; i < end; ++i) {
    s_.cells[i * 2] = screen.Char(i);
    s_.cells[i * 2 + 1] = screen.Attr(i);
  }
  return end;
}

// The rows marked as changed that really show something else than the terminal.
RowSet Writer::DifferingRows(const ScreenBuffer& screen) const {
  RowSet rows = 0;
  for (RowSet left = screen.ChangedRows(); left != 0; left &= left - 1) {
    const int row = std::countr_zero(left);
    if (std::memcmp(screen.RowBytes(row), ShownRow(row), kRowBytes) != 0) {
      rows |= RowSet{1} << row;
    }
  }
  return rows;
}

// The shorter of: the region's scroll (set it, index at its edge, give it
// back as the whole terminal), or a line deleted and one inserted.
ShiftKind Writer::ShorterShift(const RowShift& shift) {
  const std::string& index = shift.up ? caps_.ind : caps_.ri;
  std::size_t region = 0;
  if (!caps_.csr.empty() && !index.empty()) {
    region = strings_.csr(shift.top, shift.bottom).size() +
             strings_.cup(shift.Incoming(), 0).size() + index.size() +
             strings_.csr(0, lines_ - 1).size();
  }
  std::size_t lines = 0;
  if (!caps_.dl1.empty() && !caps_.il1.empty()) {
    lines = strings_.cup(shift.up ? shift.top : shift.bottom, 0).size() + caps_.dl1.size() +
            strings_.cup(shift.Incoming(), 0).size() + caps_.il1.size();
  }
  if (region == 0 || (lines != 0 && lines < region)) {
    return lines == 0 ? ShiftKind::kNone : ShiftKind::kLines;
  }
  return ShiftKind::kRegion;
}

void Writer::Shift(const RowShift& shift) {
  const ShiftKind kind = ShorterShift(shift);
  if (kind == ShiftKind::kNone) return;
  // The row that comes in takes the background of the moment on some
  // terminals: make it the terminal's own, then draw all of it.
  ResetAttributes();
  // Each string appended as it is looked up: one from outside the tables
  // lasts only until the next such lookup.
  if (kind == ShiftKind::kRegion) {
    out_ += strings_.csr(shift.top, shift.bottom);
    out_ += strings_.cup(shift.Incoming(), 0);
    out_ += shift.up ? caps_.ind : caps_.ri;
    out_ += strings_.csr(0, lines_ - 1);
  } else {
    out_ += strings_.cup(shift.up ? shift.top : shift.bottom, 0);
    out_ += caps_.dl1;
    out_ += strings_.cup(shift.Incoming(), 0);
    out_ += caps_.il1;
  }
  s_.cursorRow = s_.cursorColumn = -1;
  std::uint8_t* top = &s_.cells[shift.top * kRowBytes];
  const std::size_t moved = static_cast<std::size_t>(shift.Rows() - 1) * kRowBytes;
  if (shift.up) {
    std::memmove(top, top + kRowBytes, moved);
  } else {
    std::memmove(top + kRowBytes, top, moved);
  }
  repaint_ |= RowSet{1} << shift.Incoming();
}

void Writer::DrawRow(const ScreenBuffer& screen, int row) {
  // From the first cell that differs to the last one.
  int first = row * kScreenColumns;
  int end = first + kScreenColumns;
  const bool repaint = RowIn(repaint_, row);
  if (!repaint) {
    end = first + EndOfDifferingCells(screen.RowBytes(row), ShownRow(row));
    first += FirstDifferingCell(screen.RowBytes(row), ShownRow(row));
  }
  const bool skipLastCell = caps_.autoMargin && !caps_.newlineGlitch;  // it would scroll
  if (skipLastCell && end == kScreenCells) --end;
  for (int cell = first; cell < end;) {
    const std::uint8_t ch = screen.Char(cell);
    const std::uint8_t attr = screen.Attr(cell);
    if (!repaint && s_.cells[cell * 2] == ch && s_.cells[cell * 2 + 1] == attr) {
      ++cell;  // the terminal shows it already
      continue;
    }
    if (cell % kScreenColumns != s_.cursorColumn || row != s_.cursorRow) {
      MoveTo(row, cell % kScreenColumns);
    }
    SetRendition(glyphs_.renditionOf[attr]);
    if (!caps_.ech.empty() && glyphs_.glyph[ch].IsBlank()) {
      if (const int erased = EraseBlanks(screen, cell); erased > 0) {
        cell = erased;
        continue;
      }
    }
    SetAcs(glyphs_.inAcs[ch]);
    out_ += glyphs_.glyph[ch].Text();
    Advance(1);
    s_.cells[cell * 2] = ch;
    s_.cells[cell * 2 + 1] = attr;
    ++cell;
  }
  repaint_ &= ~(RowSet{1} << row);
}

void Writer::Update(const ScreenBuffer& screen, ScreenCursor cursor) {
  RowSet rows = 0;
  if (!s_.valid) {
    ClearAll();  // a larger terminal gets blanks beyond column 80 and row 25
    repaint_ = rows = kAllRows;
    s_.valid = true;
  } else {
    rows = DifferingRows(screen);
  }
  const bool visible = Shows(cursor);
  if (!visible) SetCursorState(0);  // before drawing, so it does not wander about

  const bool canShift = !caps_.csr.empty() || (!caps_.dl1.empty() && !caps_.il1.empty());
  if (canShift && repaint_ == 0 && std::popcount(rows) >= kShortestScroll) {
    if (const std::optional<RowShift> shift = FindRowShift(screen, s_.cells, rows)) Shift(*shift);
  }
  for (RowSet left = rows; left != 0; left &= left - 1) DrawRow(screen, std::countr_zero(left));

  if (visible) {
    MoveTo(cursor.row - 1, cursor.column - 1);
    SetCursorState(1);
  }
}

void Writer::Notice(int rows) {
  SetCursorState(0);
  ClearAll();
  static const char* const kLines[] = {"Marktally needs a terminal of 80 x 25.",
                                       "Please make this window larger."};
  const int top = rows / 2 - 1 > 0 ? rows / 2 - 1 : 0;
  for (int i = 0; i < 2 && top + i < rows; ++i) {
    const int length = static_cast<int>(std::strlen(kLines[i]));
    const int left = columns_ > length ? (columns_ - length) / 2 : 0;
    const int shownLength = std::min(length, columns_ - left);
    out_ += WithParameters(caps_.cup, top + i, left);
    out_.append(kLines[i], static_cast<std::size_t>(shownLength));
  }
  s_.cursorRow = s_.cursorColumn = -1;
  s_.valid = false;  // the screen is painted afresh once the terminal is large enough
}

}  // namespace

void UpdateScreen(const TerminalScreen& terminal, ShownScreen& shown, const ScreenBuffer& screen,
                  ScreenCursor cursor, std::string& out) {
  // Most waits find nothing to send: no row changed, the cursor as it was.
  if (shown.valid && screen.ChangedRows() == 0) {
    if (Shows(cursor) ? shown.cursorState == 1 && shown.cursorRow == cursor.row - 1 &&
                            shown.cursorColumn == cursor.column - 1
                      : shown.cursorState == 0) {
      return;
    }
  }
  Writer(terminal, shown, out).Update(screen, cursor);
}

std::string UpdateScreen(const TerminalScreen& terminal, ShownScreen& shown,
                         const ScreenBuffer& screen, ScreenCursor cursor) {
  std::string out;
  UpdateScreen(terminal, shown, screen, cursor, out);
  return out;
}

void TooSmallNotice(const TerminalScreen& terminal, int rows, ShownScreen& shown,
                    std::string& out) {
  Writer(terminal, shown, out).Notice(rows);
}

std::string TooSmallNotice(const TerminalScreen& terminal, int rows, ShownScreen& shown) {
  std::string out;
  TooSmallNotice(terminal, rows, shown, out);
  return out;
}

}  // namespace mkt
