// ReadConsoleInputW into key codes. A wait sleeps in WaitForMultipleObjects on
// the input handle and the control event; every record waiting is read when it
// wakes, so it never spins on records that are no keys (key-ups, focus, mouse).
// Standard input that is not the console is read as piped keys through its handle.
#include "runtime/windows/keys.hpp"

#include <windows.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/interruptions.hpp"
#include "runtime/keys/typed_keys.hpp"
#include "runtime/windows/interruptions.hpp"
#include "runtime/windows/key_table.hpp"

namespace tavrel {
namespace {

constexpr KeyCode ctrl_c = 3;

windows::KeyEvent key_event_of(const KEY_EVENT_RECORD& record) {
  return {record.bKeyDown != FALSE, record.wVirtualKeyCode,
          static_cast<char16_t>(record.uChar.UnicodeChar), record.dwControlKeyState,
          record.wRepeatCount};
}

class ConsoleKeys final : public TypedKeys {
 public:
  ConsoleKeys(HANDLE input, ScreenKeyHooks hooks) : TypedKeys(std::move(hooks)), input_(input) {}

  void discard_waiting() override {
    waiting_.clear();
    FlushConsoleInputBuffer(input_);
    take_typed_ctrl_c();
  }

 private:
  int pending_interruption() const override { return tavrel::pending_interruption(); }

  // A console that is gone wakes no more: no key will ever come.
  bool sleep_until_input() override {
    const HANDLE handles[2] = {input_, control_wake_event()};
    const DWORD count = handles[1] ? 2 : 1;
    return WaitForMultipleObjects(count, handles, FALSE, INFINITE) != WAIT_FAILED;
  }

  [[noreturn]] void end_input_gone() override { end_keys_ran_out(); }

  std::optional<KeyCode> poll_key() override {
    if (take_typed_ctrl_c()) waiting_.push_back(ctrl_c);
    if (waiting_.empty()) read_waiting_records();
    if (waiting_.empty()) return std::nullopt;
    const KeyCode key = waiting_.front();
    waiting_.pop_front();
    return key;
  }

  // Only what is there already: ReadConsoleInputW would block on an empty queue.
  void read_waiting_records() {
    DWORD available = 0;
    while (GetNumberOfConsoleInputEvents(input_, &available) && available > 0) {
      std::array<INPUT_RECORD, 64> records;
      DWORD got = 0;
      if (!ReadConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &got)) {
        return;
      }
      for (DWORD i = 0; i < got; ++i) take(records[i]);
    }
  }

  void take(const INPUT_RECORD& record) {
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      if (hooks().resized) hooks().resized();
      return;
    }
    if (record.EventType != KEY_EVENT) return;
    const windows::KeyEvent event = key_event_of(record.Event.KeyEvent);
    if (const auto code = windows::key_for(event)) {
      waiting_.insert(waiting_.end(), windows::presses_of(event), *code);
    }
  }

  HANDLE input_;
  std::deque<KeyCode> waiting_;
};

// Whether a read of standard input would find something now, or its end.
bool input_ready(HANDLE in) {
  if (GetFileType(in) != FILE_TYPE_PIPE) return true;
  DWORD available = 0;
  // A broken pipe is its end, which a read finds at once.
  if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return true;
  return available > 0;
}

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
  int pending_interruption() const override { return tavrel::pending_interruption(); }

 private:
  HANDLE in_;
};

}  // namespace

std::unique_ptr<KeySource> console_keys(void* input, ScreenKeyHooks hooks) {
  return std::make_unique<ConsoleKeys>(input, std::move(hooks));
}

std::unique_ptr<KeyPipe> stdin_pipe() {
  return std::make_unique<HandlePipe>(GetStdHandle(STD_INPUT_HANDLE));
}

PipedText piped_text_of_code_page() {
  return GetConsoleCP() == CP_UTF8 ? PipedText::utf8 : PipedText::bytes;
}

}  // namespace tavrel
