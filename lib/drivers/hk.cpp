// System hot keys: the hot-key timer task, its banner and the emergency exit.
#include "qobos/hk.h"

#include <cstdio>
#include <cstdlib>

#include "platform.h"
#include "qobos/gl.h"  // up: hot keys switch modes and palettes
#include "qobos/kb.h"
#include "qobos/mptr.h"  // up: a hot key toggles the pointer keypad
#include "qobos/ms.h"
#include "qobos/qobapp.h"  // up: the emergency exit runs the shutdown
#include "qobos/tm.h"

hkstate_rec hkstate;

void hk_reset() { hkstate = {}; }

static bool held(int code) { return keystate[code] != 0; }

static void hk_banner() {
  gl_setmode(3);
  cio_textcolor(14);
  cio_textbackground(1);
  cio_gotoxy(1, 11);
  static const char kBlank[] =
      "                                                                              \n\r";
  cio_cputs(kBlank);
  cio_cputs("    Shutdown mode actived, press SHIFT+SHIFT+DEL to proceed emergency exit    \n\r");
  cio_cputs(kBlank);
  cio_textcolor(7);
  cio_textbackground(0);
  cio_cputs("\n\r");
  hkstate.shutdownmode = 255;
}

static constexpr int kTextScreenBytes = 4000;

// A screen of random characters and colours; skipped when no block can be had.
static void hk_randomscreen() {
  uint8_t* block = static_cast<uint8_t*>(std::malloc(kTextScreenBytes));
  if (block == nullptr) return;
  for (int i = 0; i < kTextScreenBytes; i++) block[i] = static_cast<uint8_t>(std::rand() & 0xFF);
  dpmi_copyto(kPcTextMem, block, kTextScreenBytes);
  std::free(block);
}

// Once the shutdown has run, the program is already on its way out (perhaps
// inside exit itself, where a second exit must not come): flush and leave.
static void hk_emergency() {
  const bool ending = qobsys.shutdowndone != 0;
  tm_list();
  qobapp_shutdown();
  cio_textmode(3);
  cio_textcolor(14);
  cio_textbackground(4);
  cio_cputs(" Emergency exit proceed."
      "                                                     ");
  cio_textcolor(7);
  cio_textbackground(0);
  cio_cputs("\n\r");
  pc_outb(0x20, 0x20);
  if (ending) {
    std::fflush(nullptr);
    pc_host_restore();
    std::_Exit(255);
  }
  pc_exit(255);
}

// Alt+P with the digits 1 to 7, in this order; the last one held wins.
static void (*const kPresets[7])() = {gl_setpal_grey,     gl_setpal_blue,  gl_setpal_bluewhite,
                                      gl_setpal_red,      gl_setpal_redwhite, gl_setpal_green,
                                      gl_setpal_greenwhite};

// Runs on every tick while its keys are held: no edge detection, except that
// the banner comes once per run.
void hk_task() {
  const bool lshift = held(kScanLShift), rshift = held(kScanRShift);
  const bool conv = qob_converter();
  if (!conv && held(kScanP) && held(kScanAlt) && glvideo.mode != 3) {
    for (int d = 0; d < 7; d++) {
      if (held(kScan1 + d)) kPresets[d]();
    }
  }
  if (!conv && held(kScanNumLock)) mptrstate.keyptr = 255 - mptrstate.keyptr;
  if (held(kScanF12) && lshift) glsystem.overlay = 255;
  if (held(kScanF12) && !lshift) glsystem.overlay = 0;
  if (held(kScanF11)) {
    qobmouse.x = glsystem.width / 2;
    qobmouse.y = glsystem.height / 2;
  }
  if (!conv && held(kScanT) && held(kScanC) && held(kScanAlt)) hk_randomscreen();
  const bool cad = held(kScanCtrl) && held(kScanAlt) && held(kScanDel);
  if ((cad || (lshift && rshift)) && hkstate.shutdownmode == 0) hk_banner();
  if (lshift && rshift && held(kScanDel)) hk_emergency();
}
