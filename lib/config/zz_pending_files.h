// Calls into modules whose owners have not published them yet (least bodies in zz_pending_files.cpp).
#pragma once
#include <cstdint>

#include "qobos/qobapp.h"  // qobapp_terminate

// The pointer lock byte of the pointer's state record ("mousearrowlock=").
extern uint8_t pending_mptrlock;
