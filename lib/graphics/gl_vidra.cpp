// The windowing system's hooks on the timer: none are registered yet.
#include "qobos/vidra.h"

void gl_offhook() {}
