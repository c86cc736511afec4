// The Windows run's parts: the console if the process has one, standard input
// as a pipe when it is not the console, and the standard streams as the
// handles they are.
#include "runtime/run_host.hpp"

#include <windows.h>

#include <memory>
#include <span>
#include <string>

#include "runtime/interruptions.hpp"
#include "runtime/run_wiring.hpp"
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

// Piped text is UTF-8 where the console's input code page says so, as the
// locale says it on Linux.
PipedText piped_text_of_code_page() {
  return GetConsoleCP() == CP_UTF8 ? PipedText::utf8 : PipedText::bytes;
}

bool write_all(DWORD which, std::string_view bytes) {
  const HANDLE out = GetStdHandle(which);
  while (!bytes.empty()) {
    DWORD put = 0;
    if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) ||
        put == 0) {
      return false;
    }
    bytes.remove_prefix(put);
  }
  return true;
}

class WindowsParts final : public RunParts {
 public:
  bool stdin_is_console() const override { return stdin_is_console_; }
  bool stdout_is_console() const override { return stdout_is_console_; }
  std::unique_ptr<Screen> open_screen() override { return ConsoleDisplay::open(); }
  std::unique_ptr<KeyPipe> stdin_pipe() override { return std::make_unique<HandlePipe>(stdin_); }
  PipedText piped_text() override { return piped_text_of_code_page(); }
  // The console keeps what was typed ahead where no screen was set up.
  void discard_typed_ahead() override {}
  std::string take_closing_note() override { return {}; }

 private:
  HANDLE stdin_ = GetStdHandle(STD_INPUT_HANDLE);
  bool stdin_is_console_ = is_console(stdin_);
  bool stdout_is_console_ = is_console(GetStdHandle(STD_OUTPUT_HANDLE));
};

}  // namespace

void prepare_process() { install_interruptions(); }

std::unique_ptr<RunHost> make_run_host() { return wire_run(std::make_unique<WindowsParts>()); }

bool write_standard_output(std::string_view bytes) { return write_all(STD_OUTPUT_HANDLE, bytes); }
bool write_standard_error(std::string_view bytes) { return write_all(STD_ERROR_HANDLE, bytes); }

}  // namespace tavrel
