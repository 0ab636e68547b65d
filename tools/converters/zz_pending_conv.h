// Stand-ins for file-layer calls the converters use until the library has them.
#pragma once
#include <cstdio>

#if !__has_include("qobos/qfile.h")
int qexist(const char* path);
long qfilesize(const char* path);
#else
#include "qobos/qfile.h"
#endif
#include "qobos/le.h"
