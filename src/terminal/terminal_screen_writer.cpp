#include "terminal/terminal_screen_writer.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace mkt {
namespace {

// One update being built: the bytes so far and the state they leave.
class Writer {
 public:
  Writer(const TerminalScreen& terminal, ShownScreen& shown)
      : caps_(terminal.caps), glyphs_(terminal.glyphs), columns_(terminal.width), s_(shown) {}

  std::string Update(const ScreenBuffer& screen, ScreenCursor cursor);
  std::string Notice(int rows);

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

  bool NeedsDrawing(const ScreenBuffer& screen, int cell) const {
    return repaintAll_ || s_.cells[cell * 2] != screen.Char(cell) ||
           s_.cells[cell * 2 + 1] != screen.Attr(cell);
  }

  bool SameBlank(const ScreenBuffer& screen, int cell, std::uint8_t attr) const {
    return screen.Attr(cell) == attr && glyphs_.glyph[screen.Char(cell)] == " ";
  }

  int BlankRun(const ScreenBuffer& screen, int cell) const;
  std::size_t BlanksToRowEnd(const ScreenBuffer& screen, int cell) const;
  int EraseBlanks(const ScreenBuffer& screen, int cell);

  const TerminalCapabilities& caps_;
  const TerminalGlyphs& glyphs_;
  const int columns_;
  ShownScreen& s_;
  bool repaintAll_ = false;
  std::string out_;
};

void Writer::SetRendition(int wanted) {
  if (wanted == s_.rendition) return;
  bool all = s_.rendition < 0;
  // Bold and reverse can only be turned off by turning everything off.
  if (s_.rendition == kUnknownRendition ||
      (s_.rendition >= 0 && (s_.rendition & ~wanted & (kBold | kReverse)) != 0)) {
    ResetAttributes();
    all = true;
  }
  const int had = all ? 0 : s_.rendition;
  if ((wanted & kBold) && !(had & kBold)) out_ += caps_.bold;
  if ((wanted & kReverse) && !(had & kReverse)) out_ += caps_.rev;
  if (caps_.colors) {
    if (all || (had & 0xF) != (wanted & 0xF)) out_ += WithParameters(caps_.setaf, wanted & 0xF);
    if (all || (had & 0x70) != (wanted & 0x70)) {
      out_ += WithParameters(caps_.setab, (wanted >> 4) & 0x7);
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
    text += glyphs_.glyph[ch];
    if (text.size() >= limit) return std::nullopt;
  }
  return text;
}

// Moves the cursor by the shortest of: an absolute address, a row or column
// address, the characters already on screen between here and there, or a
// carriage return and those.
void Writer::MoveTo(int row, int column) {
  if (row == s_.cursorRow && column == s_.cursorColumn) return;
  std::string move = WithParameters(caps_.cup, row, column);
  auto consider = [&move](std::string candidate) {
    if (candidate.size() < move.size()) move = std::move(candidate);
  };
  if (row == s_.cursorRow && s_.cursorColumn >= 0) {
    if (!caps_.hpa.empty()) consider(WithParameters(caps_.hpa, column));
    if (column > s_.cursorColumn) {
      if (auto text = RewriteText(row, s_.cursorColumn, column, move.size())) consider(*text);
    }
    if (auto text = RewriteText(row, 0, column, move.size() - 1)) consider('\r' + *text);
  } else if (s_.cursorRow >= 0 && !caps_.vpa.empty()) {
    if (column == s_.cursorColumn) consider(WithParameters(caps_.vpa, row));
    if (column == 0) consider('\r' + WithParameters(caps_.vpa, row));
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
    std::size_t cost = run > 3 ? WithParameters(caps_.ech, run).size() : kScreenColumns;
    // What comes right after the blanks needs a move.
    const int next = cell + run;
    if (next < rowEnd && NeedsDrawing(screen, next)) {
      cost += caps_.hpa.empty()
                  ? WithParameters(caps_.cup, next / kScreenColumns, next % kScreenColumns).size()
                  : WithParameters(caps_.hpa, next % kScreenColumns).size();
    }
    if (cost < static_cast<std::size_t>(run)) {
      out_ += WithParameters(caps_.ech, run);
      end = next;
    }
  }
  for (int i = cell; i < end; ++i) {
    s_.cells[i * 2] = screen.Char(i);
    s_.cells[i * 2 + 1] = screen.Attr(i);
  }
  return end;
}

std::string Writer::Update(const ScreenBuffer& screen, ScreenCursor cursor) {
  if (!s_.valid) {
    ClearAll();  // a larger terminal gets blanks beyond column 80 and row 25
    repaintAll_ = true;
    s_.valid = true;
  }
  const bool visible = cursor.visible && cursor.row >= 1 && cursor.row <= kScreenRows &&
                       cursor.column >= 1 && cursor.column <= kScreenColumns;
  if (!visible) SetCursorState(0);  // before drawing, so it does not wander about

  const bool skipLastCell = caps_.autoMargin && !caps_.newlineGlitch;  // it would scroll
  const int lastCell = skipLastCell ? kScreenCells - 1 : kScreenCells;
  for (int cell = 0; cell < lastCell;) {
    const std::uint8_t ch = screen.Char(cell);
    const std::uint8_t attr = screen.Attr(cell);
    if (!NeedsDrawing(screen, cell)) {
      ++cell;
      continue;
    }
    MoveTo(cell / kScreenColumns, cell % kScreenColumns);
    SetRendition(glyphs_.renditionOf[attr]);
    if (!caps_.ech.empty() && glyphs_.glyph[ch] == " ") {
      if (const int end = EraseBlanks(screen, cell); end > 0) {
        cell = end;
        continue;
      }
    }
    SetAcs(glyphs_.inAcs[ch]);
    out_ += glyphs_.glyph[ch];
    Advance(1);
    s_.cells[cell * 2] = ch;
    s_.cells[cell * 2 + 1] = attr;
    ++cell;
  }
  repaintAll_ = false;

  if (visible) {
    MoveTo(cursor.row - 1, cursor.column - 1);
    SetCursorState(1);
  }
  return std::move(out_);
}

std::string Writer::Notice(int rows) {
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
  return std::move(out_);
}

}  // namespace

std::string UpdateScreen(const TerminalScreen& terminal, ShownScreen& shown,
                         const ScreenBuffer& screen, ScreenCursor cursor) {
  return Writer(terminal, shown).Update(screen, cursor);
}

std::string TooSmallNotice(const TerminalScreen& terminal, int rows, ShownScreen& shown) {
  return Writer(terminal, shown).Notice(rows);
}

}  // namespace mkt
