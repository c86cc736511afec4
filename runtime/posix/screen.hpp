// The controlling terminal as the console's screen and keyboard: the model drawn
// through ncursesw, the keys typed there decoded, and the terminal put back as it
// was at the end. Nothing else in the program talks to the terminal.
#pragma once

#include <memory>
#include <string>

#include "runtime/keys/keyboard.hpp"
#include "runtime/screen/console.hpp"
#include "runtime/screen/screen.hpp"

namespace tavrel {

// What to make of a controlling terminal that is there but cannot be drawn on
// (TERM unset, unknown, dumb, or without cursor addressing), or that another
// job has in the foreground, which run_headless leaves alone.
enum class IfCannotDraw { fail, run_headless };

class TerminalScreen final : public Screen {
 public:
  // nullptr when no controlling terminal can be opened: the run is headless.
  // A terminal that is there but cannot be drawn on raises startup_initialization,
  // or, when the run can do without it, leaves the run headless too. A TERM
  // without an entry here is drawn by its family's; note then gets the line to
  // say after the run, and also why no entry would do when open raises.
  static std::unique_ptr<TerminalScreen> open(IfCannotDraw if_cannot_draw = IfCannotDraw::fail,
                                              std::string* note = nullptr);
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void show(const Console& con) override;
  void tick(const Console& con) override;

  // Keys typed on this terminal (the key source is in keys.cpp). The model is
  // drawn before every blocking wait, and drawn whole again after a resize.
  std::unique_ptr<KeySource> keys(const Console& con) override;

  // Leaves full-screen mode and prints the final picture on the normal screen
  // (rows 1 to the last one that is not blank), so the shell prompt comes below
  // it; the terminal gets back its own cursor shape and visibility, and keys
  // typed ahead are thrown away, so the shell never runs them. Only the first
  // call does anything. Until then a crash signal puts the terminal back too.
  void restore(const Console& final_picture) override;

  struct State;

 private:
  explicit TerminalScreen(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace tavrel
