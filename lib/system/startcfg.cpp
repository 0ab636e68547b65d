// Start-up record: what the start-up reader found, read by every layer through the system layer.
#include "qobos/startcfg.h"

#include <cstdlib>

startcfg_rec startcfg;

void startcfg_reset() {
  std::free(startcfg.capturepath);
  startcfg = {};
}
