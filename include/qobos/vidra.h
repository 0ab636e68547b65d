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
