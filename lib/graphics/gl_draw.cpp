// Drawing primitives into the frame buffer of the graphics context.
#include "qobos/gl.h"

#include <cstddef>

// Colour c of the palette shadow as a 32-bit frame pixel (6-bit components shifted to 8 bits).
static void gl_put32(uint8_t* p, int c) {
  const auto& e = glpalshadow.ent[static_cast<uint8_t>(c)];
  p[0] = static_cast<uint8_t>(e[2] << 2);
  p[1] = static_cast<uint8_t>(e[1] << 2);
  p[2] = static_cast<uint8_t>(e[0] << 2);
}

void gl_fillrect(int x1, int y1, int x2, int y2, int c, int markdirty) {
  if (!glsystem.fb || (glsystem.bpp != 8 && glsystem.bpp != 32)) return;
  glsystem.depth++;
  // Callers keep inside the frame; a rectangle reaching outside draws its inside part.
  int64_t w = glsystem.width, h = glsystem.height;
  int64_t xa = x1 < 0 ? 0 : x1, xb = x2 >= w ? w - 1 : x2;
  int64_t ya = y1 < 0 ? 0 : y1, yb = y2 >= h ? h - 1 : y2;
  for (int64_t y = ya; y <= yb; y++) {
    if (glsystem.bpp == 8) {
      uint8_t* row = glsystem.fb + y * w;
      for (int64_t x = xa; x <= xb; x++) row[x] = static_cast<uint8_t>(c);
      if (markdirty && y < kMaxFrameLines) gldirty.line[static_cast<size_t>(y)] = 255;
    } else {
      uint8_t* row = glsystem.fb + y * w * 4;
      for (int64_t x = xa; x <= xb; x++) gl_put32(row + 4 * x, c);
      if (y < kMaxFrameLines) gldirty.line[static_cast<size_t>(y)] = 255;
    }
  }
  glsystem.depth--;
}
