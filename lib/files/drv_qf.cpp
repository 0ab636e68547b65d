// Streams opened through the drive map: plain and folder-drive paths; DLL drives refuse.
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "qobos/drv.h"
#include "qobos/msb.h"
#include "qobos/qobsys.h"

qfile* qfopen(const char* path, const char* mode) {
  char mapped[kDrvPathSize];
  if (drv_mappath(path, mapped) == 2) {
    char dll[kDrvPathSize];
    drv_dllname(mapped, dll, sizeof dll);
    int drive = drv_findvalue(&drvtab, mapped);
    if (drive >= 0 && drvtab.dll[drive] == 0) drvtab.dll[drive] = QDLL_LOAD(dll);
    // No library is ever loaded for a DLL-served drive, so its handle is 0.
    msb_write("Error while loading DLL.");
    msb_write("ERROR: UNABLE TO HANDLE QFOPEN CALL. - PAR :");
    msb_write(dll);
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

static void drv_tag(dos_find* find, const char* tag) { memcpy(find->tag, tag, 4); }

int QFINDFIRST(const char* path, dos_find* find, unsigned attrib) {
  if (!find) return 2;
  char mapped[kDrvPathSize];
  if (drv_mappath(path, mapped) == 2) {
    drv_tag(find, "dll");
    qobsys_print("QFINDFIRST/NEXT: DLL casing: Not yet supported.\n");
    return 1;
  }
  int r = dos_findfirst(mapped, attrib, find);
  drv_tag(find, "dos");
  return r;
}

int QFINDNEXT(dos_find* find) {
  if (!find || strcmp(find->tag, "dos") != 0) return 1;
  return dos_findnext(find);
}
