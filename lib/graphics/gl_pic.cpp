// Frame pictures: the 32 x 32 save and draw are not built yet (nothing composites the pointer).
#include "qobos/gl.h"

void gl_save32(uint8_t*, int, int) {}
void gl_draw32(const uint8_t*, int, int, int) {}
