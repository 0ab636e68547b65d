// Full windowing start (Vidra): the configured mode, work board and start bar.
#pragma once

// Result: half the screen height (the pointer's start row); 0 while it is not built.
int qob_vidraon();
