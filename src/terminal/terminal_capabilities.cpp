/*
 * Asks the terminfo library for a terminal's strings, flags and numbers, and turns parameterized
 * strings into the bytes to send. The lookups go to the library's current terminal, so
 * LoadTerminalDescription must succeed before ReadTerminalCapabilities or TerminalString is
 * called. FormatPlainly does the simple strings for both WithParameters and CapabilityTable; what
 * it declines goes to tiparm. CapabilityTable::Make runs when a value has no stored text yet, and
 * fills the place the next lookup reads.
 */
#include "terminal/terminal_capabilities.h"

#include <curses.h>
#include <term.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

namespace mkt {
namespace {

bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

int Number(const char* name, int fallback) {
  const int value = tigetnum(name);
  return value > 0 ? value : fallback;
}

}  // namespace

bool LoadTerminalDescription(const char* type) {
  int error = 0;
  // Given somewhere to put the error code, setupterm returns on failure; with null it would print
  // a message and end the program.
  return setupterm(type, 1, &error) == OK;
}

void UnloadTerminalDescription() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

std::string TerminalString(const char* name) {
  char* value = tigetstr(name);
  // Null stands for a string the terminal lacks, -1 for a name that is no string capability.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  std::string text = value;
  for (std::size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
    const std::size_t end = text.find_first_not_of("0123456789.*/", at + 2);
    // In "$<50>" end lands on the ">" and five characters go; "$<>" or an unclosed "$<" is kept as
    // text and stepped over, so the search moves on.
    if (end != std::string::npos && text[end] == '>' && end > at + 2) {
      text.erase(at, end + 1 - at);
    } else {
      at += 2;
    }
  }
  return text;
}

namespace {

// The words of the parameter language that addressing strings are made of on
// nearly every terminal (%i, %p1, %p2, %d, %%), done here: tiparm costs as
// much as the rest of a key. The text's length in out, or nothing for a
// string that uses any other word or does not fit.
std::optional<std::size_t> FormatPlainly(std::string_view capability, int first, int second,
                                         char* out, std::size_t room) {
  // For "[%i%p1%d;%p2%dH" with 4 and 9, %i makes them 5 and 10, each %p pushes one and each %d
  // pops it, giving "[5;10H".
  int parameters[2] = {first, second};
  int stack[4];
  int depth = 0;
  std::size_t length = 0;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    char put = capability[i];
    if (put == '%') {
      const char word = i + 1 < capability.size() ? capability[++i] : '\0';
      if (word == 'i') {
        ++parameters[0];
        ++parameters[1];
        continue;
      }
      if (word == 'p' && i + 1 < capability.size() &&
          (capability[i + 1] == '1' || capability[i + 1] == '2') && depth < 4) {
        stack[depth++] = parameters[capability[++i] - '1'];
        continue;
      }
      if (word == 'd' && depth > 0) {
        const std::to_chars_result made = std::to_chars(out + length, out + room, stack[--depth]);
        if (made.ec != std::errc{}) return std::nullopt;
        length = static_cast<std::size_t>(made.ptr - out);
        continue;
      }
      // "%%" falls through with put still "%"; a lone "%" at the end, a push onto a full stack or
      // a %d with nothing pushed ends here.
      if (word != '%') return std::nullopt;
    }
    if (length == room) return std::nullopt;
    out[length++] = put;
  }
  return length;
}

}  // namespace

std::string WithParameters(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  char text[256];
  if (const std::optional<std::size_t> length =
          FormatPlainly(capability, first, second, text, sizeof text)) {
    return std::string(text, *length);
  }
  // The result lies in the library's own memory, which a later call reuses, so it is copied.
  const char* made = tiparm(capability.c_str(), first, second);
  return made != nullptr ? made : std::string{};
}

