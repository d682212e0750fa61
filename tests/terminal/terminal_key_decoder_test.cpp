/*
 * Feeds bytes as a terminal sends them to a KeyDecoder and compares the keys that come out with PC
 * scan codes and characters. Time is simulated: the tests hand the decoder made-up time points, so
 * delays cost nothing and are exact. Most checks go through Decode, which feeds chunks at their
 * times and then expires whatever is still held. The later tests cut one input at each position,
 * probe the deadline and the bound on held bytes directly, and add keys from a terminal
 * description.
 */
#include "terminal/terminal_key_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/headless_console.h"

namespace mkt {
namespace {

using Clock = KeyDecoder::Clock;
using Keys = std::vector<Key>;

constexpr Key Pc(int scanCode) {
  return Key::Scan(scanCode);
}

// Texts (a key for each character) and keys, in order.
Keys Expect(const std::vector<Keystrokes>& steps) {
  Keys keys;
  // One step can hold several keys, so the text "4\r" adds two to the list.
  for (const Keystrokes& step : steps) keys.insert(keys.end(), step.keys.begin(), step.keys.end());
  return keys;
}

// Bytes that arrive `afterMs` after the previous ones.
struct Chunk {
  std::string bytes;
  int afterMs = 0;
};

// Feeds the chunks at their times, then lets everything held time out.
Keys Decode(KeyDecoder& decoder, const std::vector<Chunk>& chunks) {
  Keys keys;
  Clock::time_point now{};
  for (const Chunk& chunk : chunks) {
    // Nothing calls Expire between chunks, so Feed itself has to release what has timed out before
    // it takes new bytes. With Esc and then "x" 30 ms later, Esc must come out first and "x" as a
    // plain letter.
    now += std::chrono::milliseconds(chunk.afterMs);
    decoder.Feed(chunk.bytes, now, keys);
  }
  // One second is far beyond the escape delay, so an unfinished start is settled here: a lone Esc
  // becomes the Esc key, and a UTF-8 lead byte without its followers gives nothing.
  decoder.Expire(now + std::chrono::seconds(1), keys);
  EXPECT_EQ(decoder.Held(), 0u);
  return keys;
}

struct DecodeCase {
  const char* what;
  std::vector<Chunk> chunks;
  std::vector<Keystrokes> expected;
};

TEST(KeyDecoderTest, BytesBecomePcKeys) {
  // A complete sequence that names no key still gives one key, so its bytes never turn up as typed
  // text: Esc [99~ followed by "a" is this key and then "a".
  const Key unknown = key::kUnknownSequence;
  // Some literals are broken after a hex escape because the escape would swallow a following hex
  // digit, as in Esc followed by "a". Character 0 needs a std::string with a length, since a plain
  // literal would end there. In sequences such as Esc [1;5A the second parameter is the modifier:
  // 2 is Shift, 3 Alt and 5 Ctrl, so Up gives 72, 152 and 141 in turn.
  const DecodeCase cases[] = {
      {"characters", {{"a1 ~"}}, {"a", "1", " ", "~"}},
      {"Enter, Backspace, Tab", {{"\r\n\x7f\b\t"}}, {"\r", "\r", "\b", "\b", "\t"}},
      {"Ctrl-C is a character", {{"\x03"}}, {"\x03"}},
      {"character 0 is Ctrl-@", {{std::string(1, '\0')}}, {Pc(3)}},
      {"arrows, both forms", {{"\x1b[A\x1bOB\x1b[C\x1bOD"}}, {Pc(72), Pc(80), Pc(77), Pc(75)}},
      {"Home and End, every form",
       {{"\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~"}},
       {Pc(71), Pc(71), Pc(71), Pc(71), Pc(79), Pc(79), Pc(79), Pc(79)}},
      {"PgUp PgDn Ins Del", {{"\x1b[5~\x1b[6~\x1b[2~\x1b[3~"}}, {Pc(73), Pc(81), Pc(82), Pc(83)}},
      {"F1-F4 as SS3, VT220 and Linux console",
       {{"\x1bOP\x1bOS\x1b[11~\x1b[14~\x1b[[A\x1b[[E"}},
       {Pc(59), Pc(62), Pc(59), Pc(62), Pc(59), Pc(63)}},
      {"F5-F12",
       {{"\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~"}},
       {Pc(63), Pc(64), Pc(68), Pc(133), Pc(134)}},
      {"shifted arrows and Home are the plain keys",
       {{"\x1b[1;2A\x1b[1;2H\x1b[b"}},
       {Pc(72), Pc(71), Pc(80)}},
      {"Ctrl with arrows, Home, End, PgUp, PgDn",
       {{"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[6;5~\x1b[1;5H\x1b[5;5~\x1b[1;5A\x1b[1;5B\x1bOa"}},
       {Pc(115), Pc(116), Pc(117), Pc(118), Pc(119), Pc(132), Pc(141), Pc(145), Pc(141)}},
      {"Alt with arrows and the block above them",
       {{"\x1b[1;3H\x1b[1;3A\x1b[5;3~\x1b[1;3D\x1b[1;3C\x1b[1;3F\x1b[1;3B\x1b[6;3~"}},
       {Pc(151), Pc(152), Pc(153), Pc(155), Pc(157), Pc(159), Pc(160), Pc(161)}},
      {"Ctrl and Alt with Ins and Del",
       {{"\x1b[2;5~\x1b[3;5~\x1b[2;3~\x1b[3;3~"}},
       {Pc(146), Pc(147), Pc(162), Pc(163)}},
      {"modified function keys",
       {{"\x1b[1;2P\x1b[21;2~\x1b[1;5P\x1b[21;5~\x1b[1;3P\x1b[21;3~\x1b[23;2~\x1b[24;2~\x1bO2P"}},
       {Pc(84), Pc(93), Pc(94), Pc(103), Pc(104), Pc(113), Pc(135), Pc(136), Pc(84)}},
      {"rxvt's modifier forms", {{"\x1b[3$\x1b[3^\x1b[2@"}}, {Pc(83), Pc(147), Pc(146)}},
      {"Shift-Tab", {{"\x1b[Z"}}, {Pc(15)}},
      {"keypad in application mode",
       {{"\x1bOx\x1bOu\x1bOM\x1bOp\x1bOy\x1bOn\x1bOk\x1bOm\x1bOj\x1bOo"}},
       {"8", "5", "\r", "0", "9", ".", "+", "-", "*", "/"}},
      {"Alt with letters and digits",
       {{"\x1bq\x1bP\x1b"
         "a\x1bl\x1bz\x1bm\x1b"
         "1\x1b"
         "0"}},
       {Pc(16), Pc(25), Pc(30), Pc(38), Pc(44), Pc(50), Pc(120), Pc(129)}},
      {"Esc alone, once nothing follows", {{"\x1b"}}, {"\x1b"}},
      {"Esc then a letter within the delay is Alt", {{"\x1b"}, {"x", 10}}, {Pc(45)}},
      {"Esc then a letter after the delay is Esc and the letter",
       {{"\x1b"}, {"x", 30}},
       {"\x1b", "x"}},
      {"Esc twice", {{"\x1b\x1b"}}, {"\x1b", "\x1b"}},
      {"Esc then Enter or Backspace", {{"\x1b\r\x1b\x7f"}}, {"\x1b", "\r", "\x1b", "\b"}},
      {"Esc then an arrow in one read", {{"\x1b\x1b[C"}}, {"\x1b", Pc(77)}},
      {"a sequence split over two reads", {{"\x1b["}, {"1;5", 5}, {"C", 5}}, {Pc(116)}},
      {"split right after Esc", {{"\x1b"}, {"OP", 20}}, {Pc(59)}},
      {"Esc [ alone is Alt-[", {{"\x1b["}}, {Pc(26)}},
      {"unknown complete sequences are one unused key",
       {{"\x1b[99~a\x1b[?1;2cb\x1bOzc\x1b[[Zd"}},
       {unknown, "a", unknown, "b", unknown, "c", unknown, "d"}},
      {"a sequence that never ends", {{"\x1b[1;"}, {"x", 40}}, {unknown, "x"}},
      {"a sequence broken by a control character", {{"\x1b[1;\x03"}}, {unknown, "\x03"}},
      {"a sequence broken by Esc", {{"\x1b[2\x1b[A"}}, {unknown, Pc(72)}},
      {"UTF-8 into code page 437", {{"\xc3\xa9\xe2\x95\x94\xc2\xa0"}}, {"\x82", "\xc9", "\xff"}},
      {"UTF-8 split over reads", {{"\xe2"}, {"\x95", 5}, {"\x94", 5}}, {"\xc9"}},
      {"characters code page 437 cannot hold, with their code points",
       {{"\xe4\xb8\xad\xe2\x82\xac\xf0\x9f\x98\x80\xc3\x98"}},
       {Key::Unmappable(0x4E2D), Key::Unmappable(0x20AC), Key::Unmappable(0x1F600),
        Key::Unmappable(0xD8)}},
      {"glyphs of control bytes stay out of reach",
       {{"\xe2\x86\x90\xe2\x98\xba"}},
       {Key::Unmappable(0x2190), Key::Unmappable(0x263A)}},
      {"invalid UTF-8 gives nothing",
       {{"\xff"
         "a\xc3"
         "b\x80"
         "c\xc0\xaf"
         "d\xed\xa0\x80"
         "e\xf5"
         "f\xc3"}},
       {"a", "b", "c", "d", "e", "f"}},
  };
  for (const DecodeCase& c : cases) {
    // A new decoder for each case keeps bytes held by one from leaking into the next.
    KeyDecoder decoder;
    EXPECT_EQ(Decode(decoder, c.chunks), Expect(c.expected)) << c.what;
  }
}

TEST(KeyDecoderTest, EverySplitDecodesAsOneRead) {
  const std::string bytes = "\x1b[1;5A\xc3\xa9\x1bOM\x1b[[B\x1b[3~z\x1bq\x1b[15~";
  KeyDecoder whole;
  const Keys expected = Decode(whole, {{bytes}});
  // The eight are Ctrl-Up, one key for the two-byte é, keypad Enter, F2, Del, "z", Alt-Q and F5.
  // Without this check a wrong decoding shared by the whole and the split input would pass.
  ASSERT_EQ(expected.size(), 8u);
  for (std::size_t at = 1; at < bytes.size(); ++at) {
    KeyDecoder split;
    // The second part comes 20 ms later, inside the escape delay. With a longer gap, a cut right
    // after Esc would rightly give an Esc key and differ from the whole.
    EXPECT_EQ(Decode(split, {{bytes.substr(0, at)}, {bytes.substr(at), 20}}), expected) << at;
  }
}

TEST(KeyDecoderTest, HoldsOnlyAnUnfinishedStartUntilItsTime) {
  KeyDecoder decoder;
  Keys keys;
  const Clock::time_point start{};
  decoder.Feed("\x1b", start, keys);
  EXPECT_TRUE(keys.empty());
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), start + KeyDecoder::kEscapeDelay);
  // 24 ms must still be too early, while the deadline itself is already late enough: the limit is
  // inclusive.
  decoder.Expire(start + std::chrono::milliseconds(24), keys);
  EXPECT_TRUE(keys.empty());
  decoder.Expire(start + KeyDecoder::kEscapeDelay, keys);
  EXPECT_EQ(keys, Keys{key::kEsc});
  EXPECT_FALSE(decoder.Deadline().has_value());

