// Sound Blaster player: streams a loaded file chunk by chunk by DMA, and keeps the DSP primitives.
#include "qobos/qobsnd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/le.h"
#include "qobos/msb.h"
#include "qobos/qfile.h"
#include "qobos/tm.h"

qobsnd_rec qobsnd;
dosbuf_rec dosbuf;
sbhook_rec sbhook;

constexpr int kVecSb = 0x0D;  // IRQ 5
constexpr uint8_t kIrq5Bit = 0x20;

void qobsnd_resetstate() {
  free(qobsnd.chunk);
  free(qobsnd.data);
  qobsnd = {};
  dosbuf = {};
  sbhook = {};
}

// ---------------------------------------------------------------- card primitives

// Every wait is bounded: with no card every port reads 0xFF, so the write
// status stays busy for ever.
int32_t qobsnd_dspwrite(uint8_t b) {
  for (int i = 0; i < kSndDspTries; i++)
    if (!(pc_inb(sbports.writestatus) & 0x80)) {
      pc_outb(sbports.write, b);
      return 1;
    }
  return 0;
}

uint8_t qobsnd_dspread() {
  for (int i = 0; i < kSndDspTries; i++)
    if (pc_inb(sbports.readstatus) & 0x80) return pc_inb(sbports.readdata);
  return 0xFF;
}

uint8_t qobsnd_readdata() { return pc_inb(sbports.readdata); }

int32_t qobsnd_resettry() {
  pc_outb(sbports.reset, 1);
  pc_outb(sbports.reset, 0);
  if ((pc_inb(sbports.readstatus) & 0x80) && pc_inb(sbports.readdata) == 0xAA) return 1;
  return 0;
}

int32_t qobsnd_reset() {
  int32_t r = 0;
  for (int i = 0; i < kSndResetTries && !r; i++) r = qobsnd_resettry();
  return r;
}

void qobsnd_speakeron() { qobsnd_dspwrite(0xD1); }
void qobsnd_speakeroff() { qobsnd_dspwrite(0xD3); }
void qobsnd_haltdma() { qobsnd_dspwrite(0xD0); }
void qobsnd_continuedma() { qobsnd_dspwrite(0xD4); }

void qobsnd_directout(uint8_t sample) {
  qobsnd_dspwrite(0x10);
  qobsnd_dspwrite(sample);
}

uint8_t qobsnd_directin() {
  qobsnd_dspwrite(0x20);
  return qobsnd_dspread();
}

int32_t qobsnd_dmapos(int32_t channel) { return pc_inw(static_cast<uint16_t>(2 * channel)); }

void qobsnd_dosalloc() {
  if (dosbuf.allocated) return;
  if (dpmi_dos_alloc(kSndDosParas, &dosbuf.segment, &dosbuf.selector) == 0) dosbuf.allocated = 255;
}

void qobsnd_dosfree() {
  if (!dosbuf.allocated) return;
  dosbuf.allocated = 0;
  dpmi_dos_free(dosbuf.selector);
}

void qobsnd_nop() {}

// The card's interrupt: a transfer has ended.
void qobsnd_irq() {
  dpmi_vif_enable();
  qobsnd_chunkirq();
  pc_outb(0x20, 0x20);
}

void qobsnd_hook() {
  if (sbhook.hooked) return;
  sbhook.oldvec = dpmi_getvect(kVecSb);
  dpmi_setvect(kVecSb, qobsnd_irq);
  sbhook.oldmask = pc_inb(0x21);
  pc_outb(0x21, sbhook.oldmask & static_cast<uint8_t>(~kIrq5Bit));
  sbhook.hooked = 1;
}

void qobsnd_unhook() {
  if (!sbhook.hooked) return;
  sbhook.hooked = 0;
  dpmi_setvect(kVecSb, sbhook.oldvec);
  pc_outb(0x21, sbhook.oldmask);
}

// ---------------------------------------------------------------- transfers

