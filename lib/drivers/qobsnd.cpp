// Sound Blaster player: its state record and the chunk wait.
#include "qobos/qobsnd.h"

qobsnd_rec qobsnd;

void qobsnd_resetstate() { qobsnd = {}; }
int32_t qobsnd_waitchunk() { return -1; }
