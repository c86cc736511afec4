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

// The binary the tests run: the one the build made, named by TAVREL_BINARY.
std::filesystem::path tavrel_binary();

struct ChildOptions {
  std::filesystem::path folder;          // the start folder: drive C:
  std::string keys;                      // piped to standard input
  bool close_stdin = false;              // start with standard input closed
  bool close_stdout = false;             // start with standard output closed
  std::vector<std::string> environment;  // extra NAME=value entries
  std::function<void()> in_child;        // runs in the child just before exec
  std::chrono::milliseconds timeout{30000};

  // What is run: a test that drops its privileges runs a copy it can reach.
  std::filesystem::path binary = tavrel_binary();
  std::vector<std::string> arguments;  // after the program's name
};

struct ChildResult {
  int exit_code = -1;  // -1 when it ended by a signal
  int signal = 0;
  bool timed_out = false;
  std::string out;
  std::string err;
};

ChildResult run_tavrel(const ChildOptions& options);

}  // namespace tavrel::testing
