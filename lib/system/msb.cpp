// Message buffer file (one record per event, opened and closed per record) and the error buffer.
#include "qobos/msb.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform.h"
#include "qobos/qobsys.h"

errbuf_rec errbuf;

void msb_reset() { std::memset(errbuf.text, 0, sizeof errbuf.text); }

// The message file is the library's own: never written through a link, and
// the run says so once.
static void msb_linksaid(const char* path) {
  static bool said = false;
  if (!said)
    fprintf(stderr, "qobos: %s is a link; the message file is not written through it, and it is left alone.\n",
            path);
  said = true;
}

// One record: formatted in memory, then one open, write and close.
int msb_write(const char* text) {
  static const char* const path = "c:/qobos.msb";
  if (!text) text = "";
  bool conv = qob_converter();
  if (conv && qobdoor.trackedroom && !qobdoor.trackedroom()) {
    if (dos_islink(path)) msb_linksaid(path);
    return -1;
  }
  std::string rec = conv ? "message: \"" : "msg";
  if (!conv) {
    char tick[16];
    snprintf(tick, sizeof tick, "%x: \"", static_cast<unsigned>(qobdoor.msbclock ? *qobdoor.msbclock : 0));
    rec += tick;
  }
  rec += text;
  rec += "\" \n";
  int r = dos_appendown(path, rec.data(), rec.size());
  if (r < 0) {
    if (errno == ELOOP && dos_islink(path)) msb_linksaid(path);
    return -1;
  }
  // The open took its slot, whatever the write did.
  if (conv && qobdoor.trackedcharge) qobdoor.trackedcharge();
  return r == 0 ? 0 : -1;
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
