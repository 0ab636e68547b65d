// QOBOS: the library's one public header. Each module adds its own header here.
#pragma once
#include "qobos/qobapp.h"
