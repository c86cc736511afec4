// The signal handlers and what they note; the run ends in check_interruptions.
#include "runtime/posix/interruptions.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "runtime/posix/terminal_signals.hpp"
#include "runtime/posix/write_fully.hpp"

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
// The pipe a handler wakes a key wait through, made at the first wait.
int wake_read = -1;
std::atomic<int> wake_write{-1};
std::atomic<CrashRestore> crash_restore{nullptr};
static_assert(std::atomic<CrashRestore>::is_always_lock_free);

// A stack overflow leaves no room on the stack for the handler that would put
// the terminal back.
alignas(16) char crash_stack[64 * 1024];

std::atomic<int> stalled_write_fd{-1};
std::atomic<bool> writes_silenced{false};
std::atomic<bool> continued{false};
// What a stalled terminal write is pointed at, opened by the first one.
std::atomic<int> null_fd{-1};

void wake_the_wait() {
  if (const int fd = wake_write.load(); fd >= 0) {
    [[maybe_unused]] ssize_t n = write(fd, "s", 1);
  }
}

// Async-signal-safe: dup2 only.
void silence_stalled_write() {
  const int fd = stalled_write_fd.load();
  const int null = null_fd.load();
  if (fd >= 0 && null >= 0 && dup2(null, fd) == fd) writes_silenced.store(true);
}

// A signal that came before there was a pipe woke nothing: it wakes the first
// wait now, as it would have.
void make_wake_pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wake_read = fds[0];
  wake_write.store(fds[1]);
  if (arrived.load() != 0 || continued.load()) wake_the_wait();
}

extern "C" void note_signal(int signal_number) {
  const int saved_errno = errno;
  int expected = 0;
  arrived.compare_exchange_strong(expected, signal_number);
  silence_stalled_write();
  wake_the_wait();
  errno = saved_errno;
}

extern "C" void note_continue(int) {
  const int saved_errno = errno;
  continued.store(true);
  wake_the_wait();
  errno = saved_errno;
}

// The handler was reset to the default as it was entered and the signal is not
// blocked in it, so raising it again ends the process by it, core dump and all.
extern "C" void die_by_signal(int signal_number) {
  if (CrashRestore restore = crash_restore.load()) restore();
  raise(signal_number);
}

// A signal the parent set to be ignored (nohup's SIGHUP, an asynchronous
// job's SIGINT and SIGQUIT) was meant not to end the program, as shells and
// other tools keep it. Setting the handler hands back what was there: one call
// a signal, and a second only to put an ignored one back. The signals are
// blocked meanwhile, and one that came in between is discarded with the SIG_IGN.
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
  struct sigaction before {};
  if (sigaction(signal_number, &how, &before) != 0) return;
  if (action == OnSignal::end_run && before.sa_handler == SIG_IGN) {
    sigaction(signal_number, &before, nullptr);
  }
}

// A parent may start the program with some of these blocked; they would never
// arrive.
void unblock(const sigset_t& handled) { pthread_sigmask(SIG_UNBLOCK, &handled, nullptr); }
void block(const sigset_t& handled) { pthread_sigmask(SIG_BLOCK, &handled, nullptr); }

// The signals the program reacts to by the rules, SIGCONT among them; which of
// them `wanted` says.
template <class Wanted>
sigset_t signals_where(Wanted wanted) {
  sigset_t set;
  sigemptyset(&set);
  for (const auto& rule : signal_rules) {
    if (wanted(rule.action)) sigaddset(&set, rule.number);
  }
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
    if (wanted(OnSignal::end_run)) sigaddset(&set, s);
  }
  sigaddset(&set, SIGCONT);
  return set;
}

void give_crashes_a_stack() {
  stack_t stack{};
  stack.ss_sp = crash_stack;
  stack.ss_size = sizeof crash_stack;
  sigaltstack(&stack, nullptr);
}

}  // namespace

void install_interruptions() {
  give_crashes_a_stack();
  const sigset_t handled = signals_where([](OnSignal) { return true; });
  block(handled);
  for (const auto& rule : signal_rules) install(rule.number, rule.action);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s, OnSignal::end_run);
  struct sigaction on_continue {};
  sigemptyset(&on_continue.sa_mask);
  on_continue.sa_handler = note_continue;
  on_continue.sa_flags = SA_RESTART;  // nothing needs to wake for it but the key wait
  sigaction(SIGCONT, &on_continue, nullptr);
  unblock(handled);
}

sigset_t program_signals() {
  sigset_t set = signals_where([](OnSignal action) { return action == OnSignal::end_run; });
  sigaddset(&set, SIGWINCH);
  return set;
}

int pending_interruption() { return arrived.load(); }

int signal_wake_fd() {
  if (wake_read < 0) make_wake_pipe();
  return wake_read;
}

void take_signal_wakes() {
  char wakes[64];
  while (wake_read >= 0 && read(wake_read, wakes, sizeof wakes) > 0) {
  }
}

void set_crash_restore(CrashRestore restore) { crash_restore.store(restore); }

void begin_terminal_write(int fd) {
  if (null_fd.load() < 0) null_fd.store(open("/dev/null", O_WRONLY | O_CLOEXEC));
  stalled_write_fd.store(fd);
  // A signal that came just before found nothing to silence. A terminal that
  // takes bytes now is still read, and is put back the ordinary way.
  if (pending_interruption() != 0 && !writable_now(fd)) silence_stalled_write();
}

void end_terminal_write() { stalled_write_fd.store(-1); }

bool terminal_writes_silenced() { return writes_silenced.load(); }

bool take_continued() { return continued.exchange(false); }

}  // namespace tavrel
