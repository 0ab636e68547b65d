// Puts the whole library and the platform stand-in back to their start state.
#include "platform.h"
#include "qobos.h"

void qobos_reset_all() {
  pc_reset();
  qobapp_reset();
  msb_reset();
  cfg_reset();
  startcfg_reset();
  qobstdio_reset();
  drv_reset();
  mtrack_reset();
  vdev_reset();
  fm_reset();
  tm_reset();
  kb_reset();
  ms_reset();
  hk_reset();
  qobsnd_resetstate();
  con_reset();
  dlg_reset();
  twin_resetstate();
  gl_reset();
  win_reset();
  zone_reset();
  mptr_reset();
  vidra_reset();
  c64_reset();
  pcx_reset();
  bmp_reset();
  cmp_reset();
  scr_reset();
  clip_reset();
  anim_reset();
  qobapp_opendoors();
}
