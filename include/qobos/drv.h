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

void drv_reset();
// Fills the map. Result: the table.
drvtab_rec* drv_load(drvtab_rec* t);
// 0 released; -1 not loaded.
int drv_free(drvtab_rec* t);
// Maps name:rest through drvtab into out (kDrvPathSize bytes). 0 unchanged,
// 1 folder drive, 2 DLL drive; 0 with an empty out when the path or its
// mapping does not fit (never a cut path).
int drv_mappath(const char* in, char* out);
// Changes the current folder to the mapped path; dos_chdir's result, -1 for nullptr.
int drv_chdir(const char* path);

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
