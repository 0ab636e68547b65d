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
// qexist of a configuration file (the converter build's slot taken likewise),
// answered from the bytes the lookups keep, so that the file is read once.
int cfg_exists(const char* path);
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

// Writer. Every edit rewrites the file whole through a file of its own in the
// same folder, so a failure leaves the old file as it was.
// Inserts text before the byte at offset (offset = size appends) / removes
// count bytes at offset (fewer at the end). 0 done; 1 the file is shorter than
// offset, or it cannot be read or rewritten.
int cfg_fileinsert(const char* path, long offset, const char* text);
int cfg_filedelete(const char* path, long offset, long count);
// Sets variable name (without its '=') of a group in the file at path, adding
// the group or the variable when missing; an empty value removes the variable
// with its line. A new group goes behind the "rem " that starts a generated
// file, else before the first byte. Converter build: always c:\qobos.cfg, an
// empty value is written as a lone blank and a missing group or variable is
// added also for it. 0 done (also when there was nothing to do); 1 the file
// cannot be opened; 2 refused (a file under 4 bytes for a new group, a name or
// value that is not one word of at most 254 bytes) or the file cannot be rewritten.
int cfg_write(const char* path, const char* group, const char* name, const char* value);
// The converter build's form: c:\qobos.cfg.
int cfg_write(const char* group, const char* name, const char* value);
// cfg_write on the file cfg_locate finds; 1 when there is none.
int cfg_set(const char* group, const char* name, const char* value);
// The variable names of a group of c:/qobos.cfg, each without its '=', up to
// the word "end." (not "end"). The first capacity of them go into names[] as
// new 256-byte texts owned by the caller. Result: the number of names in the
// group, which may be more than were stored; -1 when the group or the file is missing.
int cfg_readsection(const char* group, char** names, int capacity);
