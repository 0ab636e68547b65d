// Mouse hot zones: rectangles that polling tells the pointer and button state of.
#include "qobos/zone.h"

#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/ms.h"
#include "qobos/qobsys.h"

// Keeps a table of screen rectangles and compares each with the pointer when polled, storing the
// result as a bit mask in the zone. zone_poll also reports to callbacks, while zone_pollstate just
// stores the states for the caller to read.
zonetablerec zonetable;

void zone_reset() { zonetable = {}; }

int zone_capacity() { return qob_converter() ? kMaxZonesConverter : kMaxZones; }

static int zone_store(int x1, int y1, int x2, int y2, zonecallback callback) {
  if (zonetable.count < 0 || zonetable.count >= zone_capacity()) return -1;
  zonerec& z = zonetable.zone[zonetable.count];
  z = {x1, y1, x2, y2, 0, 1, callback};
  return zonetable.count++;
}

// The far edges are exclusive here: 0 to 10 covers pixels 0 to 9. zone_addrect takes inclusive
// ones.
int zone_add(int x1, int y1, int x2, int y2, zonecallback callback) {
  return zone_store(x1, y1, x2 - 1, y2 - 1, callback);
}

int zone_addtext(const char* text, zonecallback callback) {
  int x = gltextwin.curx, y = gltextwin.cury;
  con_print(text ? text : "");
  return zone_add(x, y, gltextwin.curx, gltextwin.cury + 8, callback);
}

// The slot is kept, so other zone numbers stay valid.
int zone_disable(int n) {
  if (n < 0 || n >= zonetable.count) return -1;
  zonetable.zone[n].active = 0;
  return 0;
}

// Over the zone with left and right held gives 1 + 2 + 4 = 7; outside gives 0 whatever the
// buttons.
static int zone_state(const zonerec& z) {
  if (qobmouse.x < z.x1 || qobmouse.x > z.x2 || qobmouse.y < z.y1 || qobmouse.y > z.y2) return 0;
  int s = 1;
  if (qobmouse.left) s |= 2;
  if (qobmouse.right) s |= 4;
  if (qobmouse.third) s |= 8;
  return s;
}

int zone_poll() {
  for (int i = 0; i < zonetable.count; i++) {
    zonerec& z = zonetable.zone[i];
    if (!z.active) continue;
    z.state = zone_state(z);
    // Called on every poll, also with state 0.
    if (z.callback) z.callback(z.x1, z.y1, z.x2, z.y2, z.state);
  }
  return zonetable.count;
}

int zone_addrect(int /*unused*/, int x1, int y1, int x2, int y2) { return zone_store(x1, y1, x2, y2, nullptr); }

// Disabled zones are updated too.
int zone_pollstate() {
  for (int i = 0; i < zonetable.count; i++) zonetable.zone[i].state = zone_state(zonetable.zone[i]);
  return zonetable.count;
}
