// System record and flags: the one state every layer above the platform reads.
#include "qobos/qobsys.h"

qobsys_rec qobsys;
sysflags_rec sysflags;
