// Least bodies of calls into modules that are not written yet.
#include "zz_pending_drivers.h"

