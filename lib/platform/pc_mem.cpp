// Conventional memory, the banked video window at 0xA0000 and text memory at 0xB8000.
#include <cstring>

#include "pc_internal.h"
#include "platform_test.h"

// Kept outside the machine record for their size; cleared by pc_mem_reset. They
// start zeroed, so a reset clears only what something may have written: every
// way in (a copy, a pointer handed out) marks it. Video memory is 8 MB, of which
// a run writes a few banks, so it keeps the span written, not just a flag.
static uint8_t pcram[kPcMemSize];
static uint8_t pcvram[kPcVideoMemSize];
static bool pcramdirty = false;
static uint32_t pcvramlo = kPcVideoMemSize, pcvramhi = 0;  // [lo, hi) may hold non-zero bytes

static void pc_vram_mark(uint64_t at, uint64_t n) {
  if (n == 0) return;
  uint64_t end = at + n > kPcVideoMemSize ? kPcVideoMemSize : at + n;
  if (at < pcvramlo) pcvramlo = static_cast<uint32_t>(at);
  if (end > pcvramhi) pcvramhi = static_cast<uint32_t>(end);
}

uint8_t* pc_mem_ram() {
  pcramdirty = true;
  return pcram;
}
const uint8_t* pc_mem_video() { return pcvram; }

void pc_mem_video_clear() {
  if (pcvramhi > pcvramlo) memset(pcvram + pcvramlo, 0, pcvramhi - pcvramlo);
  pcvramlo = kPcVideoMemSize;
  pcvramhi = 0;
}

void pc_mem_reset() {
  pc_presence_reset();
  if (pcramdirty) memset(pcram, 0, sizeof pcram);
  pcramdirty = false;
  pc_mem_video_clear();
  // Blank colour text: grey on black spaces on every page.
  for (uint32_t a = kPcTextMem; a < kPcTextMem + kPcTextMemSize; a += 2) {
    pcram[a] = ' ';
    pcram[a + 1] = 7;
  }
  pcram[kPcModelAddr] = 0xFC;  // AT class
  pcram[kPcModelAddr + 1] = 0x00;
}

static bool pc_mem_range(uint32_t linear, uint32_t n) {
  return static_cast<uint64_t>(linear) + n <= kPcMemSize;
}

// The part of [linear, linear + n) that one backing store holds contiguously.
static uint8_t* pc_mem_span(uint32_t linear, uint32_t n, uint32_t* len) {
  if (linear >= kPcVideoWindow && linear < kPcVideoWindow + kPcVideoWindowSize) {
    uint32_t off = linear - kPcVideoWindow;
    uint32_t room = kPcVideoWindowSize - off;
    *len = n < room ? n : room;
    uint64_t at = static_cast<uint64_t>(pcm.vga.bank) * kPcVideoWindowSize + off;
    if (at + *len > kPcVideoMemSize) return nullptr;  // bank past the end of video memory
    return pcvram + at;
  }
  uint32_t end = linear < kPcVideoWindow ? kPcVideoWindow : kPcMemSize;
  uint32_t room = end - linear;
  *len = n < room ? n : room;
  return pcram + linear;
}

static void pc_mem_touch(uint32_t linear, uint32_t n) {
  if (linear < kPcTextMem + kPcTextMemSize && linear + n > kPcTextMem) pcm.host.textdirty = pcm.host.windirty = true;
}

bool pc_mem_in(uint32_t linear, const void* src, uint32_t n) {
  if (!pc_mem_range(linear, n) || (n && !src)) return false;
  pc_mem_touch(linear, n);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  while (n) {
    uint32_t len = 0;
    uint8_t* d = pc_mem_span(linear, n, &len);
    if (linear >= kPcVideoWindow && linear < kPcVideoWindow + kPcVideoWindowSize) {
      pcm.host.windirty = true;
      if (d) pc_vram_mark(static_cast<uint64_t>(d - pcvram), len);
    } else {
      pcramdirty = true;
    }
    if (d) memcpy(d, s, len);  // a window past video memory takes nothing
    s += len;
    linear += len;
    n -= len;
  }
  return true;
}

bool pc_mem_out(void* dst, uint32_t linear, uint32_t n) {
  if (!pc_mem_range(linear, n) || (n && !dst)) return false;
  uint8_t* d = static_cast<uint8_t*>(dst);
  while (n) {
    uint32_t len = 0;
    const uint8_t* s = pc_mem_span(linear, n, &len);
    if (s)
      memcpy(d, s, len);
    else
      memset(d, 0xFF, len);
    d += len;
    linear += len;
    n -= len;
  }
  return true;
}

uint8_t pc_peekb(uint32_t linear) {
  pc_service();
  uint8_t v = 0xFF;
  pc_mem_out(&v, linear, 1);
  return v;
}

int pc_pokeb(uint32_t linear, uint8_t v) {
  pc_service();
  return pc_mem_in(linear, &v, 1) ? 0 : -1;
}

// ---------------------------------------------------------------- test side

std::vector<uint8_t> pc_mem_read(uint32_t linear, uint32_t n) {
  std::vector<uint8_t> v(n, 0xFF);
  pc_mem_out(v.data(), linear, n);
  return v;
}

void pc_mem_write(uint32_t linear, const std::vector<uint8_t>& bytes) {
  pc_mem_in(linear, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

const uint8_t* pc_vram() { return pcvram; }
uint8_t* pc_vram_mut() {
  pcm.host.windirty = true;
  pc_vram_mark(0, kPcVideoMemSize);
  return pcvram;
}

void pc_vram_extent(uint32_t* lo, uint32_t* hi) {
  *lo = pcvramhi > pcvramlo ? pcvramlo : 0;
  *hi = pcvramhi > pcvramlo ? pcvramhi : 0;
}

void pc_set_model(uint8_t model, uint8_t submodel) {
  pcramdirty = true;
  pcram[kPcModelAddr] = model;
  pcram[kPcModelAddr + 1] = submodel;
}
