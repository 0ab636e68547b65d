// Dialog boxes and the short question prompts.
#include "qobos/dlg.h"

#include "platform.h"
#include "qobos/con.h"
#include "qobos/twin.h"

// The system-message title: "System message" among blanks, 70 characters.
static const char kSysmsgTitle[] = "                               System message                         ";

// Line feeds into the new window scroll its body blank in the body colours.
static void dlg_linefeeds(int n) {
  for (int i = 0; i < n; i++) cio_cputs("\r\n");
}

// The system-message box over rows 8 to 18, body window 60 inside it.
static void dlg_sysmsgbox() {
  cio_textcolor(7);
  cio_textbackground(1);
  twin_frame(2, 8, 78, 18, 2, kSysmsgTitle, 0);
  twin_define(3, 11, 77, 17, 60);
  cio_textcolor(7);
  cio_textbackground(0);
  dlg_linefeeds(60);
}

void dlg_box_sysmsg_reset() {
  cio_textmode(3);
  twin_boxdelay(1, 0, 0, 0, 0);
  dlg_sysmsgbox();
}

void dlg_box_sysmsg() { dlg_sysmsgbox(); }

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

int dlg_ask(const char* message, const char* title) {
  con_printf("%s\n", title ? title : "");
  con_print(message ? message : "");
  return static_cast<signed char>(con_getkey());
}
