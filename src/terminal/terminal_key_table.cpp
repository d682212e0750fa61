#include "terminal/terminal_key_table.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/key.h"

namespace mkt {
namespace {

constexpr char kEsc = key::kEsc.character;

// A key with its PC scan codes alone and with each modifier. Shift with
// these keys gives the plain key on the PC, except on function keys.
struct PcKey {
  int plain, shift, ctrl, alt;
};
constexpr PcKey kUp{72, 72, 141, 152}, kDown{80, 80, 145, 160}, kLeft{75, 75, 115, 155},
    kRight{77, 77, 116, 157}, kHome{71, 71, 119, 151}, kEnd{79, 79, 117, 159},
    kPgUp{73, 73, 132, 153}, kPgDn{81, 81, 118, 161}, kIns{82, 82, 146, 162},
    kDel{83, 83, 147, 163}, kF11{133, 135, 137, 139}, kF12{134, 136, 138, 140};
constexpr PcKey F(int n) {
  return {58 + n, 83 + n, 93 + n, 103 + n};
}  // F1..F10

constexpr Key Pc(int scanCode) {
  return Key::Scan(scanCode);
}

// xterm's modifier parameter: 1 + shift 1, alt 2, ctrl 4, meta 8.
int WithModifier(const PcKey& key, int modifier) {
  const int bits = modifier - 1;
  if (bits & (2 | 8)) return key.alt;
  if (bits & 4) return key.ctrl;
  if (bits & 1) return key.shift;
  return key.plain;
}

// Keys sent as ESC [ <final> or ESC O <final>, and with ESC [ 1 ; m <final>.
struct FinalKey {
  char final;
  PcKey key;
};
const std::array<FinalKey, 10> kFinalKeys = {{
    {'A', kUp},
    {'B', kDown},
    {'C', kRight},
    {'D', kLeft},
    {'H', kHome},
    {'F', kEnd},
    {'P', F(1)},
    {'Q', F(2)},
    {'R', F(3)},
    {'S', F(4)},
}};

// VT220 keys sent as ESC [ n ~, with ESC [ n ; m ~ and rxvt's forms.
struct NumberedKey {
  int number;
  PcKey key;
};
const std::array<NumberedKey, 20> kNumberedKeys = {{
    {1, kHome}, {2, kIns},  {3, kDel},  {4, kEnd},   {5, kPgUp}, {6, kPgDn}, {7, kHome},
    {8, kEnd},  {11, F(1)}, {12, F(2)}, {13, F(3)},  {14, F(4)}, {15, F(5)}, {17, F(6)},
    {18, F(7)}, {19, F(8)}, {20, F(9)}, {21, F(10)}, {23, kF11}, {24, kF12},
}};

// The numeric keypad in application mode (ESC O <letter>).
const std::array<std::pair<char, char>, 18> kKeypad = {{
    {'M', '\r'},
    {'p', '0'},
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
    {'n', '.'},
    {'k', '+'},
    {'m', '-'},
    {'j', '*'},
    {'o', '/'},
    {'l', '+'},
    {'X', '='},
}};

// Alt with a character key: the PC's scan code of that key, shifted or not.
// Esc and a control key (Enter, Backspace, Tab) stay two keys: typed ahead,
// they are more often meant that way.
constexpr std::string_view kAltRows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
constexpr int kAltRowStart[] = {16, 30, 43};
constexpr std::string_view kAltShiftedRows[] = {"QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
constexpr std::string_view kAltDigits = "1234567890-=", kAltShiftedDigits = "!@#$%^&*()_+";

// The terminal description's key strings and what they stand for.
struct NamedKey {
  const char* name;
  int scanCode;  // 0: the character `ch`
  char ch;
};
const std::array<NamedKey, 27> kNamedKeys = {{
    {"kcuu1", 72, 0},  {"kcud1", 80, 0}, {"kcub1", 75, 0}, {"kcuf1", 77, 0}, {"khome", 71, 0},
    {"kend", 79, 0},   {"kpp", 73, 0},   {"knp", 81, 0},   {"kich1", 82, 0}, {"kdch1", 83, 0},
    {"kfnd", 71, 0},   {"kslt", 79, 0},  {"kf1", 59, 0},   {"kf2", 60, 0},   {"kf3", 61, 0},
    {"kf4", 62, 0},    {"kf5", 63, 0},   {"kf6", 64, 0},   {"kf7", 65, 0},   {"kf8", 66, 0},
    {"kf9", 67, 0},    {"kf10", 68, 0},  {"kf11", 133, 0}, {"kf12", 134, 0}, {"kcbt", 15, 0},
    {"kent", 0, '\r'}, {"kb2", 76, 0},
}};

using Entries = std::map<std::string, Key>;

void AddAltCharacters(Entries& entries) {
  for (int row = 0; row < 3; ++row) {
    for (std::size_t i = 0; i < kAltRows[row].size(); ++i) {
      entries[std::string{kEsc, kAltRows[row][i]}] = Pc(kAltRowStart[row] + static_cast<int>(i));
      entries[std::string{kEsc, kAltShiftedRows[row][i]}] =
          Pc(kAltRowStart[row] + static_cast<int>(i));
    }
  }
  for (std::size_t i = 0; i < kAltDigits.size(); ++i) {
    entries[std::string{kEsc, kAltDigits[i]}] = Pc(120 + static_cast<int>(i));
    entries[std::string{kEsc, kAltShiftedDigits[i]}] = Pc(120 + static_cast<int>(i));
  }
}

void AddTerminalStrings(Entries& entries,
                        const std::function<std::string(const char*)>& terminalString) {
  if (!terminalString) return;
  for (const NamedKey& named : kNamedKeys) {
    const std::string sequence = terminalString(named.name);
    // Only escape sequences: a single control character keeps its own meaning.
    if (sequence.size() < 2 || sequence[0] != kEsc) continue;
    entries[sequence] = named.scanCode != 0 ? Pc(named.scanCode) : Key::Character(named.ch);
  }
}

void AddCommonSequences(Entries& entries) {
  const std::string csi{kEsc, '['}, ss3{kEsc, 'O'};
  for (const FinalKey& k : kFinalKeys) {
    if (k.final < 'P') entries[csi + k.final] = Pc(k.key.plain);  // ESC [ P.. are not keys
    entries[ss3 + k.final] = Pc(k.key.plain);
    for (int m = 2; m <= 16; ++m) {
      entries[csi + "1;" + std::to_string(m) + k.final] = Pc(WithModifier(k.key, m));
      if (m <= 9) entries[ss3 + std::to_string(m) + k.final] = Pc(WithModifier(k.key, m));
    }
  }
  for (const NumberedKey& k : kNumberedKeys) {
    const std::string n = std::to_string(k.number);
    entries[csi + n + '~'] = Pc(k.key.plain);
    for (int m = 2; m <= 16; ++m) {
      entries[csi + n + ';' + std::to_string(m) + '~'] = Pc(WithModifier(k.key, m));
    }
    entries[csi + n + '$'] = Pc(k.key.shift);  // rxvt
    entries[csi + n + '^'] = Pc(k.key.ctrl);
    entries[csi + n + '@'] = Pc(k.key.ctrl);
  }
  const PcKey arrows[] = {kUp, kDown, kRight, kLeft};
  for (int i = 0; i < 4; ++i) {
    entries[csi + static_cast<char>('a' + i)] = Pc(arrows[i].shift);  // rxvt
    entries[ss3 + static_cast<char>('a' + i)] = Pc(arrows[i].ctrl);
  }
  for (int i = 0; i < 5; ++i) {
    entries[csi + '[' + static_cast<char>('A' + i)] = Pc(59 + i);  // the Linux console
  }
  for (const auto& [final, ch] : kKeypad) entries[ss3 + final] = Key::Character(ch);
  entries[csi + 'Z'] = Pc(15);  // Shift-Tab
  entries[csi + 'E'] = Pc(76);  // keypad 5 without Num Lock
  entries[csi + 'G'] = Pc(76);
  entries[ss3 + 'E'] = Pc(76);
}

// Where a packed sequence's search starts in a table of `size` slots (a
// power of two): the top bits of a multiplicative hash.
std::size_t SlotOf(std::uint64_t packed, std::size_t size) {
  return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15ULL) >> 40) & (size - 1);
}

}  // namespace

