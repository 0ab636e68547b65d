// con_print's text through the "(logto)" routing.
#include "conlog.h"

#include <cstdio>

#include "dosfiles.h"
#include "qobos.h"

// Points con_print's log at an empty temporary stream, then reads that stream back from its start
// and closes it. Without a stream the routing stays off and the text comes back empty.
void conlog_start() {
  sysflags.logtofile = stream_of("");
  sysflags.logto = sysflags.logtofile ? 255 : 0;
}

std::string conlog_take() {
  FILE* f = sysflags.logtofile;
  // The routing goes off before fclose, so sysflags keeps no closed stream.
  sysflags.logto = 0;
  sysflags.logtofile = nullptr;
  std::string s;
  if (!f) return s;
  rewind(f);
  int c;
  while ((c = fgetc(f)) != EOF) s += static_cast<char>(c);
  fclose(f);
  return s;
}
