/*
 * Maps one curses read to the string a PC keyboard read would give, or to nothing.
 * DecodeTerminalKey splits the input: key codes are looked up in kKeyCodes, typed characters go
 * through DecodeCharacter to a single byte. ExtraKeySequences hands out a second table that leads
 * escape sequences to the same curses codes, so a key means the same however it arrives. Nothing
 * is kept between calls.
 */
#include "platform/terminal_keys.h"

#include <curses.h>

#include <array>

#include "platform/console.h"
#include "platform/cp437.h"

namespace mkt {
namespace {

struct KeyCodeEntry {
  int keyCode;
  char scanCode;  // 0: the key is a plain character, given in `character`
  char character;
};

// Keypad keys (A1 upper left ... C3 lower right) stand for the keys printed on them.
const std::array<KeyCodeEntry, 30> kKeyCodes = {{
    {KEY_UP, scan::kUp, 0},       {KEY_DOWN, scan::kDown, 0},  {KEY_LEFT, scan::kLeft, 0},
    {KEY_RIGHT, scan::kRight, 0}, {KEY_HOME, scan::kHome, 0},  {KEY_END, scan::kEnd, 0},
    {KEY_FIND, scan::kHome, 0},   {KEY_SELECT, scan::kEnd, 0}, {KEY_A1, scan::kHome, 0},
    {KEY_C1, scan::kEnd, 0},      {KEY_A3, scan::kPgUp, 0},    {KEY_C3, scan::kPgDn, 0},
    {KEY_PPAGE, scan::kPgUp, 0},  {KEY_NPAGE, scan::kPgDn, 0}, {KEY_IC, scan::kIns, 0},
    {KEY_DC, scan::kDel, 0},      {KEY_F(1), scan::kF1, 0},    {KEY_F(2), scan::kF2, 0},
    {KEY_F(3), scan::kF3, 0},     {KEY_F(4), scan::kF4, 0},    {KEY_F(5), scan::kF5, 0},
    {KEY_F(6), scan::kF6, 0},     {KEY_F(7), scan::kF7, 0},    {KEY_F(8), scan::kF8, 0},
    {KEY_F(9), scan::kF9, 0},     {KEY_F(10), scan::kF10, 0},  {KEY_ENTER, 0, 13},
    {KEY_BACKSPACE, 0, 8},        {KEY_BEG, scan::kHome, 0},   {KEY_LL, scan::kEnd, 0},
}};

// Each key code here must also stand in kKeyCodes, or DecodeTerminalKey drops the key. Cursor keys
// come twice, as ESC [ A and ESC O A, since terminals send one or the other by cursor-key mode. A
// size larger than the list would leave null sequences at the end.
const std::array<KeySequence, 38> kExtraSequences = {{
    {"\x1b[1~", KEY_HOME},  {"\x1b[4~", KEY_END},    {"\x1b[7~", KEY_HOME},  {"\x1b[8~", KEY_END},
    {"\x1b[H", KEY_HOME},   {"\x1b[F", KEY_END},     {"\x1bOH", KEY_HOME},   {"\x1bOF", KEY_END},
    {"\x1b[2~", KEY_IC},    {"\x1b[3~", KEY_DC},     {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE},
    {"\x1b[A", KEY_UP},     {"\x1b[B", KEY_DOWN},    {"\x1b[C", KEY_RIGHT},  {"\x1b[D", KEY_LEFT},
    {"\x1bOA", KEY_UP},     {"\x1bOB", KEY_DOWN},    {"\x1bOC", KEY_RIGHT},  {"\x1bOD", KEY_LEFT},
    {"\x1bOP", KEY_F(1)},   {"\x1bOQ", KEY_F(2)},    {"\x1bOR", KEY_F(3)},   {"\x1bOS", KEY_F(4)},
    {"\x1b[11~", KEY_F(1)}, {"\x1b[12~", KEY_F(2)},  {"\x1b[13~", KEY_F(3)}, {"\x1b[14~", KEY_F(4)},
    {"\x1b[15~", KEY_F(5)}, {"\x1b[17~", KEY_F(6)},  {"\x1b[18~", KEY_F(7)}, {"\x1b[19~", KEY_F(8)},
    {"\x1b[20~", KEY_F(9)}, {"\x1b[21~", KEY_F(10)}, {"\x1b[[A", KEY_F(1)},  {"\x1b[[B", KEY_F(2)},
    {"\x1b[[C", KEY_F(3)},  {"\x1b[[D", KEY_F(4)},
}};

std::optional<std::string> DecodeCharacter(int value) {
  switch (value) {
    case 0:
      return std::nullopt;  // would pass for the start of an extended key
    case '\n':
    case '\r':
      return "\r";
    case 127:
    case 8:
      return "\b";
    default:
      break;
  }
  // Control characters pass unchanged too, so Esc (27) stays one byte.
  if (value > 0 && value < 0x80) return std::string(1, static_cast<char>(value));
  // Must come before the cast: as char32_t a negative value would become a huge code point.
  if (value < 0) return std::nullopt;
  std::optional<std::uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(value));
  if (!byte || *byte == 0) return std::nullopt;
  return std::string(1, static_cast<char>(*byte));
}

}  // namespace

std::optional<std::string> DecodeTerminalKey(bool isKeyCode, int value) {
  if (!isKeyCode) return DecodeCharacter(value);
  for (const KeyCodeEntry& entry : kKeyCodes) {
    if (entry.keyCode != value) continue;
    // KEY_UP leaves here as an extended key; KEY_ENTER has scan code 0 and falls through to give
    // "\r", as a typed newline does.
    if (entry.scanCode != 0) return ExtendedKey(entry.scanCode);
    if (entry.character != 0) return std::string(1, entry.character);
    return std::nullopt;
  }
  return std::nullopt;
}

std::span<const KeySequence> ExtraKeySequences() {
  return kExtraSequences;
}

}  // namespace mkt
