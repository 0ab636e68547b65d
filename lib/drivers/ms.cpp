// Serial mouse driver: packet decoding, install and remove, and the INT 33h position calls.
#include "qobos/ms.h"

#include <cstdio>

#include "platform.h"
#include "qobos/con.h"  // up: the click wait refreshes the console
#include "qobos/kb.h"
#include "qobos/msb.h"
#include "qobos/qobsys.h"

qobmouse_rec qobmouse;

struct mshook_rec {
  pc_handler saved = nullptr;
  int vector = -1;   // the vector hooked, -1 none
  pc_regs regs = {}; // the INT 33h register block, shared by every call
  int32_t shown = 0;
};
static mshook_rec mshook;

void ms_reset() {
  qobmouse = {};
  mshook = {};
}

void ms_startvalues() {
  qobmouse.installed = 0;
  qobmouse.x = 0;
  qobmouse.y = 0;
  qobmouse.dx = 0;
  qobmouse.dy = 0;
  qobmouse.left = 0;
  qobmouse.right = 0;
}

void ms_irq() {
  qobmouse.event = 255;
  uint8_t b = pc_inb(0x3F8);
  if (b & 0x40) qobmouse.index = 0;
  if (qobmouse.index < 0 || qobmouse.index > 2) qobmouse.index = 0;
  qobmouse.packet[qobmouse.index] = b;
  qobmouse.index++;
  if (qobmouse.index >= 3) {
    const uint8_t* p = qobmouse.packet;
    qobmouse.dx = static_cast<int8_t>(static_cast<uint8_t>(((p[0] & 0x03) << 6) + p[1]));
    qobmouse.dy = static_cast<int8_t>(static_cast<uint8_t>(((p[0] & 0x0C) << 4) + p[2]));
    qobmouse.x += qobmouse.dx;
    qobmouse.y += qobmouse.dy;
    if (qobmouse.x < 0) qobmouse.x = 0;
    if (qobmouse.y < 0) qobmouse.y = 0;
    qobmouse.left = p[0] & 0x20;
    qobmouse.right = p[0] & 0x10;
    // A two-button packet has no third button; nothing claims the bit.
    qobmouse.third = 0;
    qobmouse.index = 0;
  }
  pc_outb(0x20, 0x20);
}

void ms_hook() {
  if (mshook.vector >= 0) return;
  int vec = qobmouse.vector;
  if (vec < 0 || vec > 255) return;
  mshook.saved = dpmi_getvect(vec);
  if (dpmi_setvect(vec, ms_irq) != 0) return;
  mshook.vector = vec;
}

void ms_unhook() {
  if (mshook.vector < 0) return;
  if (mshook.saved != nullptr) dpmi_setvect(mshook.vector, mshook.saved);
  mshook.vector = -1;
}

// The mouse reset is never called; the start-up line shows 0.
int32_t ms_detect() { return 0; }

void QOBMOUSE_ON() {
  if (qobmouse.installed != 0) {
    msb_erradd("QOBMOUSE_ON: Mouse device driver already installed.\n");
    return;
  }
  if (qobmouse.vector < 0) {
    msb_erradd("QOBMOUSE_ON: No mouse port configured, driver not installed.\n");
    return;
  }
  msb_erradd("Initializing mouse ... result = ");
  char line[16];
  std::snprintf(line, sizeof line, "%1.2x\n", static_cast<unsigned>(ms_detect()));
  msb_erradd(line);
  msb_erradd("Installing Mirel's mouse device driver ...\n");
  ms_hook();
  qobmouse.installed = 255;
  msb_erradd("Mirel's mouse device driver 14/4/98 installed.\n");
}

void QOBMOUSE_OFF() {
  if (qobmouse.installed != 0) {
    msb_erradd("QOBMOUSE_OFF: Mouse device successfully uninstalled.\n");
    ms_unhook();
    qobmouse.installed = 0;
  } else {
    msb_erradd("QOBMOUSE_OFF: Mouse device driver already uninstalled.\n");
  }
}

