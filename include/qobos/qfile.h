// Tracked file handles (qobstdio) and the one-call file utilities.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct dos_find;

constexpr int kMaxTracked = 5000;   // tracked opens per run; slots are never reused
constexpr int kQPathSize = 256;     // path buffers: 255 characters and a zero

struct qobstdio_rec {
  int32_t files = 0;     // tracked streams now open
  int32_t handles = 0;   // slots used so far in this run; only grows
  FILE* slot[kMaxTracked] = {};   // closed slots hold nullptr
};
extern qobstdio_rec qobstdio;

void qobstdio_reset();
// The start values main gives: no open files or handles counted.
void qobstdio_startvalues();

// nullptr when all kMaxTracked slots have been used or the open fails (a
// failed open uses no slot).
FILE* qtfopen(const char* path, const char* mode);
// qtfopen of one of the library's own files: a link there is never followed.
FILE* qtfopen_own(const char* path, const char* mode);
// Empties the stream's slot, lowers files, closes it. Result 0.
int qtfclose(FILE* f);
// The table's slot for a stream opened another way, once qtfroom() said there
// is one (nullptr stays nullptr and takes none); and its release, which leaves
// the stream open.
FILE* qtftrack(FILE* f);
void qtfrelease(FILE* f);
// A tracked open and close of a file whose bytes were already in memory: it
// takes the slot that the open would have taken. false when the table is full,
// where the open would have failed.
bool qtfcharge();
// true while a slot is free for a tracked open.
bool qtfroom();
// The converter build opens through the tracked table, the standard build
// through the platform's path mapping; nullptr for a nullptr path.
// qtfclose_build closes the same way.
FILE* qtfopen_build(const char* path, const char* mode);
int qtfclose_build(FILE* f);
// Debug report through the console (converter build: paged direct output).
void qobstdio_report();

// A whole file written as a stream: its bytes go into a temporary file beside
// path, which takes path's place at qwhole_close; a link at path is replaced,
// never written through; a device is written straight. The stream takes a
// slot of the tracked table as the open it stands for would: kQWholeBuild in
// the converter build, kQWholeTracked in either, kQWholeDirect never.
// qwhole_open: the stream, or nullptr when none can be made.
enum qwhole_way { kQWholeBuild, kQWholeTracked, kQWholeDirect };
struct qwhole {
  FILE* f = nullptr;
  bool device = false;
  bool tracked = false;
  char path[kQPathSize] = {};
  char tmp[kQPathSize] = {};
};
FILE* qwhole_open(qwhole* w, const char* path, qwhole_way way = kQWholeBuild);
// How a whole file goes to path: 1 a new file takes its place (nothing there,
// or a regular file that may be written); 2 a device, written straight; 0
// neither (a folder, a read-only file), as DOS refuses to open it for writing.
int qwhole_target(const char* path);
// 0 the file is in place; 1 it could not be put there; 2 a write failed (the
// temporary file is removed and the old file stays in both cases).
int qwhole_close(qwhole* w);
// Closes the stream and removes the temporary file: the old file stays as it was.
void qwhole_drop(qwhole* w);
// 1 the file opens for reading, 0 not.
int qexist(const char* path);
// Size in bytes; 0 when it cannot be opened.
long qfilesize(const char* path);
// DOS results: 0 done, -1 failed.
int qremove(const char* path);     // through the drive map (converter build: not)
int qunlink(const char* path);     // the same as qremove
int qdelfile(const char* path);
int qrmdir(const char* path);
int qmkdir(const char* path);
int qchdir(const char* path);
int qchmod(const char* path, unsigned attributes);
// 0 found; else the DOS error (2, 3, 18).
int qfindany(const char* path, dos_find* find);
int qfindnext_any(dos_find* find);
// Creates or empties the file; the close result, or -1 when it cannot be made.
int qmakefile(const char* path, long offset);
// Writes the file's bytes to the console; nothing when it cannot be opened.
void qcat(const char* path);
void qputch(int ch);
// Whole-file readers store at most bufsize bytes, in order, and nothing more.
// 0 / -1 cannot be opened.
int qloadfile(const char* path, void* buf, size_t bufsize);
// 0 always; an unopenable file leaves buf untouched.
int qloadfile_unchecked(const char* path, void* buf, size_t bufsize);
// At most n bytes. 0 / -1 cannot be opened.
int qloadfilen(const char* path, void* buf, size_t n);
// Every byte divided by 4. 0 / 1 cannot be opened.
int qloadpalfile(const char* path, void* buf, size_t bufsize);
// C64 program file without its 2-byte load address. 0 / 1 cannot be opened.
int qloadprg(const char* path, void* buf, size_t bufsize);
// Exactly n bytes into a new file. 0 / 1 cannot be created / 2 not every byte
// could be written. A file that was there is replaced only by a whole one.
int qsavefile(const char* path, const void* buf, size_t n);
// Load address (low, high), then n bytes. Results as qsavefile's.
int qsaveprg(const char* path, const void* buf, size_t n, unsigned address);
// The configuration file into buf; as qloadfile.
int qloadcfgfile(void* buf, size_t bufsize);
// First byte of c:/qobos.cfg (converter build: c:\qobos.cfg); '%' when the
// file is missing or empty, so a '%' value then stays as written.
int qcfgfirstbyte();
// Interactive copy. 0 done or skipped; 1 missing source or failed copy.
int XCOPY(const char* src, const char* dst);
// Sum of the bytes modulo 2^32; 0xFFFFFFFF when it cannot be opened.
uint32_t fchksum32(const char* path);
// Names matching the pattern, one a line, then "**". Result: the count
// (converter build: 0); 0 when the list cannot be created or written whole
// (the file that was there then stays).
int qdirtofile(const char* pattern, const char* listpath);
// Names matching the pattern into new strings list[0..]; at most max entries.
// Result: the count.
int qdirtolist(const char* pattern, char** list, int max);
// Frees list[0..n-1]; result n.
int qfreelist(char** list, int n);
// A data file the programs load: the configured name when it is set and exists, else
// name in the current folder, else name beside the program. 0 found (out holds the
// path); 1 none of them exists.
int qfinddata(const char* configured, const char* name, char* out, size_t outsize);
