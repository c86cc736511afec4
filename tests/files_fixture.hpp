// For the file table's tests on every host: a fresh folder as the start folder
// with a table over it, the failure an action raised, a wait for what a writer
// thread does, and bytes whose blocks show when they come out of order.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/files/files.hpp"
#include "tests/ending_of.hpp"
#include "tests/poll_until.hpp"
#include "tests/start_folder.hpp"
#include "tests/temp_folder.hpp"

namespace tavrel::testing {

// Polls until the condition holds or a generous deadline passes; true if it held.
inline bool eventually(const std::function<bool()>& condition) {
  return poll_until(condition, std::chrono::seconds(10), std::chrono::milliseconds(1));
}

// Every byte value but 1Ah, so a reader never stops early. Its period is not a
// divisor of the block size, so blocks out of order show.
inline std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>((i * 7 + i / 251) % 256);
    bytes[i] = static_cast<char>(b == 0x1A ? 0x1B : b);
  }
  return bytes;
}

class FilesTest : public ::testing::Test {
 protected:
  TempFolder folder;
  FileTable files{start_folder(folder)};
};

}  // namespace tavrel::testing
