#include "runtime/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "runtime/fatal.hpp"

namespace tavrel {
namespace {

enum class OnSignal { end_run, crash, ignore };

struct SignalRule {
  int number;
  OnSignal action;
};

// Every signal whose default action ends the process, and what the program does
// instead. The crash signals are the ones a fault in the program itself raises;
// the real-time signals (SIGRTMIN to SIGRTMAX) end the run as well.
constexpr SignalRule signal_rules[] = {
    {SIGHUP, OnSignal::end_run},    {SIGINT, OnSignal::end_run},    {SIGQUIT, OnSignal::end_run},
    {SIGTERM, OnSignal::end_run},   {SIGUSR1, OnSignal::end_run},   {SIGUSR2, OnSignal::end_run},
    {SIGALRM, OnSignal::end_run},   {SIGVTALRM, OnSignal::end_run}, {SIGPROF, OnSignal::end_run},
    {SIGXCPU, OnSignal::end_run},   {SIGIO, OnSignal::end_run},
#ifdef SIGPWR
    {SIGPWR, OnSignal::end_run},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, OnSignal::end_run},
#endif
    {SIGSEGV, OnSignal::crash},     {SIGBUS, OnSignal::crash},      {SIGFPE, OnSignal::crash},
    {SIGILL, OnSignal::crash},      {SIGABRT, OnSignal::crash},     {SIGTRAP, OnSignal::crash},
    {SIGSYS, OnSignal::crash},      {SIGPIPE, OnSignal::ignore},    {SIGXFSZ, OnSignal::ignore},
};

std::atomic<int> arrived{0};
int wake_pipe[2] = {-1, -1};
std::atomic<CrashRestore> crash_restore{nullptr};
static_assert(std::atomic<CrashRestore>::is_always_lock_free);

// A stack overflow leaves no room on the stack for the handler that would put
// the terminal back.
alignas(16) char crash_stack[64 * 1024];

extern "C" void note_signal(int signal_number) {
  const int saved_errno = errno;
  int expected = 0;
  arrived.compare_exchange_strong(expected, signal_number);
  if (wake_pipe[1] >= 0) {
    [[maybe_unused]] ssize_t n = write(wake_pipe[1], "s", 1);
  }
  errno = saved_errno;
}

// The handler was reset to the default as it was entered and the signal is not
// blocked in it, so raising it again ends the process by it, core dump and all.
extern "C" void die_by_signal(int signal_number) {
  if (CrashRestore restore = crash_restore.load()) restore();
  raise(signal_number);
}

void install(int signal_number, OnSignal action) {
  struct sigaction how {};
  sigemptyset(&how.sa_mask);
  switch (action) {
    case OnSignal::end_run:
      how.sa_handler = note_signal;
      how.sa_flags = 0;  // no SA_RESTART: a blocked wait must come back with EINTR
      break;
    case OnSignal::crash:
      how.sa_handler = die_by_signal;
      how.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
      break;
    case OnSignal::ignore: how.sa_handler = SIG_IGN; break;
  }
  sigaction(signal_number, &how, nullptr);
}

void give_crashes_a_stack() {
  stack_t stack{};
  stack.ss_sp = crash_stack;
  stack.ss_size = sizeof crash_stack;
  sigaltstack(&stack, nullptr);
}

}  // namespace

void install_signal_handlers() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  give_crashes_a_stack();
  for (const auto& rule : signal_rules) install(rule.number, rule.action);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s, OnSignal::end_run);
}

int pending_signal() { return arrived.load(); }

int signal_wake_fd() { return wake_pipe[0]; }

void check_signals() {
  if (int s = pending_signal()) end_on_signal(s);
}

void set_crash_restore(CrashRestore restore) { crash_restore.store(restore); }

}  // namespace tavrel
