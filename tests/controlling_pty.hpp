// A pseudo-terminal for a child of run_tavrel to take as its controlling
// terminal, while its keys still come from the pipe. The test holds the master
// and reads what the program wrote there.
#pragma once

#include <string>
#include <string_view>

namespace tavrel::testing {

class ControllingPty {
 public:
  // A size of 0 by 0 is the kernel's own for a new terminal.
  explicit ControllingPty(int rows = 0, int columns = 0);
  ~ControllingPty();
  ControllingPty(const ControllingPty&) = delete;
  ControllingPty& operator=(const ControllingPty&) = delete;

  bool ready() const { return !slave_name_.empty(); }
  // In the child, after setsid: the session leader's first terminal is its own.
  void take_in_child() const;
  // All the program has written to the terminal so far; the master never blocks.
  std::string written() const;
  // Typed on the terminal, for a program that reads its keys there.
  void type(std::string_view keys) const;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
};

}  // namespace tavrel::testing
