// Whole files at DOS paths and temporary streams, for unit tests.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Writes bytes to a DOS path; a file that cannot be made is a test failure.
void dosfile_put(const char* dospath, const std::string& bytes);
// A DOS path's bytes, or "<missing>" when it cannot be opened.
std::string dosfile_get(const char* dospath);

// The names in a host folder, sorted: a temporary file left behind is one more.
std::vector<std::string> folder_names(const std::string& hostdir);

// A temporary stream (in tmp_folder) holding bytes, positioned at its start;
// nullptr when it cannot be made.
FILE* stream_of(const std::string& bytes);
