// The conversion kernel: one pass over a span of source bytes that turns commas
// into TABs, leaves out double quotes and keeps every other byte, stopping in
// front of the first 1Ah, where the source ends; and the same rule by 16-bit
// code unit for a source that starts with a UTF-16 byte-order mark. Pure
// functions over spans, so each version can be tested and timed on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/files/end_mark.hpp"

namespace tavrel {

inline constexpr std::uint8_t comma = 0x2C;
inline constexpr std::uint8_t tab = 0x09;
inline constexpr std::uint8_t double_quote = 0x22;

struct KernelResult {
  std::size_t taken = 0;        // source bytes used up, never the 1Ah or anything after it
  std::size_t written = 0;      // bytes of output produced, at the start of the output span
  bool stopped_at_1Ah = false;  // the source ends at in[taken]
  bool operator==(const KernelResult&) const = default;
};

// The output span should be at least as large as the input; a smaller one only
// limits how much is taken. Bytes of the output past `written` may be scribbled on.
// The output may also be the input itself, converted in place: every kernel
// stores only over bytes that it has already read.
using Kernel = KernelResult (*)(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// The byte rule as plainly as it can be written: the reference for the others.
KernelResult convert_block_scalar(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

// The two byte orders of a UTF-16 source, as its mark gives them: FF FE is
// little-endian, FE FF big-endian.
enum class UnitOrder { little_endian, big_endian };

// The rule by code unit: 002C becomes 0009, 0022 is left out, every other unit
// passes, and the source ends in front of the first 001A unit; a 1Ah byte that
// is half of another unit is no end. Counts are in bytes and always even: only
// whole units of the input and of the room are taken, so a last odd byte is
// left for the caller. The output may be the input itself (out.data() ==
// in.data()), since no unit is stored before it has been read.
using UnitKernel = KernelResult (*)(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                    UnitOrder order);

KernelResult convert_units_scalar(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                  UnitOrder order);

// One version of the kernel, for bytes and for units alike.
struct KernelChoice {
  std::string_view name;
  Kernel run;
  UnitKernel run_units;
};

// The kernels this machine can run, the reference first and the fastest last:
// "scalar"; "portable", laid out so that the compiler vectorises the runs without
// quotes; "avx2", 32 bytes a step, and "avx512" (VBMI2), 64 bytes a step,
// where the CPU and the operating system have them.
std::span<const KernelChoice> usable_kernels();

// The fastest usable kernel.
KernelResult convert_block(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
KernelResult convert_units(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                           UnitOrder order);

}  // namespace tavrel
