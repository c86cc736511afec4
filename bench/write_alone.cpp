// The floor of a large conversion: the output's bytes written from memory into
// a fresh file, as the program writes them (128 KiB a write), with nothing read
// and nothing converted. The output repeats a pattern file, mapped and in memory
// before the first write, up to the length asked.
//   write_alone PATTERN LENGTH OUTPUT
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: write_alone PATTERN LENGTH OUTPUT\n", stderr);
    return 2;
  }
  const int pattern_fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (pattern_fd < 0 || fstat(pattern_fd, &info) != 0 || info.st_size == 0) return 1;
  const auto period = static_cast<std::size_t>(info.st_size);
  void* mapped = mmap(nullptr, period, PROT_READ, MAP_PRIVATE | MAP_POPULATE, pattern_fd, 0);
  if (mapped == MAP_FAILED) return 1;
  const auto* pattern = static_cast<const char*>(mapped);
  const int out = open(argv[3], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return 1;
  constexpr std::size_t piece = std::size_t{128} << 10;
  std::size_t left = std::strtoull(argv[2], nullptr, 10);
  for (std::size_t at = 0; left > 0;) {
    const std::size_t take = std::min({piece, left, period - at});
    const ssize_t written = write(out, pattern + at, take);
    if (written <= 0) return 1;
    left -= static_cast<std::size_t>(written);
    at = (at + static_cast<std::size_t>(written)) % period;
  }
  return close(out) == 0 ? 0 : 1;
}
