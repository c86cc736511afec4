// The kernel's shared frame: find the end mark first (memchr is the fastest scan
// there is), translate what lies before it, and pick the best version once.
#include "convert/kernel.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "convert/cpu_support.hpp"
#include "convert/kernel_shared.hpp"

namespace tavrel {
namespace {

using Translate = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint8_t*);

KernelResult up_to_end_mark(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                            Translate translate) {
  const std::size_t room = std::min(in.size(), out.size());
  if (room == 0) return {};
  const auto* mark = static_cast<const std::uint8_t*>(std::memchr(in.data(), end_mark, room));
  const std::size_t taken = mark ? static_cast<std::size_t>(mark - in.data()) : room;
  return {taken, translate(in.data(), taken, out.data()), mark != nullptr};
}

KernelResult convert_block_portable(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  return up_to_end_mark(in, out, kernel_shared::translate_portable);
}

// These two are only ever reached through the list, which holds each only where
// the CPU and the system can run it. The AVX2 pass finds the end mark in all but the last few
// bytes, or the few around it, and the frame finishes those with the reference.
KernelResult convert_block_avx2(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  const std::size_t room = std::min(in.size(), out.size());
  const auto bulk = kernel_shared::translate_avx2(in.data(), room, out.data());
  const KernelResult rest =
      up_to_end_mark(in.first(room).subspan(bulk.taken), out.subspan(bulk.written),
                     kernel_shared::translate_scalar);
  return {bulk.taken + rest.taken, bulk.written + rest.written, rest.stopped_at_1Ah};
}

KernelResult convert_block_avx512(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  return kernel_shared::translate_avx512(in.data(), std::min(in.size(), out.size()), out.data());
}

// Each version converts bytes and UTF-16 units alike, so that one choice of
// the CPU's best serves both kinds of source.
std::vector<KernelChoice> find_usable_kernels() {
  std::vector<KernelChoice> kernels{
      {"scalar", convert_block_scalar, convert_units_scalar},
      {"portable", convert_block_portable, kernel_shared::convert_units_portable}};
  const CpuSupport& cpu = cpu_support();
  if (kernel_shared::avx2_built() && cpu.avx2) {
    kernels.push_back({"avx2", convert_block_avx2, kernel_shared::convert_units_avx2});
  }
  if (kernel_shared::avx512_built() && cpu.avx512_vbmi2) {
    kernels.push_back({"avx512", convert_block_avx512, kernel_shared::convert_units_avx512});
  }
  return kernels;
}

}  // namespace

KernelResult convert_block_scalar(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  return up_to_end_mark(in, out, kernel_shared::translate_scalar);
}

std::span<const KernelChoice> usable_kernels() {
  static const std::vector<KernelChoice> kernels = find_usable_kernels();
  return kernels;
}

KernelResult convert_block(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  static const Kernel fastest = usable_kernels().back().run;
  return fastest(in, out);
}

KernelResult convert_units(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                           UnitOrder order) {
  static const UnitKernel fastest = usable_kernels().back().run_units;
  return fastest(in, out, order);
}

}  // namespace tavrel
