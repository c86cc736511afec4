// The run wired over fake backend services: which keys a run gets, what the screen
// draws before a wait, whether standard output and the prompt are the console's,
// and what restore puts back and says.
#include "runtime/host/wired_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/error_numbers.hpp"
#include "runtime/keys/key_codes.hpp"

namespace tavrel {
namespace {

// The wiring's one use of the standard streams: the closing note.
std::string standard_error_written;

struct Calls {
  int shows = 0;
  int screen_key_requests = 0;
  int restores = 0;
  int discards = 0;
  std::vector<std::string> order;  // restore, discard and the note, as they came
};

constexpr KeyCode screen_key = 0x4800;  // up, as only a screen gives it

class FakeScreen final : public Screen {
 public:
  explicit FakeScreen(Calls& calls) : calls_(calls) {}
  void show(const Console&) override { ++calls_.shows; }
  void tick(const Console&) override {}
  std::unique_ptr<KeySource> keys(const Console&) override;
  void restore(const Console&) override {
    ++calls_.restores;
    calls_.order.emplace_back("restore");
  }

 private:
  Calls& calls_;
};

class ScreenKeys final : public KeySource {
 public:
  explicit ScreenKeys(Calls& calls) : calls_(calls) {}
  KeyCode wait_key() override {
    ++calls_.screen_key_requests;
    return screen_key;
  }
  void discard_waiting() override {}

 private:
  Calls& calls_;
};

std::unique_ptr<KeySource> FakeScreen::keys(const Console&) {
  return std::make_unique<ScreenKeys>(calls_);
}

// Nothing at the first look, so that a key request waits once; then the bytes
// and the end.
class FakePipe final : public KeyPipe {
 public:
  explicit FakePipe(std::string bytes) : bytes_(std::move(bytes)) {}
  bool ready() override { return std::exchange(looked_, true); }
  Read read(std::span<std::uint8_t> into) override {
    const std::size_t n = std::min(into.size(), bytes_.size());
    std::copy_n(bytes_.begin(), n, into.begin());
    bytes_.erase(0, n);
    return {n, n == 0};
  }
  bool wait() override { return true; }
  int pending_interruption() const override { return 0; }

 private:
  std::string bytes_;
  bool looked_ = false;
};

struct FakeHost {
  bool has_screen;
  bool stdin_console;
  bool stdout_console;
  bool screen_fails = false;  // there, but it cannot be set up
  PipedText text = PipedText::bytes;
  const char* note = "";
  bool closes_with_the_program = false;
};

class FakeServices final : public HostServices {
 public:
  FakeServices(const FakeHost& host, Calls& calls, std::string piped)
      : host_(host), calls_(calls), note_(host.note), piped_(std::move(piped)) {}
  bool stdin_is_console() const override { return host_.stdin_console; }
  bool stdout_is_console() const override { return host_.stdout_console; }
  std::unique_ptr<Screen> open_screen() override {
    if (host_.screen_fails) raise_error(startup_initialization);
    if (!host_.has_screen) return nullptr;
    return std::make_unique<FakeScreen>(calls_);
  }
  std::unique_ptr<KeyPipe> stdin_pipe() override { return std::make_unique<FakePipe>(piped_); }
  PipedText piped_text() override { return host_.text; }
  void discard_typed_ahead() override {
    ++calls_.discards;
    calls_.order.emplace_back("discard");
  }
  std::string take_closing_note() override {
    if (!note_.empty()) calls_.order.emplace_back("note");
    return std::exchange(note_, {});
  }
  bool console_closes_with_the_program() const override { return host_.closes_with_the_program; }
  void write_standard_error(std::string_view bytes) override { standard_error_written += bytes; }

