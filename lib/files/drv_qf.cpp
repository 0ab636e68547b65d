// Streams opened through the drive map: plain and folder-drive paths; DLL drives refuse.
#include <cstdio>

#include "platform.h"
#include "qobos/drv.h"
#include "qobos/msb.h"  // up: a DLL drive records its refusal

qfile* qfopen(const char* path, const char* mode) {
  char mapped[kDrvPathSize];
  if (drv_mappath(path, mapped) == 2) {
    // No library is ever loaded for a DLL-served drive.
    msb_write("Error while loading DLL.");
    msb_write("ERROR: UNABLE TO HANDLE QFOPEN CALL. - PAR :");
    msb_write(mapped);
    return nullptr;
  }
  if (!mapped[0]) return nullptr;
  FILE* fp = dos_fopen(mapped, mode);
  if (!fp) return nullptr;
  return new qfile{1, 1, fp};
}

int qfclose(qfile* f) {
  if (!f || f->kind != 1) return 0;
  int rc = fclose(f->fp);
  delete f;
  return rc;
}

int qfeof(qfile* f) { return feof(f->fp); }
char* qfgets(char* buf, int size, qfile* f) { return fgets(buf, size, f->fp); }
int qfputs(const char* text, qfile* f) { return fputs(text, f->fp); }
int qfgetc(qfile* f) { return getc(f->fp); }
int qfputc(int c, qfile* f) { return putc(c, f->fp); }
int qfseek(qfile* f, long offset, int origin) { return fseek(f->fp, offset, origin); }
