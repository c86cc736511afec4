// What the host gives one run: where the model is shown, where keys come from,
// how the console is put back, and the standard streams. Each backend gives its
// own; main wires the run through this alone.
#pragma once

#include <memory>
#include <string_view>

#include "runtime/keys/keyboard.hpp"
#include "runtime/screen/console.hpp"
#include "runtime/screen/display.hpp"

namespace tavrel {

class Host {
 public:
  virtual ~Host() = default;

  // Sets up the console when there is one to use; one that is there but cannot
  // be set up raises startup_initialization. Piped keys need no console.
  virtual void connect(const Console& console) = 0;
  // What shows the model: the console, or nothing when the run is headless.
  virtual Display& display() = 0;
  // The run's keys. Only a console that could not be set up leaves none from
  // connect; then these are standard input's bytes, without waiting for a screen.
  virtual KeySource& keys() = 0;
  // Whether standard output is the console the model is drawn on, so that what
  // is written there goes into the model.
  virtual bool stdout_in_model() const = 0;
  // Whether a screen shows the model, so that a report is seen there also when
  // standard output goes elsewhere.
  virtual bool report_on_screen() const = 0;
  // Whether the user sees the model and types the keys, so that a report may
  // wait for a key.
  virtual bool key_prompt() const = 0;
  // Whether the user would lose the final picture at the end: the console the
  // keys are typed on closes with the program. Then the end waits for a key.
  virtual bool hold_at_end() const = 0;
  // Puts the console back as it was, with the final picture left in it. Only
  // the first call does anything.
  virtual void restore(const Console& final_picture) = 0;
};

// Readies the process before anything else runs: the standard streams, the
// host's interruptions.
void prepare_process();
std::unique_ptr<Host> make_host();

// Every byte or as many as the stream takes: a closed or broken stream loses
// the text, and only the caller decides whether that changes the exit code.
// True when every byte went out.
bool write_standard_output(std::string_view bytes);
bool write_standard_error(std::string_view bytes);

}  // namespace tavrel
