// Calls into modules whose owners have not published them yet (least bodies in zz_pending_runtime.cpp).
#pragma once

#include "qobos/vidra.h"  // qob_vidraon now lives in lib/graphics
