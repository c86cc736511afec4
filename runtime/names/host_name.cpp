// Host spellings of names, from the code page 437 glyph table.
#include "runtime/names/host_name.hpp"

#include <cstdint>

#include "runtime/text/cp437.hpp"

namespace tavrel {

std::string host_spelling(std::string_view component) {
  std::string spelled;
  spelled.reserve(component.size());
  for (char c : component) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Below 80h the glyph table has pictures for control bytes; a name keeps them as bytes.
    if (byte < 0x80) {
      spelled += c;
    } else {
      append_utf8(spelled, cp437_to_unicode(byte));
    }
  }
  return spelled;
}

}  // namespace tavrel
