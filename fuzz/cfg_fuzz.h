// One input through the configuration lookup and the token readers, as the fuzz target and the replay test run it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform.h"
#include "qobos.h"

// The input becomes c:/qobos.cfg; lookups of both builds and every token reader
// run over it, on a fresh message file. Result: 0, or 1 when the file could not
// be written.
inline int cfg_fuzz_one(const uint8_t* data, size_t size) {
  // Each input starts on a fresh message file, which the lookups log into.
  dos_remove("c:/qobos.msb");
  FILE* f = dos_fopen("c:/qobos.cfg", "wb");
  if (!f) return 1;
  fwrite(data, 1, size, f);
  fclose(f);
  static const char* const kKeys[][2] = {
      {"preferences", "mousecomport="}, {"g", "v="}, {"drives", "data="}, {"shortcuts", "sysfont="}};
  for (qobbuild b : {kBuildStandard, kBuildConverter}) {
    qobsys.build = b;
    qobstdio_reset();
    for (auto& k : kKeys) cfg_get(k[0], k[1]);
  }
  qobsys.build = kBuildStandard;
  char buf[kTokSize];
  for (int reader = 0; reader < 8; reader++) {
    FILE* s = dos_fopen("c:/qobos.cfg", "rb");
    if (!s) return 1;
    while (!feof(s)) {
      long before = ftell(s);
      switch (reader) {
        case 0: tok_getquoted(s, buf); break;
        case 1: tok_getquoted2(s, buf); break;
        case 2: tok_skipstr(s); break;
        case 3: tok_skipstr2(s); break;
        case 4: tok_skipline(s); break;
        case 5: tok_gettoken(s, buf, ',', sizeof buf); break;
        case 6: tok_skiptoany(",;", s); break;
        default: cfg_findpair(s, "begin", "g"); break;
      }
      if (ftell(s) == before) break;   // a reader that consumed nothing would loop
    }
    fclose(s);
  }
  tok_findkey("c:/qobos.cfg", "v=");
  return 0;
}
