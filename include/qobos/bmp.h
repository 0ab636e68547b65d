// BMP pictures: the reader of 8- and 24-bit files and the writers of the library's own files.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kBmpHeader = 54;        // file header and 40-byte info header
constexpr int kBmpPalette8 = 1078;    // pixel data offset of the library's 8-bit files

// Header templates of the files the library writes; writers fill in width and height
// in place, so they keep the last size written.
extern std::array<uint8_t, kBmpHeader> bmphdr8;
extern std::array<uint8_t, kBmpHeader> bmphdr24;

// What the last read found: the header's depth byte, width and height (0 when the
// header was not read whole), and the pixel bytes it read from the file (rows'
// padding not counted; fewer than w x h x depth / 8 tells a file that ends early;
// -1 when the file ends before its data offset). All 0 when the file was not opened.
struct bmprec {
  int depth = 0;
  int32_t w = 0, h = 0;
  int64_t stored = 0;
};
extern bmprec bmpstate;
void bmp_reset();

// Reads a BMP into dst as one byte per pixel, rows top down (24-bit turned to grey);
// dstsize is the buffer's size and nothing is written past it. The pixels start at the
// header's data offset (one pointing into the header reads as the library's own layout);
// rows padded to 4 bytes are read as such when the file is long enough to hold them.
// 0 an 8-bit file; 1 a 24-bit file, or any other depth (nothing read);
// 2 the file cannot be opened; 3 it does not start with "BM";
// 4 a layout this reader does not take: shorter than the 54-byte header, an info header
//   under 40 bytes, planes other than 1, compressed, top-down, width or height over
//   65535, or a picture larger than dstsize (nothing read, imgsize unchanged).
int bmp_load(const char* path, uint8_t* dst, size_t dstsize);
// What a BMP file holds, as a line naming a file the reader refused says it:
// its depth and what else keeps the reader from it ("32 bits per pixel,
// compression 3"); "no BMP header" without "BM"; empty when it cannot be opened.
void bmp_describe(const char* path, char* what, size_t size);
// The 16-bit width (offset 18) and height (offset 22); 0 when the file cannot be opened.
uint32_t bmp_width(const char* path);
uint32_t bmp_height(const char* path);

// The reader over bytes in memory, as bmp_load runs it (fuzz target, tests).
int bmp_decode_mem(const uint8_t* data, size_t size, uint8_t* dst, size_t dstsize);

// Writers: 0 written (the close result), EOF when closing failed, 1 when the file
// cannot be created, 2 when the size is outside the picture they read (nothing written).
// The lower-left w x h corner (w <= 320, h <= 200) of a 320 x 200 picture, grey palette.
int bmp_savegrey(const char* path, const uint8_t* picture, int32_t w, int32_t h);
// The graphics frame (glsystem width x height) at 8 bits with the palette shadow.
int bmp_saveframe8(const char* path, const uint8_t* frame);
int bmp_saveframe8x2(const char* path, const uint8_t* frame);
// A 32-bit frame as a 24-bit file (bytes 0, 1, 2 of each pixel).
int bmp_saveframe32(const char* path, const uint8_t* frame);
// The graphics frame buffer by its depth; other depths write nothing and return the depth.
int bmp_saveframe(const char* path);
// A 24-bit file of the lower-left w x h corner (w <= 320, h <= 200) of a 320 x 200
// picture of 4-byte pixels (bytes 0, 1, 2 of each written).
int bmp_save24raw(const char* path, const uint8_t* data, int32_t w, int32_t h);

// Shows one of the library's own 320 x 200 files full screen in mode 0x13: 24-bit
// files in the grey palette, 8-bit files with their own palette. No wait for a key.
// 0 shown; 1 the file cannot be opened; 2 not one of the library's two kinds of
// file (nothing read, the screen left as the mode set it).
int bmp_view(const char* path);
