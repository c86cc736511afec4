// The kernel in portable code: the plain reference loop, and a version shaped so
// that the compiler's vectoriser takes the runs that hold no quote, while the
// runs with quotes go eight bytes at a time through one 64-bit word.
#include <bit>
#include <cstring>

#include "convert/kernel.hpp"
#include "convert/kernel_shared.hpp"

namespace tavrel::kernel_shared {
namespace {

// Long enough to pay for the quote scan, short enough that one quote does not
// send many bytes down the slower path.
constexpr std::size_t run_length = 64;
constexpr std::size_t word_length = 8;

constexpr std::uint64_t every_byte = 0x0101010101010101;
constexpr std::uint64_t top_bits = 0x8080808080808080;
constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7F;

// Arithmetic rather than a choice, so that the compiler emits no branch for it:
// commas come too irregularly to predict.
std::uint8_t translated(std::uint8_t byte) {
  return static_cast<std::uint8_t>(byte ^ ((byte == comma) * (comma ^ tab)));
}

// The top bit of each byte of the word that equals `byte`. Exact for every
// byte: no carry runs from one byte into the next.
std::uint64_t bytes_equal(std::uint64_t word, std::uint8_t byte) {
  const std::uint64_t diff = word ^ (every_byte * byte);
  return ~(((diff & low_bits) + low_bits) | diff) & top_bits;
}

bool holds_quote(const std::uint8_t* in) {
  // An OR over the whole run rather than an early exit: that is what vectorises.
  std::uint8_t any = 0;
  for (std::size_t i = 0; i < run_length; ++i) any |= in[i] == double_quote;
  return any != 0;
}

void translate_run(const std::uint8_t* in, std::uint8_t* out) {
  for (std::size_t i = 0; i < run_length; ++i) out[i] = translated(in[i]);
}

// Every byte is stored and the position only moves on for a kept one: no
// branch for the quote to mispredict.
std::size_t translate_branchless(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    out[w] = translated(in[i]);
    w += in[i] != double_quote;
  }
  return w;
}

// Byte j of a word is bits 8j to 8j+7 only where words are little-endian.
std::size_t translate_words(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  if constexpr (std::endian::native != std::endian::little) {
    return translate_branchless(in, n, out);
  }
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; i += word_length) {
    std::uint64_t word;
    std::memcpy(&word, in + i, word_length);
    word ^= (bytes_equal(word, comma) >> 7) * (comma ^ tab);
    const std::uint64_t quotes = bytes_equal(word, double_quote);
    if (quotes == 0) {
      std::memcpy(out + w, &word, word_length);
      w += word_length;
      continue;
    }
    for (std::size_t j = 0; j < word_length; ++j) {
      out[w] = static_cast<std::uint8_t>(word >> (8 * j));
      w += ((quotes >> (8 * j + 7)) & 1) ^ 1;
    }
  }
  return w;
}

}  // namespace

std::size_t translate_scalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t byte = in[i];
    if (byte == comma) byte = tab;
    if (byte != double_quote) out[w++] = byte;
  }
  return w;
}

std::size_t translate_portable(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  std::size_t i = 0;
  std::size_t w = 0;
  for (; n - i >= run_length; i += run_length) {
    if (holds_quote(in + i)) {
      w += translate_words(in + i, run_length, out + w);
    } else {
      translate_run(in + i, out + w);
      w += run_length;
    }
  }
  return w + translate_branchless(in + i, n - i, out + w);
}

}  // namespace tavrel::kernel_shared
