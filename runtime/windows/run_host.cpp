// The Windows run: the console if the process has one, piped keys when standard
// input is not the console, and the standard streams as the handles they are.
#include "runtime/run_host.hpp"

#include <windows.h>

#include <array>
#include <cstring>
#include <functional>

#include "runtime/fatal.hpp"
#include "runtime/piped_keys.hpp"
#include "runtime/signals.hpp"
#include "runtime/windows/console_display.hpp"

namespace tavrel {
namespace {

// GetFileType cannot tell: under Wine a console's input can look like a
// character device, and so can NUL.
bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// Whether a read of standard input would find something now, or its end.
bool input_ready(HANDLE in) {
  if (GetFileType(in) != FILE_TYPE_PIPE) return true;
  DWORD available = 0;
  // A broken pipe is its end, which a read finds at once.
  if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return true;
  return available > 0;
}

// Standard input as ordinary keys, under the same rule as every host. Reads
// block; a control event cuts a blocked read short (see console_control).
class PipedKeys final : public KeySource {
 public:
  PipedKeys(HANDLE in, std::function<void()> before_wait, PipedText text)
      : in_(in), before_wait_(std::move(before_wait)), text_(text) {}

  std::optional<KeyCode> poll_key() override {
    for (;;) {
      const PipedKey next = take_front();
      if (next.key) return next.key;
      if (next.taken > 0) continue;  // a character code page 437 lacks: no key
      if (at_end_) end_keys_ran_out();
      if (!input_ready(in_) || !fill()) return std::nullopt;
    }
  }

  KeyCode wait_key() override {
    for (;;) {
      check_signals();
      const PipedKey next = take_front();
      if (next.key) return *next.key;
      if (next.taken > 0) continue;
      if (at_end_) end_keys_ran_out();
      if (before_wait_) before_wait_();
      fill();
    }
  }

  void discard_waiting() override {
    next_ = filled_;
    while (!at_end_ && input_ready(in_)) {
      fill();
      next_ = filled_;
    }
  }

 private:
  PipedKey take_front() {
    const PipedKey next =
        piped_key(std::span(buffer_).subspan(next_, filled_ - next_), text_, !at_end_);
    next_ += next.taken;
    return next;
  }

  // Reads after what is left unread, which is at most the start of one
  // character. Whether anything came or the end was found.
  bool fill() {
    const std::size_t left = filled_ - next_;
    std::memmove(buffer_.data(), buffer_.data() + next_, left);
    next_ = 0;
    filled_ = left;
    DWORD got = 0;
    const BOOL read = ReadFile(in_, buffer_.data() + left,
                               static_cast<DWORD>(buffer_.size() - left), &got, nullptr);
    if (!read && GetLastError() == ERROR_OPERATION_ABORTED) return false;  // a control event
    filled_ += got;
    // A read error is as final as the end: no more keys will come either way.
    if (!read || got == 0) at_end_ = true;
    return got > 0 || at_end_;
  }

  HANDLE in_;
  std::function<void()> before_wait_;
  PipedText text_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool at_end_ = false;
};

// Piped text is UTF-8 where the console's input code page says so, as the
// locale says it on Linux.
PipedText piped_text() { return GetConsoleCP() == CP_UTF8 ? PipedText::utf8 : PipedText::bytes; }

void write_all(DWORD which, std::string_view bytes) {
  const HANDLE out = GetStdHandle(which);
  while (!bytes.empty()) {
    DWORD put = 0;
    if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) ||
        put == 0) {
      return;
    }
    bytes.remove_prefix(put);
  }
}

class WindowsRun final : public RunHost {
 public:
  void connect(const Console& console) override {
    screen_ = ConsoleDisplay::open();
    if (screen_) display_ = screen_.get();
    if (screen_ && stdin_is_console_) {
      keys_ = screen_->keys(console);
    } else {
      keys_ = std::make_unique<PipedKeys>(
          stdin_, [this, &console] { display_->show(console); }, piped_text());
    }
  }

  Display& display() override { return *display_; }

  KeySource& keys() override {
    if (!keys_)
      keys_ = std::make_unique<PipedKeys>(
          stdin_, [] {}, PipedText::bytes);
    return *keys_;
  }

  bool stdout_in_model() const override { return screen_ && stdout_is_console_; }
  bool key_prompt() const override { return screen_ && stdin_is_console_ && stdout_is_console_; }

  void restore(const Console& final_picture) override {
    if (screen_) screen_->restore(final_picture);
  }

 private:
  HANDLE stdin_ = GetStdHandle(STD_INPUT_HANDLE);
  bool stdin_is_console_ = is_console(stdin_);
  bool stdout_is_console_ = is_console(GetStdHandle(STD_OUTPUT_HANDLE));
  NoDisplay headless_;
  std::unique_ptr<ConsoleDisplay> screen_;
  std::unique_ptr<KeySource> keys_;
  Display* display_ = &headless_;
};

}  // namespace

void prepare_process() { install_signal_handlers(); }

std::unique_ptr<RunHost> make_run_host() { return std::make_unique<WindowsRun>(); }

void write_standard_output(std::string_view bytes) { write_all(STD_OUTPUT_HANDLE, bytes); }
void write_standard_error(std::string_view bytes) { write_all(STD_ERROR_HANDLE, bytes); }

}  // namespace tavrel
