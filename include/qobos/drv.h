// Drive map from configuration group "drives": named folder and DLL drives.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int kMaxDrives = 200;
constexpr int kDrvPathSize = 256;

struct drvtab_rec {
  int32_t loaded = 0;   // 1 after drv_load, 0 after drv_free
  int32_t count = -1;   // drives; -1 when the group "drives" is missing
  char* name[kMaxDrives] = {};
  int32_t dll[kMaxDrives] = {};
  char* value[kMaxDrives] = {};
  int32_t kind[kMaxDrives] = {};   // 1 folder drive, 2 DLL-served drive
};
extern drvtab_rec drvtab;

// Frees the map and empties the DLL list.
void drv_reset();
// Fills the map from group "drives" (a loaded map is freed first); at most
// kMaxDrives drives, a longer group is recorded in the message file. Result: the table.
drvtab_rec* drv_load(drvtab_rec* t);
// Index of the first drive whose value equals text exactly, or -1.
int drv_findvalue(const drvtab_rec* t, const char* text);
void drv_empty();
// 0 released; -1 not loaded.
int drv_free(drvtab_rec* t);
// Maps name:rest through drvtab into out (kDrvPathSize bytes). 0 unchanged,
// 1 folder drive, 2 DLL drive; 0 with an empty out when the path or its
// mapping does not fit (never a cut path), or when the rest of a folder-drive
// path climbs out of the drive's folder with "..".
int drv_mappath(const char* in, char* out);
// Changes the current folder to the mapped path; dos_chdir's result, -1 for nullptr.
int drv_chdir(const char* path);

// The DLL names asked for by QDLL_LOAD, in the order first asked; no library
// is ever loaded, so every handle stays 0.
constexpr int kMaxDlls = 200;
struct dlllist_rec {
  int32_t count = 0;
  char name[kMaxDlls][kDrvPathSize] = {};
  int32_t handle[kMaxDlls] = {};
};
extern dlllist_rec dlllist;
// The handle of a DLL (always 0, not loaded). A new name is recorded (while
// the list has room) and "QDLL_LOAD: Amount = %u\n" printed with the new count.
int32_t QDLL_LOAD(const char* name);
int drv_dllcount();
// The name at index, or nullptr when index is not below the count.
const char* drv_dllname_at(int index);
// The DLL file name of a DLL drive's value: without its first character and
// its last two ("" for three characters or fewer), cut to outsize - 1.
void drv_dllname(const char* value, char* out, size_t outsize);

// A file opened through the drive map (heap record, released by qfclose).
struct qfile {
  int32_t kind = 0;   // 1 a DOS file (plain or folder-drive path)
  int32_t open = 0;
  FILE* fp = nullptr;
};
// nullptr when the mapped path cannot be opened, or names a DLL-served drive.
qfile* qfopen(const char* path, const char* mode);
// Kind 1: closes the stream, frees the record, the close result; other kinds: 0.
int qfclose(qfile* f);
int qfeof(qfile* f);
char* qfgets(char* buf, int size, qfile* f);
int qfputs(const char* text, qfile* f);
int qfgetc(qfile* f);
int qfputc(int c, qfile* f);
int qfseek(qfile* f, long offset, int origin);

// Find first/next through the drive map. The record's tag says which search
// it holds: "dos", or "dll" for a DLL-served drive (refused with a console line).
// 0 found, else non-zero (DOS's code; 1 for a DLL drive).
struct dos_find;
int QFINDFIRST(const char* path, dos_find* find, unsigned attrib);
// DOS find-next on a "dos" record; 1 otherwise.
int QFINDNEXT(dos_find* find);
