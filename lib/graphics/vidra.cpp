// Full windowing start: programs that ask for it keep the console they have.
#include "qobos/vidra.h"

vidrastaterec vidrastate;

void vidra_reset() { vidrastate = {}; }

int qob_vidraon() { return 0; }
