// Software mouse pointer: images, the resident and composited pointer, and its two timer tasks.
#include "qobos/mptr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qobos/cfg.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/ms.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/tm.h"

// Draws the pointer into the frame by saving the area beneath it, painting the image, and putting
// the saved area back before the next move. Hiding erases at once, while showing or changing the
// shape just sets flags that mptr_task acts on at its next tick. The keypad task writes the same
// qobmouse fields that mptr_task reads, so keys and mouse share one drawing path. mptr_install
// loads the images before it adds the task.
mptrstaterec mptrstate;

// Clearing the record nulls the pointers, so a second reset frees nothing twice and mptr_load
// starts afresh.
void mptr_reset() {
  for (uint8_t* p : {mptrstate.arrow, mptrstate.busy, mptrstate.finger, mptrstate.saveunder, mptrstate.logo})
    std::free(p);
  mptrstate = {};
}

void mptr_startvalues() {
  mptrstate.keyptr = 255;
  mptrstate.lock = 0;
}

// ---------------------------------------------------------------- images

// The configured name of a "shortcuts" key, copied at once.
static void mptr_cfgname(const char* var, char* out, size_t size) {
  const char* v = cfg_get("shortcuts", var);
  std::snprintf(out, size, "%s", v ? v : "");
}

// A buffer cleared first, so a file that is missing or short leaves transparent pixels.
static uint8_t* mptr_image(const char* var, const char* name) {
  auto* buf = static_cast<uint8_t*>(std::calloc(kPtrImageBytes, 1));
  if (buf == nullptr) return nullptr;
  char configured[kQPathSize], path[kQPathSize];
  mptr_cfgname(var, configured, sizeof configured);
  if (qfinddata(configured, name, path, sizeof path) == 0) qloadfile(path, buf, kPtrImageBytes);
  return buf;
}

// The logo is read again on every call; the pointer images load once, guarded by arrow.
void mptr_load() {
  if (mptrstate.logo == nullptr) mptrstate.logo = static_cast<uint8_t*>(std::malloc(kPtrLogoBytes));
  if (mptrstate.logo != nullptr) {
    std::memset(mptrstate.logo, 0, kPtrLogoBytes);
    char name[kQPathSize];
    mptr_cfgname("startlogo=", name, sizeof name);
    if (name[0] && qexist(name)) qloadfile(name, mptrstate.logo, kPtrLogoBytes);
  }
  if (mptrstate.arrow != nullptr) return;
  mptrstate.saveunder = static_cast<uint8_t*>(std::calloc(kPtrImageBytes, 1));
  mptrstate.arrow = mptr_image("arrow_raw=", kPtrArrowFile);
  mptrstate.busy = mptr_image("arrowd_raw=", kPtrBusyFile);
  mptrstate.finger = mptr_image("finger_raw=", kPtrFingerFile);
  // Busy shades move into 192 to 255 while 0 stays transparent: 4 becomes 193 and 255 stays 255. A
  // second pass would shift them again (193 to 240), which the arrow check above prevents.
  for (int i = 0; i < 1024; i++) {
    if (mptrstate.arrow && mptrstate.arrow[i] == 15) mptrstate.arrow[i] = 255;
    if (mptrstate.busy && mptrstate.busy[i] != 0) mptrstate.busy[i] = static_cast<uint8_t>((mptrstate.busy[i] >> 2) + 192);
  }
}

// ---------------------------------------------------------------- tasks and switches

int32_t mptr_install() {
  mptr_load();
  int32_t slot = tm_addtask(mptr_task);
  if (!qob_converter()) mptrstate.taskid = slot;
  return slot;
}

void mptr_off() {
  if (qob_converter()) return;
  // State 1 still counts as shown for mptr_hide, and mptr_show can still raise pending from it.
  mptrstate.state = 1;
  tm_deltask(mptrstate.taskid);
}

int32_t mptr_keyon() { return tm_addtask(mptr_keytask); }

// ---------------------------------------------------------------- drawing

void mptr_draw(int x, int y) {
  const uint8_t* img = mptrstate.shape == 0   ? mptrstate.arrow
                       : mptrstate.shape == 1 ? mptrstate.busy
                       : mptrstate.shape == 2 ? mptrstate.finger
                                              : nullptr;
  // A shape outside 0 to 2, or an image that was not allocated, draws nothing and leaves drawnflag
  // alone.
  if (img == nullptr) return;
  glsystem.depth++;
  gl_draw32(img, x, y, 1);
  mptrstate.drawnflag = 1;
  glsystem.depth--;
}

