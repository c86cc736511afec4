// The tmux harness: one private server per session, driven through tmux clients.
#include "tests/tmux_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tests/poll_until.hpp"

// Runs a shell script in a detached tmux pane and watches it from outside. The constructor makes a
// scratch folder, puts the server's socket there and starts the server; each later key, resize or
// capture is one or more short-lived client processes that find the server by socket_ and the pane
// by target_. The command's exit status and terminal settings come back as files in the scratch
// folder, not through tmux. Waits poll a capture or the exit file, and the destructor stops the
// server before it removes the folder.
extern char** environ;

namespace tavrel::testing {
namespace {

struct Ran {
  int status = -1;
  std::string out;
};

// Every tmux client and the server it starts see a UTF-8 locale and no outer
// tmux, whatever the test runner's own environment says.
std::vector<std::string> tmux_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    // The "=" keeps other names that merely begin alike, such as TMUX_TMPDIR. Old locale entries
    // go first, so that no name stands in the list twice.
    if (entry.starts_with("TMUX=") || entry.starts_with("TMUX_PANE=") ||
        entry.starts_with("LC_ALL=") || entry.starts_with("LANG=")) {
      continue;
    }
    env.emplace_back(entry);
  }
  env.emplace_back("LANG=C.UTF-8");
  env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

// The pointers lead into the strings' own buffers, so the vector must outlive them and stay
// unchanged. The null at the end is what exec needs to find the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Blocks until the output ends and the child has been reaped. Standard output and error share one
// pipe, so error text lands in out too; status stays -1 for a child that a signal ended.
Ran run_program(std::vector<std::string> argv) {
  std::vector<std::string> env = tmux_environment();
  auto args = pointers(argv);
  auto envp = pointers(env);
  int out[2];
  // Both ends close on exec, but the copies dup2 makes on 1 and 2 do not carry the flag and stay
  // open.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    execvpe(args[0], args.data(), envp.data());
    // _exit skips the exit handlers and buffered output inherited from the test process.
    _exit(127);
  }
  // While the parent holds a write end, read would never report the end of the output.
  close(out[1]);
  Ran ran;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ran.out.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  // Waiting comes after the reading: a child blocked on a full pipe would never end.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

std::string shell_script(const TmuxOptions& o, const std::filesystem::path& scratch) {
  const std::string exit_file = shell_quoted((scratch / "exit").string());
  const std::string exit_temp = shell_quoted((scratch / "exit.tmp").string());
  std::string s;
  s += "cd " + shell_quoted(o.folder.string()) + " || exit 126\n";
  // LC_ALL would override the LANG set next, and LINES and COLUMNS could hide the pane's real size
  // from the command.
  s += "unset LC_ALL LC_CTYPE LC_MESSAGES TMUX TMUX_PANE LINES COLUMNS\n";
  s += "export TERM=" + shell_quoted(o.term) + " LANG=" + shell_quoted(o.lang) + "\n";
  for (const auto& entry : o.environment) s += "export " + shell_quoted(entry) + "\n";
  s += o.command + "\n";
  // Saved at once, since the stty after it replaces $?.
  s += "status=$?\n";
  s += "stty -a > " + shell_quoted((scratch / "stty").string()) + " 2>&1\n";
  // No line end: at the bottom of the pane it would scroll the picture's first row away.
  s += "printf '[exit %d]' $status\n";
  // The rename within one folder shows the exit file only when it is complete. It comes after
  // stty, so whoever sees a status can read the settings too.
  s += "echo $status > " + exit_temp + " && mv " + exit_temp + " " + exit_file + "\n";
  // Keeps the pane alive, so the final screen can still be captured.
  s += "exec sleep 600\n";
  return s;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trimmed_right(std::string s) {
  const auto end = s.find_last_not_of(' ');
  // "ab  " is cut from index 2; a row of blanks only finds no end and becomes empty.
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr auto poll_interval = std::chrono::milliseconds(20);

}  // namespace

// Single quotes stop all expansion; a quote inside closes the string, adds an escaped one and
// opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(std::string_view s) {
  std::string q = "'";
  for (char ch : s) {
    if (ch == '\'') {
      q += "'\\''";
    } else {
      q += ch;
    }
  }
  return q + "'";
}

std::string format_rows(const ScreenRows& rows) {
  std::ostringstream out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out << (i + 1 < 10 ? " " : "") << i + 1 << " |" << rows[i] << "\n";
  }
  return out.str();
}

bool TmuxSession::available() {
  try {
    return run_program({"tmux", "-V"}).status == 0;
  } catch (const std::exception&) {
    return false;
  }
}

