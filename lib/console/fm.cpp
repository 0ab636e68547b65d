// File manager: the listing (fmlist), its drawing, the highlight's moves and the key loop.
#include "qobos/fm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/qfile.h"
#include "qobos/twin.h"
#include "qobos/txt.h"

fmlist_rec fmlist;

void fm_reset() {
  for (char*& block : fmlist.name) {
    std::free(block);
    block = nullptr;
  }
  fmlist.count = 0;
  fmlist.yloc = 0;
  fmlist.chosen[0] = 0;
}

int fm_readdir(const char* pattern) {
  int n = 0;
  dos_find f;
  // Read-only, folder and archive: plain files and folders, no hidden or system entries.
  for (int r = dos_findfirst(pattern ? pattern : "", 0x31, &f); r == 0 && n < kFmMaxEntries;
       r = dos_findnext(&f)) {
    if (fmlist.name[n] == nullptr) {
      fmlist.name[n] = static_cast<char*>(std::malloc(kFmNameBlock));
      if (fmlist.name[n] == nullptr) break;
    }
    snprintf(fmlist.name[n], kFmNameBlock, "%s", f.name);
    fmlist.attr[n] = static_cast<uint8_t>(f.attrib);
    fmlist.size[n] = static_cast<int32_t>(f.size);
    n++;
  }
  fmlist.count = n;
  return n;
}

void fm_open() {
  gl_setmode(3);
  con_cursor(0);
  con_textcolor(7);
  con_textbackground(4);
  twin_frame(4, 4, 76, 21, 131, " File manager ", 1);
}

// One field of an entry line at its column of the current line.
static void fm_field(int column, const char* text) {
  con_gotoxy(column, con_wherey());
  con_print(text);
}

const char* fm_drawlist(int first, int lines, int selected) {
  const char* chosen = "";
  for (int i = first < 0 ? 0 : first, drawn = 0; drawn <= lines; i++, drawn++) {
    if (i >= fmlist.count || fmlist.name[i] == nullptr) {
      con_textcolor(7);
      con_textbackground(4);
      con_print("                                                            \n");
      continue;
    }
    const uint8_t a = fmlist.attr[i];
    con_textcolor(a & 0x10 ? 14 : 7);
    con_textbackground(i == selected ? 1 : 4);
    char field[kFmNameBlock + 20];
    snprintf(field, sizeof field, "(%c%c%c%c)", a & 0x01 ? 'R' : '.', a & 0x02 ? 'H' : '.',
             a & 0x04 ? 'S' : '.', a & 0x20 ? 'A' : '.');
    fm_field(1, field);
    snprintf(field, sizeof field, "%s", fmlist.name[i]);
    txt_pad(field, 16);
    fm_field(15, field);
    if (a & 0x10) {
      snprintf(field, sizeof field, "[Folder]");
    } else {
      snprintf(field, sizeof field, "%u bytes", static_cast<unsigned>(fmlist.size[i]));
    }
    txt_pad(field, 16);
    fm_field(39, field);
    cio_cputs("\n\r");
    if (i == selected) chosen = fmlist.name[i];
  }
  con_textcolor(7);
  con_textbackground(4);
  return chosen;
}

void fm_up1(int32_t* index) {
  if (*index > 0) (*index)--;
}

void fm_down1(int32_t* first, int count) {
  if (*first < count - (kFmLines)) (*first)++;
}

void fm_up(int32_t* row, int32_t* first, int count) {
  (void)count;
  if (*row > 0) {
    (*row)--;
  } else {
    fm_up1(first);
  }
}

void fm_down(int32_t* row, int32_t* first, int count) {
  if (*row > kFmLines - 2) {
    fm_down1(first, count);
  } else if (*row < count - 1) {
    (*row)++;
  }
}

// The next make code from the driver's stack. Without the driver the BIOS key's
// scan code stands in, so the loop still ends when standard input has.
static int fm_nextscan() {
  for (;;) {
    if (qobkeyb.state != 0) {
      int32_t code = kb_popscan();
      if (code != -1) return code;
    } else if (cio_kbhit()) {
      pc_regs r;
      r.eax = 0x0000;
      dpmi_realint(0x16, &r);
      return static_cast<int>((r.eax >> 8) & 0xFF);
    }
    pc_host_keywait();
  }
}

const char* fm_run(const char* pattern) {
  if (pattern == nullptr) pattern = "";
  fmlist.yloc = 0;
  int32_t row = 0;
  int lastkey = 0;
  for (;;) {
    fm_open();
    fm_readdir(pattern);
    while (fmlist.count < fmlist.yloc) fm_up(&row, &fmlist.yloc, fmlist.count);
    for (bool reread = false; !reread;) {
      con_gotoxy(0, 0);
      const char* sel = fm_drawlist(fmlist.yloc, kFmLines - 1, row + fmlist.yloc);
      snprintf(fmlist.chosen, sizeof fmlist.chosen, "%s", sel);
      con_printf("%s (%1.6x, yloc=%1.6x)   ", pattern, static_cast<unsigned>(lastkey),
                 static_cast<unsigned>(fmlist.yloc));
      lastkey = fm_nextscan();
      switch (lastkey) {
        case kScanEnter:
          return fmlist.chosen;
        case kScanEsc:
          snprintf(fmlist.chosen, sizeof fmlist.chosen, "[escape]");
          return fmlist.chosen;
        case kScanUp:
          fm_up(&row, &fmlist.yloc, fmlist.count);
          break;
        case kScanDown:
          fm_down(&row, &fmlist.yloc, fmlist.count);
          break;
        case kScanPgUp:
          for (int i = 0; i < kFmLines; i++) fm_up(&row, &fmlist.yloc, fmlist.count);
          break;
        case kScanPgDn:
          for (int i = 0; i < kFmLines; i++) fm_down(&row, &fmlist.yloc, fmlist.count);
          break;
        case kScanC: {
          char path[kQPathSize] = {};
          if (fm_prompt(path, sizeof path, "Path:")) qchdir(path);
          reread = true;
          break;
        }
        case kScanIns:
          fm_newfolder();
          reread = true;
          break;
        case kScanDel:
          fm_askdelete(fmlist.chosen);
          reread = true;
          break;
        default:
          break;
      }
    }
  }
}
