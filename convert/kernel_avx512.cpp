// The kernel with AVX-512 VBMI2: 64 bytes a step. Commas become TABs by a masked
// move, the quotes are dropped by one vpcompressb into a register (the form that
// stores to memory is many times slower on some CPUs), and the end mark is found
// by the same pass: the last step, short or holding the 1Ah, is done with masked
// loads and stores, so no byte before or after the spans is touched and the
// frame has nothing left to finish.
// As in the AVX2 file, the functions carry their target themselves.
#include "convert/kernel.hpp"
#include "convert/kernel_shared.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>

namespace tavrel::kernel_shared {
namespace {

constexpr std::size_t step = 64;
// Looked at for the end mark as one: four steps, four cache lines.
constexpr std::size_t chunk = 4 * step;

#define TAVREL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt")))

// The bytes that matter, each in every place of a vector.
struct Bytes {
  __m512i commas;
  __m512i quotes;
  __m512i tabs;
  __m512i marks;
};

TAVREL_AVX512 inline __m512i converted(const Bytes& b, __m512i bytes) {
  return _mm512_mask_mov_epi8(bytes, _mm512_cmpeq_epi8_mask(bytes, b.commas), b.tabs);
}

// One whole step to out, which has room for 64 bytes: only the kept ones count.
TAVREL_AVX512 inline std::size_t pack64(const Bytes& b, __m512i bytes, std::uint8_t* out) {
  const __mmask64 keep = _mm512_cmpneq_epi8_mask(bytes, b.quotes);
  _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, converted(b, bytes)));
  return static_cast<std::size_t>(_mm_popcnt_u64(keep));
}

// The last step: fewer than 64 bytes, or 64 that hold the end mark.
TAVREL_AVX512 inline KernelResult last_step(const Bytes& b, const std::uint8_t* in, std::size_t n,
                                            std::uint8_t* out) {
  const __mmask64 present = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(n));
  const __m512i bytes = _mm512_maskz_loadu_epi8(present, in);
  const __mmask64 mark = _mm512_mask_cmpeq_epi8_mask(present, bytes, b.marks);
  const std::size_t taken = mark ? _tzcnt_u64(mark) : n;
  const __mmask64 keep = _mm512_mask_cmpneq_epi8_mask(
      _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(taken)), bytes, b.quotes);
  const auto kept = static_cast<std::size_t>(_mm_popcnt_u64(keep));
  _mm512_mask_storeu_epi8(out, _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(kept)),
                          _mm512_maskz_compress_epi8(keep, converted(b, bytes)));
  return {taken, kept, mark != 0};
}

}  // namespace

TAVREL_AVX512 KernelResult translate_avx512(const std::uint8_t* in, std::size_t n,
                                            std::uint8_t* out) {
  const Bytes b{
      _mm512_set1_epi8(static_cast<char>(comma)), _mm512_set1_epi8(static_cast<char>(double_quote)),
      _mm512_set1_epi8(static_cast<char>(tab)), _mm512_set1_epi8(static_cast<char>(end_mark))};
  std::size_t i = 0;
  std::size_t w = 0;
  // A whole step's store at out + w ends by out + i + 64, since w <= i: inside
  // the room, which is n.
  for (; n - i >= chunk; i += chunk) {
    __m512i bytes[chunk / step];
    __mmask64 any_mark = 0;
    for (std::size_t k = 0; k < chunk / step; ++k) {
      bytes[k] = _mm512_loadu_si512(in + i + k * step);
      any_mark |= _mm512_cmpeq_epi8_mask(bytes[k], b.marks);
    }
    if (any_mark != 0) break;
    for (std::size_t k = 0; k < chunk / step; ++k) w += pack64(b, bytes[k], out + w);
  }
  for (; n - i > step; i += step) {
    const __m512i bytes = _mm512_loadu_si512(in + i);
    if (_mm512_cmpeq_epi8_mask(bytes, b.marks) != 0) break;
    w += pack64(b, bytes, out + w);
  }
  const KernelResult last = last_step(b, in + i, std::min(n - i, step), out + w);
  return {i + last.taken, w + last.written, last.stopped_at_1Ah};
}

bool avx512_built() { return true; }

}  // namespace tavrel::kernel_shared

#else

namespace tavrel::kernel_shared {

KernelResult translate_avx512(const std::uint8_t*, std::size_t, std::uint8_t*) { return {}; }

bool avx512_built() { return false; }

}  // namespace tavrel::kernel_shared

#endif
