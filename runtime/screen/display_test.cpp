// The rules every display draws by: how often it draws, and how a cursor shape
// looks.
#include "runtime/screen/display.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tavrel {
namespace {

using namespace std::chrono_literals;

TEST(DrawThrottle, DrawsAtMostEveryThirtiethOfASecond) {
  using Clock = DrawThrottle::Clock;
  const Clock::time_point t0{};
  struct Step {
    Clock::duration at;
    bool due;
  };
  // Times count from t0. The draw at 33 ms restarts the interval, so 40 ms, only 7 ms later, is
  // refused; 100 ms is 67 ms later and draws.
  const Step steps[] = {{0ms, true},  {1ms, false},  {32ms, false},
                        {33ms, true}, {40ms, false}, {100ms, true}};
  DrawThrottle throttle;
  for (const auto& step : steps) {
    const auto now = t0 + step.at;
    EXPECT_EQ(throttle.due(now), step.due) << "at " << step.at.count();
    // Only a draw that was due is recorded, so refused asks do not push the next one back.
    if (throttle.due(now)) throttle.drawn(now);
  }
}

TEST(CursorLook, HalfHeightOrTallerIsABlockLowIsAnUnderline) {
  struct Case {
    CursorShape shape;
    CursorLook look;
  };
  // Start 6 is an underline with stop 7 but a block with stop 12: the look depends on both
  // numbers.
  const Case cases[] = {
      {{3, 7}, CursorLook::block},       {{6, 7}, CursorLook::underline},
      {{7, 7}, CursorLook::underline},   {{6, 12}, CursorLook::block},
      {{11, 12}, CursorLook::underline}, {{0, 7}, CursorLook::block},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(look_of(c.shape), c.look) << c.shape.start << "," << c.shape.stop;
  }
}

}  // namespace
}  // namespace tavrel
