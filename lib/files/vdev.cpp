// Virtual disk devices: the virtual-drive settings record.
#include "qobos/vdev.h"

vdevcfg_rec vdevcfg;

void vdev_reset() { vdevcfg = {}; }
void vdev_startvalues() { vdevcfg.virtualdrive = 0; }
