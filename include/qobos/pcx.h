// PCX decoder: 256-colour run-length pictures into buffers and raw files, and their palettes.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kPcxHeader = 128;        // fixed header; pixel codes follow it
constexpr int kPcxPalette = 768;       // 256 triples at the end of the file
constexpr size_t kPcx64k = 65536;      // the buffer of the converter build's decoder
constexpr long kPcxWholeFile = 4194304;  // pcx_load reads files up to this size in one read

// Width and height of the last picture decoded, and of the one before.
struct imgsizerec {
  int32_t w = 0;
  int32_t h = 0;
  int32_t pw = 0;
  int32_t ph = 0;
};
extern imgsizerec imgsize;

// What the last decode stored: pixels (bytes in pcx_load64k, bytes written by
// pcx_toraw); fewer than w x h tells a truncated file. 0 after a refusal.
// After pcx_load: what the file holds when it is not one plane of grey levels (as
// pcx_greycheck says), else empty.
struct pcxrec {
  int64_t stored = 0;
  char notgrey[64] = {};
};
extern pcxrec pcxstate;
void pcx_reset();

// Decodes a PCX into dst (w x h palette indexes, rows top down); dstsize is the
// buffer's size in bytes and nothing is written past it. The third byte is not used.
// 0 decoded (a short file decodes as far as it goes);
// 1 the file cannot be opened or is empty;
// 2 the picture needs more than dstsize bytes: nothing decoded, imgsize unchanged;
// 3 the file is shorter than the 128-byte header: nothing decoded, imgsize unchanged.
int pcx_load(const char* path, uint8_t* dst, size_t dstsize, uint8_t unused = 0);

// pcx_load of a whole file's size bytes already in memory (size > 0), the grey
// check included. Results as pcx_load's 0, 2 and 3.
int pcx_load_mem(const uint8_t* data, size_t size, uint8_t* dst, size_t dstsize);

// Converter build's decoder: clears min(dstsize, 65536) bytes, then decodes with no
// picture bound (the palette section follows the picture) until that many are filled.
// Results as pcx_load, without 2.
int pcx_load64k(const char* path, uint8_t* dst, size_t dstsize = kPcx64k);

// Decodes a PCX into a raw file of at most w x h pixel bytes; palette flag 1 puts the
// last 768 bytes of the PCX over the raw file's last 768 bytes, so the length stays (a
// raw file shorter than that gets the palette's first bytes over its whole length).
// 0 written; 1 the PCX cannot be opened, the raw file cannot be created or written
// whole (a raw file that was there stays), or the PCX is empty (an empty raw file is
// then left); 3 shorter than the header (empty raw file left).
int pcx_toraw(const char* pcxpath, const char* rawpath, uint8_t palflag);

// Reads the 256 palette triples at the end of the file, each divided by 4, into pal[768].
// 0 read (a file shorter than 768 bytes leaves pal unchanged); 1 cannot be opened.
int pcx_palette(const char* path, uint8_t* pal);

// The decoding loop over bytes in memory, as the file decoders run it: the fuzz
// target and the tests drive it. mode 0 as pcx_load, 1 as pcx_load64k. Results as those.
int pcx_decode_mem(const uint8_t* data, size_t size, uint8_t* dst, size_t dstsize, int mode);
// The same through the line-tracking loop that padded lines and raw files take; it
// must give the same pixels and results (the fuzz target compares the two).
int pcx_decode_mem_general(const uint8_t* data, size_t size, uint8_t* dst, size_t dstsize, int mode);

// Whether a PCX holds what the programs read as grey levels: one plane of 8
// bits whose palette is the grey ramp (entry i = grey i). 0 it does; 1 it does
// not, what it holds instead in what ("3 planes", "palette is not the grey
// ramp"); -1 it cannot be opened or is shorter than its header.
int pcx_greycheck(const char* path, char* what, size_t size);
// The same of a whole file's n bytes in memory.
int pcx_greycheck_mem(const uint8_t* data, size_t n, char* what, size_t size);
// One line on standard error, "prog: path: what it holds; ...", when it does not.
void pcx_greywarn(const char* prog, const char* path);
// That line for what a check found.
void pcx_greysay(const char* prog, const char* path, const char* what);
