// The kernel with AVX2: 32 bytes a step. Commas become TABs with one compare and
// a blend, and each 16-byte lane is packed in one shuffle whose order comes from
// two small tables indexed by the quote bits, with no branch on them: in an
// export about a third of the steps hold no quote, too irregularly for a branch
// that stores those whole to be predicted. A chunk with no quote at all is still
// stored whole, which keeps text without quotes near memory speed, and the same
// pass looks for the end mark, so the frame has only the last few bytes to
// search. The other ways tried, and their figures, are in bench/RESULTS.md.
// The functions carry target("avx2") rather than the file being built with
// -mavx2, so that no AVX2 code can leak into inline functions that callers on
// older CPUs would share.
#include "convert/kernel.hpp"
#include "convert/kernel_shared.hpp"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <array>

namespace tavrel::kernel_shared {
namespace {

constexpr std::size_t step = 32;
constexpr std::size_t lane = 16;
// Chosen by whether it holds a quote or the end mark: four steps, two cache lines.
constexpr std::size_t chunk = 4 * step;

// For each pattern of quotes in eight bytes (bit j set: byte j is a quote), the
// positions of the kept bytes in order, counted from `first`, then zeros.
constexpr std::array<std::uint64_t, 256> make_keep_table(unsigned first) {
  std::array<std::uint64_t, 256> table{};
  for (unsigned quotes = 0; quotes < 256; ++quotes) {
    std::uint64_t positions = 0;
    unsigned kept = 0;
    for (unsigned j = 0; j < 8; ++j) {
      if (!(quotes >> j & 1)) positions |= std::uint64_t{first + j} << (8 * kept++);
    }
    table[quotes] = positions;
  }
  return table;
}

// The upper half's positions with eight zero bytes on either side: read sixteen
// bytes from `8 - k` into an entry and they arrive shifted up by k places, behind
// the k bytes the lower half keeps.
struct PaddedPositions {
  std::uint64_t zeros_before = 0;
  std::uint64_t positions = 0;
  std::uint64_t zeros_after = 0;
};

constexpr std::array<PaddedPositions, 256> make_upper_table() {
  const auto positions = make_keep_table(8);
  std::array<PaddedPositions, 256> table{};
  for (unsigned quotes = 0; quotes < 256; ++quotes) table[quotes].positions = positions[quotes];
  return table;
}

alignas(64) constexpr auto keep_lower = make_keep_table(0);
alignas(64) constexpr auto keep_upper = make_upper_table();

// The shuffle that packs one 16-byte lane: the lower half's kept bytes, then
// the upper half's right behind them. A zero past the kept ones picks byte 0,
// which is harmless: the next store covers it.
__attribute__((target("avx2,popcnt"))) inline __m128i lane_order(unsigned quotes16) {
  const unsigned lower_quotes = quotes16 & 0xFF;
  const __m128i lower =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&keep_lower[lower_quotes]));
  const auto* upper_entry = reinterpret_cast<const std::uint8_t*>(&keep_upper[quotes16 >> 8]);
  const __m128i upper = _mm_loadu_si128(
      reinterpret_cast<const __m128i*>(upper_entry + __builtin_popcount(lower_quotes)));
  return _mm_or_si128(lower, upper);
}

// Packs the kept bytes of 32 converted bytes to out, a lane a store; each store
// writes sixteen bytes and only the kept ones count. The count returned is one
// popcount of the whole step, so that the next step's position waits on nothing
// else.
__attribute__((target("avx2,popcnt"))) inline std::size_t pack32(__m256i bytes, unsigned quotes,
                                                                 std::uint8_t* out) {
  const __m256i order = _mm256_set_m128i(lane_order(quotes >> 16), lane_order(quotes & 0xFFFF));
  const __m256i packed = _mm256_shuffle_epi8(bytes, order);
  const std::size_t upper_at = lane - static_cast<std::size_t>(__builtin_popcount(quotes & 0xFFFF));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + upper_at), _mm256_extracti128_si256(packed, 1));
  return step - static_cast<std::size_t>(__builtin_popcount(quotes));
}

}  // namespace

__attribute__((target("avx2,popcnt"))) Stretch translate_avx2(const std::uint8_t* in, std::size_t n,
                                                              std::uint8_t* out) {
  const __m256i commas = _mm256_set1_epi8(static_cast<char>(comma));
  const __m256i quotes = _mm256_set1_epi8(static_cast<char>(double_quote));
  const __m256i tabs = _mm256_set1_epi8(static_cast<char>(tab));
  const __m256i marks = _mm256_set1_epi8(static_cast<char>(end_mark));
  std::size_t i = 0;
  std::size_t w = 0;
  // Every store ends within the 32 bytes of its step, so never past out + n, and
  // never past in + i + 32 either.
  for (; n - i >= chunk; i += chunk) {
    __m256i bytes[chunk / step];
    __m256i quote_at[chunk / step];
    __m256i any_quote = _mm256_setzero_si256();
    __m256i any_mark = _mm256_setzero_si256();
    for (std::size_t k = 0; k < chunk / step; ++k) {
      bytes[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + k * step));
      quote_at[k] = _mm256_cmpeq_epi8(bytes[k], quotes);
      any_quote = _mm256_or_si256(any_quote, quote_at[k]);
      any_mark = _mm256_or_si256(any_mark, _mm256_cmpeq_epi8(bytes[k], marks));
    }
    if (!_mm256_testz_si256(any_mark, any_mark)) break;  // the frame goes on from here
    if (_mm256_testz_si256(any_quote, any_quote)) {
      for (std::size_t k = 0; k < chunk / step; ++k, w += step) {
        const __m256i converted =
            _mm256_blendv_epi8(bytes[k], tabs, _mm256_cmpeq_epi8(bytes[k], commas));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + w), converted);
      }
      continue;
    }
    for (std::size_t k = 0; k < chunk / step; ++k) {
      const auto quote_bits = static_cast<unsigned>(_mm256_movemask_epi8(quote_at[k]));
      const __m256i converted =
          _mm256_blendv_epi8(bytes[k], tabs, _mm256_cmpeq_epi8(bytes[k], commas));
      w += pack32(converted, quote_bits, out + w);
    }
  }
  return {i, w};
}

bool avx2_built() { return true; }

}  // namespace tavrel::kernel_shared

#else

namespace tavrel::kernel_shared {

Stretch translate_avx2(const std::uint8_t*, std::size_t, std::uint8_t*) { return {}; }

bool avx2_built() { return false; }

}  // namespace tavrel::kernel_shared

#endif