TmuxSession::TmuxSession(const TmuxOptions& options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-tmux-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  scratch_ = pattern;
  socket_ = scratch_ / "socket";
  // clang-format off
  const Ran started = run_program({"tmux", "-u", "-S", socket_.string(), "-f", "/dev/null",
                                   "new-session", "-d", "-s", target_,
                                   "-x", std::to_string(options.columns),
                                   "-y", std::to_string(options.rows),
                                   "-c", options.folder.string(),
                                   "/bin/sh", "-c", shell_script(options, scratch_), ";",
                                   "set-option", "-g", "status", "off", ";",
                                   "set-option", "-g", "window-size", "manual"});
  // clang-format on
  if (started.status != 0) throw std::runtime_error("tmux new-session failed: " + started.out);
}

TmuxSession::~TmuxSession() {
  try {
    run_tmux({"kill-server"});
  } catch (const std::exception&) {
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

// The client's status is dropped, so a failed command shows only in the text returned.
std::string TmuxSession::run_tmux(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), {"tmux", "-u", "-S", socket_.string()});
  return run_program(std::move(arguments)).out;
}

void TmuxSession::send_keys(std::initializer_list<std::string_view> names) {
  std::vector<std::string> args{"send-keys", "-t", target_};
  for (auto name : names) args.emplace_back(name);
  run_tmux(std::move(args));
}

void TmuxSession::send_text(std::string_view literal) {
  // With -l the text is typed as it stands: "Enter" is five letters here, but one key in
  // send_keys.
  run_tmux({"send-keys", "-t", target_, "-l", std::string(literal)});
}

void TmuxSession::resize(int columns, int rows) {
  run_tmux(
      {"resize-window", "-t", target_, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

ScreenRows TmuxSession::capture() const {
  const int height =
      std::atoi(run_tmux({"display-message", "-p", "-t", target_, "#{pane_height}"}).c_str());
  ScreenRows rows = split_lines(run_tmux({"capture-pane", "-p", "-t", target_}));
  // One entry for each pane row: 20 lines from a pane of 25 gain five empty rows. Text that is no
  // number gives height 0, hence no rows.
  rows.resize(static_cast<std::size_t>(std::max(height, 0)));
  for (auto& row : rows) row = trimmed_right(row);
  return rows;
}

PaneCursor TmuxSession::cursor() const {
  std::istringstream in(
      run_tmux({"display-message", "-p", "-t", target_, "#{cursor_x} #{cursor_y} #{cursor_flag}"}));
  int x = -1, y = -1, flag = 0;
  in >> x >> y >> flag;
  // tmux counts from 0, the result from 1. With no output the -1 values give row 0, column 0,
  // outside any pane.
  return {y + 1, x + 1, flag != 0};
}

bool TmuxSession::alternate_on() const {
  const std::string flag = run_tmux({"display-message", "-p", "-t", target_, "#{alternate_on}"});
  return std::atoi(flag.c_str()) != 0;
}

bool TmuxSession::wait_until(const std::function<bool(const ScreenRows&)>& done,
                             std::string_view expected, std::chrono::milliseconds timeout) {
  ScreenRows rows;
  // Keeps the last capture, so a failure prints the very screen that was judged.
  if (poll_until([&] { return done(rows = capture()); }, timeout, poll_interval)) return true;
  ADD_FAILURE() << "timed out waiting for: " << expected << "\nthe screen shows:\n"
                << format_rows(rows);
  return false;
}

bool TmuxSession::wait_for_row(int row, std::string_view text, std::chrono::milliseconds timeout) {
  std::ostringstream expected;
  expected << "row " << row << " containing \"" << text << "\"";
  return wait_until(
      [&](const ScreenRows& rows) {
        // Rows count from 1; a row outside the capture is just not a match yet.
        return row >= 1 && row <= static_cast<int>(rows.size()) &&
               rows[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos;
      },
      expected.str(), timeout);
}

std::optional<int> TmuxSession::exit_status() const {
  const std::string text = read_text(scratch_ / "exit");
  // No file or an empty one means that the command has not ended.
  if (text.empty()) return std::nullopt;
  return std::atoi(text.c_str());
}

std::optional<int> TmuxSession::wait_for_exit(std::chrono::milliseconds timeout) {
  std::optional<int> status;
  if (poll_until([&] { return (status = exit_status()).has_value(); }, timeout, poll_interval)) {
    return status;
  }
  ADD_FAILURE() << "the command did not end; the screen shows:\n" << format_rows(capture());
  return std::nullopt;
}

std::string TmuxSession::stty_after() const { return read_text(scratch_ / "stty"); }

bool stty_shows_cooked_mode(const std::string& stty_output) {
  std::istringstream in(stty_output);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  auto has = [&](std::string_view flag) {
    // Whole words are compared, so "-icanon", the switched-off form, does not pass for "icanon".
    return std::find(words.begin(), words.end(), flag) != words.end();
  };
  return has("icanon") && has("echo") && has("isig") && has("icrnl") && has("opost");
}

}  // namespace tavrel::testing
