// The Windows console as the console's screen: the model's cells written with
// WriteConsoleOutputW from the window's top-left corner, the cursor placed and
// shaped, and the console's modes and cursor put back at the end. Nothing else
// in the program writes to the console.
#pragma once

#include <memory>
#include <string_view>

#include "runtime/keys/keyboard.hpp"
#include "runtime/screen/console.hpp"
#include "runtime/screen/screen.hpp"

namespace tavrel {

class ConsoleScreen final : public Screen {
 public:
  // nullptr when the process has no console (CONOUT$ cannot be opened): the
  // run is headless. Raises startup_initialization when there is one but it
  // cannot be set up.
  static std::unique_ptr<ConsoleScreen> open();
  ~ConsoleScreen() override;
  ConsoleScreen(const ConsoleScreen&) = delete;
  ConsoleScreen& operator=(const ConsoleScreen&) = delete;

  void show(const Console& con) override;
  void tick(const Console& con) override;

  // Keys typed on this console (CONIN$). The model is drawn before every
  // blocking wait, and drawn whole again when the screen buffer changes size.
  std::unique_ptr<KeySource> keys(const Console& con) override;

  // Puts back the console's modes and the user's cursor, and leaves the final
  // picture where it is with the cursor below it. Only the first call does
  // anything.
  void restore(const Console& final_picture) override;

  struct State;

 private:
  explicit ConsoleScreen(std::unique_ptr<State> state);
  // The whole window: the model as far as it fits, and the notice where the
  // window is too small and a notice is given.
  void draw(const Console& con, std::string_view notice);

  std::unique_ptr<State> state_;
};

}  // namespace tavrel
