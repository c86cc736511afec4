// The Windows run's services: the console if the process has one, standard input
// as a pipe when it is not the console, and the standard streams as the
// handles they are.
#include "runtime/host/host.hpp"

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "runtime/endings/interruptions.hpp"
#include "runtime/host/host_texts.hpp"
#include "runtime/host/wired_host.hpp"
#include "runtime/windows/console_text.hpp"
#include "runtime/windows/folder_names.hpp"
#include "runtime/windows/keys.hpp"
#include "runtime/windows/screen.hpp"

namespace tavrel {
namespace {

// GetFileType cannot tell: under Wine a console's input can look like a
// character device, and so can NUL.
bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// Hands the text to a write call until it has taken all of it; false when it
// fails or takes nothing.
template <class Char, class Write>
bool write_until_taken(std::basic_string_view<Char> rest, Write write) {
  while (!rest.empty()) {
    DWORD put = 0;
    if (!write(rest.data(), static_cast<DWORD>(rest.size()), &put) || put == 0) return false;
    rest.remove_prefix(put);
  }
  return true;
}

// A console takes the text as wide characters, so that a name shows as the
// console's own listing shows it at whatever code page the console is set to;
// a file or a pipe takes UTF-8. Both with CR LF line ends.
bool write_all(DWORD which, std::string_view bytes) {
  const HANDLE out = GetStdHandle(which);
  const std::string lines = windows::with_crlf(bytes);
  if (is_console(out)) {
    const std::u16string units = windows::utf16_of(lines);
    const std::wstring_view wide(reinterpret_cast<const wchar_t*>(units.data()), units.size());
    return write_until_taken(wide, [out](const wchar_t* text, DWORD size, DWORD* put) {
      return WriteConsoleW(out, text, size, put, nullptr);
    });
  }
  return write_until_taken(std::string_view(lines),
                           [out](const char* text, DWORD size, DWORD* put) {
                             return WriteFile(out, text, size, put, nullptr);
                           });
}

// Only this process uses the console: Windows made it for the program (a
// double-click, a shortcut) and closes it with the program, so the last
// picture would go with it. A shell that started the program shares it.
bool console_of_its_own() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

class WindowsServices final : public HostServices {
 public:
  bool stdin_is_console() const override { return stdin_is_console_; }
  bool stdout_is_console() const override { return stdout_is_console_; }
  std::unique_ptr<Screen> open_screen() override { return ConsoleScreen::open(); }
  std::unique_ptr<KeyPipe> stdin_pipe() override { return tavrel::stdin_pipe(); }
  PipedText piped_text() override { return piped_text_of_code_page(); }
  // The console keeps what was typed ahead where no screen was set up.
  void discard_typed_ahead() override {}
  std::string take_closing_note() override { return {}; }
  bool console_closes_with_the_program() const override { return own_console_; }
  void write_standard_error(std::string_view bytes) override {
    tavrel::write_standard_error(bytes);
  }

 private:
  bool stdin_is_console_ = is_console(GetStdHandle(STD_INPUT_HANDLE));
  bool stdout_is_console_ = is_console(GetStdHandle(STD_OUTPUT_HANDLE));
  bool own_console_ = console_of_its_own();
};

}  // namespace

const HostTexts& host_texts() { return windows_texts(); }

void prepare_process() { install_interruptions(); }

std::unique_ptr<Host> make_host() { return wire_host(std::make_unique<WindowsServices>()); }

bool write_standard_output(std::string_view bytes) { return write_all(STD_OUTPUT_HANDLE, bytes); }
bool write_standard_error(std::string_view bytes) { return write_all(STD_ERROR_HANDLE, bytes); }

}  // namespace tavrel
