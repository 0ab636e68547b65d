// Software mouse pointer: its state and the tasks that draw it.
#pragma once
#include <cstdint>

struct mptrstaterec {
  uint8_t state = 1;      // 0 composited by each refresh, 255 resident in the frame, 1 off
  uint8_t shape = 0;      // arrow, busy arrow, finger
  uint8_t keypad = 255;   // keypad-pointer switch (255 on)
  uint8_t lock = 0;       // "mousearrowlock=" of the start-up reader
  uint8_t drawnflag = 0;  // set when the pointer task has drawn
  uint8_t* saveunder = nullptr;  // the frame area under the pointer (gl_save32 format)
  uint8_t* logo = nullptr;       // the 74 x 16 start logo of the start bar (1184 bytes)
};
extern mptrstaterec mptrstate;

void mptr_reset();
// The start values main gives: keypad pointer on, pointer unlocked.
void mptr_startvalues();
void mptr_install();
void mptr_keyon();
void mptr_hide();
void mptr_show();
void mptr_off();
// Pointer shapes: the arrow, the busy arrow, the finger.
void mptr_arrow();
void mptr_busy();
// Draws the current shape at (x, y) with transparency.
void mptr_draw(int x, int y);
