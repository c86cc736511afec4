// One run's wiring, the same on every host: the screen if there is one, keys
// from it or from standard input, what standard output is, and the console put
// back at the end. The backend gives only the services below.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/host/host.hpp"
#include "runtime/keys/piped_keys.hpp"
#include "runtime/screen/screen.hpp"

namespace tavrel {

class HostServices {
 public:
  virtual ~HostServices() = default;
  // Whether standard input and standard output are the console a screen shows.
  virtual bool stdin_is_console() const = 0;
  virtual bool stdout_is_console() const = 0;
  // The screen, or nullptr when the run is headless. One that is there but
  // cannot be set up raises startup_initialization, unless the host lets a
  // run with piped keys do without it.
  virtual std::unique_ptr<Screen> open_screen() = 0;
  // Standard input as the pipe that piped keys are read from.
  virtual std::unique_ptr<KeyPipe> stdin_pipe() = 0;
  // How piped keys are read beside a screen, as the host's text setting says;
  // asked only when a byte of 80h or more is piped.
  virtual PipedText piped_text() = 0;
  // Throws away keys typed ahead on a console standard input that no screen took.
  virtual void discard_typed_ahead() = 0;
  // What to tell the user once the console is back; empty when nothing, and
  // empty after the first call.
  virtual std::string take_closing_note() = 0;
  // Whether the console is the program's alone and goes when it ends.
  virtual bool console_closes_with_the_program() const = 0;
  // Where that note goes: standard error, every byte or as many as it takes.
  virtual void write_standard_error(std::string_view bytes) = 0;
};

std::unique_ptr<Host> wire_host(std::unique_ptr<HostServices> services);

}  // namespace tavrel
