// Text screen save and restore (buffers and swap files) and the virtual text consoles.
#pragma once
#include <cstdint>

constexpr uint32_t kScrText = 0xB8000;   // colour text memory
constexpr int kScrBytes = 8000;          // what the screen copies take
constexpr int kVconSlots = 16;

// The virtual text consoles, slot by slot.
struct vcontab_rec {
  uint8_t* buf[kVconSlots] = {};
  int32_t cols[kVconSlots] = {};
  int32_t rows[kVconSlots] = {};
  int32_t cellw[kVconSlots] = {};
  int32_t cellh[kVconSlots] = {};
  int32_t used[kVconSlots] = {};
  int32_t f1[kVconSlots] = {};
  int32_t f2[kVconSlots] = {};
  int32_t f3[kVconSlots] = {};
  int32_t f4[kVconSlots] = {};
  int32_t mode[kVconSlots] = {};
  int32_t current = 0;
};
extern vcontab_rec vcontab;
void scr_reset();

// 8000 bytes of text memory into buf, and back.
void scr_get(uint8_t* buf);
void scr_put(const uint8_t* buf);
// The swap file "screen%x.swp" of window n: cursor column and row, then the 8000 bytes.
// 0 done; 1 the file cannot be created or written (scr_save), or is missing or short
// (scr_load: the screen and the cursor stay as they were).
int scr_save(int n);
int scr_load(int n);
// The 80 x 25 text screen drawn into the graphics console in the standard text colours.
void con_showtextscreen();
// Every slot: 80 x 25 with a new buffer, cells 8 x 16, used, mode 3.
void vcon_init();
// Clears the slot's used flag; -1 for a slot outside 0..15.
int vcon_free(int slot);
