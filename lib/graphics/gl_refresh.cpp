// Dirty lines, the flip into the banked video window, the composite refresh and its throttle.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/clip.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/mptr.h"
#include "qobos/ms.h"
#include "qobos/qobsys.h"
#include "qobos/tm.h"
#include "qobos/vidra.h"
#include "qobos/win.h"

static constexpr int kOverlayLines = 8;      // text lines of the debug overlay
// A refreshrate of 200 or more is never passed, so the task would then not release a request.
static constexpr int kThrottleMax = 200;     // the throttle counts ticks up to this

// ---------------------------------------------------------------- dirty lines

// The lines that exist: the frame's, and never more than the table holds.
static int gl_lines() {
  int h = glsystem.height;
  if (h < 0) return 0;
  return h > kMaxFrameLines ? kMaxFrameLines : h;
}

int gl_markdirty(int from, int to) {
  int a = from < 0 ? 0 : from;
  int b = to > gl_lines() ? gl_lines() : to;
  for (int k = a; k < b; k++) gldirty.line[k] = 255;
  return from > to ? from : to;
}

int gl_markdirty_nested(int from, int to) {
  // While depth is nonzero gl_throttle_task holds a request back, unless drawnflag is 1, so the
  // lines are not released half marked.
  glsystem.depth++;
  int r = gl_markdirty(from, to);
  glsystem.depth--;
  return r;
}

int gl_dirtyall() {
  int n = gl_lines();
  for (int k = 0; k < n; k++) gldirty.line[k] = 255;
  return glsystem.height;
}

int gl_agedirty() {
  int n = gl_lines();
  // A marked line survives one ageing: 255 becomes 1, then 0. It therefore goes out in two flips,
  // which also carries a line just restored under the pointer to the screen.
  for (int k = 0; k < n; k++) gldirty.line[k] = (gldirty.line[k] >> 1) & 1;
  return glsystem.height;
}

int gl_agerows() { return gl_agedirty(); }

void gl_cleardirtylines() {
  if (glsystem.fb == nullptr || glsystem.bpp != 8 || glsystem.width <= 0) return;
  int n = gl_lines();
  size_t w = static_cast<size_t>(glsystem.width);
  for (int k = 0; k < n; k++)
    if (gldirty.line[k] != 0) std::memset(glsystem.fb + k * w, 0, w);
}

// ---------------------------------------------------------------- flip

// Line length in bytes; 0 at depths that are not drawn or without a frame.
static size_t gl_linebytes() {
  if (glsystem.fb == nullptr || glsystem.width <= 0) return 0;
  if (glsystem.bpp == 8) return static_cast<size_t>(glsystem.width);
  if (glsystem.bpp == 32) return 4 * static_cast<size_t>(glsystem.width);
  return 0;
}

// Consecutive marked lines on one bank go through the window as one copy.
struct flipspan {
  size_t from = 0, n = 0;  // frame offsets
};

// Only the low 16 bits of the frame offset reach the window, so the span must go out while its own
// bank is still selected. An empty span copies nothing, so callers need not test for it.
static void gl_flipspan_out(flipspan& s) {
  if (s.n != 0)
    dpmi_copyto(kPcVideoWindow + static_cast<uint32_t>(s.from & 0xFFFF), glsystem.fb + s.from,
                static_cast<uint32_t>(s.n));
  s.n = 0;
}

static void gl_flipspan_add(flipspan& s, size_t from, size_t n) {
  // A gap between marked lines ends the span, as one copy can only cover adjoining bytes.
  if (s.n != 0 && s.from + s.n != from) gl_flipspan_out(s);
  if (s.n == 0) s.from = from;
  s.n += n;
}

