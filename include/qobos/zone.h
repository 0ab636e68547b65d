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
