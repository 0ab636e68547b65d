// The window onto the simulated screen (SDL2, when the build found it).
// Private to lib/platform; pc_host starts it and drives it from its pump.
#pragma once
#include <cstdint>

// Opens the window when a display is there and QOBOS_WINDOW allows it (never
// when standard output, out_tty, is not a terminal, unless QOBOS_WINDOW=1).
void host_window_start(bool out_tty);
// 1 while the window is open: its keys answer the key waits.
int host_window_open();
// Takes the window's events and redraws what changed, at most at the display rate.
void host_window_pump(int why);
void host_window_stop();
// The text font: code page 850, 8 x 16, one byte a pixel row (bit 7 the left column).
void hw_font_make(uint8_t font[256][16]);
