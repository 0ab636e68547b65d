// Mouse hot zones (the table; polling comes with the pointer).
#include "qobos/zone.h"

zonetablerec zonetable;

void zone_reset() { zonetable = {}; }
