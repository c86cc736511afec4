// What every screen keeps of its own drawing, the same on every host: when it
// last drew, the picture it drew, and whether it has been put back. A backend's
// screen only does the drawing and the putting back on its terminal or console.
#pragma once

#include "runtime/screen/console.hpp"
#include "runtime/screen/display.hpp"

namespace tavrel {

class ScreenRecord {
 public:
  using Clock = DrawThrottle::Clock;

  // Whether a conversion's tick draws now: never once the screen is put back,
  // and otherwise as the throttle lets it.
  bool tick_due(Clock::time_point now) const { return !restored_ && throttle_.due(now); }
  // The picture con is on the screen since now.
  void drawn(const Console& con, Clock::time_point now) {
    last_drawn_ = con;
    throttle_.drawn(now);
  }
  // What the screen shows: the picture left behind when a run ends without
  // saying which.
  const Console& last_drawn() const { return last_drawn_; }

  bool restored() const { return restored_; }
  // True on the first call only: a screen is put back once, and nothing is
  // drawn on it after that.
  bool begin_restore() {
    if (restored_) return false;
    restored_ = true;
    return true;
  }

 private:
  DrawThrottle throttle_;
  Console last_drawn_;
  bool restored_ = false;
};

}  // namespace tavrel
