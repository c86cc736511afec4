// The Windows key table, checked on every host: one event in, one key code out.
#include "runtime/windows/key_table.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace tavrel::windows {
namespace {

// Feeds hand-built key events to key_for and presses_of and compares the answers with the expected
// codes and counts. One fixed table covers the branches of key_for, two loops work out the Alt
// codes from keyboard rows and from the shared Alt table, and the last test covers repeat counts.
// The tests share only constants, so they can run in any order. The modifier bits repeat those
// private to key_table.cpp, so the two sets must agree.
constexpr std::uint32_t left_alt = 0x0002;
constexpr std::uint32_t right_alt = 0x0001;
constexpr std::uint32_t left_ctrl = 0x0008;
// key_for tests neither this bit nor the enhanced one; they are set so that events look real and
// to show that the result stays the same.
constexpr std::uint32_t shift = 0x0010;
constexpr std::uint32_t enhanced = 0x0100;

// An empty key means the event must give no key at all. Rows leave out the event's repeat, which
// stays at its default of 1.
struct Case {
  const char* what;
  KeyEvent event;
  std::optional<KeyCode> key;
};

// Several rows pin the order of the checks in key_for. AltGr+Q carries a Ctrl bit, so it skips the
// Alt branch and its '@' gives 64. Alt+Home enters the Alt branch before the navigation table is
// searched; with no character and no plain character for 0x24 it gives nothing, not -71.
const Case cases[] = {
    {"Home", {true, 0x24, 0, enhanced}, -71},
    {"Up", {true, 0x26, 0, enhanced}, -72},
    {"PgUp", {true, 0x21, 0, enhanced}, -73},
    {"Left", {true, 0x25, 0, enhanced}, -75},
    {"Right", {true, 0x27, 0, enhanced}, -77},
    {"End", {true, 0x23, 0, enhanced}, -79},
    {"Down", {true, 0x28, 0, enhanced}, -80},
    {"PgDn", {true, 0x22, 0, enhanced}, -81},
    {"Ins", {true, 0x2D, 0, enhanced}, -82},
    {"Del", {true, 0x2E, 0, enhanced}, -83},
    {"keypad Home, Num Lock off", {true, 0x24, 0, 0}, -71},
    {"F1", {true, 0x70, 0, 0}, -59},
    {"F5", {true, 0x74, 0, 0}, -63},
    {"F10", {true, 0x79, 0, 0}, -68},
    {"F11", {true, 0x7A, 0, 0}, -133},
    {"F12", {true, 0x7B, 0, 0}, -134},
    {"Enter", {true, 0x0D, u'\r', 0}, 13},
    {"keypad Enter", {true, 0x0D, u'\r', enhanced}, 13},
    {"Backspace", {true, 0x08, u'\b', 0}, 8},
    {"Esc", {true, 0x1B, 0x1B, 0}, 27},
    {"Tab", {true, 0x09, u'\t', 0}, 9},
    {"a", {true, 0x41, u'a', 0}, 97},
    {"Shift+A", {true, 0x41, u'A', shift}, 65},
    {"keypad 7, Num Lock on", {true, 0x67, u'7', 0}, 55},
    {"e acute", {true, 0xDE, u'\u00E9', 0}, 130},
    {"double line from a paste", {true, 0, u'\u2550', 0}, 205},
    {"Ctrl+C is a key", {true, 0x43, 0x03, left_ctrl}, 3},
    {"AltGr+Q types its character", {true, 0x51, u'@', right_alt | left_ctrl}, 64},
    {"Alt+A", {true, 0x41, u'a', left_alt}, -30},
    {"right Alt+Z", {true, 0x5A, u'z', right_alt}, -44},
    {"Alt+Shift+M", {true, 0x4D, u'M', left_alt | shift}, -50},
    {"a key going up", {false, 0x41, u'a', 0}, std::nullopt},
    {"Home going up", {false, 0x24, 0, enhanced}, std::nullopt},
    {"Shift alone", {true, 0x10, 0, shift}, std::nullopt},
    {"Alt alone", {true, 0x12, 0, left_alt}, std::nullopt},
    {"Alt+1", {true, 0x31, u'1', left_alt}, -120},
    {"Alt+Shift+1 is Alt+1", {true, 0x31, u'!', left_alt | shift}, -120},
    {"Alt+0", {true, 0x30, u'0', left_alt}, -129},
    {"Alt+-", {true, 0xBD, u'-', left_alt}, -130},
    {"Alt+=", {true, 0xBB, u'=', left_alt}, -131},
    {"Alt+;", {true, 0xBA, u';', left_alt}, -39},
    {"Alt+/", {true, 0xBF, u'/', left_alt}, -53},
    {"Alt+Space", {true, 0x20, u' ', left_alt}, -57},
    {"Alt+1 without its character", {true, 0x31, 0, left_alt}, -120},
    {"Alt+= without its character", {true, 0xBB, 0, left_alt}, -131},
    {"Alt+Home, no Alt code", {true, 0x24, 0, left_alt | enhanced}, std::nullopt},
    {"Alt+e acute, no PC key types it", {true, 0xDE, u'\u00E9', left_alt}, std::nullopt},
    {"euro sign, not in code page 437",
     {true, 0x45, u'\u20AC', right_alt | left_ctrl},
     std::nullopt},
    {"half of a surrogate pair", {true, 0, u'\xD83D', 0}, std::nullopt},
    {"F13, no PC key", {true, 0x7C, 0, 0}, std::nullopt},
    {"virtual key 0 from an unknown sequence", {true, 0, 0, 0}, std::nullopt},
};

TEST(VirtualKeys, EachEventGivesThePcKeyCode) {
  for (const auto& c : cases) EXPECT_EQ(key_for(c.event), c.key) << c.what;
}

// The PC keyboard's letter rows start at scan codes 16, 30 and 44.
TEST(VirtualKeys, AltLetterIsMinusTheLetterScanCodeOnEveryRow) {
  // Letters must stand in keyboard order, as the index is added to the row's first scan code: D is
  // at index 2 of the second row, so 30 + 2 gives -32.
  const struct {
    std::string_view letters;
    int first_scan_code;
  } rows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.letters.size(); ++i) {
      const char letter = row.letters[i];
      // A capital letter's value is also its virtual key. The lowercase character is what decides
      // here, since alt_with prefers a character to the key's place.
      const KeyEvent alt_letter{true, static_cast<std::uint16_t>(letter),
                                static_cast<char16_t>(letter - 'A' + 'a'), left_alt};
      // The cast keeps the sum signed; with std::size_t the negation would wrap to a huge positive
      // number.
      EXPECT_EQ(key_for(alt_letter), -(row.first_scan_code + static_cast<int>(i))) << letter;
    }
  }
}