CapabilityTable::CapabilityTable(std::string capability, int firsts, int seconds)
    : capability_(std::move(capability)), firsts_(firsts), seconds_(seconds) {
  if (capability_.empty()) return;
  const std::size_t values = static_cast<std::size_t>(firsts) * seconds;
  char text[kSlotBytes - 1];
  // A trial with zeros picks the storage: a capability that fits a slot here may still outgrow it
  // with longer numbers, and Make then formats it at each call.
  if (FormatPlainly(capability_, 0, 0, text, sizeof text)) {
    slots_.assign(values * kSlotBytes, 0);
  } else {
    made_.assign(values, 0);
  }
}

std::string_view CapabilityTable::Make(int first, int second) {
  const bool inside = first >= 0 && first < firsts_ && second >= 0 && second < seconds_;
  const std::size_t at = static_cast<std::size_t>(first) * seconds_ + second;
  if (inside && !slots_.empty()) {
    char* slot = &slots_[at * kSlotBytes];
    if (const std::optional<std::size_t> length =
            FormatPlainly(capability_, first, second, slot + 1, kSlotBytes - 1)) {
      // Stored one higher so that 0 keeps meaning not made: a text of 7 bytes gives 8. A failed
      // try leaves this byte 0, whatever it wrote behind it.
      slot[0] = static_cast<char>(*length + 1);
      return {slot + 1, *length};
    }
  } else if (inside && !made_.empty()) {
    std::uint16_t& made = made_[at];
    texts_.push_back(WithParameters(capability_, first, second));
    // The size after the push is the index plus one: the first text gives 1 and is found at
    // texts_[0].
    made = static_cast<std::uint16_t>(texts_.size());
    return texts_.back();
  }
  // Outside the table, or too long for a slot.
  outside_ = WithParameters(capability_, first, second);
  return outside_;
}

TerminalCapabilities ReadTerminalCapabilities() {
  TerminalCapabilities caps;
  caps.cup = TerminalString("cup");
  caps.hpa = TerminalString("hpa");
  caps.vpa = TerminalString("vpa");
  caps.civis = TerminalString("civis");
  caps.cnorm = TerminalString("cnorm");
  caps.sgr0 = TerminalString("sgr0");
  caps.bold = TerminalString("bold");
  caps.rev = TerminalString("rev");
  caps.smacs = TerminalString("smacs");
  caps.rmacs = TerminalString("rmacs");
  caps.acsc = TerminalString("acsc");
  caps.enacs = TerminalString("enacs");
  caps.clear = TerminalString("clear");
  caps.csr = TerminalString("csr");
  caps.ind = TerminalString("ind");
  caps.ri = TerminalString("ri");
  caps.dl1 = TerminalString("dl1");
  caps.il1 = TerminalString("il1");
  caps.op = TerminalString("op");
  caps.bel = TerminalString("bel");
  caps.smkx = TerminalString("smkx");
  caps.rmkx = TerminalString("rmkx");
  caps.smcup = TerminalString("smcup");
  caps.rmcup = TerminalString("rmcup");
  caps.autoMargin = Flag("am");
  caps.newlineGlitch = Flag("xenl");
  caps.rows = Number("lines", 24);
  caps.width = Number("cols", 80);

  caps.setaf = TerminalString("setaf");
  caps.setab = TerminalString("setab");
  // Replaced as a pair, since the two orders number red and blue differently and must not be
  // mixed.
  if (caps.setaf.empty() || caps.setab.empty()) {
    caps.setaf = TerminalString("setf");
    caps.setab = TerminalString("setb");
    caps.pcColorOrder = true;
  }
  const int colorCount = tigetnum("colors");
  // NO_COLOR set and not empty asks for a terminal without colours.
  const char* noColor = std::getenv("NO_COLOR");
  const bool colorsRefused = noColor != nullptr && *noColor != '\0';
  caps.colors = !colorsRefused && !caps.setaf.empty() && !caps.setab.empty() && colorCount >= 8 &&
                tigetnum("pairs") > 0;
  caps.brightColors = caps.colors && colorCount >= 16;
  // bce says that erased cells take the current background colour; without it both strings stay
  // empty.
  if (caps.colors && Flag("bce")) {
    caps.ech = TerminalString("ech");
    caps.el = TerminalString("el");
  }
  return caps;
}

}  // namespace mkt
