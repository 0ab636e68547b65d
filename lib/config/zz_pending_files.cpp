// Least bodies of calls whose owners have not published them yet.
#include "zz_pending_files.h"

#include <cstdio>
#include <cstdlib>


uint8_t pending_mptrlock = 0;
