// Full windowing start (Vidra): the configured mode, work board, drive icons, start bar and blink.
#pragma once
#include <cstdint>

constexpr int32_t kVidraFrame = 3600000;  // pixels of the full start's frame buffer
constexpr int kBarW = 74, kBarH = 16;     // the start logo at the bottom-left corner
constexpr int kBarSave = 2208;            // the area saved under the bar
constexpr int32_t kBlinkPeriod = 128;

struct vidrastaterec {
  uint8_t baron = 0;       // nonzero while the start bar is drawn by each refresh
  uint8_t barstate = 0;    // 0 pointer elsewhere, 255 over the bar, 1 over it with the left button
  uint8_t* barsave = nullptr;
  int32_t crtcstart = 0;
  int32_t ticks = 0;
  int32_t eighths = 0;
  uint8_t tick8 = 0;       // 255 each time eight ticks have passed
  uint8_t blinkon = 0;
  int32_t blinkcount = 0;
  int32_t blinkperiod = kBlinkPeriod;
  int32_t blinkflips = 0;
  uint8_t blinkphase = 0;  // 0 or 255
  int32_t drives = 0;      // drive icons the last full start drew
};
extern vidrastaterec vidrastate;

void vidra_reset();
// The full start; result: half the screen height (the pointer's start row).
int qob_vidraon();
// An empty hook, called as the console goes back to text mode.
void gl_offhook();
void gl_nulltask();
struct glview {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// Resets the rectangle of its own copy; nothing changes for the caller.
void gl_viewreset(glview v);

// The system image that comes with the programs, when "sysimage=" names none.
constexpr const char* kSysImage = "sysimage.raw";
// The inclusive rectangle (x1, y1)-(x2, y2) of the system image (640 bytes a row) into
// the frame at (dx, dy); transparent 1 leaves out 0 bytes. The standard build draws nothing.
void copyarea_wbm(const char* path, int x1, int y1, int x2, int y2, int dx, int dy, int transparent);

// The start bar and the blink timer.
void win_startbar_off();
void win_startbar_task();
void win_startbar_paint();
void win_blink_init();
void win_blink_task();
void win_blink_stop();
