// Pagers and the document viewer: direct console output, a page at a time.
#include "qobos/pager.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform.h"
#include "qobos/cfg.h"
#include "qobos/con.h"
#include "qobos/drv.h"
#include "qobos/msb.h"
#include "qobos/qfile.h"

void pager_colourchar(int c) {
  if (c == ' ') cio_textcolor(14);
  else if (c == '/') cio_textcolor(7);
}

int pager_type(const char* path) {
  cio_textcolor(0);
  FILE* f = qtfopen(path, "rb");
  if (!f) return 1;
  int lines = 0;
  cio_textcolor(14);
  for (int c; (c = getc(f)) != EOF;) {
    if (c == 13) {
      cio_textcolor(14);
      getc(f);  // the line feed of the pair
      cio_cputs("\n\r");
      if (++lines > kPagerLines - 1) {
        cio_textcolor(0);
        con_presskey_direct();
        cio_textcolor(14);
        lines = 0;
      }
      continue;
    }
    if (c < 32 || c > 126) {
      cio_textcolor(4);
      c = '.';
    }
    pager_colourchar(c);
    cio_putch(tolower(static_cast<unsigned char>(c)));
  }
  qtfclose(f);
  cio_textcolor(7);
  cio_cputs("\n\r");
  con_presskey_direct();
  return 0;
}

int QOB_SHOW(int flag, const char* path) {
  if (flag) {
    const char* text = "QOB_SHOW: Unknown/Unsupported file format.\n";
    con_print(text);
    msb_write(text);
    return 0;
  }
  return pager_type(path);
}

// The 20-line page loop of the plain pagers; next() gives a byte or EOF.
template <typename Next, typename Stop>
static void pager_pages(Next next, Stop stop, bool wait) {
  int lines = 0, last = 0;
  for (;;) {
    if (stop()) return;
    int c = next();
    if (c == EOF || c == 0) break;
    // A line feed after a carriage return is the rest of a DOS line end; a bare
    // one (a Linux text file) ends its line as the pair does, back at column 0.
    const bool bare_lf = c == 10 && last != 13;
    last = c;
    cio_putch(bare_lf ? 13 : c);
    if ((c == 13 || bare_lf) && ++lines > kPagerLines20 - 1) {
      lines = 0;
      cio_cputs("\n\r");
      if (wait) con_presskey();
    }
    if (bare_lf) cio_putch(10);
  }
  if (lines > 1) {
    cio_cputs("\n\r");
    if (wait) con_presskey();
  }
}

int pager_type20(const char* path) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) return 1;
  pager_pages([f] { return getc(f); }, [] { return false; }, true);
  fclose(f);
  return 0;
}

int pager_vtype(const char* path, int wait) {
  qfile* f = qfopen(path, "rb");
  if (!f) return 1;
  pager_pages([f] { return qfeof(f) ? EOF : qfgetc(f); }, [] { return con_pollkey() == 27; }, wait != 0);
  qfclose(f);
  return 0;
}

// dir/page into path; false when it does not fit (a cut path would name another file).
static bool doc_path(char (&path)[kDocPathSize], const char* dir, const char* page) {
  const int n = snprintf(path, sizeof path, "%s/%s", dir, page);
  return n >= 0 && n < int(sizeof path);
}

static int doc_toolong(const char* page) {
  con_printf("VIEWDOCPAGE: Path too long(%s).\n", page);
  return 2;
}

int VIEWDOCPAGE(const char* page) {
  if (!page) page = "";
  char path[kDocPathSize];
  // Without a "help" entry the first place is the current folder, never the root.
  const char* help = cfg_getpath("help");
  const bool inhelp = help && help[0];
  if (!doc_path(path, inhelp ? help : ".", page)) return doc_toolong(page);
  msb_write("{Viewing document page:");
  msb_write(path);
  msb_write("}");
  if (qexist(path)) return pager_type20(path);
  if (inhelp) {
    if (!doc_path(path, ".", page)) return doc_toolong(page);
    if (qexist(path)) return pager_type20(path);
  }
  // The documents that come with the programs are installed beside them.
  char dir[4096];  // the host's folder; doc_path checks that the page fits beside it
  if (dos_progdir(dir, sizeof dir) == 0) {
    if (!doc_path(path, dir, page)) return doc_toolong(page);
    if (qexist(path)) return pager_type20(path);
  }
  con_printf("VIEWDOCPAGE: Couldn't find document anywhere(%s).\n", page);
  return 1;
}

void pager_filetoupper(const char* src, const char* dst) {
  FILE* in = qtfopen(src, "rb");
  if (!in) pc_exit(1);
  qwhole w;
  FILE* out = qwhole_open(&w, dst, kQWholeTracked);
  if (!out) {
    qtfclose(in);
    pc_exit(2);
  }
  for (int c; (c = getc(in)) != EOF;) putc(toupper(static_cast<unsigned char>(c)), out);
  qtfclose(in);
  // A target that cannot be written whole counts as one that cannot be made;
  // the file that was there stays.
  if (qwhole_close(&w) != 0) pc_exit(2);
}
