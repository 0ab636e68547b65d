// Least bodies of library calls volp uses, until their owners' modules land.
#include "zz_pending_volp.h"

