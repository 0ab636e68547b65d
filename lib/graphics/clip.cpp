// Screen capture and movie frames: the frame buffer into numbered files of the capture folder.
#include "qobos/clip.h"

#include <cstdio>

#include "platform.h"
#include "qobos/bmp.h"  // up: a capture is written as a BMP file
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/qfile.h"
#include "qobos/startcfg.h"
#include "qobos/tm.h"

cliprec clipstate;

void clip_reset() { clipstate = {}; }

int clip_on() {
  clipstate.cooldown = 0;
  return tm_addtask(clip_task);
}

static bool held(int scan) { return keystate[scan] == 0xFF; }

// The task only asks: files are written by the foreground, never inside the interrupt.
void clip_task() {
  if (clipstate.cooldown <= kClipCooldown) clipstate.cooldown++;
  if (held(kScanCtrl) && held(kScanF12) && held(kScanRShift) && clipstate.cooldown > kClipCooldown - 1) {
    clipstate.cooldown = 0;
    clipstate.pending |= kClipWantBmp;
  }
  if (held(kScanCtrl) && held(kScanAlt) && held(kScanF12) && clipstate.cooldown > kClipCooldown - 1) {
    clipstate.cooldown = 0;
    clipstate.pending |= kClipWantRaw;
  }
}

// The next name of the pattern that nothing holds yet; a capture never replaces
// a file, not even one it cannot read, nor a link (even one that leads nowhere).
// The counter moves past the numbers it skips.
static void clip_name(const char* pattern, char* out) {
  const char* folder = startcfg.capturepath ? startcfg.capturepath : "./";
  for (;;) {
    snprintf(out, kClipNameSize, pattern, folder, unsigned(clipstate.counter));
    if (!dos_taken(out)) return;
    clipstate.counter++;
  }
}

// The frame by its depth into the next free name of the pattern; the number is used up
// whether or not a file was written.
static int clip_saveframe(const char* pattern) {
  char name[kClipNameSize];
  clip_name(pattern, name);
  int rc = glsystem.fb ? bmp_saveframe(name) : 1;
  clipstate.counter++;
  return rc;
}

int clip_bmp() { return clip_saveframe("%sclip%1.4u.bmp"); }

int clip_raw() {
  char name[kClipNameSize];
  clip_name("%sclip%1.4u.raw", name);
  int rc = 1;
  if (glsystem.fb && glsystem.width > 0 && glsystem.height > 0)
    rc = qsavefile(name, glsystem.fb, size_t(glsystem.width) * size_t(glsystem.height));
  clipstate.counter++;
  return rc;
}

int clip_movieframe() { return clip_saveframe("%sclip%u.bmp"); }

void clip_flush() {
  uint8_t want = clipstate.pending;
  if (!want) return;
  clipstate.pending = 0;
  if (want & kClipWantBmp) clip_bmp();
  if (want & kClipWantRaw) clip_raw();
}
