// System hot keys and the emergency exit: one timer task.
#pragma once
#include <cstdint>

struct hkstate_rec {
  uint8_t shutdownmode = 0;   // 255 once the banner was shown, 1 after an abnormal end
  uint8_t commadot = 0;       // the ','+'.' flag that the start-up clears
};
extern hkstate_rec hkstate;

void hk_reset();
void hk_task();
