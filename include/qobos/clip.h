// Screen capture by hot key and the movie frames of "(makingmovie)": numbered files of the frame.
#pragma once
#include <cstdint>

constexpr uint8_t kClipCooldown = 63;  // ticks between two hot-key captures
constexpr int kClipNameSize = 320;

struct cliprec {
  int32_t counter = 0;    // the next clip number of every capture and movie frame
  uint8_t cooldown = 0;   // ticks since the last hot-key capture, up to 64
  uint8_t pending = 0;    // hot-key captures the timer asked for and the foreground owes
};
extern cliprec clipstate;
constexpr uint8_t kClipWantBmp = 1;
constexpr uint8_t kClipWantRaw = 2;
void clip_reset();

// cooldown := 0 and clip_task as a kind-1 task; the registration's result.
int clip_on();
// Timer task: Ctrl+Right Shift+F12 asks for a BMP capture, Ctrl+Alt+F12 for a raw one.
void clip_task();
// Writes the captures the timer task asked for; the refresh and the key waits call it.
void clip_flush();
// The hot-key BMP ("%sclip%1.4u.bmp"); bmp_saveframe's result (no file: its depth).
int clip_bmp();
// The hot-key raw picture ("%sclip%1.4u.raw"): width x height bytes of the frame.
int clip_raw();
// The movie frame ("%sclip%u.bmp"); bmp_saveframe's result.
int clip_movieframe();
