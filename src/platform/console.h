#pragma once
// The console the program draws on and reads keys from: the stand-in for the
// PC's text display, BIOS keyboard, speaker and system clock. Cells live in a
// ScreenBuffer that the program writes directly; a backend shows it (a real
// terminal, or memory in tests) and supplies keys.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/screen_buffer.h"

namespace mkt {

// Characters of the keys the program gives a meaning of their own.
namespace key {
inline constexpr char kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
}  // namespace key

// Scan codes of keys that have no character of their own.
namespace scan {
inline constexpr char kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                      kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr char kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                      kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
// A typed character that code page 437 has no byte for.
inline constexpr char kUnmappableCharacter = '\xF0';
// An escape sequence of a key the PC keyboard does not have, or a broken one:
// a key without a use, answered as any such key is.
inline constexpr char kUnknownSequence = '\xF1';
}  // namespace scan

// A key as the keyboard delivers it: one character, or character 0 followed by
// the scan code.
inline std::string ExtendedKey(char scanCode) {
  return std::string{'\0', scanCode};
}

// What a backend queues for a letter code page 437 has no byte for: the key
// scan::kUnmappableCharacter and the letter's code point in three bytes after
// it. The console hands out the two-character key alone and keeps the letter
// (Console::UnmappableLetter).
inline std::string UnmappableKey(char32_t codePoint) {
  return ExtendedKey(scan::kUnmappableCharacter) + static_cast<char>((codePoint >> 16) & 0xFF) +
         static_cast<char>((codePoint >> 8) & 0xFF) + static_cast<char>(codePoint & 0xFF);
}

class Console {
 public:
  virtual ~Console() = default;

  ScreenBuffer& Screen() { return screen_; }
  const ScreenBuffer& Screen() const { return screen_; }

  // Current output colours, used by PrintText and ClearScreen.
  void SetColors(int foreground, int background);
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  std::uint8_t CurrentAttr() const;

  // Row and column are 1-based. Visibility 1 shows the cursor, 0 hides it,
  // -1 leaves it as it is. A terminal shows one cursor shape, so the PC's
  // scan-line shapes are not kept.
  void MoveCursor(int row, int column, int visible = -1);
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  bool CursorVisible() const { return cursorVisible_; }

  // Writes at the cursor in the current colours and leaves the cursor after the
  // last character. Characters past row 25, column 80 are dropped.
  void PrintText(const std::string& text);
  int CellChar(int row, int column) const;
  int CellAttr(int row, int column) const;
  // Blanks rows 1 to 24 in the current colours; the cursor goes to row 1, column 1.
  void ClearScreen();

  // Waits for one character; a key without a character of its own arrives as
  // character 0 on one call and its scan code on the next.
  std::string WaitKey();
  // Returns at once: "" when nothing waits, else one character, or character 0
  // and the scan code.
  std::string PollKey();
  // Shows the screen and sleeps until a key is waiting (or the terminal asks
  // for a repaint). Loops that poll call this when PollKey gave nothing.
  void IdleWait();
  // The code point of the last scan::kUnmappableCharacter key handed out; 0
  // when it came without one.
  char32_t UnmappableLetter() const { return unmappableLetter_; }
  // Shows the screen and waits until a key is waiting or the time is up.
  // True when a key is waiting; the key stays queued.
  bool WaitForKey(int milliseconds);

  // Runs before every wait that would block (WaitKey, IdleWait, WaitForKey)
  // when no key has been typed ahead, so a burst of keys runs it once, at its
  // end. It returns how many milliseconds the wait may last before it runs
  // again (negative: no limit); again is true when it runs because that time
  // passed without a key. An empty function runs nothing.
  using BeforeWait = std::function<int(bool again)>;
  void SetBeforeWait(BeforeWait hook) { beforeWait_ = std::move(hook); }
  // A descriptor every wait also watches (negative: none), and what runs when
  // it is ready to read; the wait then goes on. A backend without
  // descriptors to wait on leaves it alone.
  using WatchReady = std::function<void()>;
  void SetWatch(int fd, WatchReady ready) {
    watchFd_ = fd;
    watchReady_ = std::move(ready);
  }

  // Sounds a tone; the duration is in clock ticks of 1/18.2 second.
  virtual void Beep(int hertz, double ticks) = 0;
  // Today's date as mm-dd-yyyy.
  virtual std::string Today() = 0;
  // Whether the display can show colours (false: the monochrome adapter).
  virtual bool HasColors() const = 0;
  // Sends what changed on the screen to the display.
  virtual void Flush() = 0;

 protected:
  int WatchDescriptor() const { return watchFd_; }
  void RunWatch() {
    if (watchReady_) watchReady_();
  }

  // Backend key source. timeoutMs 0 polls and must not touch the display; any
  // other value flushes first, then waits that long (negative: without limit).
  // Returns a whole key (one character, or character 0 plus scan code).
  virtual std::optional<std::string> ReadKey(int timeoutMs) = 0;
  // A key already typed, without waiting or touching the display.
  virtual std::optional<std::string> ReadTypedAhead() { return ReadKey(0); }

 private:
  std::optional<std::string> TakeKey(int timeoutMs);
  // ReadKey for a wait, with the before-wait function run first.
  std::optional<std::string> ReadKeyAfterHook(int timeoutMs);

  ScreenBuffer screen_;
  int foreground_ = 7;
  int background_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = false;
  std::deque<std::string> queued_;  // whole keys read from the backend, not yet handed out
  std::string partial_;             // the scan code of a key whose 0 WaitKey handed out
  char32_t unmappableLetter_ = 0;
  BeforeWait beforeWait_;
  int watchFd_ = -1;
  WatchReady watchReady_;
};

}  // namespace mkt