int gl_flip() {
  const size_t len = gl_linebytes();
  const int n = len != 0 ? gl_lines() : 0;
  // Starts at 255 so that the first marked line goes through gl_setbank, which skips the BIOS call
  // itself if the bank is already set.
  int last = 255;
  flipspan span;
  for (int k = 0; k < n; k++) {
    if (gldirty.line[k] == 0) continue;
    size_t o = static_cast<size_t>(k) * len;
    int b = static_cast<int>(o >> 16);
    size_t w = o & 0xFFFF;
    if (b != last) {
      // Pending bytes belong to the old bank and must be copied before the switch.
      gl_flipspan_out(span);
      gl_setbank(b);
      last = b;
    }
    if (w + len <= 0xFFFF) {
      gl_flipspan_add(span, o, len);
      continue;
    }
    // The line crosses the window's end: its rest goes to the next bank.
    size_t first = 0x10000 - w;
    gl_flipspan_add(span, o, first);
    gl_flipspan_out(span);
    gl_setbank(b + 1);
    last = b + 1;
    gl_flipspan_add(span, o + first, len - first);
  }
  // The last span has no later line to push it out. Ageing follows, since it changes the marks the
  // loop reads.
  gl_flipspan_out(span);
  gl_agedirty();
  return 0;
}

// ---------------------------------------------------------------- debug overlay

// Copies rows 0..rows-1 between the frame and a save area (32 bpp: bytes 0-2 of each
// pixel), marking each frame row.
static void gl_overlay_rows(uint8_t* save, int rows, bool tosave) {
  const size_t len = gl_linebytes();
  if (len == 0 || save == nullptr) return;
  for (int y = 0; y < rows; y++) {
    uint8_t* f = glsystem.fb + y * len;
    uint8_t* s = save + y * len;
    if (glsystem.bpp == 8) {
      std::memcpy(tosave ? s : f, tosave ? f : s, len);
    } else {
      for (size_t p = 0; p < len; p += 4) std::memcpy(tosave ? s + p : f + p, tosave ? f + p : s + p, 3);
    }
    // Marked in both directions: saving makes the overlay's rows go out in this flip, and
    // restoring makes the clean rows go out in the next.
    gldirty.line[y] = 255;
  }
}

static int gl_overlay_height(int n) {
  int rows = 8 * n;
  if (rows < 0) rows = 0;
  return rows > gl_lines() ? gl_lines() : rows;
}

// The overlay's text: counters, memory, frame, mouse and the typed line.
static void gl_overlay_text(int rows) {
  gl_ditherrect(0, 0, glsystem.width, rows, 0);
  con_gotoxy_px(0, 0);
  dpmi_meminfo mi = {};
  dpmi_meminfo_get(&mi);
  uint32_t ram = mi.free_pages == 0xFFFFFFFFu ? mi.largest_free : mi.free_pages * 4096u;
  char line[128];
  std::snprintf(line, sizeof line, "counter8: 0x%1.8x\n", static_cast<unsigned>(systemtimer.counter8));
  con_print(line);
  std::snprintf(line, sizeof line, "ram: %u\n", ram);
  con_print(line);
  std::snprintf(line, sizeof line, "swap: %u\n", mi.largest_free);
  con_print(line);
  std::snprintf(line, sizeof line, "width=%u, height=%u, bpp=%u.\n",
                static_cast<unsigned>(glsystem.width), static_cast<unsigned>(glsystem.height),
                static_cast<unsigned>(glsystem.bpp));
  con_print(line);
  // The button byte: left and right as the driver keeps them.
  unsigned buttons = (qobmouse.left != 0 ? 1u : 0u) | (qobmouse.right != 0 ? 2u : 0u);
  std::snprintf(line, sizeof line, "mousex=%u, mousey=%u, mouseb=%x.\n",
                static_cast<unsigned>(qobmouse.x), static_cast<unsigned>(qobmouse.y), buttons);
  con_print(line);
  std::snprintf(line, sizeof line, "akbuffer place: %u\n", static_cast<unsigned>(qobkeyb.place));
  con_print(line);
  if (qobkeyb.akbuffer != nullptr) con_printkeys(qobkeyb.akbuffer, "%u,", qobkeyb.place, 10);
  con_print("\n");
}

