// Piped keys over a pipe that hands its bytes out in the pieces a test chooses:
// characters cut between reads, reads cut short, and the end found early.
#include "runtime/keys/piped_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "runtime/endings/ending.hpp"

namespace tavrel {
namespace {

// Each read takes the next piece; an empty piece is a read cut short. After the
// last piece comes the end.
class PiecesPipe final : public KeyPipe {
 public:
  explicit PiecesPipe(std::vector<std::string> pieces, int interruption = 0)
      : pieces_(pieces.begin(), pieces.end()), interruption_(interruption) {}

  bool ready() override { return true; }

  Read read(std::span<std::uint8_t> into) override {
    if (pieces_.empty()) return {0, true};
    const std::string piece = pieces_.front();
    pieces_.pop_front();
    std::copy(piece.begin(), piece.end(), into.begin());
    return {piece.size(), false};
  }

  bool wait() override { return false; }
  int pending_interruption() const override { return interruption_; }

 private:
  std::deque<std::string> pieces_;
  int interruption_;
};

PipedKeys keys_of(std::vector<std::string> pieces, PipedText text = PipedText::utf8) {
  return PipedKeys(std::make_unique<PiecesPipe>(std::move(pieces)), nullptr,
                   [text] { return text; });
}

// Every key until the input runs out, which must end the run.
std::vector<KeyCode> all_keys(PipedKeys& keys) {
  std::vector<KeyCode> got;
  try {
    for (;;) got.push_back(keys.wait_key());
  } catch (const Ending& ending) {
    EXPECT_EQ(ending.reason, Ending::Reason::keys_ran_out);
  }
  return got;
}

TEST(PipedKeySource, KeysArriveWholeHoweverTheReadsCutThem) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<KeyCode> keys;
  };
  const Case cases[] = {
      {{"a\xC3", "\xA9", "b"}, {'a', 0x82, 'b'}},  // é cut after its first byte
      {{"\xE2\x94", "", "\x80\r"}, {0xC4, '\r'}},  // ─ over a read cut short
      {{"x\xC3"}, {'x', 0xC3}},                    // the end leaves half a character: a byte
      {{"", "", "\x1B"}, {0x1B}},
  };
  for (const auto& c : cases) {
    PipedKeys keys = keys_of(c.pieces);
    EXPECT_EQ(all_keys(keys), c.keys) << c.pieces.front();
  }
}

// The host may load its locale to answer how text is read: plain keys never ask.
TEST(PipedKeySource, TheTextSettingIsAskedOnlyWhenAByteOf80hOrMoreComes) {
  int asked = 0;
  const auto setting = [&asked] {
    ++asked;
    return PipedText::utf8;
  };
  PipedKeys plain(std::make_unique<PiecesPipe>(std::vector<std::string>{"DATA.CSV\r"}), nullptr,
                  setting);
  all_keys(plain);
  EXPECT_EQ(asked, 0);
  PipedKeys accented(std::make_unique<PiecesPipe>(std::vector<std::string>{"a\xC3\xA9\xC3\xA9"}),
                     nullptr, setting);
  EXPECT_EQ(all_keys(accented), (std::vector<KeyCode>{'a', 0x82, 0x82}));
  EXPECT_EQ(asked, 1);
}

TEST(PipedKeySource, CrLfIsOneEnterAndALfAloneStaysAKey) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<KeyCode> keys;
  };
  const Case cases[] = {
      {{"a\r\nb\r\n"}, {'a', '\r', 'b', '\r'}},
      {{"a\r", "\nb"}, {'a', '\r', 'b'}},  // the pair cut between reads
      {{"a\nb\n"}, {'a', '\n', 'b', '\n'}},
      {{"\r\r\n\n"}, {'\r', '\r', '\n'}},  // only the LF right after a CR goes
      {{"\n\r"}, {'\n', '\r'}},
  };
  for (const auto& c : cases) {
    PipedKeys keys = keys_of(c.pieces);
    EXPECT_EQ(all_keys(keys), c.keys) << c.pieces.front();
  }
}

TEST(PipedKeySource, UnreadKeysAreCountedWithTheFirstFew) {
  PipedKeys keys = keys_of({"ab\r\n", "\xC3\xA9xyz\r\n"});
  EXPECT_EQ(keys.wait_key(), 'a');
  EXPECT_EQ(keys.wait_key(), 'b');
  EXPECT_EQ(keys.wait_key(), '\r');
  const UnreadKeys unread = keys.unread_keys(3);
  EXPECT_EQ(unread.count, 5U)
      << "the LF after the Enter read, and the one after the last CR, are no keys";
  EXPECT_EQ(unread.first, "\x82xy");
  EXPECT_EQ(keys_of({}).unread_keys(3).count, 0U);
}

TEST(PipedKeySource, DiscardingDropsWhatCameAndKeepsTheEndForTheNextKey) {
  PipedKeys keys = keys_of({"ab", "cd", "ef"}, PipedText::bytes);
  EXPECT_EQ(keys.wait_key(), 'a');
  keys.discard_waiting();
  EXPECT_TRUE(all_keys(keys).empty()) << "nothing typed before the discard may remain";
}

// A writer that never stops: every read is full, and the pipe is always ready.
// It gives up after a great many reads, so that a loop without a bound fails
// instead of hanging.
class EndlessPipe final : public KeyPipe {
 public:
  bool ready() override { return true; }
  Read read(std::span<std::uint8_t> into) override {
    if (++reads_ > 100000) return {0, true};
    std::fill(into.begin(), into.end(), 'y');
    return {into.size(), false};
  }
  bool wait() override { return false; }
  int pending_interruption() const override { return 0; }
  int reads() const { return reads_; }

 private:
  int reads_ = 0;
};

TEST(PipedKeySource, AnEndlessWriterIsDiscardedAndCountedForAFewReadsOnly) {
  auto pipe = std::make_unique<EndlessPipe>();
  const EndlessPipe& endless = *pipe;
  PipedKeys keys(std::move(pipe), nullptr, [] { return PipedText::bytes; });
  EXPECT_EQ(keys.wait_key(), 'y');
  keys.discard_waiting();
  EXPECT_LE(endless.reads(), 1 + static_cast<int>(reads_beyond_buffer));
  EXPECT_EQ(keys.wait_key(), 'y') << "a key written after the discard is read";
  const int before_count = endless.reads();
  const UnreadKeys unread = keys.unread_keys(3);
  EXPECT_LE(endless.reads() - before_count, 1 + static_cast<int>(reads_beyond_buffer));
  EXPECT_TRUE(unread.more);
  EXPECT_GE(unread.count, 4096U);
  EXPECT_EQ(unread.first, "yyy");
  PipedKeys ending = keys_of({"ab", "cd"});
  EXPECT_FALSE(ending.unread_keys(3).more) << "input that ends is counted whole";
}

// What the host has noted ends the run before any key is handed out, even one
// already waiting.
TEST(PipedKeySource, APendingInterruptionEndsTheRunByItsSignal) {
  PipedKeys keys(std::make_unique<PiecesPipe>(std::vector<std::string>{"ab"}, 15), nullptr,
                 [] { return PipedText::bytes; });
  try {
    keys.wait_key();
    ADD_FAILURE() << "a key came";
  } catch (const Ending& ending) {
    EXPECT_EQ(ending.reason, Ending::Reason::signal);
    EXPECT_EQ(ending.signal_number, 15);
  }
}

}  // namespace
}  // namespace tavrel
