// Keyboard driver: interrupt handler, scan-code stack, typed line, translation and key names.
#include "qobos/kb.h"

#include <cstdio>
#include <cstring>

#include "platform.h"
#include "qobos/con.h"  // up: without the driver keys come from the console
#include "qobos/msb.h"
#include "qobos/qobsys.h"
#include "qobos/tm.h"

qobkeyb_rec qobkeyb;
uint8_t keystate[kKeyStateSize];

// The driver's blocks live for the whole run; QOBKEYB_ON points the record at them.
static uint8_t kb_stackmem[kScanStackSize];
static char kb_linemem[kTypedLineSize];
static bool kb_buffersused = false;  // an install has handed them out

static constexpr int kVecKeyboard = 9;

struct kbhook_rec {
  pc_handler saved = nullptr;
  bool hooked = false;
};
static kbhook_rec kbhook;

void kb_reset() {
  qobkeyb = {};
  kbhook = {};
  std::memset(keystate, 0, sizeof keystate);
}

void kb_startvalues() {
  qobkeyb.seqstate = 0;
  qobkeyb.pending = 0;
  qobkeyb.repeat = 0;
  qobkeyb.keynamemode = 1;
  qobkeyb.state = 0;
}

static bool kb_conv() { return qob_converter(); }

static bool held(int code) { return keystate[code] != 0; }
static bool shift_held() { return held(kScanLShift) || held(kScanRShift); }

// A combination that takes the pending character also drops one stacked code.
static void kb_pop1() {
  if (qobkeyb.scancount > 1) qobkeyb.scancount--;
}

// Modifier a combination needs.
enum kbmod : uint8_t { kModNone, kModShift, kModLShift, kModAlt, kModStar };

struct kbcombo {
  kbmod mod;
  uint8_t key;
  uint8_t ch;
  bool pop;
  uint8_t clear1;  // 0: none
  uint8_t clear2;
  bool standard_only;
  bool pop_in_converter;
};

// Finnish layout combinations, tested in this order against the key states.
static const kbcombo kCombos[] = {
    {kModShift, 0x35, '_', false, 0x35, 0x02, true, false},
    {kModAlt, 0x1B, '~', false, 0x1B, 0x02, true, false},
    {kModShift, 0x1B, '^', false, 0x1B, 0, true, false},
    {kModNone, 0x1B, 0xF9, false, 0x1B, 0, true, false},
    {kModShift, 0x02, '!', false, 0x02, 0, false, false},
    {kModShift, 0x03, '"', true, 0x03, 0, false, false},
    {kModShift, 0x04, '#', true, 0x04, 0, false, false},
    {kModShift, 0x05, 0xCF, true, 0x05, 0, false, false},
    {kModShift, 0x06, '%', true, 0x06, 0, false, false},
    {kModShift, 0x07, '&', true, 0x07, 0, false, false},
    {kModShift, 0x08, '/', true, 0x08, 0, false, false},
    {kModShift, 0x09, '(', true, 0x09, 0, false, false},
    {kModShift, 0x0A, ')', true, 0x0A, 0, false, false},
    {kModShift, 0x0B, '=', true, 0x0B, 0, false, false},
    {kModLShift, 0x33, ';', true, 0x33, 0, false, true},
    {kModLShift, 0x34, ':', true, 0x34, 0, false, true},
    {kModAlt, 0x0C, '\\', true, 0x0C, 0, false, true},
    {kModStar, 0x2B, '*', true, 0x2B, 0x37, false, true},
    {kModShift, 0x0C, '?', false, kScanLShift, kScanRShift, false, false},
    {kModAlt, 0x56, '|', false, 0x56, 0, true, false},
};

static bool combo_holds(const kbcombo& c) {
  switch (c.mod) {
    case kModNone: return held(c.key);
    case kModShift: return shift_held() && held(c.key);
    case kModLShift: return held(kScanLShift) && held(c.key);
    case kModAlt: return held(kScanAlt) && held(c.key);
    case kModStar: return (held(kScanLShift) && held(0x2B)) || held(0x37);
  }
  return false;
}

