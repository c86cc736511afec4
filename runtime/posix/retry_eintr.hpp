// A system call made again for as long as a signal interrupts it: the program's
// handlers install without SA_RESTART, so that a key wait wakes for them.
#pragma once

#include <cerrno>

namespace tavrel {

template <class Call>
auto retry_eintr(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

}  // namespace tavrel
