#pragma once
// A small model of an ANSI terminal for replaying what the screen writer
// sends: cursor addressing (CUP, HPA, VPA), SGR colours and attributes,
// erasing (ED, EL, ECH), the line-drawing set (ESC ( 0 or SO/SI), cursor
// visibility, the right margin with or without its newline glitch, and
// scrolling: the scroll region (DECSTBM) with line feed and reverse index at
// its edges, inserting and deleting lines (IL, DL). Lines scrolled in take
// the colours of the moment, as on a terminal with background colour erase.
// Anything it does not understand is noted in `errors`, and so is a line
// feed that scrolls the whole screen, which the writer never means to send.

#include <algorithm>
#include <string>
#include <vector>

namespace mkt::testing {

struct VtCell {
  std::string glyph = " ";
  bool acs = false;
  int fg = -1;  // -1: the terminal's own colour
  int bg = -1;
  bool bold = false;
  bool reverse = false;
};

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int columns, bool autoMargin, bool newlineGlitch)
      : rows_(rows),
        columns_(columns),
        am_(autoMargin),
        xenl_(newlineGlitch),
        bottom_(rows - 1),
        cells_(static_cast<std::size_t>(rows * columns)) {}

  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = Step(bytes, i);
  }

  const VtCell& At(int row, int column) const { return cells_[row * columns_ + column]; }
  int Row() const { return row_; }
  int Column() const { return column_; }
  bool CursorVisible() const { return cursorVisible_; }
  bool WrapPending() const { return wrapPending_; }
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  VtCell& Cell(int row, int column) { return cells_[row * columns_ + column]; }

  VtCell Blank() const {
    VtCell blank;
    blank.fg = pen_.fg;
    blank.bg = pen_.bg;
    blank.bold = pen_.bold;
    blank.reverse = pen_.reverse;
    return blank;
  }

  // Rows [top, bottom] move up by one (or down), and a blank row comes in.
  void ScrollLines(int top, int bottom, bool up) {
    for (int i = 0; i < bottom - top; ++i) {
      const int to = up ? top + i : bottom - i;
      const int from = up ? to + 1 : to - 1;
      for (int c = 0; c < columns_; ++c) Cell(to, c) = Cell(from, c);
    }
    for (int c = 0; c < columns_; ++c) Cell(up ? bottom : top, c) = Blank();
  }

  void LineFeed() {
    wrapPending_ = false;
    if (row_ == bottom_) {
      if (top_ == 0 && bottom_ == rows_ - 1) errors_.push_back("scrolled");
      ScrollLines(top_, bottom_, true);
    } else if (row_ + 1 < rows_) {
      ++row_;
    }
  }

  void ReverseIndex() {
    wrapPending_ = false;
    if (row_ == top_) {
      ScrollLines(top_, bottom_, false);
    } else if (row_ > 0) {
      --row_;
    }
  }

  // IL and DL act between the cursor's row and the bottom of the region.
  void InsertOrDeleteLines(int count, bool insert) {
    if (row_ < top_ || row_ > bottom_) return;
    for (int i = 0; i < std::max(count, 1); ++i) ScrollLines(row_, bottom_, !insert);
    column_ = 0;
    wrapPending_ = false;
  }

  void MoveTo(int row, int column) {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
      errors_.push_back("move off the screen");
      return;
    }
    row_ = row;
    column_ = column;
    wrapPending_ = false;
  }

  std::vector<int> Params(const std::string& text) const {
    std::vector<int> params{0};
    for (char ch : text) {
      if (ch == ';') {
        params.push_back(0);
      } else if (ch >= '0' && ch <= '9') {
        params.back() = params.back() * 10 + (ch - '0');
      }
    }
    return params;
  }

  void Sgr(const std::vector<int>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const int n = p[i];
      if (n == 0) {
        pen_ = VtCell{};
      } else if (n == 1) {
        pen_.bold = true;
      } else if (n == 7) {
        pen_.reverse = true;
      } else if (n >= 30 && n <= 37) {
        pen_.fg = n - 30;
      } else if (n >= 40 && n <= 47) {
        pen_.bg = n - 40;
      } else if (n >= 90 && n <= 97) {
        pen_.fg = n - 90 + 8;
      } else if (n == 39) {
        pen_.fg = -1;
      } else if (n == 49) {
        pen_.bg = -1;
      } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
        (n == 38 ? pen_.fg : pen_.bg) = p[i + 2];
        i += 2;
      } else {
        errors_.push_back("SGR " + std::to_string(n));
      }
    }
  }

  void Csi(const std::string& params, char final) {
    const std::vector<int> p = Params(params);
    const bool privateMode = !params.empty() && params[0] == '?';
    if (privateMode && (final == 'h' || final == 'l')) {
      if (p[0] == 25) cursorVisible_ = final == 'h';
      return;  // 12 (blinking) and others change nothing shown
    }
    // The cursor's shape (CSI ? n c), and modes such as 34 (a very visible
    // cursor): nothing shown changes.
    if ((privateMode && final == 'c') || final == 'h' || final == 'l') return;
    switch (final) {
      case 'H':
        MoveTo(std::max(p[0], 1) - 1, (p.size() > 1 ? std::max(p[1], 1) : 1) - 1);
        break;
      case 'G':
        MoveTo(row_, std::max(p[0], 1) - 1);
        break;
      case 'd':
        MoveTo(std::max(p[0], 1) - 1, column_);
        break;
      case 'm':
        Sgr(p);
        break;
      case 'J':
        if (p[0] != 2 && !(p[0] == 0 && row_ == 0 && column_ == 0)) errors_.push_back("ED");
        for (VtCell& cell : cells_) cell = Blank();
        break;
      case 'K':
        for (int c = column_; c < columns_; ++c) Cell(row_, c) = Blank();
        break;
      case 'r':
        top_ = std::max(p[0], 1) - 1;
        bottom_ = (p.size() > 1 && p[1] > 0 ? p[1] : rows_) - 1;
        if (top_ >= bottom_ || bottom_ >= rows_) errors_.push_back("bad scroll region");
        MoveTo(0, 0);
        break;
      case 'L':
      case 'M':
        InsertOrDeleteLines(p[0], final == 'L');
        break;
      case 'X':
        for (int c = column_; c < std::min(columns_, column_ + std::max(p[0], 1)); ++c) {
          Cell(row_, c) = Blank();
        }
        break;
      default:
        errors_.push_back(std::string("CSI ") + params + final);
    }
  }

  void Put(const std::string& glyph) {
    if (wrapPending_) {
      wrapPending_ = false;
      NextLine();
    }
    VtCell& cell = Cell(row_, column_);
    cell = Blank();
    cell.glyph = glyph;
    cell.acs = g0LineDrawing_ ? !shifted_ : (shifted_ && g1LineDrawing_);
    if (column_ + 1 < columns_) {
      ++column_;
    } else if (am_ && xenl_) {
      wrapPending_ = true;
    } else if (am_) {
      NextLine();
    }
  }

  void NextLine() {
    column_ = 0;
    LineFeed();
  }

  std::size_t Step(const std::string& b, std::size_t i) {
    const auto ch = static_cast<unsigned char>(b[i]);
    if (ch == 0x1b) {
      if (i + 1 < b.size() && b[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < b.size() && (b[end] < 0x40 || b[end] > 0x7e)) ++end;
        if (end == b.size()) {
          errors_.push_back("unfinished CSI");
          return end;
        }
        Csi(b.substr(i + 2, end - i - 2), b[end]);
        return end + 1;
      }
      if (i + 2 < b.size() && (b[i + 1] == '(' || b[i + 1] == ')')) {
        (b[i + 1] == '(' ? g0LineDrawing_ : g1LineDrawing_) = b[i + 2] == '0';
        return i + 3;
      }
      if (i + 1 < b.size() && b[i + 1] == 'M') {
        ReverseIndex();
        return i + 2;
      }
      errors_.push_back("ESC " + b.substr(i + 1, 1));
      return i + 2;
    }
    if (ch == '\r') {
      column_ = 0;
      wrapPending_ = false;
      return i + 1;
    }
    if (ch == 0x0e || ch == 0x0f) {
      shifted_ = ch == 0x0e;
      return i + 1;
    }
    if (ch == 0x07) return i + 1;
    if (ch == '\n') {
      LineFeed();
      return i + 1;
    }
    if (ch < 0x20 || ch == 0x7f) {
      errors_.push_back("control " + std::to_string(ch));
      return i + 1;
    }
    std::size_t length = ch < 0x80 ? 1 : ch < 0xE0 ? 2 : ch < 0xF0 ? 3 : 4;
    Put(b.substr(i, length));
    return i + length;
  }

  int rows_, columns_;
  bool am_, xenl_;
  int top_ = 0, bottom_;  // the scroll region
  std::vector<VtCell> cells_;
  VtCell pen_;
  int row_ = 0, column_ = 0;
  bool wrapPending_ = false;
  bool cursorVisible_ = true;
  // G1 is the line-drawing set, as the console makes it at start (enacs).
  bool g0LineDrawing_ = false, g1LineDrawing_ = true, shifted_ = false;
  std::vector<std::string> errors_;
};

}  // namespace mkt::testing
