// Script host: runs a script's main() block of texts, sounds, labels and comments.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int kQshWordSize = 512;  // a word holds at most 511 characters

// 0 the block ended with '}'; 1 the file cannot be opened; 2 no main() in it;
// 3 syntax error; 4 end of file before the block ended.
int32_t qsh_run(const char* path);
// One statement: 0 go on; 1 end of block; 2 syntax error (both lines in the
// error buffer); 3 no word left before the end of the file.
int32_t qsh_statement(FILE* f);
// Skips up to the word name() and reads the word after it. 0 found; 1 not.
int32_t qsh_findfunc(FILE* f, const char* name);
// Reads the PlayAudio argument <group>.<key>% and puts the configured value
// into word (size bytes; empty when the group, key or file is missing).
// 0 replaced; 1 malformed or missing argument, word unchanged.
int32_t qsh_cfgarg(FILE* f, char* word, size_t size);
// Runs the script named by "startscript=" in group "startup".
void qsh_startup();
