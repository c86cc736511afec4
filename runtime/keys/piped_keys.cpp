// Piped keys: a block of standard input at a time, a key at a time out of it.
#include "runtime/keys/piped_keys.hpp"

#include <cstring>
#include <utility>

#include "runtime/endings/ending.hpp"
#include "runtime/endings/interruptions.hpp"

namespace tavrel {

PipedKeys::PipedKeys(std::unique_ptr<KeyPipe> pipe, std::function<void()> before_wait,
                     std::function<PipedText()> text_setting)
    : pipe_(std::move(pipe)),
      before_wait_(std::move(before_wait)),
      text_setting_(std::move(text_setting)) {}

// A byte below 80h is the same key however the text is read.
PipedText PipedKeys::text_for(std::uint8_t first) {
  if (first < 0x80) return PipedText::bytes;
  if (!text_) text_ = text_setting_();
  return *text_;
}

// A line end saved on Windows is CR LF: the pair is one Enter, as the CR alone
// is, so that a keys file from either host types the same. A LF alone stays a
// key of its own.
PipedKey PipedKeys::take_from_buffer() {
  const auto waiting = std::span(buffer_).subspan(next_, filled_ - next_);
  if (waiting.empty()) return {};
  PipedKey next = piped_key(waiting, text_for(waiting.front()), !at_end_);
  next_ += next.taken;
  if (next.taken > 0) {
    const bool rest_of_enter = after_cr_ && next.key == KeyCode{'\n'};
    after_cr_ = next.key == KeyCode{'\r'};
    if (rest_of_enter) next.key.reset();
  }
  return next;
}

// A writer may send characters that give no key for ever: the run still ends
// by a signal that comes meanwhile.
std::optional<KeyCode> PipedKeys::poll_key() {
  for (;;) {
    const PipedKey next = take_from_buffer();
    if (next.key) return next.key;
    if (next.taken > 0) continue;  // a character code page 437 lacks: no key
    if (at_end_) end_keys_ran_out();
    end_if_interrupted(pipe_->pending_interruption());
    if (!pipe_->ready() || !fill()) return std::nullopt;
  }
}

KeyCode PipedKeys::wait_key() {
  for (;;) {
    end_if_interrupted(pipe_->pending_interruption());
    if (auto key = poll_key()) return *key;
    if (before_wait_) before_wait_();
    if (!pipe_->wait()) fill();
  }
}

// A writer that never stops (yes, /dev/zero) always has more ready: what is
// thrown away is what the buffer holds and at most a few reads more.
void PipedKeys::discard_waiting() {
  next_ = filled_;
  for (std::size_t reads = 0; reads < reads_beyond_buffer && !at_end_ && pipe_->ready(); ++reads) {
    end_if_interrupted(pipe_->pending_interruption());
    fill();
    next_ = filled_;
  }
  after_cr_ = false;
}

// What is there now, and nothing waited for: a writer that keeps its end open
// without writing has nothing more to count, and one that never stops is
// counted for a few reads and said to have sent more.
UnreadKeys PipedKeys::unread_keys(std::size_t first_few) {
  UnreadKeys unread;
  std::size_t reads = 0;
  for (;;) {
    const PipedKey next = take_from_buffer();
    if (next.key) {
      ++unread.count;
      if (unread.first.size() < first_few) unread.first += static_cast<char>(*next.key);
    }
    if (next.taken > 0) continue;
    if (at_end_ || !pipe_->ready()) return unread;
    end_if_interrupted(pipe_->pending_interruption());
    if (!fill()) return unread;
    // What came past the bound is said, not counted; an end found there is not more.
    if (reads++ == reads_beyond_buffer && !at_end_) {
      unread.more = true;
      return unread;
    }
  }
}

// Reads after what is left unread, which is at most the start of one
// character. Whether anything came or the end was found.
bool PipedKeys::fill() {
  const std::size_t left = filled_ - next_;
  std::memmove(buffer_.data(), buffer_.data() + next_, left);
  next_ = 0;
  filled_ = left;
  const KeyPipe::Read read = pipe_->read(std::span(buffer_).subspan(left));
  filled_ += read.got;
  if (read.ended) at_end_ = true;
  return read.got > 0 || at_end_;
}

}  // namespace tavrel
