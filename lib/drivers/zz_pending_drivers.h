// Calls into other modules that are not written yet; each goes when its owner's lands.
#pragma once

#include "qobos/gl.h"  // gl_fillrect now lives in lib/graphics
