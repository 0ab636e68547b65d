// Key waits, polls and the short prompts of the console layer.
#include <cstdio>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/kb.h"
#include "qobos/qobsys.h"

static int sbyte(int v) { return static_cast<signed char>(v); }

// The BIOS read waits; the wait loop lets the platform deliver keys (and ESC
// once standard input has ended).
static int con_biosread() {
  while (!cio_kbhit()) pc_host_keywait();
  return cio_getch();
}

int con_pollkey() {
  if (sysflags.fas != 0) return 32;
  int v;
  if (qobkeyb.state != 0) {
    v = kb_getchar();
  } else {
    if (!cio_kbhit()) return -1;
    v = cio_getch();
  }
  return sbyte(v);
}

int con_getkey() {
  if (qobkeyb.state != 0) {
    for (;;) {
      con_refresh();
      int k = con_pollkey();
      if (k != -1 && k != 0) return sbyte(k);
      pc_host_keywait();
    }
  }
  return sbyte(con_biosread());
}

int con_getkeychar() { return sbyte(con_getkey()); }

int con_waitkey() {
  for (;;) {
    int k = con_pollkey();
    if (k != -1 && k != 0) return k;
    pc_host_keywait();
  }
}

int con_presskey() {
  con_print("\rPress any key to continue ...\r");
  int k = qobkeyb.state != 0 ? con_getkey() : con_biosread();
  con_promptdone("                             \r");
  return sbyte(k);
}

int con_presskey_direct() {
  cio_cputs("\rPress any key to continue ...\r");
  int k = con_getkey();
  cio_cputs("\r                             \r");
  return sbyte(k);
}

void wkey() {
  cio_cputs("[QOBOS/wkey]: Press any key to continue ...\r");
  con_getch();
  cio_cputs("                                           \r");
}

// While the driver is installed it takes every key from the controller, so the
// BIOS queue stays empty: these read the driver's buffer then.
int con_getch() {
  if (qobkeyb.state == 0) return con_biosread() & 0xFF;
  for (;;) {
    int k = kb_getchar();
    if (k != 0) return k & 0xFF;
    pc_host_keywait();
  }
}

int con_trykey() {
  if (qobkeyb.state != 0) {
    int k = kb_getchar();
    return k == 0 ? -1 : k & 0xFF;
  }
  if (!cio_kbhit()) return -1;
  return cio_getch();
}

// Takes away the keys that wait, so the wait ends; nothing else would take them.
void con_waitnokey() {
  while (cio_kbhit()) cio_getch();
}

void con_flushkeys() {
  while (cio_kbhit()) cio_getch();
}

uint8_t con_nokey() { return 0; }

void con_beep() {
  cio_sound(1000);
  cio_delay(25);
  cio_nosound();
}

void con_errbeep() {
  cio_sound(100);
  cio_delay(125);
  cio_nosound();
}

void con_irqpulse() {
  dpmi_vif_disable();
  dpmi_vif_enable();
}

// Interrupts, and so the ticks, stay off for the whole delay.
void con_cdelay(int ms) {
  dpmi_vif_disable();
  cio_delay(ms > 0 ? static_cast<unsigned>(ms) : 0u);
  dpmi_vif_enable();
}
