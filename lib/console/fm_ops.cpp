// File manager: the entry operations (delete with its question, new folder, open) and the command runners.
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "qobos/dlg.h"
#include "qobos/fm.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/mptr.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"

int fm_delentry(const char* path) {
  dos_find f;
  if (qfindany(path, &f) != 0) return 0;
  if (f.attrib & 0x10) {
    qrmdir(path);
  } else {
    qdelfile(path);
  }
  return 0;
}

int fm_askdelete(const char* path) {
  dos_find f;
  int r = qfindany(path, &f);
  if (r != 0) return r;
  char title[kQPathSize + 24];
  snprintf(title, sizeof title, f.attrib & 0x10 ? "Removing folder %s" : "Removing file %s", path);
  int key = dlg_ask("Are you sure(Yes/No)?", title);
  if (key != 'y') return key;
  fm_delentry(path);
  return 0;
}

int fm_mkdir(const char* path) { return qmkdir(path); }

// Line input answers ESC with "leave" while its line buffer keeps what was typed;
// an ESC is no answer, so it makes no folder of that name.
int fm_prompt(char* dest, int size, const char* prompt) {
  dlg_prompt(dest, size, prompt);
  if (std::strcmp(dest, "leave") == 0 && std::strcmp(dlgline.line, "leave") != 0) dest[0] = 0;
  return dest[0] != 0;
}

void fm_newfolder() {
  char name[kQPathSize] = {};
  if (!fm_prompt(name, sizeof name, "Creating new folder - Please enter new folder name")) return;
  if (fm_mkdir(name) != 0) dlg_ask("Couldn't create folder !", "Error");
}

// A listed program is started as the very file the user picked, never found elsewhere.
static int fm_runpicked(const char* name) {
  char path[kQPathSize + 2];
  bool placed = std::strpbrk(name, "/\\:") != nullptr;
  snprintf(path, sizeof path, "%s%s", placed ? "" : "./", name);
  const char* argv[] = {path, nullptr};
  return dos_spawn(1, argv);
}

int fm_openentry(const char* name) {
  if (name == nullptr || qob_converter()) return 0;
  dos_find f;
  bool found = qfindany(name, &f) == 0;
  if ((found && (f.attrib & 0x10)) || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
    qchdir(name);
    return 0;
  }
  size_t n = std::strlen(name);
  if (n > 3 && std::strcmp(name + n - 4, ".EXE") == 0) fm_runpicked(name);
  return 0;
}

int qsystem(const char* command) {
  mptr_busy();
  int r = dos_system(command ? command : "");
  mptr_arrow();
  return r;
}

int qshell(const char* command) {
  gl_setmode(3);
  cio_clrscr();
  // The driver stays off afterwards; key waits then read the BIOS keyboard.
  QOBKEYB_OFF();
  return dos_system(command ? command : "");
}
