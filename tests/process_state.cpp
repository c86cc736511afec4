// A child's state as /proc gives it.
#include "tests/process_state.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "tests/poll_until.hpp"

namespace tavrel::testing {

long blocked_in(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  in >> first;
  // A file that is gone or cannot be read leaves first empty and counts as running.
  return first.empty() || first == "running" ? -1 : std::strtol(first.c_str(), nullptr, 10);
}

char state_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_field, name, state;
  stat >> pid_field >> name >> state;
  return state.empty() ? '?' : state[0];
}

// The SigIgn line of the status: a bit a signal, signal 1 the lowest.
bool ignores(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("SigIgn:")) continue;
    const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
    return (mask >> (signal_number - 1) & 1) != 0;
  }
  return false;
}

// Fields 14 and 15 of the stat, counted from after the name, which may hold blanks.
long cpu_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The last parenthesis ends the name even if the name holds some itself; 2 skips it and the
  // blank.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  // The state after the name is field 3, so eleven reads end at field 13.
  for (int i = 3; i <= 13; ++i) fields >> field;
  fields >> user >> system;
  return user + system;
}

bool comes_to(pid_t pid, long call, std::chrono::milliseconds time) {
  return poll_until([&] { return blocked_in(pid) == call; }, time);
}

}  // namespace tavrel::testing
