// One input through the start-up key reader of both builds, as the fuzz target and the replay test run it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "qobos.h"

// The input becomes c:/qobos.cfg and the start-up reader takes its keys. Result:
// 0; 1 the file could not be written; 2 a key left its field out of bounds (the
// mouse on a vector other than its serial lines', a text without its end).
inline int startcfg_fuzz_one(const uint8_t* data, size_t size) {
  FILE* f = dos_fopen("c:/qobos.cfg", "wb");
  if (!f) return 1;
  fwrite(data, 1, size, f);
  fclose(f);
  int result = 0;
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobos_reset_all();
    qobsys.build = b;
    qobapp_defaultcfg();
    qobapp_readcfg();
    int v = qobmouse.vector;
    if (v != -1 && v != 11 && v != 12 && v != 13) result = 2;
    if (!memchr(startcfg.sysimage, 0, sizeof startcfg.sysimage) ||
        !memchr(startcfg.sysfont, 0, sizeof startcfg.sysfont) ||
        (startcfg.capturepath && !memchr(startcfg.capturepath, 0, kCapturePathSize)))
      result = 2;
  }
  qobos_reset_all();
  return result;
}
