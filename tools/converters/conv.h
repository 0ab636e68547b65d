// Shared pieces of the four C64 bitmap converters: banners, names, save step, output files.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int kConvNameSize = 256;        // file names are built in 256-byte texts
constexpr int kConvBufSize = 65535;       // picture and bitmap buffers
constexpr int kConvBitmapBytes = 8000;    // bytes of one C64 bitmap
constexpr uint32_t kConvMaxStep = 8000;   // save steps 1 .. 8000
constexpr int kConvPicture = 64000;       // 320 x 200 bytes of one raw picture
constexpr int kConvSourceEnd = 255;       // what a source byte past the end reads as

// Exit statuses of the converters.
constexpr int kConvOk = 0;
constexpr int kConvFailed = 1;

// "*** title ***" and the version line.
void conv_banner(const char* title);
void conv_version();
// The usage line (no line end) and the hint line.
void conv_usage(const char* argv0);
void conv_hint();
// "*exit*" through the direct console output, after what stdio holds.
void conv_exitline();

// Reads a number as the "%u" conversion does. 1 read into *value; 0 not a
// number (value unchanged). Values that do not fit 32 bits, and negative ones
// other than 0, read as 0xFFFFFFFF.
int conv_readnum(const char* arg, uint32_t* value);
// Reads the save step from arg (not a number: unchanged). 0 the step is in
// 1..8000; 1 it is not: the refusal is printed.
int conv_readstep(const char* arg, uint32_t* step);

// Cuts the name at the first '.' of its last component; the folders before it
// keep their dots.
void conv_cutdot(char* name);
// out = a + b in a kConvNameSize text. 0 done; 1 too long: the refusal is printed.
int conv_join(char* out, const char* a, const char* b);

// Creates an output file that did not exist (never opens an existing name, nor
// follows a link placed there). nullptr when it cannot be created.
FILE* conv_create(const char* path);
// Bitmap bytes 0, step, 2 step ... while the index is at most 7999.
void conv_putbitmap(FILE* f, const uint8_t* bitmap, uint32_t step);
// Closes an output this run created. 0 written; 1 a write or the close failed:
// the file is removed and the write error printed.
int conv_close(FILE* f, const char* path);
// Closes and removes an output this run created (f may be nullptr).
void conv_discard(FILE* f, const char* path);

// A source that is a folder, a FIFO or a device is refused (never opened, so a
// FIFO cannot stop the run): 1 refused, the refusal printed; 0 a file or nothing.
int conv_notregular(const char* path);

// Messages shared by the converters' own checks.
void conv_say_readerror();
void conv_say_decodeerror();
