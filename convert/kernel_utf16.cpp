// The frame of the UTF-16 kernels, as kernel.cpp is for the byte ones: find the
// first 001A unit, translate the whole units in front of it. memchr finds each
// 1Ah byte fast; one that is the other half of a unit (the 1A of U+011A) is
// passed over.
#include <algorithm>
#include <cstring>

#include "convert/kernel.hpp"
#include "convert/kernel_shared.hpp"

namespace tavrel {
namespace {

using TranslateUnits = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint8_t*, UnitOrder);

// The whole units that both the input and the room hold, in bytes.
std::size_t unit_room(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  return std::min(in.size(), out.size()) & ~std::size_t{1};
}

// Where the first 001A unit of in[0, n) starts (n even), or n.
std::size_t end_mark_unit(const std::uint8_t* in, std::size_t n, UnitOrder order) {
  // The 1Ah of a 001A unit is its first byte in little-endian order, its second in big-endian.
  const std::size_t mark_half = order == UnitOrder::little_endian ? 0 : 1;
  for (std::size_t from = 0; from < n;) {
    const auto* found =
        static_cast<const std::uint8_t*>(std::memchr(in + from, end_mark, n - from));
    if (found == nullptr) return n;
    const auto at = static_cast<std::size_t>(found - in);
    if ((at & 1) == mark_half && in[at ^ 1] == 0) return at & ~std::size_t{1};
    from = at + 1;
  }
  return n;
}

KernelResult units_up_to_end_mark(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                  UnitOrder order, TranslateUnits translate) {
  const std::size_t room = unit_room(in, out);
  const std::size_t taken = end_mark_unit(in.data(), room, order);
  return {taken, translate(in.data(), taken, out.data(), order), taken < room};
}

}  // namespace

KernelResult convert_units_scalar(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                  UnitOrder order) {
  return units_up_to_end_mark(in, out, order, kernel_shared::translate_units_scalar);
}

namespace kernel_shared {

KernelResult convert_units_portable(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                    UnitOrder order) {
  return units_up_to_end_mark(in, out, order, translate_units_portable);
}

// As for bytes, the AVX2 pass leaves the last few units, or the few around the
// end mark, to the frame, and the AVX-512 one does everything itself.
KernelResult convert_units_avx2(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                UnitOrder order) {
  const std::size_t room = unit_room(in, out);
  const Stretch bulk = translate_units_avx2(in.data(), room, out.data(), order);
  const KernelResult rest = units_up_to_end_mark(
      in.first(room).subspan(bulk.taken), out.subspan(bulk.written), order, translate_units_scalar);
  return {bulk.taken + rest.taken, bulk.written + rest.written, rest.stopped_at_1Ah};
}

KernelResult convert_units_avx512(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                  UnitOrder order) {
  return translate_units_avx512(in.data(), unit_room(in, out), out.data(), order);
}

}  // namespace kernel_shared
}  // namespace tavrel
