// Least bodies of calls whose owners have not published them yet.
#include "zz_pending_runtime.h"

int qob_vidraon() { return 0; }

void dlg_box_sysmsg_reset() {}
