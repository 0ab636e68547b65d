// Configuration file c:/qobos.cfg: group/variable lookup and word scanners.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int kCfgValueSize = 256;        // a value holds at most 255 bytes
constexpr int kCfgPathSize = 256;         // cfg_locate's buffer
constexpr const char* kCfgPath = "c:/qobos.cfg";
constexpr const char* kCfgPathConverter = "c:\\qobos.cfg";
constexpr const char* kCfgLocalPath = "qobos.cfg";

// Where the last successful lookup found its variable; the writer edits there.
struct cfgstate_rec {
  int32_t cfg_valuepos = 0;   // offset of the byte behind the variable word
  int32_t cfg_linepos = 0;    // offset of the variable's line start, plus one
  int32_t cfg_valuelen = 0;   // length of the unquoted value found
  char value[kCfgValueSize] = {};  // the lookup's result text
};
extern cfgstate_rec cfgstate;

void cfg_reset();

// Value of a variable word ("screenrefreshrate=") in a group. The text stays
// valid until the next lookup. Empty text: group or variable missing; nullptr:
// no configuration file (standard build). Converter build: the strict lookup,
// never nullptr.
const char* cfg_get(const char* group, const char* var);
// Converter build's lookup: no quoted values; a missing file logs a fatal line
// and gives an empty text. Never nullptr.
const char* cfg_get_strict(const char* group, const char* var);
// The configuration file of this build: kCfgPath, or kCfgPathConverter.
const char* cfg_filepath();
// Puts the configuration path into buf (kCfgPathSize bytes). 0 found; 1 none
// exists (buf then holds kCfgPath).
int cfg_locate(char* buf);
// The lookup on a named file; nullptr only when it cannot be opened.
const char* cfg_read(const char* path, const char* group, const char* var);
// cfg_get of "name=" in group "path".
const char* cfg_getpath(const char* name);

// Word scanners on an open stream: 0 found (the stream stands behind the last
// word), 1 end of file.
int cfg_findtriple(FILE* f, const char* a, const char* b, const char* c);
int cfg_findpair(FILE* f, const char* a, const char* b);
int cfg_findtoken(FILE* f, const char* word);
