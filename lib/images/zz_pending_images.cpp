// Least bodies of other modules' calls until their owners publish them.
#include "qobos/le.h"

