// One input through the number-file reader, as the fuzz target and the replay test run it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "qobos.h"

// The input becomes a number file; the reader takes it, the writer writes the
// table back and the reader must find the same entries 0..254 there. Result: 0;
// 1 the file could not be written; 2 the round trip changed the table.
inline int appcfg_fuzz_one(const uint8_t* data, size_t size) {
  qobos_reset_all();
  snprintf(appcfg.name, sizeof appcfg.name, "c:/prog.cfg");
  FILE* f = dos_fopen(appcfg.name, "wb");
  if (!f) return 1;
  fwrite(data, 1, size, f);
  fclose(f);
  if (qobapp_appcfg_read() != 0) return 1;
  uint8_t first[kAppCfgEntries];
  memcpy(first, appcfg.table, sizeof first);
  if (qobapp_appcfg_write() != 0) return 1;
  memset(appcfg.table, 0xEE, sizeof appcfg.table);
  if (qobapp_appcfg_read() != 0) return 1;
  int result = memcmp(first, appcfg.table, kAppCfgWritten) == 0 ? 0 : 2;
  qobos_reset_all();
  return result;
}
