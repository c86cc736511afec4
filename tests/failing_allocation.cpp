// Linked into a test build of the program: operator new counts every
// allocation, and the one TAVREL_FAIL_ALLOCATION names (from 1) fails as if
// memory had run out; every other one goes through. With
// TAVREL_COUNT_ALLOCATIONS set, the count is written to standard error at exit.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> made{0};

// Read at the first allocation: getenv allocates nothing.
long fail_at() {
  static const long at = [] {
    const char* value = std::getenv("TAVREL_FAIL_ALLOCATION");
    return value ? std::atol(value) : 0L;
  }();
  return at;
}

bool fails_now() { return ++made == fail_at(); }

// As the library's own: a failure calls the new handler first, if there is one.
void* allocate(std::size_t size) {
  if (fails_now()) {
    if (const std::new_handler handler = std::get_new_handler()) handler();
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

struct CountAtExit {
  ~CountAtExit() {
    if (!std::getenv("TAVREL_COUNT_ALLOCATIONS")) return;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "allocations %ld\n", made.load());
    if (n > 0) [[maybe_unused]]
      ssize_t written = write(STDERR_FILENO, line, static_cast<std::size_t>(n));
  }
} count_at_exit;

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