 private:
  FakeHost host_;
  Calls& calls_;
  std::string note_;
  std::string piped_;
};

struct WiringCase {
  const char* name;
  FakeHost host;
  bool stdout_in_model;
  bool key_prompt;
  bool keys_from_screen;
  int draws_before_the_key;  // the piped key request's own drawing
  std::vector<std::string> restore_order;
  bool hold_at_end = false;
};

const WiringCase wiring_cases[] = {
    {"TheConsoleThroughout",
     {true, true, true, false, PipedText::bytes, ""},
     true,
     true,
     true,
     0,
     {"restore"}},
    {"OutputRedirected",
     {true, true, false, false, PipedText::bytes, ""},
     false,
     true,
     true,
     0,
     {"restore"}},
    {"KeysPipedBesideAScreen",
     {true, false, true, false, PipedText::utf8, ""},
     true,
     false,
     false,
     1,
     {"restore"}},
    {"HeadlessOnAConsoleInput",
     {false, true, true, false, PipedText::bytes, ""},
     false,
     false,
     false,
     0,
     {"discard"}},
    {"HeadlessAndPiped",
     {false, false, false, false, PipedText::utf8, ""},
     false,
     false,
     false,
     0,
     {}},
    {"TheNoteComesAfterTheScreenIsBack",
     {true, false, true, false, PipedText::bytes, "a note\n"},
     true,
     false,
     false,
     1,
     {"restore", "note"}},
    {"AConsoleThatClosesWithTheProgram",
     {true, true, true, false, PipedText::bytes, "", true},
     true,
     true,
     true,
     0,
     {"restore"},
     true},
    {"KeysPipedIntoAConsoleThatClosesWithTheProgram",
     {true, false, true, false, PipedText::bytes, "", true},
     true,
     false,
     false,
     1,
     {"restore"},
     false},
};

class Wiring : public ::testing::TestWithParam<WiringCase> {};

TEST_P(Wiring, GivesTheRunWhatTheHostHas) {
  const WiringCase& c = GetParam();
  standard_error_written.clear();
  Calls calls;
  const Console con;
  // "é" in UTF-8: one key, 82h, when read as UTF-8; C3h first when read as bytes.
  auto host = wire_host(std::make_unique<FakeServices>(c.host, calls, "\xc3\xa9"));
  host->connect(con);
  EXPECT_EQ(host->stdout_in_model(), c.stdout_in_model);
  EXPECT_EQ(host->key_prompt(), c.key_prompt);
  EXPECT_EQ(host->hold_at_end(), c.hold_at_end);
  EXPECT_EQ(host->report_on_screen(), c.host.has_screen);
  host->display().show(con);
  EXPECT_EQ(calls.shows, c.host.has_screen ? 1 : 0) << "the model is drawn on the screen only";
  const KeyCode piped_key = c.host.text == PipedText::utf8 ? 0x82 : 0xc3;
  EXPECT_EQ(host->keys().wait_key(), c.keys_from_screen ? screen_key : piped_key);
  EXPECT_EQ(calls.screen_key_requests, c.keys_from_screen ? 1 : 0);
  EXPECT_EQ(calls.shows, (c.host.has_screen ? 1 : 0) + c.draws_before_the_key);
  host->restore(con);
  EXPECT_EQ(calls.order, c.restore_order);
  EXPECT_EQ(standard_error_written, std::string(c.host.note));
  host->restore(con);
  EXPECT_EQ(standard_error_written, std::string(c.host.note)) << "the note is said once";
}

INSTANTIATE_TEST_SUITE_P(Cases, Wiring, ::testing::ValuesIn(wiring_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A screen that is there but cannot be set up leaves the keys to standard
// input's bytes, read as bytes whatever the host's text setting, and nothing drawn.
TEST(Wiring, AScreenThatCannotBeSetUpLeavesThePipedBytes) {
  Calls calls;
  const Console con;
  const FakeHost host{true, true, true, true, PipedText::utf8, ""};
  auto run = wire_host(std::make_unique<FakeServices>(host, calls, "\xc3\xa9"));
  EXPECT_THROW(run->connect(con), Ending);
  EXPECT_FALSE(run->stdout_in_model());
  EXPECT_FALSE(run->key_prompt());
  EXPECT_FALSE(run->report_on_screen());
  EXPECT_EQ(run->keys().wait_key(), 0xc3);
  EXPECT_EQ(calls.shows, 0);
}

}  // namespace
}  // namespace tavrel
