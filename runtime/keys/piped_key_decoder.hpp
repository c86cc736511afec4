// Standard input as keys when it is not a console: each byte a key, or each
// UTF-8 character one. The same rule on every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "runtime/keys/key_codes.hpp"

namespace tavrel {

// How piped bytes are read: one key each, or as UTF-8 characters.
enum class PipedText { bytes, utf8 };

struct PipedKey {
  std::size_t taken = 0;       // bytes used; 0 when they begin a character not complete yet
  std::optional<KeyCode> key;  // nothing for a character code page 437 lacks
};

// The key at the front of piped bytes. In UTF-8 a whole character is one key,
// its code page 437 byte; a byte that does not begin a valid character is a key
// of its own. more_may_come: bytes that could still become a whole character
// wait for the rest instead (taken 0).
PipedKey piped_key(std::span<const std::uint8_t> bytes, PipedText text, bool more_may_come);

}  // namespace tavrel