void mptr_erase() {
  glsystem.depth++;
  gl_draw32(mptrstate.saveunder, mptrstate.placex, mptrstate.placey, 0);
  glsystem.depth--;
}

// Save the area at (x, y), draw there and remember the place.
static void mptr_put(int x, int y) {
  glsystem.depth++;
  // Save before drawing, or the saved area would hold the pointer itself and mptr_erase would
  // paint it back.
  gl_save32(mptrstate.saveunder, x, y);
  mptr_draw(x, y);
  mptrstate.placex = x;
  mptrstate.placey = y;
  glsystem.depth--;
}

// Nothing is erased first, so this suits a frame that holds no pointer yet.
void mptr_redraw() { mptr_put(qobmouse.x, qobmouse.y); }

void mptr_move() {
  const int x = qobmouse.x, y = qobmouse.y;
  // Erase first: after a move of a few pixels the new area overlaps the old, and saving it would
  // capture the old pointer.
  mptr_erase();
  mptr_put(x, y);
  glsystem.refreshreq = 255;
}

// The foreground's side: hide sets the state first, so a tick between hide and
// show leaves the frame alone.
int mptr_hide() {
  if (glsystem.guiactive == 0) return 1;
  if (mptrstate.state != 0) {
    mptrstate.state = 0;
    // While pending is set the pointer has not been drawn since the show, so saveunder holds an
    // older area that must not be put back.
    if (mptrstate.saveunder != nullptr && mptrstate.pending == 0) mptr_erase();
  }
  return 0;
}

int mptr_show() {
  if (glsystem.guiactive == 0) return 1;
  // Nothing is drawn here; mptr_task does it on its next tick. A nonzero lock keeps the pointer
  // hidden.
  if (mptrstate.lock == 0 && mptrstate.state != 255) {
    mptrstate.pending = 255;
    mptrstate.state = 255;
  }
  return 0;
}

static void mptr_setshape(int32_t shape) {
  mptrstate.shape = shape;
  // Forces a redraw on the next tick even if the pointer has not moved, so the new shape appears.
  qobmouse.event = 255;
}

void mptr_busy() { mptr_setshape(1); }
void mptr_arrow() { mptr_setshape(0); }
void mptr_finger() { mptr_setshape(2); }

void mptr_task() {
  const int x = qobmouse.x, y = qobmouse.y;
  if (mptrstate.pending == 255) {
    ms_setratio(8, 16);
    // Cleared even when a hide came after the show, in which case nothing is drawn.
    mptrstate.pending = 0;
    if (mptrstate.state != 0) {
      mptr_put(x, y);
      glsystem.refreshreq = 255;
    }
  } else if (mptrstate.state != 0 &&
             (qobmouse.event == 255 || x != mptrstate.placex || y != mptrstate.placey)) {
    mptr_move();
  }
  if (qobmouse.event == 255) qobmouse.event = 0;
}

// ---------------------------------------------------------------- keypad pointer

static bool down(int code) { return keystate[code] != 0; }

// Each step moves by one pixel per arrow held; with alt the second point moves.
static void mptr_keysteps(bool alt) {
  // With up and right held, one tick moves 8 pixels up and 8 right, or 1 each with Ctrl. Opposite
  // arrows cancel out but still raise the event.
  const int steps = down(kScanCtrl) ? 1 : 8;
  int32_t& x = alt ? mptrstate.keyx2 : qobmouse.x;
  int32_t& y = alt ? mptrstate.keyy2 : qobmouse.y;
  for (int i = 0; i < steps; i++) {
    const struct {
      int code;
      int32_t* at;
      int d;
    } arrows[] = {{kScanUp, &y, -1}, {kScanDown, &y, 1}, {kScanLeft, &x, -1}, {kScanRight, &x, 1}};
    for (const auto& a : arrows) {
      if (!down(a.code)) continue;
      *a.at += a.d;
      qobmouse.event = 255;
    }
  }
}

// In converter mode the buttons are left alone unless keyptr is 255; otherwise they follow the
// keys on every tick and keyptr governs just the movement.
void mptr_keytask() {
  if (qob_converter()) {
    if (mptrstate.keyptr != 255) return;
    qobmouse.left = qobmouse.right = qobmouse.third = 0;
    if (down(kScanPad5)) qobmouse.left = 255;
    if (down(kScanDel)) qobmouse.right = 255;
    mptr_keysteps(false);
    return;
  }
  qobmouse.left = down(kScanPad5) ? 255 : 0;
  qobmouse.right = down(kScanDel) ? 255 : 0;
  if (mptrstate.keyptr != 255) return;
  mptr_keysteps(down(kScanAlt));
}
