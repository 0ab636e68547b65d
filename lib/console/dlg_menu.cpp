// Menus and list choosers: menu files moved with '+' and '-', and the text list chooser.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/dlg.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"
#include "qobos/scr.h"
#include "qobos/tm.h"
#include "qobos/twin.h"
#include "qobos/txt.h"

namespace {

constexpr size_t kMenuFileMax = size_t(1) << 20;  // a menu file is read up to this size
constexpr int kGlistName = 251;  // a key name of the graphics list, '#' included

// A menu file's bytes, read once per menu.
bool menu_load(const char* path, std::string* bytes) {
  FILE* f = qtfopen(path, "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && bytes->size() < kMenuFileMax) bytes->append(buf, n);
  qtfclose(f);
  return true;
}

// The next blank-delimited word from p, as "%s" reads it; longer words are cut.
std::string menu_word(const std::string& b, size_t* p) {
  while (*p < b.size() && isspace(static_cast<unsigned char>(b[*p]))) ++*p;
  std::string w;
  while (*p < b.size() && !isspace(static_cast<unsigned char>(b[*p]))) {
    if (w.size() < size_t(kMenuWord)) w += b[*p];
    ++*p;
  }
  return w;
}

// Draws every title and entry; result: the number of entries.
int menu_draw(const std::string& b, int selected) {
  int entry = 0;
  for (size_t p = 0; p < b.size();) {
    char c = b[p++];
    if (c == '^') {
      std::string w = menu_word(b, &p);
      cio_textcolor(3);
      cio_textbackground(0);
      twin_puts_centre(w.c_str());
    } else if (c == '>' || c == '?') {
      std::string w = menu_word(b, &p);
      bool sel = entry == selected;
      cio_textcolor(sel ? (c == '>' ? 15 : 14) : 7);
      cio_textbackground(sel ? (c == '>' ? 1 : 4) : 0);
      twin_puts_centre(w.c_str());
      entry++;
    }
  }
  return entry;
}

// The count after the first '#', or -1 without one.
int menu_count(const std::string& b) {
  size_t hash = b.find('#');
  if (hash == std::string::npos) return -1;
  unsigned n = 0;
  return sscanf(b.c_str() + hash + 1, "%u", &n) == 1 ? int(n) : -1;
}

// The key the list polls beside the key states. Under "(fas)" the poll answers
// a blank, so the keys themselves are read: their ESC still ends the list.
int list_key() {
  if (sysflags.fas == 0) return con_pollkey() & 0xFF;
  if (qobkeyb.state != 0) return kb_getchar() & 0xFF;
  return cio_kbhit() ? cio_getch() & 0xFF : -1;
}

void menu_normal() {
  cio_textcolor(7);
  cio_textbackground(0);
}

}  // namespace

void dlg_menuhook() {}

int dlg_menudraw(const char* path, int selected) {
  std::string b;
  if (!menu_load(path, &b)) return -1;
  menu_draw(b, selected);
  return 0;
}

int dlg_menuchoose(const char* path, int selected) {
  dlg_menuhook();
  int x = cio_wherex(), y = cio_wherey();
  std::string b;
  if (!menu_load(path, &b)) return -1;
  cio_gotoxy(x, y);
  int entries = menu_draw(b, selected);
  // The selection stays on the entries the file holds, whatever its count says.
  int count = menu_count(b);
  if (count < 0 || count > entries) count = entries;
  int drawn = selected;
  for (;;) {
    menu_normal();
    if (selected != drawn) {
      cio_gotoxy(x, y);
      menu_draw(b, selected);
      drawn = selected;
    }
    if (sysflags.fas != 0) return -1;
    int k = con_pollkey() & 0xFF;
    if (k == '+' && selected < count - 1) selected++;
    else if (k == '-' && selected > 0) selected--;
    else if (k == 27) return -1;
    else if (k == 13) return selected;
    pc_host_keywait();
  }
}

int dlg_listmenu(const char* const* list, int selected) {
  uint8_t screen[kScrBytes];
  scr_get(screen);
  int count = 0;
  for (; count < 65535; count++) {
    if (!list[count]) return 1;
    if (strcmp(list[count], "*") == 0) break;
  }
  if (count == 0) return 0;
  // Only the rows the screen holds are offered: rows 3 .. count + 2 of the frame.
  cio_textinfo ti;
  cio_gettextinfo(&ti);
  if (count > ti.screenheight - 3) count = ti.screenheight - 3;
  if (selected < 0 || selected >= count) selected = 0;
  cio_textcolor(7);
  cio_textbackground(1);
  cio_window(1, 1, 80, 50);
  twin_frame(10, 2, 70, unsigned(count + 3), 0, "", 1);
  twin_define(11, 3, 69, count + 4, 1);
  con_cursor(0);
  systemtimer.counter1 = 0;
  int result;
  for (;;) {
    char row[kMenuWord + 1];
    for (int i = 0; i < count; i++) {
      snprintf(row, sizeof row, "%s", list[i]);
      txt_pad(row, kListWidth);
      txt_vputs(row, 11, 3 + i, i == selected ? 0x71 : 0x17);
    }
    if (systemtimer.counter1 > 1) {
      if (keystate[kScanLShift] == 0xFF) {
        systemtimer.counter1 = 0;
        if (keystate[kScanUp] == 0xFF && selected > 0) selected--;
        if (keystate[kScanDown] == 0xFF && selected < count - 1) selected++;
      }
      if (keystate[kScanEnter] == 0xFF) {
        systemtimer.counter1 = 0;
        result = selected;
        break;
      }
      if (keystate[kScanEsc] == 0xFF) {
        systemtimer.counter1 = 0;
        result = -1;
        break;
      }
    }
    // An ESC typed too briefly for the key states, or the end of the keys, leaves too.
    if (list_key() == 27) {
      result = -1;
      break;
    }
    pc_host_keywait();
  }
  scr_put(screen);
  qobkeyb.scancount = 0;
  cio_textcolor(7);
  cio_textbackground(0);
  return result;
}

void dlg_glist_up(int* row, int* /*visible*/, int* /*count*/, int* first) {
  if (*row > 0) --*row;
  else if (*first > 0) --*first;
}

void dlg_glist_down(int* row, int* /*visible*/, int* count, int* first) {
  const int last = kGlistRows - 1;
  if (*row < last && *row < *count - 1) ++*row;
  else if (*row + *first >= last && *first < *count - kGlistRows) ++*first;
}

// ---------------------------------------------------------------- graphics list

namespace {

// An entry or the title, cut or padded to the row's 38 characters.
void glist_put(const char* text) {
  char row[kMenuWord + 1];
  snprintf(row, sizeof row, "%-*.*s", kGlistWidth, kGlistWidth, text ? text : "");
  con_print(row);
}

// Reads a key name after -2 up to its '#'; the bytes of a name are always there at once.
void glist_name(char* name, int size) { txt_readcb(con_pollkey, name, '#', size); }

}  // namespace

int dlg_glistmenu(const char* const* list, int row, const char* title) {
  con_cursors_off();
  con_norefresh();
  const int savednames = qobkeyb.keynamemode;
  const int savedopaque = gltextwin.opaque;
  qobkeyb.keynamemode = 1;
  gltextwin.opaque = 1;
  int count = 0;
  while (count < 65535 && list && list[count] && strcmp(list[count], "*") != 0) count++;
  int visible = kGlistRows, first = 0;
  const int shown = count < kGlistRows ? count : kGlistRows;
  // The selection stays on a row that shows an entry.
  if (row >= shown) row = shown - 1;
  if (row < 0) row = 0;
  con_window_px(8, 8, 320, 200);
  const int h = 8 * shown + 32;
  gl_fillrect_clip(0, 0, glsystem.width - 1, glsystem.height - 1, 0);
  gl_fillrect_clip(0, 0, 319, h - 1, 1);
  gl_fillrect_clip(1, 1, 318, h - 2, 9);
  gl_fillrect_clip(4, 4, 315, 19, 0);
  gl_fillrect_clip(5, 5, 314, 18, 8);
  con_gotoxy(0, 0);
  con_textcolor(14);
  con_textbackground(8);
  glist_put(title);
  con_window_px(8, 24, 320, 200);
  gl_fillrect_clip(7, 23, 312, h - 8, 0);
  int result;
  for (;;) {
    con_gotoxy(0, 0);
    for (int r = 0; r < kGlistRows && first + r < count; r++) {
      if (r > 0) con_print("\n");
      if (r == row) {
        con_textbackground(3);
        con_textcolor((systemtimer.counter9 & 16) == 0 ? 15 : 1);
      } else {
        con_textcolor(3);
        con_textbackground(1);
      }
      glist_put(list[first + r]);
    }
    gl_markdirty(0, glsystem.height);
    gl_waitretrace();
    gl_flip();
    if (sysflags.fas != 0) {
      result = -1;
      break;
    }
    int k = con_pollkey();
    if (k == -2) {
      char name[kGlistName];
      glist_name(name, sizeof name);
      int steps = 0, down = 0;
      if (strcmp(name, "[crup]") == 0) steps = 1;
      else if (strcmp(name, "[crdown]") == 0) steps = down = 1;
      else if (strcmp(name, "[pgup]") == 0) steps = kGlistRows;
      else if (strcmp(name, "[pgdown]") == 0) steps = kGlistRows, down = 1;
      for (int i = 0; i < steps; i++) {
        if (down) dlg_glist_down(&row, &visible, &count, &first);
        else dlg_glist_up(&row, &visible, &count, &first);
      }
    } else if (k == 27) {
      result = -1;
      break;
    } else if (k == 13) {
      result = count > 0 ? first + row : -1;
      break;
    }
    pc_host_keywait();
  }
  con_allowrefresh();
  con_window_px(0, 0, 320, 200);
  qobkeyb.keynamemode = savednames;
  gltextwin.opaque = savedopaque;
  con_gotoxy(0, 0);
  gl_fillrect_clip(0, 0, 320, 200, 0);
  con_textcolor(7);
  con_textbackground(0);
  return result;
}
