// Binary archive: a text index "<name>.ctr" and a data file "<name>.bin" holding the members' bytes.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int kArcNameSize = 256;   // a member name: 255 characters

// One member entry of an index.
struct arcentry {
  char name[kArcNameSize] = {};
  uint64_t offset = 0;
  uint64_t size = 0;
};

// Packs every plain file that matches the DOS pattern, opened by its name in
// the current folder; verbose 1 prints each name. 0 written; 1 the index or the
// data file cannot be created; 2 stopped at a member that cannot be opened or
// read (the index then lacks its end lines); 3 writing the archive failed.
int arc_write(const char* name, const char* pattern, uint8_t verbose);
// Recreates every member in the current folder, printing each name. 0 every
// member extracted; 1 the archive cannot be opened; 2 a member was refused
// (a name that is no plain name of this folder, numbers that do not fit the
// data file, a folder or a read-only file of that name) or not written.
int arc_extract(const char* name, uint8_t verbose);
// Reads the index alone; verbose 1 prints "%s %u bytes\n" per member. 0 read;
// 1 the index cannot be opened; 2 the index is damaged.
int arc_list(const char* name, uint8_t verbose);

// The next entry of an index that stands behind "^list". 0 an entry; 1 the end
// ("^liste" in any case, or the end of the file); 2 damaged (a number that is
// missing, not hexadecimal or over 64 bits; a name over 255 bytes).
int arc_readentry(FILE* index, arcentry* e);
// 1 when a member name stays inside the current folder: not empty, not "."
// or "..", without '/', '\\' or ':'.
int arc_plainname(const char* name);
