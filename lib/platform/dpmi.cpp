// DPMI host stand-in: interrupt vectors, the virtual interrupt flag, DOS memory blocks, copies, memory
// figures.
#include <cstdlib>

#include "pc_internal.h"
#include "platform_test.h"

// Keeps the books for two kinds of memory: DOS blocks, which are bare paragraph ranges with a
// selector, and linear blocks, which come from malloc. Both draw on one byte budget, freephys in
// dpmist, so an allocation of either kind shrinks what the other can get and what dpmi_meminfo_get
// reports. Vectors and the virtual interrupt flag live in pcm instead, and the copies go through
// pc_mem_in and pc_mem_out. Callers' requests run pc_service before they look at state, so pending
// machine work is done first.
constexpr uint32_t kDpmiArenaFirst = 0x2000;  // first free paragraph of conventional memory
constexpr uint32_t kDpmiArenaEnd = 0xA000;    // 640 KB
constexpr int kDpmiMaxDosBlocks = 64;
constexpr int kDpmiMaxBlocks = 256;
constexpr uint32_t kDpmiDefaultFree = 16u << 20;
constexpr uint16_t kDpmiFirstSelector = 0x0100;

struct dpmi_dosblock {
  // Both count 16-byte paragraphs, not bytes.
  uint32_t seg = 0, paras = 0;
  uint16_t sel = 0;
  bool used = false;
};

struct dpmi_memblock {
  void* p = nullptr;
  uint32_t bytes = 0;
};

struct dpmirec {
  std::array<dpmi_dosblock, kDpmiMaxDosBlocks> dos{};
  uint16_t nextsel = kDpmiFirstSelector;
  std::array<dpmi_memblock, kDpmiMaxBlocks> mem{};
  uint32_t freephys = kDpmiDefaultFree;    // bytes
  uint32_t largestcap = kDpmiDefaultFree;  // bytes; the largest block is also never more than freephys
};
static dpmirec dpmist;

// Frees the linear blocks before the table is overwritten, as it holds the pointers needed for
// that; empty slots are null, which free ignores. Vectors and the flag in pcm stay as they are.
void dpmi_reset() {
  for (dpmi_memblock& b : dpmist.mem) free(b.p);
  dpmist = {};
}

pc_handler dpmi_getvect(int vec) {
  pc_service();
  if (vec < 0 || vec > 255) return nullptr;
  return pcm.irq.vec[vec];
}

int dpmi_setvect(int vec, pc_handler h) {
  pc_service();
  if (vec < 0 || vec > 255 || !h) return -1;
  pcm.irq.vec[vec] = h;
  return 0;
}

int dpmi_vif_disable() {
  pc_service();
  int was = pcm.irq.vif ? 1 : 0;
  pcm.irq.vif = false;
  return was;
}

int dpmi_vif_enable() {
  pc_service();
  // Read before the flag is set, so the caller can restore the earlier state.
  int was = pcm.irq.vif ? 1 : 0;
  pcm.irq.vif = true;
  pc_service();  // what was held back arrives now
  return was;
}

int dpmi_vif_get() {
  pc_service();
  return pcm.irq.vif ? 1 : 0;
}

int dpmi_getcs() { return 0x0008; }

// ---------------------------------------------------------------- DOS memory

// The lowest free gap of at least paras paragraphs; *largest gets the largest gap.
static uint32_t dpmi_dos_gap(uint32_t paras, uint32_t* largest) {
  // 0 can mean "none found" because the arena starts above it.
  uint32_t at = kDpmiArenaFirst, found = 0, best = 0;
  for (;;) {
    uint32_t next = kDpmiArenaEnd, nextend = kDpmiArenaEnd;
    // The table is unordered, so each pass searches it for the nearest used block at or above at.
    for (const dpmi_dosblock& b : dpmist.dos)
      if (b.used && b.seg >= at && b.seg < next) next = b.seg, nextend = b.seg + b.paras;
    uint32_t gap = next - at;
    if (gap > best) best = gap;
    if (!found && gap >= paras) found = at;
    if (next == kDpmiArenaEnd) break;
    // With one block of 0x10 paragraphs at 0x2000, the first gap is 0, at becomes 0x2010, and the
    // second gap is 0x7FF0.
    at = nextend;
  }
  *largest = best;
  return found;
}

