// Mouse hot zones: rectangles that polling tells the pointer and button state of.
#pragma once
#include <cstdint>

constexpr int kMaxZones = 1000;          // standard build
constexpr int kMaxZonesConverter = 100;  // converter build

using zonecallback = void (*)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t state);

struct zonerec {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive
  int32_t state = 0;   // bit 0 inside, 1 left, 2 right, 3 third button
  int32_t active = 0;
  zonecallback callback = nullptr;
};

struct zonetablerec {
  zonerec zone[kMaxZones]{};
  int32_t count = 0;
};
extern zonetablerec zonetable;

// Clears the zone table and sets the count to 0 (also the module's reset).
void zone_reset();

// The table's capacity in the running build.
int zone_capacity();
// Standard build. Right and bottom edges exclusive; index of the new zone, -1 when full.
int zone_add(int x1, int y1, int x2, int y2, zonecallback callback);
// Prints the text with con_print; the zone covers it on its 8-pixel row.
int zone_addtext(const char* text, zonecallback callback);
// 0 done; -1 no such zone.
int zone_disable(int n);
// States of the active zones from the mouse, their callbacks called; result: the count.
int zone_poll();
// Converter build. All edges inclusive; the first argument is not used. -1 when full.
int zone_addrect(int unused, int x1, int y1, int x2, int y2);
// Every zone's state; no callbacks. Result: the count.
int zone_pollstate();
