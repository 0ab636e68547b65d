// Dialog boxes, the line input and the short question prompts.
#include "qobos/dlg.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/kb.h"
#include "qobos/qobsys.h"
#include "qobos/twin.h"

dlgline_rec dlgline;

void dlg_reset() { dlgline = {}; }

// The system-message title: "System message" among blanks, 70 characters.
static const char kSysmsgTitle[] = "                               System message                         ";

// Line feeds into the new window scroll its body blank in the body colours.
static void dlg_linefeeds(int n) {
  for (int i = 0; i < n; i++) cio_cputs("\r\n");
}

static void dlg_colours(int fg, int bg) {
  cio_textcolor(fg);
  cio_textbackground(bg);
}

static void dlg_frame(unsigned x1, unsigned y1, unsigned x2, unsigned y2, int style, const char* title) {
  twin_frame(x1, y1, x2, y2, style, title, 0);
}

// Frame in 7 on 1, body window 60 in 7 on 0, then n line feeds.
static void dlg_box(int x1, int y1, int x2, int y2, int style, const char* title, int bx1, int by1,
                    int bx2, int by2, int feeds) {
  dlg_colours(7, 1);
  dlg_frame(unsigned(x1), unsigned(y1), unsigned(x2), unsigned(y2), style, title);
  twin_define(bx1, by1, bx2, by2, 60);
  dlg_colours(7, 0);
  dlg_linefeeds(feeds);
}

static void dlg_text50() {
  cio_textmode(64);
  twin_boxdelay(1, 0, 0, 0, 0);
}

void dlg_box_full() {
  dlg_text50();
  dlg_box(2, 2, 78, 48, 1, " ", 3, 3, 77, 47, 60);
}

void dlg_box_full50() { dlg_box_full(); }

void dlg_box_split() {
  dlg_text50();
  dlg_colours(7, 1);
  dlg_frame(2, 2, 78, 6, 1, " ");
  dlg_frame(2, 7, 78, 48, 1, " ");
  twin_define(3, 3, 77, 5, 59);
  dlg_colours(7, 0);
  dlg_linefeeds(60);
  twin_define(3, 8, 77, 47, 60);
  dlg_colours(7, 0);
  dlg_linefeeds(200);
}

void dlg_box_medium() {
  dlg_text50();
  dlg_box(2, 10, 78, 30, 1, " ", 3, 11, 77, 29, 60);
}

void dlg_box_sysmsg_reset() {
  cio_textmode(3);
  twin_boxdelay(1, 0, 0, 0, 0);
  dlg_box_sysmsg();
}

void dlg_box_sysmsg() { dlg_box_titled(kSysmsgTitle); }

void dlg_box_titled(const char* title) { dlg_box(2, 8, 78, 18, 2, title, 3, 11, 77, 17, 60); }

void dlg_box_small(const char* title) { dlg_box(2, 12, 78, 16, 4, title, 3, 15, 77, 15, 60); }

void dlg_box_notice(const char* title) {
  dlg_colours(14, 2);
  dlg_frame(4, 6, 76, 18, 4, title);
  twin_define(5, 9, 75, 17, 60);
  dlg_linefeeds(20);
}

void dlg_box_alert(const char* title) {
  cio_textmode(3);
  dlg_colours(7, 1);
  cio_clrscr();
  dlg_colours(12, 4);
  dlg_frame(2, 4, 78, 22, 4, title);
  twin_define(3, 7, 77, 21, 60);
  dlg_colours(7, 0);
  dlg_linefeeds(60);
  dlg_colours(7, 0);
}

void dlg_box_screen(const char* title) {
  dlg_colours(14, 2);
  cio_window(1, 1, 80, 25);
  dlg_frame(2, 2, 79, 24, 4, title);
  cio_window(3, 5, 78, 23);
  dlg_colours(14, 0);
  dlg_linefeeds(50);
}

void dlg_sysmsg_title(const char* title) {
  dlg_colours(15, 1);
  cio_cputs(title ? title : "");
  dlg_colours(7, 0);
  cio_cputs("\n\r");
}

void dlg_sysmsg_text(const char* text) {
  dlg_colours(7, 0);
  cio_cputs(text ? text : "");
  cio_cputs("\n\r");
}

void dlg_sysmsg(const char* title, const char* text) {
  dlg_box_sysmsg();
  dlg_sysmsg_title(title);
  dlg_sysmsg_text(text);
  wkey();
  twin_define(1, 1, 80, 25, 3);
  cio_clrscr();
}

// ---------------------------------------------------------------- line input

// The characters a line may hold, code page 850 (the Finnish letters among them).
static const char kAllowedFull[] =
    " QWERTYUIOPASDFGHJKLZXCVBNM\x99\x8E\x8F"
    "qwertyuiopasdfghjklzxcvbnm0123456789.,-+/\\*\x84\x86\x94"
    "|<>!\"#\xCF%&/()=@\x9C${[]}\xF5\xAB?:;_?~\xF9^\xEF`";
// The preset input's set: the same without '~' and the four accent keys.
static const char kAllowedPreset[] =
    " QWERTYUIOPASDFGHJKLZXCVBNM\x99\x8E\x8F"
    "qwertyuiopasdfghjklzxcvbnm0123456789.,-+/\\*\x84\x86\x94"
    "|<>!\"#\xCF%&/()=@\x9C${[]}\xF5\xAB?:;_?";

