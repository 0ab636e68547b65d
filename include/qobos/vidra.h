// Full windowing start (Vidra): the configured mode, work board and start bar.
#pragma once
#include <cstdint>

struct vidrastaterec {
  uint8_t baron = 0;  // nonzero while the start bar is drawn by each refresh
  uint8_t tick8 = 0;  // the blink task's 8-tick flag (255 set)
};
extern vidrastaterec vidrastate;

void vidra_reset();
// Full windowing start. Result: 0; the program keeps the console it has.
int qob_vidraon();
// Takes the windowing system's tasks off the timer.
void gl_offhook();
// The system image that comes with the programs, when "sysimage=" names none.
constexpr const char* kSysImage = "sysimage.raw";
// The inclusive rectangle (x1, y1)-(x2, y2) of the system image (640 bytes a row) into
// the frame at (dx, dy); transparent 1 leaves out 0 bytes. The standard build draws nothing.
void copyarea_wbm(const char* path, int x1, int y1, int x2, int y2, int dx, int dy, int transparent);
