// The start bar at the bottom-left corner and the blink timer of the full windowing start.
#include <cstring>

#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/mptr.h"
#include "qobos/ms.h"
#include "qobos/tm.h"
#include "qobos/vidra.h"
#include "qobos/win.h"

namespace {

constexpr int kBarSaveW = 76;  // columns saved under the bar

bool textmode() { return glvideo.mode == 3; }

// Frame bytes of columns 0..75 of a bottom row, at either depth.
uint8_t* bar_row(int r) {
  const int y = glsystem.height - kBarH + r;
  if (!glsystem.fb || y < 0 || glsystem.width < kBarSaveW) return nullptr;
  const size_t px = glsystem.bpp == 32 ? 4 : 1;
  return glsystem.fb + size_t(y) * size_t(glsystem.width) * px;
}

void bar_logo() {
  const int b = vidrastate.barstate == 0 ? 0 : vidrastate.barstate == 255 ? vidrastate.blinkphase >> 3 : 64;
  for (int r = 0; r < kBarH; r++) {
    uint8_t* row = bar_row(r);
    if (!row) continue;
    for (int c = 0; c < kBarW; c++) {
      const int v = mptrstate.logo ? mptrstate.logo[r * kBarW + c] : 0;
      const int p = (((v >> 2) + b) >> 1) + 64;  // the green ramp
      if (glsystem.bpp == 8) {
        row[c] = uint8_t(p);
      } else if (glsystem.bpp == 32) {
        const auto& e = glpalshadow.ent[size_t(p)];
        row[c * 4] = uint8_t(e[2] << 2), row[c * 4 + 1] = uint8_t(e[1] << 2), row[c * 4 + 2] = uint8_t(e[0] << 2);
      }
    }
  }
  gl_markdirty(glsystem.height - kBarH, glsystem.height);
}

// Right button with the left Shift held scrolls the display start by the pointer's
// row; the start is set again on every draw.
void bar_scroll() {
  if (qobmouse.right && keystate[kScanLShift] == 0xFF && qobmouse.y >= 0 && qobmouse.y < glsystem.height) {
    const int64_t v = int64_t(glsystem.height - (qobmouse.y + 1)) * (glsystem.width / 4);
    if (v <= 0xFFFF) vidrastate.crtcstart = int32_t(v);
  }
  gl_setcrtcstart(unsigned(vidrastate.crtcstart));
}

}  // namespace

void win_startbar_draw() {
  if (textmode() || !glsystem.fb) return;
  if (!vidrastate.barsave) vidrastate.barsave = new uint8_t[kBarSave]();
  // The same 76 bytes of each row at either depth, as the restore puts them back.
  for (int r = 0; r < kBarH; r++)
    if (uint8_t* row = bar_row(r)) std::memcpy(vidrastate.barsave + r * kBarSaveW, row, kBarSaveW);
  bar_scroll();
  bar_logo();
}

void win_startbar_paint() {
  if (!glsystem.fb) return;
  bar_scroll();
  bar_logo();
}

void win_startbar_restore() {
  if (textmode() || !vidrastate.barsave) return;
  for (int r = 0; r < kBarH; r++)
    if (uint8_t* row = bar_row(r)) std::memcpy(row, vidrastate.barsave + r * kBarSaveW, kBarSaveW);
}

void win_startbar_off() {
  mptr_hide();
  vidrastate.baron = 0;
  gl_request();
}

void win_startbar_task() {
  if (!vidrastate.baron) return;
  const bool over = qobmouse.y > glsystem.height - 16 && qobmouse.x <= 73;
  vidrastate.barstate = over ? (qobmouse.left ? 1 : 255) : 0;
  if (vidrastate.tick8 == 255) {
    vidrastate.tick8 = 0;
    glsystem.refreshreq = 255;
  }
}

void win_blink_init() {
  vidrastate.eighths = vidrastate.blinkflips = vidrastate.blinkcount = 0;
  vidrastate.blinkphase = 0;
  vidrastate.blinkperiod = kBlinkPeriod;
  vidrastate.blinkon = 255;
  tm_addtask(win_blink_task);
}

void win_blink_task() {
  vidrastate.ticks++;
  if (vidrastate.ticks % 8 == 0) {
    vidrastate.eighths++;
    vidrastate.tick8 = 255;
  }
  if (vidrastate.blinkon && ++vidrastate.blinkcount > vidrastate.blinkperiod) {
    vidrastate.blinkflips++;
    vidrastate.blinkcount = 0;
    vidrastate.blinkphase = uint8_t(255 - vidrastate.blinkphase);
  }
}

void win_blink_stop() { vidrastate.blinkon = 0; }