// Every row of the Alt table that the terminal's decoder uses gives the same
// code here, by the character typed with Alt or Alt+Shift.
TEST(VirtualKeys, AltWithEveryKeyOfTheSharedTable) {
  for (const auto& k : alt_keys) {
    // Virtual key 0 has no plain character to fall back on, so a match can come only from the
    // character.
    const KeyEvent plain{true, 0, static_cast<char16_t>(k.plain), left_alt};
    const KeyEvent shifted{true, 0, static_cast<char16_t>(k.shifted), left_alt | shift};
    EXPECT_EQ(key_for(plain), k.code) << "Alt+" << k.plain;
    EXPECT_EQ(key_for(shifted), k.code) << "Alt+" << k.shifted;
  }
}

// A held key comes as one event with its repeat count: that many keys.
TEST(VirtualKeys, AHeldKeyIsTypedAsOftenAsItsRepeatCount) {
  // Here the fifth event field, the repeat count, is given explicitly. The key-up row has a count
  // of 4 yet expects 0, because presses_of asks key_for first.
  const struct {
    const char* what;
    KeyEvent event;
    unsigned presses;
  } cases[] = {
      {"once", {true, 'A', u'a', 0, 1}, 1},
      {"held for five", {true, 'A', u'a', 0, 5}, 5},
      {"an arrow held", {true, 0x28, 0, enhanced, 3}, 3},
      {"a count of 0 is one", {true, 'A', u'a', 0, 0}, 1},
      {"a key-up is none", {false, 'A', u'a', 0, 4}, 0},
      {"Shift alone is none", {true, 0x10, 0, shift, 7}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(presses_of(c.event), c.presses) << c.what;
}

}  // namespace
}  // namespace tavrel::windows
