// Runs the real binary as a child process with no controlling terminal, feeding
// its standard input and collecting its standard output and exit status.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/temp_folder.hpp"

namespace tavrel::testing {

struct ChildOptions {
  std::filesystem::path binary;          // empty: tavrel_binary()
  std::filesystem::path folder;          // the start folder: drive C:
  std::string keys;                      // piped to standard input
  bool close_stdin = false;              // start with standard input closed
  bool close_stdout = false;             // start with standard output closed
  std::vector<std::string> environment;  // extra NAME=value entries
  std::function<void()> in_child;        // runs in the child just before exec
  std::chrono::milliseconds timeout{30000};
};

struct ChildResult {
  int exit_code = -1;  // -1 when it ended by a signal
  int signal = 0;
  bool timed_out = false;
  std::string out;
  std::string err;
};

std::filesystem::path tavrel_binary();
ChildResult run_tavrel(const ChildOptions& options);

}  // namespace tavrel::testing
