// The UTF-16 kernel in portable code: the plain reference loop, a unit's two
// bytes taken apart by the order, and a version that loads each unit as one
// 16-bit number, shaped as the byte one is so that the compiler's vectoriser
// takes the runs that hold no quote.
#include <bit>
#include <cstring>

#include "convert/kernel.hpp"
#include "convert/kernel_shared.hpp"

namespace tavrel::kernel_shared {
namespace {

constexpr std::size_t unit = 2;
// 32 units: as long as the byte version's run in bytes, and for the same reasons.
constexpr std::size_t run_length = 64;

constexpr std::uint16_t swapped(std::uint16_t value) {
  return static_cast<std::uint16_t>(value << 8 | value >> 8);
}

std::uint16_t load(const std::uint8_t* at) {
  std::uint16_t value;
  std::memcpy(&value, at, unit);
  return value;
}

void store(std::uint8_t* at, std::uint16_t value) { std::memcpy(at, &value, unit); }

// Arithmetic rather than a choice, as in the byte version.
std::uint16_t translated(const UnitValues& v, std::uint16_t value) {
  return static_cast<std::uint16_t>(value ^ ((value == v.comma) * (v.comma ^ v.tab)));
}

bool holds_quote(const UnitValues& v, const std::uint8_t* in) {
  // An OR of whole units rather than of flags: that is what vectorises.
  std::uint16_t any = 0;
  for (std::size_t i = 0; i < run_length; i += unit) {
    any |= static_cast<std::uint16_t>(load(in + i) == v.quote);
  }
  return any != 0;
}

void translate_run(const UnitValues& v, const std::uint8_t* in, std::uint8_t* out) {
  for (std::size_t i = 0; i < run_length; i += unit) store(out + i, translated(v, load(in + i)));
}

// Every unit is stored and the position only moves on for a kept one.
std::size_t translate_branchless(const UnitValues& v, const std::uint8_t* in, std::size_t n,
                                 std::uint8_t* out) {
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; i += unit) {
    const std::uint16_t value = load(in + i);
    store(out + w, translated(v, value));
    w += unit * (value != v.quote);
  }
  return w;
}

}  // namespace

UnitValues unit_values(UnitOrder order) {
  const bool native =
      (order == UnitOrder::little_endian) == (std::endian::native == std::endian::little);
  const auto as_loaded = [native](std::uint16_t value) { return native ? value : swapped(value); };
  return {as_loaded(comma), as_loaded(tab), as_loaded(double_quote), as_loaded(end_mark)};
}

std::size_t translate_units_scalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                   UnitOrder order) {
  // Where the low byte of a unit lies, and its high byte.
  const std::size_t low = order == UnitOrder::little_endian ? 0 : 1;
  const std::size_t high = 1 - low;
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; i += unit) {
    std::uint8_t low_byte = in[i + low];
    const std::uint8_t high_byte = in[i + high];
    if (high_byte == 0 && low_byte == comma) low_byte = tab;
    if (high_byte == 0 && low_byte == double_quote) continue;
    out[w + low] = low_byte;
    out[w + high] = high_byte;
    w += unit;
  }
  return w;
}

std::size_t translate_units_portable(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                     UnitOrder order) {
  const UnitValues v = unit_values(order);
  std::size_t i = 0;
  std::size_t w = 0;
  for (; n - i >= run_length; i += run_length) {
    if (holds_quote(v, in + i)) {
      w += translate_branchless(v, in + i, run_length, out + w);
    } else {
      translate_run(v, in + i, out + w);
      w += run_length;
    }
  }
  return w + translate_branchless(v, in + i, n - i, out + w);
}

}  // namespace tavrel::kernel_shared
