// Mouse hot zones: the position and button table, callbacks, disabled zones, capacity.
#include <gtest/gtest.h>

#include <vector>

#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/ms.h"
#include "qobos/qobsys.h"
#include "qobos/zone.h"
#include "qobtest.h"

namespace {

// Drives the hot-zone table by writing the pointer and buttons straight into qobmouse, polling,
// and then reading the zone's stored state or the calls its callback logged. A state is 1 while
// the pointer is inside, plus 2 for the left button, 4 for the right and 8 for the third; outside
// it is 0 even with buttons down. The converter build has its own capacity, and its rectangles
// include their far edges.
class ZoneTest : public QobTest {};

// Outlives a test, so a test that counts calls clears it first.
std::vector<int> calls;
void record(int32_t, int32_t, int32_t, int32_t, int32_t state) { calls.push_back(state); }

TEST_F(ZoneTest, PositionAndButtonTable) {
  ASSERT_EQ(zone_add(10, 10, 20, 20, nullptr), 0);  // covers 10..19
  struct {
    int x, y;
    uint8_t left, right, third;
    int state;
  } cases[] = {
      {19, 19, 0, 0, 0, 1}, {10, 10, 0, 0, 0, 1}, {20, 10, 0, 0, 0, 0}, {9, 15, 0x20, 0, 0, 0},
      {15, 15, 0x20, 0, 1, 11}, {15, 15, 0, 0x10, 0, 5}, {15, 20, 0x20, 0x10, 1, 0},
  };
  for (const auto& c : cases) {
    qobmouse.x = c.x, qobmouse.y = c.y;
    qobmouse.left = c.left, qobmouse.right = c.right, qobmouse.third = c.third;
    EXPECT_EQ(zone_poll(), 1);
    EXPECT_EQ(zonetable.zone[0].state, c.state) << c.x << "," << c.y;
  }
}

TEST_F(ZoneTest, CallbacksEveryPollAndDisabledZonesKeepTheirState) {
  calls.clear();
  zone_add(0, 0, 10, 10, record);
  qobmouse.x = 5, qobmouse.y = 5;
  zone_poll();
  qobmouse.x = 50;
  zone_poll();
  EXPECT_EQ(calls, (std::vector<int>{1, 0}));
  qobmouse.x = 5;
  zone_poll();
  EXPECT_EQ(zone_disable(0), 0);
  qobmouse.x = 50;
  // The pointer is now outside, but the disabled zone gets no call and keeps the 1 of the third
  // poll.
  zone_poll();
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(zonetable.zone[0].state, 1);
  EXPECT_EQ(zone_disable(1), -1);
  EXPECT_EQ(zone_disable(-1), -1);
}

TEST_F(ZoneTest, CapacityOfEachBuild) {
  for (int i = 0; i < kMaxZones; i++) ASSERT_EQ(zone_add(0, 0, 1, 1, nullptr), i);
  EXPECT_EQ(zone_add(0, 0, 1, 1, nullptr), -1);
  // The next loop expects numbers from 0 again, so the full table must be emptied first.
  zone_reset();
  qobsys.build = kBuildConverter;
  for (int i = 0; i < kMaxZonesConverter; i++) ASSERT_EQ(zone_addrect(99, 0, 0, 1, 1), i);
  EXPECT_EQ(zone_addrect(99, 0, 0, 1, 1), -1);
}

TEST_F(ZoneTest, ConverterRectanglesAreInclusive) {
  qobsys.build = kBuildConverter;
  zone_addrect(7, 10, 10, 20, 20);
  qobmouse.x = 20, qobmouse.y = 20;
  qobmouse.left = 0x20;
  // Left button at the far corner: 1 + 2 = 3.
  EXPECT_EQ(zone_pollstate(), 1);
  EXPECT_EQ(zonetable.zone[0].state, 3);
}

}  // namespace

namespace {

// A text zone covers the printed text on its 8-pixel row in the graphics console.
TEST_F(ZoneTest, TextZonesCoverTheirText) {
  gl_mode640x480();  // its result tells only whether a font sheet was found
  ASSERT_NE(glsystem.fb, nullptr);
  con_window_px(0, 0, 640, 480);
  con_gotoxy_px(8, 16);
  ASSERT_EQ(zone_addtext("hello", nullptr), 0);
  const zonerec& z = zonetable.zone[0];
  EXPECT_EQ(z.x1, 8);
  EXPECT_EQ(z.y1, 16);
  // Five characters of 8 pixels from x = 8 end at 47, the last pixel covered.
  EXPECT_EQ(z.x2, 8 + 5 * 8 - 1);
  EXPECT_EQ(z.y2, 16 + 7);
}

}  // namespace
