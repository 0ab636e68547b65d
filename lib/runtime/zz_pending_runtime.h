// Calls into modules whose owners have not published them yet (least bodies in zz_pending_runtime.cpp).
#pragma once

int qob_vidraon();
// Text mode 3 and the "System message" box (console dialogs).
void dlg_box_sysmsg_reset();
