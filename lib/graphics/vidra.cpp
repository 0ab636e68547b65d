// Full windowing start: not built yet; programs that ask for it keep the console they have.
#include "qobos/vidra.h"

int qob_vidraon() { return 0; }
