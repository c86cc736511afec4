// What a screen keeps of its drawing: the throttle its ticks draw by, the last
// picture, and the one restore.
#include "runtime/screen/screen_record.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include "runtime/screen/console.hpp"

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using Clock = ScreenRecord::Clock;

Console showing(std::string_view text) {
  Console con;
  write_text(con, text);
  return con;
}

TEST(ScreenRecord, TicksDrawByTheThrottleAndKeepTheLastPicture) {
  const Clock::time_point t0{};
  ScreenRecord record;
  // Nothing has been drawn yet, so the first tick is due at once, even at the clock's zero.
  EXPECT_TRUE(record.tick_due(t0));
  record.drawn(showing("first"), t0);
  EXPECT_FALSE(record.tick_due(t0 + 32ms));
  EXPECT_TRUE(record.tick_due(t0 + 33ms));
  // Due since 33 ms but drawn at 40: the interval runs from the draw itself, so 72 ms, 32 ms
  // later, is still too early.
  record.drawn(showing("second"), t0 + 40ms);
  EXPECT_FALSE(record.tick_due(t0 + 72ms));
  EXPECT_EQ(picture_row(record.last_drawn(), 1).substr(0, 6), "second");
}

TEST(ScreenRecord, IsPutBackOnceAndTicksNoLongerDrawAfterwards) {
  const Clock::time_point t0{};
  ScreenRecord record;
  record.drawn(showing("shown"), t0);
  EXPECT_FALSE(record.restored());
  EXPECT_TRUE(record.begin_restore());
  EXPECT_TRUE(record.restored());
  EXPECT_FALSE(record.begin_restore());
  // A second is far past the throttle's interval, so only the restore can be what refuses this
  // tick.
  EXPECT_FALSE(record.tick_due(t0 + 1s));
  // Putting the screen back does not clear the kept picture.
  EXPECT_EQ(picture_row(record.last_drawn(), 1).substr(0, 5), "shown");
}

}  // namespace
}  // namespace tavrel
