#pragma once
// The console the program draws on and reads keys from: the stand-in for the
// PC's text display, BIOS keyboard, speaker and system clock. Cells live in a
// ScreenBuffer that the program writes directly; a backend shows it (a real
// terminal, or memory in tests) and supplies keys.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/key.h"
#include "platform/screen_buffer.h"

namespace mkt {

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

  // Waits for a key.
  Key WaitKey();
  // Returns at once: a waiting key, or nothing when none waits.
  std::optional<Key> PollKey();
  // Shows the screen and sleeps until a key is waiting (or the terminal asks
  // for a repaint). Loops that poll call this when PollKey gave nothing.
  void IdleWait();
  // Shows the screen and waits until a key is waiting or the time is up.
  // True when a key is waiting; the key stays queued.
  bool WaitForKey(int milliseconds);

  // Runs before every wait that would block (WaitKey, IdleWait, WaitForKey)
  // when no key has been typed ahead, so a burst of keys runs it once, at its
  // end, as the screen is sent once, at its end, with it or without it. It returns how many
  // milliseconds the wait may last before it runs again (negative: no limit); again is true when it
  // runs because that time passed without a key. An empty function runs nothing.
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
  virtual std::optional<Key> ReadKey(int timeoutMs) = 0;
  // A key already typed, without waiting or touching the display.
  virtual std::optional<Key> ReadTypedAhead() { return ReadKey(0); }

 private:
  std::optional<Key> TakeKey(int timeoutMs);
  // ReadKey for a wait, with the before-wait function run first.
  std::optional<Key> ReadKeyAfterHook(int timeoutMs);

  ScreenBuffer screen_;
  int foreground_ = 7;
  int background_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = false;
  // Read from the backend by a wait, not yet handed out: a wait reads a
  // key only when none is queued, so there is one at most.
  std::optional<Key> queued_;
  BeforeWait beforeWait_;
  int watchFd_ = -1;
  WatchReady watchReady_;
};

}  // namespace mkt
