// The windowing system's hooks on the timer: this library registers none.
#include "qobos/vidra.h"

void gl_offhook() {}
