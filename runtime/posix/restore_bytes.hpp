// The bytes that put the terminal back, and the final picture among them,
// printed on the normal screen in the glyphs the model was drawn in.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "runtime/posix/glyph_fallbacks.hpp"
#include "runtime/screen/console.hpp"

namespace tavrel {

// The bytes that put the terminal back, in room of their own: putting it back
// is a closing step, so it allocates nothing and happens also when memory has
// run out. The room holds 25 rows of 80 cells of up to three bytes each, and
// the sequences that go before them.
class RestoreBytes {
 public:
  void add(std::string_view bytes) {
    const std::size_t n = std::min(bytes.size(), room_.size() - size_);
    std::copy_n(bytes.data(), n, room_.data() + size_);
    size_ += n;
  }
  std::string_view view() const { return {room_.data(), size_}; }

 private:
  std::array<char, 8192> room_{};
  std::size_t size_ = 0;
};

// Rows 1 to the last that shows anything, each without its trailing blanks.
void print_picture(const GlyphTable& glyphs, const Console& con, RestoreBytes& out);

}  // namespace tavrel
