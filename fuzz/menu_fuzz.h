// One input through the menu file readers, as the fuzz target and the replay test run it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform.h"
#include "qobos.h"

// The input becomes a menu file; it is drawn with a few selections, then
// chosen from with '+', '+', '-' and Enter queued (and once under "(fas)").
// Result: 0, or 1 when the file could not be written.
inline int menu_fuzz_one(const uint8_t* data, size_t size) {
  const char* path = "c:/fuzz.mnu";
  FILE* f = dos_fopen(path, "wb");
  if (!f) return 1;
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  cio_clrscr();
  for (int sel : {-1, 0, 1, 300}) {
    cio_gotoxy(1, 1);
    dlg_menudraw(path, sel);
  }
  for (uint16_t key : {0x4E2B, 0x4E2B, 0x4A2D, 0x1C0D}) pc_bios_pushkey(key);
  cio_gotoxy(1, 1);
  dlg_menuchoose(path, 0);
  while (pc_bios_keywaiting()) cio_getch();
  sysflags.fas = 255;
  dlg_menuchoose(path, 2);
  sysflags.fas = 0;
  return 0;
}
