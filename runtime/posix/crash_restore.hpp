// Putting the terminal back after a crash. A crash signal's handler may neither
// allocate nor call ncurses, so what puts the terminal back is worked out while
// it is set up, and only written then: the cursor shown in the terminal's own
// shape, the keypad out of application mode, full-screen mode left, the
// terminal's own modes, no keys typed ahead. A restore past a terminal that
// stalled uses the same prepared bytes.
#pragma once

#include <termios.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tavrel {

struct PreparedRestore {
  std::atomic<bool> armed{false};
  std::atomic<bool> shape_changed{false};
  int tty = -1;
  termios modes{};
  bool have_modes = false;
  std::array<char, 512> leave{};
  std::size_t leave_length = 0;
  std::array<char, 64> shape_reset{};
  std::size_t shape_reset_length = 0;

  std::string_view leaving() const { return {leave.data(), leave_length}; }
  std::string_view shape_resetting() const { return {shape_reset.data(), shape_reset_length}; }
};

// Works out the bytes from the current terminfo entry, if one is read, and
// arms the crash handler with them and the terminal's own modes; called again
// as more is known, first before anything changes the terminal.
void arm_crash_restore(int tty, const std::optional<termios>& own_modes,
                       std::string_view shape_reset);
void disarm_crash_restore();
// The cursor shape has been set, so putting the terminal back resets it.
void note_shape_changed();

// What the last arm_crash_restore worked out; a run has one terminal.
const PreparedRestore& prepared_restore();

}  // namespace tavrel
