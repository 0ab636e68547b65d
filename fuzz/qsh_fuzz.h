// One input through the script host, as the fuzz target and the replay test run it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform.h"
#include "platform_test.h"
#include "qobos.h"

// The input becomes c:/fuzz.qsh; a configuration names it as a sound too, so
// PlayAudio plays on the card. Result: qsh_run's result, or -1 when the file
// could not be written.
inline int32_t qsh_fuzz_one(const uint8_t* data, size_t size) {
  msb_reset();
  cfg_reset();
  qobstdio_reset();
  dos_remove("c:/qobos.msb");
  pc_clock_manual(true);
  pc_sb_insert(true);
  pc_sb_clear();
  FILE* f = dos_fopen("c:/fuzz.qsh", "wb");
  if (!f) return -1;
  fwrite(data, 1, size, f);
  fclose(f);
  f = dos_fopen("c:/qobos.cfg", "wb");
  if (!f) return -1;
  fputs("begin s\r\n a= c:/fuzz.qsh\r\nend\r\nbegin startup\r\n startscript= c:/fuzz.qsh\r\nend\r\n", f);
  fclose(f);
  int32_t r = qsh_run("c:/fuzz.qsh");
  qsh_startup();
  pc_tick();  // a played chunk ends and the next one starts from the card's interrupt
  qobsnd_stop();
  qobsnd_resetstate();
  return r;
}