int dpmi_dos_alloc(uint32_t paragraphs, uint16_t* segment, uint16_t* selector, uint32_t* largest) {
  pc_service();
  if (paragraphs == 0) return 1;
  uint32_t big = 0;
  uint32_t seg = dpmi_dos_gap(paragraphs, &big);
  dpmi_dosblock* slot = nullptr;
  for (dpmi_dosblock& b : dpmist.dos)
    if (!b.used) {
      slot = &b;
      break;
    }
  // Widened first: 0x10000000 paragraphs would wrap to 0 bytes in 32 bits.
  uint64_t bytes = static_cast<uint64_t>(paragraphs) * 16;
  if (!seg || !slot || bytes > dpmist.freephys) {
    // With no free slot even a small request would fail, so the largest size reported is 0.
    if (largest) *largest = slot ? big : 0;
    return 8;
  }
  *slot = {seg, paragraphs, dpmist.nextsel, true};
  dpmist.nextsel = static_cast<uint16_t>(dpmist.nextsel + 8);
  // After 0xFFF8 the 16-bit sum wraps to 0, and numbering restarts at 0x0100.
  if (dpmist.nextsel < kDpmiFirstSelector) dpmist.nextsel = kDpmiFirstSelector;
  // The cast loses nothing: a gap is at most 0x8000 paragraphs, 512 KB.
  dpmist.freephys -= static_cast<uint32_t>(bytes);
  if (segment) *segment = static_cast<uint16_t>(seg);
  if (selector) *selector = slot->sel;
  return 0;
}

int dpmi_dos_free(uint16_t selector) {
  pc_service();
  for (dpmi_dosblock& b : dpmist.dos)
    if (b.used && b.sel == selector) {
      dpmist.freephys += b.paras * 16;
      b = {};
      return 0;
    }
  return 9;
}

// ---------------------------------------------------------------- copies

int dpmi_copyto(uint32_t linear, const void* src, uint32_t n) {
  pc_service();
  return pc_mem_in(linear, src, n) ? 0 : -1;
}

int dpmi_copyfrom(void* dst, uint32_t linear, uint32_t n) {
  pc_service();
  return pc_mem_out(dst, linear, n) ? 0 : -1;
}

// ---------------------------------------------------------------- memory figures and blocks

static uint32_t dpmi_largest() {
  // The cap does not shrink with allocations; freephys does, and takes over once it is lower.
  return dpmist.largestcap < dpmist.freephys ? dpmist.largestcap : dpmist.freephys;
}

int dpmi_meminfo_get(dpmi_meminfo* info) {
  pc_service();
  if (!info) return -1;
  // Whole pages only, rounded down: the default 16 MB gives 4096.
  uint32_t pages = dpmist.freephys / 4096;
  *info = {};
  info->largest_free = dpmi_largest();
  info->max_unlocked_pages = info->largest_free / 4096;
  info->max_locked_pages = info->largest_free / 4096;
  info->linear_pages = pages;
  info->total_unlocked_pages = pages;
  info->free_pages = pages;
  info->total_pages = pages;
  info->free_linear_pages = pages;
  info->swap_pages = 0;
  return 0;
}

void* dpmi_alloc(uint32_t bytes) {
  pc_service();
  if (bytes == 0 || bytes > dpmi_largest()) return nullptr;
  for (dpmi_memblock& b : dpmist.mem)
    if (!b.p) {
      b.p = malloc(bytes);
      if (!b.p) return nullptr;
      b.bytes = bytes;
      // Charged only after malloc succeeds, so a failure leaves the budget unchanged.
      dpmist.freephys -= bytes;
      return b.p;
    }
  return nullptr;
}

int dpmi_free(void* block) {
  pc_service();
  // Unused slots hold null, so a null block would match one of them and be reported as freed.
  if (!block) return -1;
  for (dpmi_memblock& b : dpmist.mem)
    if (b.p == block) {
      free(b.p);
      dpmist.freephys += b.bytes;
      b = {};
      return 0;
    }
  return -1;
}

void pc_set_freemem(uint32_t physical, uint32_t largest) {
  dpmist.freephys = physical;
  dpmist.largestcap = largest;
}