KeyTable::KeyTable(const std::function<std::string(const char*)>& terminalString) {
  Entries entries;
  AddAltCharacters(entries);
  AddTerminalStrings(entries, terminalString);
  Entries common;
  AddCommonSequences(common);
  for (auto& [sequence, key] : common) entries[sequence] = key;
  entries_.assign(entries.begin(), entries.end());
  for (const auto& entry : entries_) longest_ = std::max(longest_, entry.first.size());
  std::size_t size = 16;
  while (size < 2 * entries_.size()) size *= 2;
  slots_.resize(size);
  for (const auto& [sequence, key] : entries_) {
    if (sequence.empty() || sequence.size() > kPackedBytes) continue;
    const std::uint64_t packed = Packed(sequence);
    std::size_t at = SlotOf(packed, size);
    while (slots_[at].packed != 0) at = (at + 1) & (size - 1);
    slots_[at] = {packed, key};
  }
}

std::uint64_t KeyTable::Packed(std::string_view sequence) {
  std::uint64_t packed = static_cast<std::uint64_t>(sequence.size()) << 56;
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(sequence[i])) << (8 * i);
  }
  return packed;
}

const Key* KeyTable::Find(std::string_view sequence) const {
  if (!sequence.empty() && sequence.size() <= kPackedBytes) {
    const std::uint64_t packed = Packed(sequence);
    for (std::size_t at = SlotOf(packed, slots_.size()); slots_[at].packed != 0;
         at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at].packed == packed) return &slots_[at].key;
    }
    return nullptr;
  }
  auto at = std::lower_bound(entries_.begin(), entries_.end(), sequence,
                             [](const auto& entry, std::string_view s) { return entry.first < s; });
  return at != entries_.end() && at->first == sequence ? &at->second : nullptr;
}

bool KeyTable::StartsLonger(std::string_view bytes) const {
  auto at = std::upper_bound(entries_.begin(), entries_.end(), bytes,
                             [](std::string_view s, const auto& entry) { return s < entry.first; });
  return at != entries_.end() && at->first.size() > bytes.size() &&
         std::string_view(at->first).substr(0, bytes.size()) == bytes;
}

}  // namespace mkt
