// For tests: waiting for a state by looking at it again and again, never by
// sleeping a guessed time.
#pragma once

#include <chrono>
#include <thread>

namespace tavrel::testing {

// Looks at done() every few milliseconds until it holds or time has passed;
// whether it held, looked at once more at the deadline.
template <class Condition>
bool poll_until(Condition done, std::chrono::milliseconds time = std::chrono::seconds(10),
                std::chrono::milliseconds every = std::chrono::milliseconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(every);
  }
  return done();
}

}  // namespace tavrel::testing
