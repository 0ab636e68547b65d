// Message buffer file (one record per event, opened and closed per record) and the error buffer.
#include "qobos/msb.h"

#include <cstring>

#include "platform.h"
#include "qobos/qobsys.h"

errbuf_rec errbuf;

void msb_reset() { std::memset(errbuf.text, 0, sizeof errbuf.text); }

// The message file is the library's own: never written through a link, and
// the run says so once.
static bool msb_islink(const char* path) {
  static bool said = false;
  if (!dos_islink(path)) return false;
  if (!said)
    fprintf(stderr, "qobos: %s is a link; the message file is not written through it, and it is left alone.\n",
            path);
  said = true;
  return true;
}

int msb_write(const char* text) {
  if (!text) text = "";
  if (msb_islink("c:/qobos.msb")) return -1;
  if (qob_converter()) {
    // Each record takes one slot of the tracked-handle table; a refusal drops it.
    FILE* f = qobdoor.trackedopen ? qobdoor.trackedopen("c:\\qobos.msb", "ab")
                                  : dos_fopen("c:\\qobos.msb", "ab");
    if (!f) return -1;
    fprintf(f, "message: \"%s\" \n", text);
    return qobdoor.trackedclose ? qobdoor.trackedclose(f) : fclose(f);
  }
  FILE* f = dos_fopen_own("c:/qobos.msb", "ab");
  if (!f) return -1;
  fprintf(f, "msg%x: \"%s\" \n", static_cast<unsigned>(qobdoor.msbclock ? *qobdoor.msbclock : 0), text);
  return fclose(f);
}

void msb_erradd(const char* text) {
  if (!text) return;
  size_t have = strnlen(errbuf.text, kErrBufSize - 1);
  if (have > static_cast<size_t>(kErrBufRule)) return;
  size_t room = kErrBufSize - 1 - have;
  size_t n = strlen(text);
  if (n > room) n = room;
  std::memcpy(errbuf.text + have, text, n);
  errbuf.text[have + n] = 0;
}

int msb_errflush() {
  errbuf.text[kErrBufSize - 1] = 0;
  return msb_write(errbuf.text);
}

void msb_offerreport() {}
