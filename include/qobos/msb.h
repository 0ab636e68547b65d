// Message buffer file c:/qobos.msb (one record per event) and the error buffer.
#pragma once
#include <cstdint>

constexpr int kErrBufSize = 65536;   // bytes, the final NUL included
constexpr int kErrBufRule = 255;     // appends are taken while the text holds <= 255 characters

struct errbuf_rec {
  char text[kErrBufSize] = {};
};
extern errbuf_rec errbuf;

void msb_reset();
// Appends one record to the message file. Result: the close result (0, or
// EOF), or -1 when the file could not be opened (the record is dropped).
int msb_write(const char* text);
// Appends text to the error buffer under the 255-character rule.
void msb_erradd(const char* text);
// Writes the whole error buffer as one record; msb_write's result.
int msb_errflush();
void msb_offerreport();