int32_t qobsnd_dmastart(uint32_t linear, int32_t n, int32_t rate) {
  if (n < 1 || n > kSndMaxTransfer || rate <= 0) return 0;
  // The controller's address wraps inside its 64 KB page.
  if ((linear & 0xFFFF) + static_cast<uint32_t>(n) > 0x10000) return 0;
  uint32_t c = static_cast<uint32_t>(n - 1);
  uint8_t tc = static_cast<uint8_t>(256 - 1000000 / rate);
  pc_outb(0x0A, 0x05);
  pc_outb(0x0C, 0x00);
  pc_outb(0x0B, 0x49);
  pc_outb(0x02, linear & 0xFF);
  pc_outb(0x02, (linear >> 8) & 0xFF);
  pc_outb(0x83, (linear >> 16) & 0xFF);
  pc_outb(0x03, c & 0xFF);
  pc_outb(0x03, (c >> 8) & 0xFF);
  pc_outb(0x0A, 0x01);
  qobsnd_dspwrite(0x40);
  qobsnd_dspwrite(tc);
  qobsnd_dspwrite(0x14);
  qobsnd_dspwrite(c & 0xFF);
  qobsnd_dspwrite((c >> 8) & 0xFF);
  return 1;
}

// Where n bytes go inside dosbuf without crossing a DMA page: its start, else
// the first page boundary inside it. 0 when neither has room.
static uint32_t qobsnd_place(int32_t n) {
  uint32_t base = static_cast<uint32_t>(dosbuf.segment) * 16;
  uint32_t end = base + kSndDosParas * 16;
  if ((base & 0xFFFF) + static_cast<uint32_t>(n) <= 0x10000) return base;
  uint32_t next = (base | 0xFFFF) + 1;
  if (next + static_cast<uint32_t>(n) <= end) return next;
  return 0;
}

int32_t qobsnd_playbuf(const void* buf, int32_t rate, int32_t n) {
  if (!buf || !dosbuf.allocated || n < 1 || n > kSndMaxTransfer || rate <= 0) return 0;
  uint32_t at = qobsnd_place(n);
  if (at == 0 || dpmi_copyto(at, buf, static_cast<uint32_t>(n)) != 0) return 0;
  return qobsnd_dmastart(at, n, rate);
}

// ---------------------------------------------------------------- the player

void qobsnd_setrate(int32_t rate) { qobsnd.rate = rate; }

void qobsnd_stop() {
  qobsnd.mode = 0;
  qobsnd_haltdma();
  qobsnd_dosfree();
  qobsnd_unhook();
}

void qobsnd_feed() {
  for (;;) {
    qobsnd.busy = 0;
    if (qobsnd.mode == 0) return;
    if (qobsnd.position >= qobsnd.length) {
      if (qobsnd.mode == 1)
        qobsnd_stop();
      else if (qobsnd.mode == 2)
        qobsnd.position = 0;
    }
    if (qobsnd.length - qobsnd.position <= 0 || !qobsnd.data || !qobsnd.chunk) {
      qobsnd.mode = 0;
      continue;
    }
    int32_t n = qobsnd.length - qobsnd.position;
    if (n > kSndChunk) n = kSndChunk;
    memcpy(qobsnd.chunk, qobsnd.data + qobsnd.position, static_cast<size_t>(n));
    qobsnd_playbuf(qobsnd.chunk, qobsnd.rate, n);
    qobsnd.position += n;
    return;
  }
}

void qobsnd_chunkirq() {
  pc_inb(sbports.readstatus);
  qobsnd_feed();
}

int32_t qobsnd_running() { return qobsnd.mode != 0 && qobsnd.data && sbhook.hooked ? 1 : 0; }

static void qobsnd_cannot(const char* name, const char* why) {
  msb_erradd("Cannot play: ");
  msb_erradd(name);
  msb_erradd(why);
}

