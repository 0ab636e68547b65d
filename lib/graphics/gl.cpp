// Graphics records (context, console text state, dirty lines, palette shadow, video state),
// the dirty-line table and the console colour setters.
#include "qobos/gl.h"

#include "platform.h"

glsystemrec glsystem;
gltextwinrec gltextwin;
gldirtyrec gldirty;
glpalshadowrec glpalshadow;
glvideorec glvideo;

void gl_reset() {
  glsystem = {};
  gltextwin = {};
  gldirty = {};
  glpalshadow = {};
  glvideo = {};
}

void gl_startvalues() {
  glsystem.overlay = 0;
  glsystem.guiactive = 0;
  gltextwin.opaque = 1;
  glpalshadow.level0 = 0;
  gldirty.throttleon = 0;
}

// ---------------------------------------------------------------- dirty lines

static int gl_lines() {
  int h = glsystem.height;
  if (h < 0) return 0;
  return h > kMaxFrameLines ? kMaxFrameLines : h;
}

int gl_markdirty(int from, int to) {
  // Lines outside the table are not marked: it has kMaxFrameLines entries.
  int a = from < 0 ? 0 : from;
  int b = to > kMaxFrameLines ? kMaxFrameLines : to;
  for (int k = a; k < b; k++) gldirty.line[k] = 255;
  return from > to ? from : to;
}

int gl_dirtyall() {
  int n = gl_lines();
  for (int k = 0; k < n; k++) gldirty.line[k] = 255;
  return glsystem.height;
}

int gl_agedirty() {
  int n = gl_lines();
  for (int k = 0; k < n; k++) gldirty.line[k] = (gldirty.line[k] >> 1) & 1;
  return glsystem.height;
}

int gl_agerows() { return gl_agedirty(); }

// ---------------------------------------------------------------- console colours

int gl_settextcolor(int c) {
  if (glvideo.mode == 3) {
    cio_textcolor(c);
    return c;
  }
  gltextwin.textfg = c;
  return c;
}

int gl_settextfg(int c) {
  gltextwin.textfg = c;
  return c;
}

int gl_settextback(int c) {
  gltextwin.textbg = c;
  return c;
}

// ---------------------------------------------------------------- not yet drawn on a screen

// The composite refresh puts the frame on the screen; until the flip exists the
// frame stays in memory (headless runs never show it).
void gl_refresh() {}
void gl_refresh_simple() {}
int gl_mode640x480() { return 0; }
