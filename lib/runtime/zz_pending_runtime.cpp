// Least bodies of calls whose owners have not published them yet.
#include "zz_pending_runtime.h"


