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

// An output in the making: its bytes go into a temporary file beside it, which
// takes the output's name only when it is complete, and never over a file
// that is there; until then the name stays free (a full disk, a kill or an
// interrupt leave no part of an output).
struct conv_out {
  FILE* f = nullptr;
  char path[kConvNameSize] = {};
  char tmp[kConvNameSize] = {};
};
// 0 the temporary file is open in o->f; 1 it cannot be made, or something
// (a file, a folder, a link) has the output's name already.
int conv_create(conv_out* o, const char* path);
// Bitmap bytes 0, step, 2 step ... while the index is at most 7999.
void conv_putbitmap(FILE* f, const uint8_t* bitmap, uint32_t step);
// Closes the temporary file. 0 complete; 1 a write or the close failed: the
// file is removed and the write error printed.
int conv_finish(conv_out* o);
// Gives a complete file its name. 0 done; 1 the name was taken meanwhile, or
// the rename failed: the file is removed and the reason printed.
int conv_place(conv_out* o);
// conv_finish, then conv_place.
int conv_close(conv_out* o);
// conv_close for a pair: both complete before either takes its name, and both
// names taken, or neither.
int conv_closepair(conv_out* a, conv_out* b);
// Drops an output of this run that is not in place (closed first when open).
void conv_discard(conv_out* o);

// A source that is a folder, a FIFO or a device is refused (never opened, so a
// FIFO cannot stop the run): 1 refused, the refusal printed; 0 a file or nothing.
int conv_notregular(const char* path);

// Messages shared by the converters' own checks.
void conv_say_readerror();
void conv_say_decodeerror();
// A raw source of got bytes where the converter reads want (width x 200):
// one line on standard error; the conversion goes on.
void conv_rawsize(const char* prog, const char* src, long got, long want, int width);
