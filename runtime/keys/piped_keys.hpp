// Standard input as keys when it is not a console, on every host: the bytes are
// read in blocks and handed out a key at a time under the piped-key rule. Only
// the reads and the wait are the host's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "runtime/keys/keyboard.hpp"
#include "runtime/keys/piped_key_decoder.hpp"

namespace tavrel {

// The host's end of the pipe.
class KeyPipe {
 public:
  struct Read {
    std::size_t got = 0;
    bool ended = false;  // nothing more will come: the end, or a read error, which is as final
  };
  virtual ~KeyPipe() = default;
  // Whether a read would find bytes, or the end, right now.
  virtual bool ready() = 0;
  // Reads what has come, blocking if nothing has; a read cut short by a signal
  // or a control event gives nothing and no end.
  virtual Read read(std::span<std::uint8_t> into) = 0;
  // Sleeps until a read would find something or a signal arrives; false where
  // the host can only wait by reading.
  virtual bool wait() = 0;
  // What has arrived from outside the run (see interruptions.hpp), or 0.
  virtual int pending_interruption() const = 0;
};

// How many reads past the buffer a discard or a count of unread keys makes at
// most: a few pages, whatever the writer still has to send.
inline constexpr std::size_t reads_beyond_buffer = 4;

// The end of the input ends the run at once (end_keys_ran_out); a signal during
// a wait ends it through the pipe's pending interruption. before_wait runs before every blocking
// wait: main draws the model there when a screen shows it. text_setting says
// how bytes of 80h and up are read; it is asked once, when the first of them
// comes, since the host may have to load its locale to answer.
class PipedKeys final : public KeySource {
 public:
  PipedKeys(std::unique_ptr<KeyPipe> pipe, std::function<void()> before_wait,
            std::function<PipedText()> text_setting);

  KeyCode wait_key() override;
  // Only what has already arrived goes; an end of input found on the way is
  // kept for the next key request, which then ends the run.
  void discard_waiting() override;
  UnreadKeys unread_keys(std::size_t first_few) override;

 private:
  // The next key if one is waiting; never waits.
  std::optional<KeyCode> poll_key();
  // The key at the front of the buffer, taken out of it; taken 0 when the
  // buffer holds no whole one yet.
  PipedKey take_from_buffer();
  bool fill();
  PipedText text_for(std::uint8_t first);

  std::unique_ptr<KeyPipe> pipe_;
  std::function<void()> before_wait_;
  std::function<PipedText()> text_setting_;
  std::optional<PipedText> text_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool at_end_ = false;
  bool after_cr_ = false;  // the last key taken was CR: a LF now is the rest of its Enter
};

}  // namespace tavrel
