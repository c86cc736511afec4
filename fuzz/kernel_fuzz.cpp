// Any bytes through every usable kernel, cut into blocks at places the fuzzer
// picks, against the byte-by-byte rule written out here once more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "convert/kernel.hpp"

namespace {

std::vector<std::uint8_t> byte_by_byte(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
    if (data[i] == ',') out.push_back('\t');
    else if (data[i] != '"') out.push_back(data[i]);
  }
  return out;
}

// Feeds the input in blocks of the given size, as the engine does.
std::vector<std::uint8_t> in_blocks(tavrel::Kernel kernel, const std::uint8_t* data,
                                    std::size_t size, std::size_t block) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> room(block);
  for (std::size_t at = 0; at < size;) {
    const std::size_t n = std::min(block, size - at);
    const auto r = kernel({data + at, n}, room);
    if (r.taken > n || r.written > r.taken) std::abort();
    out.insert(out.end(), room.begin(), room.begin() + static_cast<std::ptrdiff_t>(r.written));
    at += r.taken;
    if (r.stopped_at_1Ah) {
      if (data[at] != 0x1A) std::abort();
      break;
    }
    if (r.taken != n) std::abort();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the block size, the rest is the source.
  const std::size_t block = 1 + data[0] % 97;
  ++data;
  --size;
  const auto expected = byte_by_byte(data, size);
  for (const auto& choice : tavrel::usable_kernels()) {
    if (in_blocks(choice.run, data, size, block) != expected) std::abort();
    if (in_blocks(choice.run, data, size, size ? size : 1) != expected) std::abort();
  }
  return 0;
}
