// Declarations of library calls volp uses whose owners have not published them yet.
#pragma once
#include "qobos/txt.h"
