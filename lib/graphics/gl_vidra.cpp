// The windowing system's empty hooks: the timer's null task, the console's leave hook, the view reset.
#include "qobos/vidra.h"

void gl_offhook() {}

void gl_nulltask() {}

void gl_viewreset(glview v) {
  v.x1 = 0, v.y1 = 0, v.x2 = 1000, v.y2 = 1000;
  (void)v;
}
