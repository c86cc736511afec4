// How a run's end is found and closed: every exception becomes one of the
// program's endings or a fault, and what is said on standard error comes after
// the display is put back, with the exit code to match.
#include "app/closing_steps.hpp"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "runtime/host/host_files.hpp"
#include "tests/scripted_keys.hpp"
#include "tests/start_folder.hpp"
#include "tests/temp_folder.hpp"

namespace tavrel {
namespace {

using testing::TempFolder;

struct EndCase {
  const char* name;
  std::function<void()> flow;
  Ending::Reason reason;
  ErrorNumber number;
  std::optional<std::string> fault;
};

TEST(RunToEnd, EveryWayOutBecomesAnEndingOrAFault) {
  const EndCase cases[] = {
      {"the normal end", [] { end_program(); }, Ending::Reason::normal_end, 0, std::nullopt},
      {"a failure", [] { raise_error(file_not_found); }, Ending::Reason::failure, 53, std::nullopt},
      {"no memory", [] { throw std::bad_alloc(); }, Ending::Reason::failure, 7, std::nullopt},
      {"a library error", [] { throw std::runtime_error("disk on fire"); },
       Ending::Reason::normal_end, 0, "disk on fire"},
      {"not even an exception", [] { throw 42; }, Ending::Reason::normal_end, 0,
       "an exception of unknown type"},
      {"no ending at all", [] {}, Ending::Reason::normal_end, 0, "the run ended without an ending"},
  };
  for (const auto& c : cases) {
    const Caught end = run_to_end(c.flow);
    EXPECT_EQ(end.ending.reason, c.reason) << c.name;
    EXPECT_EQ(end.ending.number, c.number) << c.name;
    EXPECT_EQ(end.fault, c.fault) << c.name;
  }
}

struct CloseCase {
  const char* name;
  std::function<void()> flow;
  int exit_code;
  std::string report;     // the start of what standard output gets
  std::string complaint;  // what standard error gets
};

TEST(TerminateRun, SaysKeysThatRanOutAndFaultsOnStandardErrorAfterTheDisplay) {
  const CloseCase cases[] = {
      {"keys ran out", [] { end_keys_ran_out(); }, 1, "",
       "tavrel: key input ended before the conversion\n"},
      {"a fault, on one line", [] { throw std::runtime_error("two\nlines"); }, 1, "",
       "tavrel: two lines\n"},
      {"no memory is a report", [] { throw std::bad_alloc(); }, 7, "\r\nOut of memory in module",
       ""},
      {"a failure is a report", [] { raise_error(file_not_found); }, 53,
       "\r\nFile not found in module", ""},
      {"a signal says nothing", [] { end_on_signal(15); }, 143, "", ""},
      {"the normal end says nothing", [] { end_program(); }, 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    Console console;
    FileTable files(testing::start_folder(folder));
    ScriptedKeys keys;
    NoDisplay display;
    Session session{console, files, keys, display};
    std::string out, err;
    bool restored = false;
    bool said_before_restore = false;
    ClosingOutlets outlets;
    outlets.write_stdout = [&](std::string_view bytes) { out += bytes; };
    outlets.write_stderr = [&](std::string_view bytes) {
      err += bytes;
      said_before_restore = !restored;
    };
    outlets.restore_display = [&] { restored = true; };

    EXPECT_EQ(terminate_run(session, run_to_end(c.flow), outlets), c.exit_code);
    if (c.report.empty()) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_TRUE(out.starts_with(c.report)) << out;
    }
    EXPECT_EQ(err, c.complaint);
    EXPECT_TRUE(restored);
    EXPECT_FALSE(said_before_restore) << "standard error was written on the full screen";
  }
}

// A key is always there; each wait is counted.
class CountedKeys final : public KeySource {
 public:
  KeyCode wait_key() override {
    ++waits;
    return 'x';
  }
  void discard_waiting() override {}
  int waits = 0;
};

struct HoldCase {
  const char* name;
  std::function<void()> flow;
  bool hold_at_end;
  int waits;
  std::string_view said;  // what standard output ends with
};

// A console that closes with the program waits once at the end, whatever the
// run's end, unless a report's key prompt has already waited, or a signal
// ended it.
TEST(TerminateRun, AConsoleThatClosesWithTheProgramWaitsForOneKey) {
  constexpr std::string_view close_prompt = "Press any key to close this window.";
  const HoldCase cases[] = {
      {"the normal end", [] { end_program(); }, true, 1, close_prompt},
      {"a report that waits", [] { raise_error(file_not_found); }, true, 1,
       "Hit any key to return to system\r\n"},
      {"a start-up report", [] { raise_error(startup_initialization); }, true, 1,
       "initialization\r\nPress any key to close this window."},
      {"a signal", [] { end_on_signal(2); }, true, 0, ""},
      {"a console that stays", [] { end_program(); }, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    Console console;
    FileTable files(testing::start_folder(folder));
    CountedKeys keys;
    NoDisplay display;
    Session session{console, files, keys, display};
    std::string out;
    ClosingOutlets outlets;
    outlets.key_prompt = true;
    outlets.hold_at_end = c.hold_at_end;
    outlets.close_prompt = close_prompt;
    outlets.write_stdout = [&](std::string_view bytes) { out += bytes; };
    terminate_run(session, run_to_end(c.flow), outlets);
    EXPECT_EQ(keys.waits, c.waits);
    EXPECT_TRUE(out.ends_with(c.said)) << out;
  }
}

}  // namespace
}  // namespace tavrel