// Keys the click wait took from the BIOS queue on its way to an ESC; they go
// back in front of whatever came after, so the wait eats no key but its own.
namespace {
constexpr int kHeldKeys = 256;  // the BIOS queue's size; later keys are lost as in a full queue
struct heldkeys {
  uint16_t key[kHeldKeys];
  int count = 0;
};

// INT 16h key test: the next key without taking it, or -1.
int ms_biospeek() {
  pc_regs r = {};
  r.eax = 0x0100;
  dpmi_realint(0x16, &r);
  return (r.flags & kPcFlagZero) ? -1 : static_cast<int>(r.eax & 0xFFFF);
}

uint16_t ms_biostake() {
  pc_regs r = {};
  dpmi_realint(0x16, &r);
  return static_cast<uint16_t>(r.eax & 0xFFFF);
}

// True when an ESC ended the wait (taken) or "(fas)" is set. The keyboard
// driver's stack gives its newest key first, so only an ESC on top is taken;
// the BIOS queue gives its oldest first, so every other key is held back,
// which also lets the end of standard input bring its ESC.
bool ms_waitkey(heldkeys* held) {
  if (sysflags.fas != 0) return true;
  if (qobkeyb.state != 0) {
    if (qobkeyb.scanstack == nullptr || qobkeyb.scancount <= 0 ||
        qobkeyb.scanstack[qobkeyb.scancount - 1] != 0x01)
      return false;
    return con_pollkey() == 27;
  }
  while (ms_biospeek() != -1) {
    uint16_t key = ms_biostake();
    if ((key & 0xFF) == 27) return true;
    if (held->count < kHeldKeys) held->key[held->count++] = key;
  }
  return false;
}

void ms_putback(heldkeys* held) {
  if (held->count == 0) return;
  uint16_t after[kHeldKeys];
  int n = 0;
  while (n < kHeldKeys && ms_biospeek() != -1) after[n++] = ms_biostake();
  for (int i = 0; i < held->count; i++) pc_bios_pushkey(held->key[i]);
  for (int i = 0; i < n; i++) pc_bios_pushkey(after[i]);
  held->count = 0;
}

// One pass of the click wait; false when a key or "(fas)" ends it.
bool ms_clickwait_pass(heldkeys* held) {
  con_refresh();
  if (ms_waitkey(held)) return false;
  pc_host_keywait();
  return true;
}
}  // namespace

// Returns at the next press after a release, or at ESC (also the answer once
// standard input has ended) and under "(fas)", so no run waits for a mouse
// that is not there.
void ms_waitclick() {
  heldkeys held;
  bool more = true;
  while (more && qobmouse.left != 0) more = ms_clickwait_pass(&held);
  while (more && qobmouse.left == 0) more = ms_clickwait_pass(&held);
  ms_putback(&held);
}

static void ms_int33() { dpmi_realint(0x33, &mshook.regs); }

int32_t ms_getx() {
  if (qobmouse.installed != 0) return qobmouse.x;
  mshook.regs.eax = 3;
  ms_int33();
  return static_cast<int32_t>(mshook.regs.ecx & 0xFFFF);
}

int32_t ms_gety() {
  if (qobmouse.installed != 0) return qobmouse.y;
  mshook.regs.eax = 3;
  ms_int33();
  return static_cast<int32_t>(mshook.regs.edx & 0xFFFF);
}

void ms_setpos(int32_t x, int32_t y) {
  if (qobmouse.installed != 0) return;
  mshook.regs.eax = 4;
  mshook.regs.ecx = static_cast<uint32_t>(x) & 0xFFFF;
  mshook.regs.edx = static_cast<uint32_t>(y) & 0xFFFF;
  ms_int33();
}

void ms_setdblspeed(int32_t threshold) {
  mshook.regs.eax = 0x13;
  mshook.regs.edx = static_cast<uint32_t>(threshold) & 0xFFFF;
  ms_int33();
}

void ms_setratio(int32_t horizontal, int32_t vertical) {
  mshook.regs.eax = 0x0F;
  mshook.regs.ecx = static_cast<uint32_t>(horizontal) & 0xFFFF;
  mshook.regs.edx = static_cast<uint32_t>(vertical) & 0xFFFF;
  ms_int33();
}

static void ms_info() {
  mshook.regs.eax = 0x24;
  ms_int33();
}

int32_t ms_drvversion() {
  ms_info();
  return static_cast<int32_t>(mshook.regs.ebx & 0xFFFF);
}

int32_t ms_drvtype() {
  ms_info();
  return static_cast<int32_t>((mshook.regs.ecx >> 8) & 0xFF);
}

int32_t ms_drvirq() {
  ms_info();
  return static_cast<int32_t>(mshook.regs.ecx & 0xFF);
}

void ms_show() {
  if (mshook.shown == 1) return;
  mshook.shown = 1;
  mshook.regs.eax = 1;
  ms_int33();
}

void ms_hide() {
  if (mshook.shown == 0) return;
  mshook.shown = 0;
  mshook.regs.eax = 2;
  ms_int33();
}

int32_t ms_pressinfo() {
  mshook.regs.eax = 5;
  ms_int33();
  return static_cast<int32_t>(mshook.regs.eax & 0xFFFF);
}

int32_t ms_releaseinfo() {
  mshook.regs.eax = 6;
  ms_int33();
  return static_cast<int32_t>(mshook.regs.eax & 0xFFFF);
}
