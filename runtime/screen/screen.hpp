// A screen the model is drawn on, as a run sees it: a terminal on POSIX, the
// console on Windows. It draws, it gives the keys typed on it, and it is put
// back at the end.
#pragma once

#include <memory>

#include "runtime/keys/keyboard.hpp"
#include "runtime/screen/console.hpp"
#include "runtime/screen/display.hpp"

namespace tavrel {

class Screen : public Display {
 public:
  // Keys typed on this screen. The model is drawn before every blocking wait.
  virtual std::unique_ptr<KeySource> keys(const Console& con) = 0;
  // Puts the screen back as it was, with the final picture left in it and the
  // keys typed ahead thrown away. Only the first call does anything.
  virtual void restore(const Console& final_picture) = 0;
};

}  // namespace tavrel
