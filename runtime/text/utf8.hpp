// Reading UTF-8 one character at a time, strictly: overlong forms, surrogates
// and values past U+10FFFF are no characters. Piped keys, host names and the
// text on its way out share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tavrel {

enum class Utf8Read {
  character,  // a whole, valid character
  invalid,    // the first byte begins no valid character
  cut_short,  // a valid beginning, but the bytes end before the character does
};

struct Utf8Char {
  Utf8Read read = Utf8Read::invalid;
  char32_t ch = 0;
  std::size_t length = 0;  // bytes of the character, when it is one
};

// The character at the front of bytes, which are not empty.
Utf8Char read_utf8(std::span<const std::uint8_t> bytes);

// One step of a walk over text: a whole character, or a byte that begins none,
// whose read is then not a character, its ch that byte and its length 1.
struct Utf8Step {
  Utf8Char read;
  std::string_view bytes;  // the step's own bytes
  bool is_character() const { return read.read == Utf8Read::character; }
};

// The walk itself, the one every reader of UTF-8 text goes by:
// for (const Utf8Step& step : utf8_steps(text)) ...
class Utf8Steps {
 public:
  explicit Utf8Steps(std::string_view text) : text_(text) {}

  class Iterator {
   public:
    Iterator(std::string_view text, std::size_t at) : text_(text), at_(at) { read(); }
    const Utf8Step& operator*() const { return step_; }
    Iterator& operator++() {
      at_ += step_.bytes.size();
      read();
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    void read() {
      if (at_ >= text_.size()) return;
      const auto* data = reinterpret_cast<const std::uint8_t*>(text_.data()) + at_;
      Utf8Char ch = read_utf8({data, text_.size() - at_});
      if (ch.read != Utf8Read::character) ch = {ch.read, data[0], 1};
      step_ = {ch, text_.substr(at_, ch.length)};
    }

    std::string_view text_;
    std::size_t at_;
    Utf8Step step_;
  };

  Iterator begin() const { return {text_, 0}; }
  Iterator end() const { return {text_, text_.size()}; }

 private:
  std::string_view text_;
};

inline Utf8Steps utf8_steps(std::string_view text) { return Utf8Steps(text); }

}  // namespace tavrel
