// The file table's buffers: from the free store, or for a whole source read at
// once a mapping the kernel may back with one big page instead of small fresh ones.
#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "runtime/host/host_files.hpp"

namespace tavrel {
namespace {

// The big page of x86-64 (and the 4 KiB-page builds of other CPUs); where the
// kernel has none of that size, or gives none, the mapping takes small pages.
constexpr std::size_t big_page = std::size_t{2} << 20;
// Measured on tmpfs: a whole source of 512 KiB read into one big page was
// converted sooner than in small fresh pages, one of 256 KiB was not.
constexpr std::size_t smallest_mapped = big_page / 4;

std::size_t whole_big_pages(std::size_t size) {
  return (size + big_page - 1) / big_page * big_page;
}

// Mapped whole big pages on a big page's boundary: more is mapped, and what
// lies on either side of the aligned part goes again.
std::uint8_t* map_big_pages(std::size_t mapped) {
  void* wide =
      mmap(nullptr, mapped + big_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (wide == MAP_FAILED) return nullptr;
  auto* start = static_cast<std::uint8_t*>(wide);
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(start);
  const std::size_t before = (big_page - at % big_page) % big_page;
  if (before != 0) munmap(start, before);
  munmap(start + before + mapped, big_page - before);
  // Only a hint: without it the same mapping takes small pages.
  madvise(start + before, mapped, MADV_HUGEPAGE);
  return start + before;
}

}  // namespace

void BufferRelease::operator()(std::uint8_t* bytes) const {
  if (mapped == 0) {
    delete[] bytes;
  } else {
    munmap(bytes, mapped);
  }
}

BlockBuffer new_block_buffer(std::size_t size, bool filled_once) {
  if (!filled_once || size < smallest_mapped) {
    return BlockBuffer(new (std::nothrow) std::uint8_t[size]);
  }
  const std::size_t mapped = whole_big_pages(size);
  // The wider mapping may be refused where the buffer alone would not be.
  std::uint8_t* bytes = map_big_pages(mapped);
  if (!bytes) return BlockBuffer(new (std::nothrow) std::uint8_t[size]);
  return BlockBuffer(bytes, BufferRelease{mapped});
}

}  // namespace tavrel
