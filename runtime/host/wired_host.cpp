// The host of a run, wired over the backend's services.
#include "runtime/host/wired_host.hpp"

#include <functional>
#include <utility>

namespace tavrel {
namespace {

class WiredHost final : public Host {
 public:
  explicit WiredHost(std::unique_ptr<HostServices> services) : services_(std::move(services)) {}

  // Piped keys need no screen: a headless run reads them all the same.
  void connect(const Console& console) override {
    screen_ = services_->open_screen();
    if (screen_) display_ = screen_.get();
    if (screen_ && stdin_is_console_) {
      keys_ = screen_->keys(console);
    } else {
      keys_ = piped_keys([this, &console] { display_->show(console); },
                         [this] { return services_->piped_text(); });
    }
  }

  Display& display() override { return *display_; }

  KeySource& keys() override {
    if (!keys_) keys_ = piped_keys([] {}, [] { return PipedText::bytes; });
    return *keys_;
  }

  bool stdout_in_model() const override { return screen_ && stdout_is_console_; }
  bool report_on_screen() const override { return screen_ != nullptr; }
  // The prompt waits on the screen, wherever standard output goes: a user who
  // sent it to a file still has to see what happened.
  bool key_prompt() const override { return screen_ && stdin_is_console_; }
  bool hold_at_end() const override {
    return key_prompt() && stdout_is_console_ && services_->console_closes_with_the_program();
  }

  void restore(const Console& final_picture) override {
    if (screen_) {
      screen_->restore(final_picture);
    } else if (stdin_is_console_) {
      services_->discard_typed_ahead();
    }
    // Said once the console is back, so that nothing draws over it.
    const std::string note = services_->take_closing_note();
    if (!note.empty()) services_->write_standard_error(note);
  }

 private:
  std::unique_ptr<KeySource> piped_keys(std::function<void()> before_wait,
                                        std::function<PipedText()> text) {
    return std::make_unique<PipedKeys>(services_->stdin_pipe(), std::move(before_wait),
                                       std::move(text));
  }

  std::unique_ptr<HostServices> services_;
  bool stdin_is_console_ = services_->stdin_is_console();
  bool stdout_is_console_ = services_->stdout_is_console();
  NoDisplay headless_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<KeySource> keys_;
  Display* display_ = &headless_;
};

}  // namespace

std::unique_ptr<Host> wire_host(std::unique_ptr<HostServices> services) {
  return std::make_unique<WiredHost>(std::move(services));
}

}  // namespace tavrel
