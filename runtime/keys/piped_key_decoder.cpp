// The UTF-8 of piped keys: a whole character is one key, its code page 437 byte.
#include "runtime/keys/piped_key_decoder.hpp"

#include "runtime/text/cp437.hpp"
#include "runtime/text/utf8.hpp"

namespace tavrel {
namespace {

PipedKey one_byte(std::uint8_t byte) { return {1, static_cast<KeyCode>(byte)}; }

}  // namespace

PipedKey piped_key(std::span<const std::uint8_t> bytes, PipedText text, bool more_may_come) {
  if (bytes.empty()) return {};
  const std::uint8_t first = bytes[0];
  if (text == PipedText::bytes || first < 0x80) return one_byte(first);
  const Utf8Char read = read_utf8(bytes);
  if (read.read == Utf8Read::cut_short && more_may_come) return {};
  if (read.read != Utf8Read::character) return one_byte(first);
  const auto byte = unicode_to_cp437(read.ch);
  return {read.length, byte ? std::optional<KeyCode>(*byte) : std::nullopt};
}

}  // namespace tavrel
