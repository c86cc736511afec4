// The UTF-16 kernel with AVX-512 VBMI2: 32 units a step. Commas become TABs by
// a masked move of 16-bit lanes, the quotes are dropped by one vpcompressw
// into a register, and the 001A unit is found by the same pass: the last step,
// short or holding it, is done with masked loads and stores, so no byte before
// or after the spans is touched and the frame has nothing left to finish.
// As in the byte version, the functions carry their target themselves.
#include "convert/kernel.hpp"
#include "convert/kernel_shared.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>

namespace tavrel::kernel_shared {
namespace {

constexpr std::size_t unit = 2;
constexpr std::size_t step = 64;  // bytes: 32 units
constexpr std::size_t chunk = 4 * step;

#define TAVREL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt")))

struct Units {
  __m512i commas;
  __m512i quotes;
  __m512i tabs;
  __m512i marks;
};

TAVREL_AVX512 inline __mmask32 first_units(std::size_t count) {
  return _bzhi_u32(~0U, static_cast<unsigned>(count));
}

TAVREL_AVX512 inline __m512i converted(const Units& u, __m512i units) {
  return _mm512_mask_mov_epi16(units, _mm512_cmpeq_epi16_mask(units, u.commas), u.tabs);
}

// One whole step to out, which has room for 64 bytes: only the kept units count.
TAVREL_AVX512 inline std::size_t pack64(const Units& u, __m512i units, std::uint8_t* out) {
  const __mmask32 keep = _mm512_cmpneq_epi16_mask(units, u.quotes);
  _mm512_storeu_si512(out, _mm512_maskz_compress_epi16(keep, converted(u, units)));
  return unit * static_cast<std::size_t>(_mm_popcnt_u32(keep));
}

// The last step: fewer than 32 units, or 32 that hold the end mark.
TAVREL_AVX512 inline KernelResult last_step(const Units& u, const std::uint8_t* in,
                                            std::size_t units, std::uint8_t* out) {
  const __mmask32 present = first_units(units);
  const __m512i loaded = _mm512_maskz_loadu_epi16(present, in);
  const __mmask32 mark = _mm512_mask_cmpeq_epi16_mask(present, loaded, u.marks);
  const std::size_t taken = mark ? _tzcnt_u32(mark) : units;
  const __mmask32 keep = _mm512_mask_cmpneq_epi16_mask(first_units(taken), loaded, u.quotes);
  const auto kept = static_cast<std::size_t>(_mm_popcnt_u32(keep));
  _mm512_mask_storeu_epi16(out, first_units(kept),
                           _mm512_maskz_compress_epi16(keep, converted(u, loaded)));
  return {unit * taken, unit * kept, mark != 0};
}

}  // namespace

TAVREL_AVX512 KernelResult translate_units_avx512(const std::uint8_t* in, std::size_t n,
                                                  std::uint8_t* out, UnitOrder order) {
  const UnitValues v = unit_values(order);
  const Units u{_mm512_set1_epi16(static_cast<short>(v.comma)),
                _mm512_set1_epi16(static_cast<short>(v.quote)),
                _mm512_set1_epi16(static_cast<short>(v.tab)),
                _mm512_set1_epi16(static_cast<short>(v.mark))};
  std::size_t i = 0;
  std::size_t w = 0;
  // A whole step's store at out + w ends by out + i + 64, since w <= i: inside
  // the room, which is n, and over no byte that is not loaded yet.
  for (; n - i >= chunk; i += chunk) {
    __m512i units[chunk / step];
    __mmask32 any_mark = 0;
    for (std::size_t k = 0; k < chunk / step; ++k) {
      units[k] = _mm512_loadu_si512(in + i + k * step);
      any_mark |= _mm512_cmpeq_epi16_mask(units[k], u.marks);
    }
    if (any_mark != 0) break;
    for (std::size_t k = 0; k < chunk / step; ++k) w += pack64(u, units[k], out + w);
  }
  for (; n - i > step; i += step) {
    const __m512i units = _mm512_loadu_si512(in + i);
    if (_mm512_cmpeq_epi16_mask(units, u.marks) != 0) break;
    w += pack64(u, units, out + w);
  }
  const KernelResult last = last_step(u, in + i, std::min(n - i, step) / unit, out + w);
  return {i + last.taken, w + last.written, last.stopped_at_1Ah};
}

}  // namespace tavrel::kernel_shared

#else

namespace tavrel::kernel_shared {

KernelResult translate_units_avx512(const std::uint8_t*, std::size_t, std::uint8_t*, UnitOrder) {
  return {};
}

}  // namespace tavrel::kernel_shared

#endif
