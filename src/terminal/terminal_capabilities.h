#pragma once
// What the terminal description says about the terminal, read once at start:
// the capability strings the screen is drawn with and the flags that change
// how. Plain data, so the screen writer can be run on made-up terminals.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

struct TerminalCapabilities {
  // Cursor: absolute address (row, column from 0), column or row address
  // alone, hide and show.
  std::string cup, hpa, vpa, civis, cnorm;
  // Colours: ANSI order (setaf/setab), or PC order (setf/setb) when
  // pcColorOrder; op gives the terminal's own colours back.
  std::string setaf, setab, op;
  bool pcColorOrder = false;
  bool colors = false;        // 8 colours or more: else the monochrome adapter
  bool brightColors = false;  // 16 or more: no bold stand-in for bright foregrounds
  std::string sgr0, bold, rev;
  // Line drawing: enter and leave the alternate set, and its letter map.
  // enacs makes the alternate set the line-drawing one, where that needs saying.
  std::string smacs, rmacs, acsc, enacs;
  std::string clear;
  // Scrolling part of the screen: set the scroll region (csr) and move its
  // lines up (ind, at its bottom) or down (ri, at its top); or delete and
  // insert a line (dl1, il1). Empty where the terminal has none.
  std::string csr, ind, ri, dl1, il1;
  // Erase characters, erase to end of line. Empty where erasing would not
  // keep the background colour (and on the monochrome adapter, where reverse
  // video would not carry over).
  std::string ech, el;
  // Writing the last cell moves the cursor on (am) and, without xenl,
  // scrolls when it is the lower right corner.
  bool autoMargin = false;
  bool newlineGlitch = false;
  std::string bel;
  // Keypad in application mode and back; the full-screen mode and back.
  std::string smkx, rmkx, smcup, rmcup;
  // The size the description gives, for when the terminal cannot be asked.
  int rows = 24;
  int width = 80;
};

// Loads the description of the terminal on standard output ($TERM, or the
// type named); false when there is none. Unload gives its memory back.
bool LoadTerminalDescription(const char* type = nullptr);
void UnloadTerminalDescription();

// From the loaded description.
TerminalCapabilities ReadTerminalCapabilities();

// One capability string of the loaded description, or "" when it has none.
// Padding ("$<5>", for terminals on slow serial lines) is left out: it is not
// meant to be sent, and the terminals of today need none.
std::string TerminalString(const char* name);

// A parameterized capability with its parameters filled in ("" for "").
std::string WithParameters(const std::string& capability, int first, int second = 0);

// A parameterized capability formatted once for each value it is used with,
// the first time: first parameter 0..firsts-1, second 0..seconds-1. Where it
// uses only the plain words of the parameter language (nearly every
// terminal's addresses), each value has a slot of its own in one block, so
// the writer's every move is one look in one place; the others (colours on
// many terminals) are made through the terminal library and kept apart.
class CapabilityTable {
 public:
  CapabilityTable(std::string capability, int firsts, int seconds = 1);
  bool Empty() const { return capability_.empty(); }
  // "" for an empty capability. Values outside the table are formatted at
  // each call, and the text lasts until the next such call.
  std::string_view operator()(int first, int second = 0) {
    if (first >= 0 && first < firsts_ && second >= 0 && second < seconds_) {
      const std::size_t at = static_cast<std::size_t>(first) * seconds_ + second;
      if (!slots_.empty()) {
        const char* slot = &slots_[at * kSlotBytes];
        if (slot[0] != 0) return {slot + 1, static_cast<std::size_t>(slot[0] - 1)};
      } else if (!made_.empty() && made_[at] != 0) {
        return texts_[made_[at] - 1];
      }
    }
    return Make(first, second);
  }

 private:
  // 1 + the text's length (0: not made yet), then the text.
  static constexpr std::size_t kSlotBytes = 16;
  std::string_view Make(int first, int second);

  std::string capability_;
  int firsts_;
  int seconds_;
  std::vector<char> slots_;          // for a capability of plain words
  std::vector<std::uint16_t> made_;  // else by value: 1 + the index in texts_, 0 not made yet
  std::deque<std::string> texts_;    // never moved once made
  std::string outside_;
};

}  // namespace mkt
