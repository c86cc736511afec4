// A real terminal for end-to-end tests: a private tmux server with one window of
// a fixed size, running one shell command. Tests type into it, read its screen
// and cursor, and wait for what they expect instead of sleeping.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::testing {

struct TmuxOptions {
  std::filesystem::path folder;          // where the command starts
  std::string command;                   // run by sh -c in the pane
  std::vector<std::string> environment;  // extra NAME=value entries
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  int columns = 80;
  int rows = 25;
};

// One row per entry, row 1 first, trailing blanks trimmed.
using ScreenRows = std::vector<std::string>;

struct PaneCursor {
  int row = 0;  // 1-based
  int column = 0;
  bool visible = false;
  bool operator==(const PaneCursor&) const = default;
};

std::string format_rows(const ScreenRows& rows);

// s as one word for sh, whatever it holds: in single quotes, each single quote
// of its own ended, escaped and begun again.
std::string shell_quoted(std::string_view s);

class TmuxSession {
 public:
  static constexpr std::chrono::milliseconds default_timeout{10000};

  // Whether a tmux client can be run at all; tests skip without one.
  static bool available();

  explicit TmuxSession(const TmuxOptions& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names: "Enter", "Escape", "Left", "BSpace", "Home", "F1", "C-c", "x", ...
  void send_keys(std::initializer_list<std::string_view> names);
  // Typed as it stands, character by character.
  void send_text(std::string_view literal);
  void resize(int columns, int rows);

  ScreenRows capture() const;
  PaneCursor cursor() const;
  // Whether the pane shows its alternate screen (full-screen mode) now.
  bool alternate_on() const;

  // Polls until done(rows) holds. On timeout the test fails with what was
  // expected and the rows the screen shows; the result says which happened.
  bool wait_until(const std::function<bool(const ScreenRows&)>& done, std::string_view expected,
                  std::chrono::milliseconds timeout = default_timeout);
  // Row (1-based) contains text.
  bool wait_for_row(int row, std::string_view text,
                    std::chrono::milliseconds timeout = default_timeout);

  // The command's exit status once it has ended.
  std::optional<int> exit_status() const;
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = default_timeout);
  // `stty -a` as run in the pane right after the command ended.
  std::string stty_after() const;

  // A private folder of this session (the socket lives there too).
  const std::filesystem::path& scratch() const { return scratch_; }

 private:
  std::string run_tmux(std::vector<std::string> arguments) const;

  std::filesystem::path scratch_;
  std::filesystem::path socket_;
  std::string target_ = "tavrel";
};

// Whether `stty -a` output shows the normal cooked mode (icanon, echo, ...).
bool stty_shows_cooked_mode(const std::string& stty_output);

}  // namespace tavrel::testing
