// The UTF-8 lead bytes as one table.
#include "runtime/text/utf8.hpp"

namespace tavrel {
namespace {

// The first byte of a UTF-8 character longer than one byte: how long it is and
// which second bytes it allows (the rest take 80h to BFh).
struct Utf8Lead {
  std::uint8_t first, last;
  std::size_t length;
  std::uint8_t second_low, second_high;
};

constexpr Utf8Lead utf8_leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

const Utf8Lead* utf8_lead(std::uint8_t byte) {
  for (const auto& lead : utf8_leads) {
    if (byte >= lead.first && byte <= lead.last) return &lead;
  }
  return nullptr;
}

}  // namespace

Utf8Char read_utf8(std::span<const std::uint8_t> bytes) {
  const std::uint8_t first = bytes[0];
  if (first < 0x80) return {Utf8Read::character, first, 1};
  const Utf8Lead* lead = utf8_lead(first);
  if (!lead) return {};
  char32_t ch = first & (0x7F >> lead->length);
  for (std::size_t i = 1; i < lead->length; ++i) {
    if (i == bytes.size()) return {Utf8Read::cut_short};
    const std::uint8_t low = i == 1 ? lead->second_low : 0x80;
    const std::uint8_t high = i == 1 ? lead->second_high : 0xBF;
    if (bytes[i] < low || bytes[i] > high) return {};
    ch = (ch << 6) | (bytes[i] & 0x3F);
  }
  return {Utf8Read::character, ch, lead->length};
}

}  // namespace tavrel