// Base table for codes 1 to 57; no Shift state applies.
static const uint8_t kBase[58] = {
    0,    0x1B, '1', '2', '3', '4', '5',  '6', '7', '8', '9', '0', '+', 0,   0x08, 0,
    'q',  'w',  'e', 'r', 't', 'y', 'u',  'i', 'o', 'p', 0,   0,   0x0D, 0,  'a',  's',
    'd',  'f',  'g', 'h', 'j', 'k', 'l',  0,   0,   0xF5, 0,  0,   'z', 'x', 'c',  'v',
    'b',  'n',  'm', ',', '.', '-', 0,    0,   0,   ' '};

static int32_t sbyte(uint8_t b) { return static_cast<int8_t>(b); }

int32_t kb_scan2char(int32_t code) {
  for (;;) {
    if (qobkeyb.seqstate == 254) {
      qobkeyb.seqstate = 253;
      return -2;
    }
    if (qobkeyb.seqstate == 253) {
      if (qobkeyb.keynamepos >= 0 && qobkeyb.keynamepos < kKeyNameSize) {
        char c = qobkeyb.keyname[qobkeyb.keynamepos];
        if (c != 0) {
          qobkeyb.keynamepos++;
          return static_cast<signed char>(c);
        }
      }
      qobkeyb.seqstate = 0;
      continue;
    }
    break;
  }
  const bool conv = kb_conv();
  if (qobkeyb.seqstate != 0) {
    // The converter build holds a pending character back until the repeat count has run.
    if (conv && qobkeyb.repeat <= 47) return 0;
    qobkeyb.seqstate = 0;
    qobkeyb.repeat = 0;
    return qobkeyb.pending;
  }
  for (const kbcombo& c : kCombos) {
    if (conv && c.standard_only) continue;
    if (!combo_holds(c)) continue;
    if (c.pop && (!conv || c.pop_in_converter)) kb_pop1();
    if (c.clear1) keystate[c.clear1] = 0;
    if (c.clear2) keystate[c.clear2] = 0;
    qobkeyb.pending = sbyte(c.ch);
    qobkeyb.seqstate = 255;
    return 0;
  }
  if (code < 1 || code > 57) return 0;
  if (conv && code == 0x29) return 0;
  return sbyte(kBase[code]);
}

int32_t kb_akbuffer_add(int32_t code) {
  if (code == 0 || code == -1) return 0;
  char* line = qobkeyb.akbuffer;
  if (line == nullptr) return 1;
  if (line[0] == 0) qobkeyb.place = 0;
  if (qobkeyb.place > kTypedLineSize || qobkeyb.place < 0) qobkeyb.place = 0;
  int32_t c = kb_scan2char(code);
  if (c == 0) return 0;
  if (c == 8) {
    if (qobkeyb.place == 0) return 1;
    qobkeyb.place--;
    line[qobkeyb.place] = 0;
    return 0;
  }
  if (c == 13) {
    qobkeyb.place = 0;
    line[0] = 0;
    return 0;
  }
  if (qobkeyb.place >= kTypedLineSize - 1) return 1;
  line[qobkeyb.place] = static_cast<char>(c);
  qobkeyb.place++;
  line[qobkeyb.place] = 0;
  return 0;
}

struct kbname {
  uint8_t code;
  const char* text;
};
static const kbname kKeyNames[] = {
    {0x48, "[crup]#"},   {0x4B, "[crleft]#"}, {0x50, "[crdown]#"},   {0x4D, "[crright]#"},
    {0x5D, "[dialog]#"}, {0x0F, "[tab]#"},    {0x3A, "[capslock]#"}, {0x52, "[insert]#"},
    {0x53, "[delete]#"}, {0x47, "[home]#"},   {0x4F, "[end]#"},      {0x49, "[pgup]#"},
    {0x51, "[pgdown]#"},
};

int32_t kb_keyname() {
  if (qobkeyb.keynamemode == 0 || qobkeyb.seqstate != 0) return 0;
  if (!held(kScanLShift)) return 0;
  for (const kbname& k : kKeyNames) {
    if (!held(k.code)) continue;
    std::snprintf(qobkeyb.keyname, sizeof qobkeyb.keyname, "%s", k.text);
    qobkeyb.keynamepos = 0;
    qobkeyb.seqstate = 254;
    return -2;
  }
  return 0;
}

