// The piped-key rule as a table of byte strings and the key each gives: whole
// UTF-8 characters, bytes that are keys of their own, and characters that wait
// for the rest.
#include "runtime/keys/piped_key_decoder.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace tavrel {
namespace {

// One call of piped_key and its expected result. An empty key has two meanings, told apart by
// taken: 0 means wait for more bytes, above 0 means the character was used up but types nothing.
struct PipedCase {
  const char* name;
  // Filled from a plain literal, so a row's bytes would end at the first 00h.
  std::string bytes;
  PipedText text;
  bool more_may_come;
  std::size_t taken;
  // Signed 16-bit, so bytes above 7Fh stay positive: C3h is expected as 195.
  std::optional<KeyCode> key;
};

TEST(PipedKey, TakesAWholeCharacterOrOneByte) {
  using enum PipedText;
  // C3h before "a" is written as two literals because a hex escape would take the "a" as another
  // digit. In the e acute row, C3 A9 decodes to U+00E9, key 130, and the x stays untaken.
  const PipedCase cases[] = {
      {"nothing", "", utf8, true, 0, std::nullopt},
      {"ASCII", "ab", utf8, true, 1, 'a'},
      {"carriage return", "\r", utf8, false, 1, key::enter},
      {"e acute", "\xC3\xA9x", utf8, true, 2, 130},
      {"box drawing in three bytes", "\xE2\x95\x90", utf8, false, 3, 205},
      {"a character code page 437 lacks", "\xE2\x82\xAC", utf8, false, 3, std::nullopt},
      {"four bytes, and no code page 437 byte", "\xF0\x9F\x98\x80", utf8, false, 4, std::nullopt},
      {"half a character waits for the rest", "\xC3", utf8, true, 0, std::nullopt},
      {"two thirds of one wait too", "\xE2\x95", utf8, true, 0, std::nullopt},
      {"half a character at the end is a byte", "\xC3", utf8, false, 1, 0xC3},
      {"a lead byte before ASCII is a byte",
       "\xC3"
       "a",
       utf8, true, 1, 0xC3},
      {"a lone continuation byte", "\xA9", utf8, true, 1, 0xA9},
      {"an overlong form", "\xC0\xAF", utf8, true, 1, 0xC0},
      {"an overlong three-byte form", "\xE0\x80\xAF", utf8, true, 1, 0xE0},
      {"a surrogate", "\xED\xA0\x80", utf8, true, 1, 0xED},
      {"past U+10FFFF", "\xF4\x90\x80\x80", utf8, true, 1, 0xF4},
      {"never a lead byte", "\xFF", utf8, true, 1, 0xFF},
      {"bytes: every byte a key", "\xC3\xA9", bytes, true, 1, 0xC3},
      {"bytes: no waiting", "\xC3", bytes, true, 1, 0xC3},
  };
  for (const auto& c : cases) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    const PipedKey got = piped_key(bytes, c.text, c.more_may_come);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the name tells which
    // row failed.
    EXPECT_EQ(got.taken, c.taken) << c.name;
    EXPECT_EQ(got.key, c.key) << c.name;
  }
}

}  // namespace
}  // namespace tavrel
