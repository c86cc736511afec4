// Showing the console model. The model is the truth; a display draws copies of it.
#pragma once

#include <chrono>
#include <optional>

#include "runtime/screen/console.hpp"

namespace tavrel {

// Decides when a conversion's tick may draw: often enough to look live, never
// for every block.
struct DrawThrottle {
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration interval = std::chrono::milliseconds(33);  // about 30 a second
  std::optional<Clock::time_point> last_draw;

  bool due(Clock::time_point now) const { return !last_draw || now - *last_draw >= interval; }
  void drawn(Clock::time_point now) { last_draw = now; }
};

// How the cursor's scan lines show on a host's console: a half-height or taller
// cursor (the insert shape) as a block, a low one (the overwrite shape) as an
// underline.
enum class CursorLook { terminal_own, block, underline };
CursorLook look_of(CursorShape shape);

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
