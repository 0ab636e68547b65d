// Short question prompts: print the question, wait for the answer key.
#pragma once

// Results are key values as con_pollkey gives them; callers compare with 'y', 'r' ...
int dlg_retryabort();
int dlg_retryskip();
int dlg_yesno();

// Text mode 80 x 25, then the "System message" box with window 60 as its body.
void dlg_box_sysmsg_reset();
// The same box without the mode change.
void dlg_box_sysmsg();
