// Serial mouse driver and the INT 33h mouse calls.
#pragma once
#include <cstdint>

struct qobmouse_rec {
  uint8_t installed = 0;   // 255 while installed
  int32_t x = 0;
  int32_t y = 0;
  uint8_t left = 0;        // 20h or 0 (other writers store 255)
  uint8_t right = 0;       // 10h or 0
  uint8_t third = 0;
  int32_t event = 0;       // 255 after every mouse interrupt
  uint8_t packet[3] = {};
  int8_t index = 0;
  int8_t dx = 0;
  int8_t dy = 0;
  int32_t comport = 0;     // "mousecomport=", 0 by default
  int32_t vector = 13;     // 13 - comport; -1 when the configured port was refused
};
constexpr int32_t kMousePortMax = 2;  // "mousecomport=" $0 .. $2
extern qobmouse_rec qobmouse;

void ms_reset();
// The start values main gives: driver not installed, pointer at 0, buttons up.
void ms_startvalues();

void QOBMOUSE_ON();
void QOBMOUSE_OFF();
void ms_hook();
void ms_unhook();
void ms_irq();
// Waits for the next press after a release; also ends at ESC (which the end of
// standard input answers) and under "(fas)".
void ms_waitclick();
int32_t ms_detect();
int32_t ms_getx();
int32_t ms_gety();
void ms_setpos(int32_t x, int32_t y);
// INT 33h calls; results are the register values the call leaves (16 or 8 bits).
void ms_setdblspeed(int32_t threshold);
void ms_setratio(int32_t horizontal, int32_t vertical);
int32_t ms_drvversion();
int32_t ms_drvtype();
int32_t ms_drvirq();
void ms_show();
void ms_hide();
int32_t ms_pressinfo();
int32_t ms_releaseinfo();
