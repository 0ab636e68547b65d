// Calls into other modules that are not written yet; each goes when its owner's lands.
#pragma once

// Filled rectangle, both corners included (graphics primitives).
void gl_fillrect(int x1, int y1, int x2, int y2, int c, int markdirty);