// The save area grows when a later frame needs more than the first overlay did.
static uint8_t* gl_overlay_area(int rows) {
  // Without a frame, or at a depth that is not drawn, the need is 0 and the null result makes
  // gl_overlay_rows do nothing.
  int32_t need = static_cast<int32_t>(rows * gl_linebytes());
  if (need <= 0) return nullptr;
  if (gldirty.overlaysave == nullptr || gldirty.overlaysize < need) {
    // The old contents are not copied, as gl_overlay fills the area right after. gldirty owns the
    // block between refreshes, and a failed allocation records size 0, so the restore skips it.
    std::free(gldirty.overlaysave);
    gldirty.overlaysave = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(need)));
    gldirty.overlaysize = gldirty.overlaysave != nullptr ? need : 0;
  }
  return gldirty.overlaysave;
}

// Hands the cursor and text window back through the caller's variables, which must go to
// gl_overlay_restore in the same order and with the same n.
void gl_overlay(int32_t& curx, int32_t& cury, int32_t& tx2, int32_t& ty2, int32_t& tx1,
                int32_t& ty1, int32_t& n) {
  curx = gltextwin.curx;
  cury = gltextwin.cury;
  tx2 = gltextwin.tx2;
  ty2 = gltextwin.ty2;
  tx1 = gltextwin.tx1;
  ty1 = gltextwin.ty1;
  gltextwin.tx2 = glsystem.width;
  gltextwin.ty2 = glsystem.height;
  gltextwin.tx1 = 0;
  gltextwin.ty1 = 0;
  int rows = gl_overlay_height(n);
  // The rows must be saved before the text is drawn over them.
  gl_overlay_rows(gl_overlay_area(rows), rows, true);
  gl_overlay_text(8 * n);
}

void gl_overlay_restore(int32_t& curx, int32_t& cury, int32_t& tx2, int32_t& ty2, int32_t& tx1,
                        int32_t& ty1, int32_t& n) {
  gltextwin.curx = curx;
  gltextwin.cury = cury;
  gltextwin.tx2 = tx2;
  gltextwin.ty2 = ty2;
  gltextwin.tx1 = tx1;
  gltextwin.ty1 = ty1;
  int rows = gl_overlay_height(n);
  if (gldirty.overlaysize >= static_cast<int32_t>(rows * gl_linebytes()))
    gl_overlay_rows(gldirty.overlaysave, rows, false);
}

// ---------------------------------------------------------------- refresh

struct ptrplace {
  // Remembers where the pointer was drawn, so the pixels go back to that place even if the mouse
  // moves during the flip.
  bool drawn = false;
  int x = 0, y = 0;
};

static ptrplace gl_pointer_in() {
  ptrplace p;
  if (mptrstate.state != 0 || mptrstate.saveunder == nullptr || mptrstate.arrow == nullptr) return p;
  p = {true, qobmouse.x, qobmouse.y};
  // Save first, then draw; the other way round the pointer itself would be saved and left behind
  // in the frame.
  gl_save32(mptrstate.saveunder, p.x, p.y);
  mptr_draw(p.x, p.y);
  return p;
}

static void gl_pointer_out(const ptrplace& p) {
  if (p.drawn && mptrstate.state == 0) gl_draw32(mptrstate.saveunder, p.x, p.y, 0);
}

