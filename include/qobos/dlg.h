// Short question prompts: print the question, wait for the answer key.
#pragma once

// Results are key values as con_pollkey gives them; callers compare with 'y', 'r' ...
int dlg_retryabort();
int dlg_retryskip();
int dlg_yesno();
