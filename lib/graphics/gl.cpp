// Graphics records (context, console text state, dirty lines, palette shadow, video state),
// and the console colour setters.
#include "qobos/gl.h"

#include <cstdlib>

#include "platform.h"

glsystemrec glsystem;
gltextwinrec gltextwin;
gldirtyrec gldirty;
glpalshadowrec glpalshadow;
glvideorec glvideo;

// The frame, the font sheet and the overlay save area belong to the records.
void gl_reset() {
  std::free(glsystem.fb);
  std::free(glsystem.font);
  std::free(gldirty.overlaysave);
  glsystem = {};
  gltextwin = {};
  gldirty = {};
  glpalshadow = {};
  glvideo = {};
  glfont = {};
}

void gl_startvalues() {
  glsystem.overlay = 0;
  glsystem.guiactive = 0;
  gltextwin.opaque = 1;
  glpalshadow.level0 = 0;
  gldirty.throttleon = 0;
}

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
