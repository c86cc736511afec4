// The kernel with AVX2: 32 bytes a step. Commas become TABs with one compare and
// a blend, and every step is packed eight bytes at a time through a shuffle
// table indexed by the quote bits, with no branch on them: in an export about a
// third of the steps hold no quote, too irregularly for a branch that stores
// those whole to be predicted. A chunk with no quote at all is still stored
// whole, which keeps text without quotes near memory speed. (Two passes per
// L1-sized chunk, copying the runs between quotes, measured slower.)
// The functions carry target("avx2") rather than the file being built with
// -mavx2, so that no AVX2 code can leak into inline functions that callers on
// older CPUs would share.
#include "convert/kernel.hpp"
#include "convert/kernel_parts.hpp"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <array>

namespace tavrel::kernel_parts {
namespace {

constexpr std::size_t step = 32;
// Chosen by whether it holds a quote at all: four steps, a cache line or two.
constexpr std::size_t chunk = 4 * step;
constexpr std::uint8_t zero_lane = 0x80;  // a shuffle index with the top bit set yields 0

// For each pattern of quotes in eight bytes (bit j set: byte j is a quote), the
// positions of the kept bytes in order, counted from `first` within a 16-byte
// lane: 0 for its lower eight bytes, 8 for its upper eight.
constexpr std::array<std::uint64_t, 256> make_keep_table(unsigned first) {
  std::array<std::uint64_t, 256> table{};
  for (unsigned quotes = 0; quotes < 256; ++quotes) {
    std::uint64_t lanes = 0;
    unsigned kept = 0;
    for (unsigned j = 0; j < 8; ++j) {
      if (!(quotes >> j & 1)) lanes |= std::uint64_t{first + j} << (8 * kept++);
    }
    for (; kept < 8; ++kept) lanes |= std::uint64_t{zero_lane} << (8 * kept);
    table[quotes] = lanes;
  }
  return table;
}

alignas(64) constexpr auto keep_low = make_keep_table(0);
alignas(64) constexpr auto keep_high = make_keep_table(8);

// The shuffle that packs one 16-byte lane as two groups of eight.
__attribute__((target("avx2,popcnt"))) inline __m128i lane_order(unsigned quotes16) {
  const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&keep_low[quotes16 & 0xFF]));
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(low),
                                       reinterpret_cast<const double*>(&keep_high[quotes16 >> 8])));
}

__attribute__((target("avx2,popcnt"))) inline std::size_t kept(unsigned quotes8) {
  return 8 - static_cast<std::size_t>(__builtin_popcount(quotes8));
}

// Unaligned eight-byte stores of either half of a lane.
__attribute__((target("avx2,popcnt"))) inline void store_low8(std::uint8_t* to, __m128i bytes) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), bytes);
}

__attribute__((target("avx2,popcnt"))) inline void store_high8(std::uint8_t* to, __m128i bytes) {
  store_low8(to, _mm_unpackhi_epi64(bytes, bytes));
}

// Packs the kept bytes of 32 converted bytes to out, eight at a time; each store
// writes eight bytes and only the kept ones count.
__attribute__((target("avx2,popcnt"))) inline std::size_t pack32(__m256i bytes, unsigned quotes,
                                                                 std::uint8_t* out) {
  const __m256i order = _mm256_set_m128i(lane_order(quotes >> 16), lane_order(quotes & 0xFFFF));
  const __m256i packed = _mm256_shuffle_epi8(bytes, order);
  const __m128i low = _mm256_castsi256_si128(packed);
  const __m128i high = _mm256_extracti128_si256(packed, 1);
  std::size_t w = 0;
  store_low8(out, low);
  w += kept(quotes & 0xFF);
  store_high8(out + w, low);
  w += kept(quotes >> 8 & 0xFF);
  store_low8(out + w, high);
  w += kept(quotes >> 16 & 0xFF);
  store_high8(out + w, high);
  return w + kept(quotes >> 24);
}

}  // namespace

__attribute__((target("avx2,popcnt"))) std::size_t translate_avx2(const std::uint8_t* in,
                                                                  std::size_t n,
                                                                  std::uint8_t* out) {
  const __m256i commas = _mm256_set1_epi8(static_cast<char>(comma));
  const __m256i quotes = _mm256_set1_epi8(static_cast<char>(double_quote));
  const __m256i tabs = _mm256_set1_epi8(static_cast<char>(tab));
  std::size_t i = 0;
  std::size_t w = 0;
  // Every store ends within the 32 bytes of the step, so never past out + n.
  for (; n - i >= chunk; i += chunk) {
    __m256i bytes[chunk / step];
    __m256i any_quote = _mm256_setzero_si256();
    for (std::size_t k = 0; k < chunk / step; ++k) {
      bytes[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + k * step));
      any_quote = _mm256_or_si256(any_quote, _mm256_cmpeq_epi8(bytes[k], quotes));
    }
    if (_mm256_testz_si256(any_quote, any_quote)) {
      for (std::size_t k = 0; k < chunk / step; ++k, w += step) {
        const __m256i converted =
            _mm256_blendv_epi8(bytes[k], tabs, _mm256_cmpeq_epi8(bytes[k], commas));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + w), converted);
      }
      continue;
    }
    for (std::size_t k = 0; k < chunk / step; ++k) {
      const auto quote_bits =
          static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes[k], quotes)));
      const __m256i converted =
          _mm256_blendv_epi8(bytes[k], tabs, _mm256_cmpeq_epi8(bytes[k], commas));
      w += pack32(converted, quote_bits, out + w);
    }
  }
  return w + translate_scalar(in + i, n - i, out + w);
}

bool avx2_built() { return true; }

}  // namespace tavrel::kernel_parts

#else

namespace tavrel::kernel_parts {

std::size_t translate_avx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  return translate_portable(in, n, out);
}

bool avx2_built() { return false; }

}  // namespace tavrel::kernel_parts

#endif
