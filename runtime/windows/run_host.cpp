// The Windows run: the console if the process has one, piped keys when standard
// input is not the console, and the standard streams as the handles they are.
#include "runtime/run_host.hpp"

#include <windows.h>

#include <functional>
#include <memory>
#include <span>

#include "runtime/piped_key_source.hpp"
#include "runtime/interruptions.hpp"
#include "runtime/windows/screen.hpp"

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

// Standard input that is not the console. Reads block, and the wait is a read;
// a control event cuts a blocked read short (see interruptions.cpp).
class HandlePipe final : public KeyPipe {
 public:
  explicit HandlePipe(HANDLE in) : in_(in) {}

  bool ready() override { return input_ready(in_); }

  Read read(std::span<std::uint8_t> into) override {
    DWORD got = 0;
    const BOOL read = ReadFile(in_, into.data(), static_cast<DWORD>(into.size()), &got, nullptr);
    if (!read && GetLastError() == ERROR_OPERATION_ABORTED) return {};  // a control event
    return {got, !read || got == 0};
  }

  bool wait() override { return false; }

 private:
  HANDLE in_;
};

std::unique_ptr<KeySource> piped_keys(HANDLE in, std::function<void()> before_wait,
                                      PipedText text) {
  return std::make_unique<PipedKeys>(std::make_unique<HandlePipe>(in), std::move(before_wait),
                                     text);
}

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
      keys_ = piped_keys(
          stdin_, [this, &console] { display_->show(console); }, piped_text());
    }
  }

  Display& display() override { return *display_; }

  KeySource& keys() override {
    if (!keys_)
      keys_ = piped_keys(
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

void prepare_process() { install_interruptions(); }

std::unique_ptr<RunHost> make_run_host() { return std::make_unique<WindowsRun>(); }

void write_standard_output(std::string_view bytes) { write_all(STD_OUTPUT_HANDLE, bytes); }
void write_standard_error(std::string_view bytes) { write_all(STD_ERROR_HANDLE, bytes); }

}  // namespace tavrel
