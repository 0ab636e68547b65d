// HTML writer: page head, body and font colours, bold, centred paragraphs and tables on standard output.
#include "qobos/html.h"

#include <cstdio>

#include "qobos/qobapp.h"

// Writes an HTML page piece by piece to standard output, so the order of the calls is the order of
// the page: html_begin, html_body, the content, html_end. Titles and texts go out as given, with
// markup characters unchanged. Functions return the result of their last printf, negative on an
// output error.
int html_begin(const char* title) {
  printf("<html>\n\n");
  printf("<head>\n");
  printf("<meta http-equiv=\"Content-Type\"\n");
  printf("content=\"text/html; charset=iso-8859-1\">\n");
  const char* name = qobapp_info()->name;
  printf("<meta name=\"GENERATOR\" content=\"QOBOS & %s\">\n", name ? name : "(undefined)");
  printf("<title>%s</title>\n", title ? title : "");
  return printf("</head>\n");
}

// The precision pads to six hex digits, so 255 becomes #0000ff; a value above 0xFFFFFF would print
// more.
int html_body(int colour) { return printf("<body bgcolor=\"#%1.6x\">\n", static_cast<unsigned>(colour)); }
int html_font(int colour) { return printf("<font color=\"#%1.6x\">\n", static_cast<unsigned>(colour)); }
int html_strong() { return printf("<strong>"); }
int html_strong_end() { return printf("</strong>"); }
int html_center(const char* text) { return printf("<p align=\"center\">%s</p>\n", text ? text : ""); }

int html_table(unsigned border, int colour) {
  return printf("<table border=\"%u\" bgcolor=\"#%1.6x\">\n", border, static_cast<unsigned>(colour));
}

int html_table_end() { return printf("</table>\n"); }

int html_end() {
  printf("</body>\n");
  return printf("</html>\n");
}
