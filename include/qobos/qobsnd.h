// Sound Blaster player state.
#pragma once
#include <cstdint>

struct qobsnd_rec {
  int32_t width = 8;
  int32_t mode = 1;          // 0 off, 1 once, 2 loop, 4 keep
  int32_t rate = 22025;
  int32_t length = 0;
  int32_t position = 0;
  uint8_t* chunk = nullptr;
  uint8_t* data = nullptr;
  int32_t busy = 0;
  int32_t waitlimit = 240;
  int32_t used = 0;          // 255 once a file was started
};
extern qobsnd_rec qobsnd;

void qobsnd_resetstate();   // qobsnd_reset is the card reset
// 0 when the chunk wait ended by a feed, -1 after waitlimit ticks.
int32_t qobsnd_waitchunk();
