// SetConsoleCtrlHandler: the handler notes the event and wakes the key wait;
// the run ends from ordinary code, in check_interruptions.
#include "runtime/windows/interruptions.hpp"

#include <windows.h>

#include <atomic>

#include "runtime/endings/interruptions.hpp"

namespace tavrel {
namespace {

std::atomic<int> arrived{0};
std::atomic<bool> typed_ctrl_c{false};
HANDLE wake_event = nullptr;  // auto-reset: one wake per wait
// The thread that runs the program: a blocking read of piped keys there is cut
// short by an event, so that the run can end.
HANDLE main_thread = nullptr;

// Windows ends the process as soon as the handler returns from a close,
// logoff or shutdown event, and in any case after about five seconds. So the
// handler waits here while the main thread closes the files, puts the console
// back and exits the process itself with 129, which ends this thread too.
constexpr DWORD closing_grace_ms = 4500;

void note(int signal_number) {
  int expected = 0;
  arrived.compare_exchange_strong(expected, signal_number);
  if (wake_event) SetEvent(wake_event);
  if (main_thread) CancelSynchronousIo(main_thread);
}

BOOL WINAPI on_control(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      typed_ctrl_c = true;
      if (wake_event) SetEvent(wake_event);
      return TRUE;
    case CTRL_BREAK_EVENT: note(break_signal); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      note(close_signal);
      Sleep(closing_grace_ms);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void install_interruptions() {
  if (!wake_event) wake_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!main_thread) {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
  }
  SetConsoleCtrlHandler(on_control, TRUE);
}

int pending_interruption() { return arrived.load(); }

void* control_wake_event() { return wake_event; }

bool take_typed_ctrl_c() { return typed_ctrl_c.exchange(false); }

}  // namespace tavrel