  // Parameters without end are given up at the bound, not kept.
  keys.clear();
  decoder.Feed("\x1b[", start, keys);
  // The time stays at `start`, so the delay cannot release anything. Only the bound kMostHeld can,
  // and it must hold after each byte, not just at the end.
  for (int i = 0; i < 100; ++i) {
    decoder.Feed("1", start, keys);
    EXPECT_LE(decoder.Held(), KeyDecoder::kMostHeld);
  }
  EXPECT_FALSE(keys.empty());
}

TEST(KeyDecoderTest, TerminalDescriptionAddsItsKeys) {
  const std::map<std::string, std::string> description = {
      {"kcuu1",
       "\x1b"
       "A"},                    // vt52-style: Esc A is Up, not Alt-A
      {"kf11", "\x1b[25~"},     // unknown to common terminals
      {"kf5", "\x1bOt"},        // vt100 names keypad 4 F5: the keypad wins
      {"kcud1", "\x0a"},        // a lone control character keeps its meaning
      {"kf10", "\x1b[21;99~"},  // longer than most
  };
  // An empty string stands for a capability the terminal does not have. The lookup refers to the
  // map, which is declared first and so outlives the decoder.
  KeyDecoder decoder([&](const char* name) {
    auto at = description.find(name);
    return at == description.end() ? std::string{} : at->second;
  });
  // Esc O A is not in the description and must still be Up: described keys are added to the
  // built-in ones and do not replace them.
  EXPECT_EQ(Decode(decoder, {{"\x1b"
                              "A\x1b[25~\x1bOt\n\x1bOA\x1b[21;99~"}}),
            Expect({Pc(72), Pc(133), "4\r", Pc(72), Pc(68)}));
}

}  // namespace
}  // namespace mkt