void kb_irq() {
  qobkeyb.irqseen = 1;
  int32_t code = pc_inb(0x60) & 0xFF;
  qobkeyb.lastcode = code;
  if (code & 0x80) {
    keystate[code & 0x7F] = 0;
  } else {
    keystate[code] = 255;
    if (qobkeyb.scanstack != nullptr && qobkeyb.scancount >= 0 &&
        qobkeyb.scancount < kScanStackSize) {
      qobkeyb.scanstack[qobkeyb.scancount] = static_cast<uint8_t>(code);
      kb_akbuffer_add(code);
      qobkeyb.scancount++;
    }
    if (!kb_conv()) kb_keyname();
  }
  pc_outb(0x20, 0x20);
}

int32_t kb_popscan() {
  if (qobkeyb.scanstack == nullptr || qobkeyb.scancount <= 0) return -1;
  if (qobkeyb.scancount > kScanStackSize) qobkeyb.scancount = kScanStackSize;
  qobkeyb.scancount--;
  return qobkeyb.scanstack[qobkeyb.scancount];
}

int32_t kb_getchar() {
  if (qobkeyb.state == 0) return static_cast<signed char>(con_pollkey());
  int32_t c = kb_scan2char(kb_popscan());
  return c == -1 ? 0 : c;
}

int32_t kb_waitchar() {
  if (qobkeyb.state == 0) return cio_getch();
  int32_t code;
  while ((code = kb_popscan()) == -1) pc_host_keywait();
  int32_t c = kb_scan2char(code);
  return c == -1 ? 0 : c;
}

void kb_tick() { qobkeyb.repeat += kb_conv() ? 1 : 12; }

int32_t kb_biosgetkey() {
  pc_regs r = {};
  r.eax = 0x0001;
  dpmi_realint(0x16, &r);
  return static_cast<int32_t>(r.eax & 0xFFFF);
}

void kb_hook() {
  if (kbhook.hooked) return;
  kbhook.saved = dpmi_getvect(kVecKeyboard);
  dpmi_setvect(kVecKeyboard, kb_irq);
  kbhook.hooked = true;
}

void kb_unhook() {
  if (!kbhook.hooked) return;
  dpmi_setvect(kVecKeyboard, kbhook.saved);
  kbhook.hooked = false;
}

void QOBKEYB_ON() {
  qobkeyb.seqstate = 0;
  qobkeyb.pending = 0;
  qobkeyb.repeat = 0;
  tm_addtask(kb_tick);
  if (qobkeyb.state != 0) {
    msb_erradd("QOBKEYB_ON: Keyboard system driver already installed.\n");
    return;
  }
  msb_erradd("Installing Mirel keyboard system driver ...\n");
  qobkeyb.irqseen = 0;
  qobkeyb.place = 0;
  qobkeyb.scancount = 0;
  qobkeyb.lastcode = 0;
  qobkeyb.scanstack = kb_stackmem;
  qobkeyb.akbuffer = kb_linemem;
  qobkeyb.keystate = keystate;
  std::memset(keystate, 0, sizeof keystate);
  // The two 64 KB buffers start zero; only an earlier install can have
  // written them, and clearing them untouched would touch every page.
  if (kb_buffersused) {
    std::memset(kb_stackmem, 0, sizeof kb_stackmem);
    std::memset(kb_linemem, 0, sizeof kb_linemem);
  }
  kb_buffersused = true;
  kb_hook();
  qobkeyb.state = 1;
  msb_erradd("Mirel's keyboard system driver 26/3/98 installed.\n");
}

void QOBKEYB_OFF() {
  if (qobkeyb.state != 0) {
    msb_erradd("QOBKEYB_OFF: Keyboard system driver successfully uninstalled.\n");
    kb_unhook();
    qobkeyb.state = 0;
  } else {
    msb_erradd("QOBKEYB_OFF: Keyboard system driver already uninstalled.\n");
  }
}
