// Virtual disk devices and the disk image: the virtual-drive settings.
#pragma once
#include <cstdint>

struct vdevcfg_rec {
  int32_t virtualdrive = 0;   // "virtualdrive="; 0 = not configured
  char vdpath[256] = {};      // "vdpath=": folder of the image files
};
extern vdevcfg_rec vdevcfg;

void vdev_reset();
// The start values main gives: no virtual drive.
void vdev_startvalues();
