// Whole files at DOS paths, through the platform's path mapping, for unit tests.
#pragma once
#include <string>

// Writes bytes to a DOS path; a file that cannot be made is a test failure.
void dosfile_put(const char* dospath, const std::string& bytes);
// A DOS path's bytes, or "<missing>" when it cannot be opened.
std::string dosfile_get(const char* dospath);