struct dlg_getopts {
  const char* allowed;
  bool names;    // skips key-name texts
  bool refresh;  // refreshes the screen on every pass
  bool cursor;   // switches the cursor on and off
  int capacity;  // bytes of the destination, NUL included
};

static bool dlg_allowed(const char* set, int key) {
  if (key == 0) return false;
  const char c = static_cast<char>(key);
  return static_cast<signed char>(c) == key && std::strchr(set, c) != nullptr;
}

// A key-name text ends with '#'; its characters stay out of the line.
static void dlg_skipname() {
  for (int i = 0; i < kDlgLineSize; i++) {
    int k = con_pollkey();
    if (k == '#' || k == 27) return;
    if (k == 0 || k == -1) pc_host_keywait();
  }
}

static const char* dlg_getline(const char* preset, const dlg_getopts& o) {
  const int cap = (o.capacity > 0 && o.capacity < kDlgLineSize ? o.capacity : kDlgLineSize) - 1;
  char* line = dlgline.line;
  int len = 0;
  if (preset) {
    len = static_cast<int>(strnlen(preset, static_cast<size_t>(cap)));
    std::memcpy(line, preset, static_cast<size_t>(len));
    line[len] = 0;
    con_print(line);
  }
  line[len] = 0;
  dlgline.len = len;
  if (o.cursor) con_cursor(2);
  const char* result = line;
  for (;;) {
    line[len] = 0;
    int k = static_cast<signed char>(con_pollkey());
    // Only the driver announces names; without it -2 is the key of byte 254.
    if (k == -2 && o.names && qobkeyb.state != 0) {
      dlg_skipname();
      continue;
    }
    if (o.refresh) con_refresh();
    if (k == 27) {
      result = "leave";
      break;
    }
    if (k == 8) {
      if (len > 0) {
        con_print(" \b\b");
        len--;
      }
    } else if (k == 13) {
      con_print("\n");
      break;
    } else if (len < cap && dlg_allowed(o.allowed, k)) {
      line[len++] = static_cast<char>(k);
      con_printf("%c", k);
    }
    // Under "(fas)" every poll is a blank and no Enter comes: the full line ends it.
    if (sysflags.fas != 0) {
      if (len >= cap) break;
      continue;
    }
    pc_host_keywait();
  }
  line[len] = 0;
  dlgline.len = len;
  if (o.cursor) con_cursor(0);
  return result;
}

static dlg_getopts dlg_opts(const char* allowed, int capacity) {
  const bool conv = qob_converter();
  return {conv ? kAllowedPreset : allowed, !conv, !conv, !conv, capacity};
}

const char* dlg_gets_simple() { return dlg_getline(nullptr, {kAllowedPreset, false, false, false, 0}); }

const char* dlg_gets() { return dlg_getline(nullptr, dlg_opts(kAllowedFull, 0)); }

const char* dlg_gets_preset(const char* preset) {
  return dlg_getline(preset ? preset : "", dlg_opts(kAllowedPreset, 0));
}

char* dlg_prompt(char* dest, int size, const char* prompt) {
  dlg_box_small(prompt ? prompt : "");
  const char* got = dlg_getline(nullptr, dlg_opts(kAllowedFull, size));
  if (dest && size > 0) snprintf(dest, static_cast<size_t>(size), "%s", got);
  return dest;
}

int dlg_ask(const char* message, const char* title) {
  dlg_box_small(title ? title : "");
  con_print(message ? message : "");
  return static_cast<signed char>(con_getkey());
}

// ---------------------------------------------------------------- editor and goodbye

constexpr int kEditNameMax = 250;
constexpr int kEditWords = 32;  // words of $VISUAL or $EDITOR

void dlg_edit(const char* path) {
  if (!path || std::strlen(path) > size_t(kEditNameMax) || std::strpbrk(path, "<>|")) return;
  const char* ed = getenv("VISUAL");
  if (!ed || !*ed) ed = getenv("EDITOR");
  if (!ed || !*ed) ed = "edit";
  // The variable's words are the command and its own options; no shell reads them.
  std::vector<std::string> words;
  for (const char* p = ed; *p && int(words.size()) < kEditWords;) {
    while (*p == ' ' || *p == '\t') p++;
    const char* e = p;
    while (*e && *e != ' ' && *e != '\t') e++;
    if (e > p) words.emplace_back(p, size_t(e - p));
    p = e;
  }
  if (words.empty()) words.emplace_back("edit");
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back("--");
  argv.push_back(path);
  dos_spawn(static_cast<int>(argv.size()), argv.data());
}

void con_goodbye() {
  con_printf("Thank you for using QOBOS v%1.2f\n", qob_libversion());
  con_print("Have a nice day.\n");
}

// ---------------------------------------------------------------- question prompts

int dlg_retryabort() {
  con_print("(R)etry (A)bort?");
  return con_waitkey();
}

int dlg_retryskip() {
  con_print("(R)etry (S)kip?");
  return con_getkey();
}

int dlg_yesno() {
  con_print("(Y)es (N)o?");
  return con_getkey();
}