int32_t qobsnd_play(const char* name) {
  if (!name) name = "";
  if (!qexist(name)) {
    qobsnd_cannot(name, ", file not found!\n");
    return 1;
  }
  msb_erradd("QOBSND: Playing \"");
  msb_erradd(name);
  msb_erradd("\".\n");
  long size = qfilesize(name);
  if (size <= 0) {
    qobsnd_cannot(name, ", file is empty!\n");
    return 1;
  }
  if (size > kSndMaxFile) {
    qobsnd_cannot(name, ", file too large!\n");
    return 1;
  }
  qobsnd.used = 255;
  if (!qobsnd_reset()) {
    msb_write("QOBSND: No sound card answers at 220h.\n");
    return 1;
  }
  if (dosbuf.allocated) qobsnd_haltdma();  // a stream still playing from the block
  qobsnd_speakeron();
  qobsnd_dosalloc();
  if (!qobsnd.chunk) qobsnd.chunk = static_cast<uint8_t*>(malloc(kSndChunkBlock));
  uint8_t* d = static_cast<uint8_t*>(malloc(static_cast<size_t>(size)));
  if (!dosbuf.allocated || !qobsnd.chunk || !d) {
    free(d);
    msb_write("QOBSND: Not enough memory to play.\n");
    return 1;
  }
  if (qloadfile(name, d, static_cast<size_t>(size)) != 0) {
    free(d);
    qobsnd_cannot(name, ", file cannot be read!\n");
    return 1;
  }
  free(qobsnd.data);
  qobsnd.data = d;
  qobsnd.length = static_cast<int32_t>(size);
  qobsnd.position = 0;
  qobsnd_hook();
  qobsnd_feed();
  return 0;
}

int32_t qobsnd_playfile(const char* name, int32_t mode) {
  qobsnd.mode = mode;
  return qobsnd_play(name) != 0 ? 1 : 0;
}

// Waits on the task master's counter. Without its timer handler, or inside
// it (the emergency exit's shutdown), nothing counts, so the wait ends at once.
int32_t qobsnd_waitchunk() {
  systemtimer.counter1 = 0;
  qobsnd.busy = 255;
  while (qobsnd.busy == 255) {
    if (systemtimer.counter1 > qobsnd.waitlimit || dpmi_getvect(8) != tm_irq || tasktab.irqguard != 0)
      return -1;
    pc_idle();
  }
  return 0;
}

void qobsnd_stopplay() {
  msb_write("qobsnd_stopplay: Attempting to stop audio.\n");
  qobsnd_haltdma();
  qobsnd.mode = 0;
  pc_outb(0x02, 0);
  pc_outb(0x02, 0);
  pc_outb(0x83, 0);
  qobsnd_waitchunk();
  qobsnd_speakeroff();
  qobsnd_stop();
  msb_write("qobsnd_stopplay: Done.\n");
}

int32_t qobsnd_playblock(const char* name, int32_t rate) {
  if (!qobsnd_reset()) return 0;
  long size = qfilesize(name);
  if (size > 65535) return -2;
  if (size <= 0) return -1;
  uint8_t* buf = static_cast<uint8_t*>(malloc(kSndChunkBlock));
  if (!buf || qloadfile(name, buf, static_cast<size_t>(size)) != 0) {
    free(buf);
    return -1;
  }
  qobsnd_dosalloc();
  int32_t r = qobsnd_playbuf(buf, rate, static_cast<int32_t>(size));
  free(buf);
  return r;
}

int32_t qobsnd_deltaspread(const char* name) {
  FILE* f = qtfopen(name, "rb");
  if (!f) return -1;
  uint32_t largest = 0, smallest = 65535, prev = 0;
  long words = 0;
  while (!feof(f)) {
    uint32_t w = le_getw(f);
    if (words++ > 0) {
      uint32_t d = w > prev ? w - prev : prev - w;
      if (d > largest) largest = d;
      if (d < smallest) smallest = d;
    }
    prev = w;
  }
  qtfclose(f);
  if (words < 2) return 0;
  return static_cast<int32_t>(largest - smallest);
}