// Puts the start bar, text cursor, overlay and pointer into the frame, flips, and takes them off
// in reverse order, because a later layer may cover an earlier one. Movie frames and captures are
// taken after the pointer and overlay are off, but before the cursor and bar are.
void gl_refresh() {
  if (vidrastate.baron != 0) win_startbar_draw();
  gldirty.refreshdepth++;
  // Read once, so that drawing and restoring agree even if the flag changes in between; the
  // overlay flag is held the same way.
  const bool cursor = textcursor.on != 0;
  // Gives 16 or 0, changing every 16 counts of counter3, which makes the cursor blink.
  if (cursor) con_cursordraw(16 - (systemtimer.counter3 & 16));
  int32_t slot[6] = {};
  int32_t n = kOverlayLines;
  const bool overlay = glsystem.overlay != 0;
  if (overlay) gl_overlay(slot[0], slot[1], slot[2], slot[3], slot[4], slot[5], n);
  ptrplace p = gl_pointer_in();
  gl_flip();
  gl_pointer_out(p);
  if (overlay) gl_overlay_restore(slot[0], slot[1], slot[2], slot[3], slot[4], slot[5], n);
  if (sysflags.makingmovie != 0) clip_movieframe();
  clip_flush();  // hot-key captures the timer task asked for
  if (cursor) con_cursorrestore();
  if (vidrastate.baron != 0) win_startbar_restore();
  gldirty.refreshdepth--;
}

// Has no start bar or text cursor. The pointer goes in before the overlay and so comes out after
// it. The save area is allocated for this call alone; if that fails, gl_overlay_rows skips the
// null area.
void gl_refresh_simple() {
  ptrplace p = gl_pointer_in();
  const bool overlay = glsystem.overlay != 0;
  int32_t curx = 0, cury = 0, tx2 = 0, ty2 = 0;
  uint8_t* save = nullptr;
  int rows = gl_overlay_height(kOverlayLines);
  if (overlay) {
    curx = gltextwin.curx;
    cury = gltextwin.cury;
    tx2 = gltextwin.tx2;
    ty2 = gltextwin.ty2;
    gltextwin.tx2 = glsystem.width;
    gltextwin.ty2 = glsystem.height;
    if (rows > 0) save = static_cast<uint8_t*>(std::malloc(rows * gl_linebytes()));
    gl_overlay_rows(save, rows, true);
    gl_overlay_text(8 * kOverlayLines);
  }
  gl_flip();
  if (overlay) {
    gltextwin.curx = curx;
    gltextwin.cury = cury;
    gltextwin.tx2 = tx2;
    gltextwin.ty2 = ty2;
    gl_overlay_rows(save, rows, false);
    std::free(save);
  }
  gl_pointer_out(p);
  if (sysflags.makingmovie != 0) clip_movieframe();
  clip_flush();
}

// ---------------------------------------------------------------- throttle

void gl_throttle_task() {
  if (tasktab.waiting != 0) return;
  // Counts ticks since the last release. With refreshrate 3, a waiting request is released at the
  // fourth tick.
  if (gldirty.throttlecount < kThrottleMax) gldirty.throttlecount++;
  if (glsystem.refreshreq != 0 && gldirty.throttleon == 1 &&
      (glsystem.depth == 0 || mptrstate.drawnflag == 1) &&
      static_cast<uint32_t>(gldirty.throttlecount) > gldirty.refreshrate) {
    mptrstate.drawnflag = 0;
    // Clearing the request is what lets gl_waitrequest go on.
    glsystem.refreshreq = 0;
    gldirty.throttlecount = 0;
  }
}

void gl_throttle_init() {
  gldirty.throttlecount = 0;
  gldirty.throttleon = 1;
  tm_addtask(gl_throttle_task);
  // The task may have counted since it was added, so the count starts again before the first
  // request.
  gldirty.throttlecount = 0;
  gl_request();
}

// Waits for gl_throttle_task to clear the request. Without running tasks nothing here would clear
// it, hence the test of tasktab.on.
void gl_waitrequest() {
  while (tasktab.on != 0 && glsystem.refreshreq == 255) pc_idle();
}

// Waits for the earlier request to be released and for retrace, then posts its own and returns
// without waiting for that one. With tasks off it only sets the tick and mouse event flags.
void gl_request() {
  if (gldirty.throttleon == 0) return;
  vidrastate.tick8 = 255;
  qobmouse.event = 255;
  if (tasktab.on == 0) return;
  gl_waitrequest();
  gl_waitretrace();
  glsystem.refreshreq = 255;
}
