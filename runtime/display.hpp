// Showing the console model. The model is the truth; a display draws copies of it.
#pragma once

#include "runtime/console.hpp"

namespace tavrel {

class Display {
 public:
  virtual ~Display() = default;
  // Draws the model now: before a key wait, and at the end of a conversion.
  virtual void show(const Console& con) = 0;
  // Called after every block of a conversion; draws only when enough time has passed.
  virtual void tick(const Console& con) = 0;
};

// A run without a terminal keeps the model and draws nothing.
class NoDisplay final : public Display {
 public:
  void show(const Console&) override {}
  void tick(const Console&) override {}
};

}  // namespace tavrel
