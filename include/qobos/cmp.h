// Frame-delta codec: ".cmp" files that mark where a frame keeps the previous frame's bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

constexpr uint8_t kCmpSkip = 0x54;     // 'T', then a count of bytes kept from the previous frame
constexpr int kCmpMaxSkip = 250;
constexpr uint16_t kCmpMagic = 0x2000; // stands where a C64 file has its load address

// The writer's frames, without their 2-byte load addresses.
struct cmprec {
  int32_t len = 0;          // bytes coded: the current frame's length
  int32_t tolerance = 0;
  std::vector<uint8_t> prev;
  std::vector<uint8_t> cur;
};
extern cmprec cmpstate;
void cmp_reset();

// Codes previous/current (C64 files) into base + ".cmp" and reports on standard output.
// A current frame longer than the previous one codes its extra bytes as literals.
// 0 written; 1 an input cannot be opened or is shorter than its 2-byte address;
// 2 the output cannot be created or written (no partial file is left; a file that
// was there stays).
int cmp_write(const char* prevpath, const char* curpath, const char* base, int tolerance);
// 'T' becomes 'U' in both frames of the writer, over their lengths.
void cmp_escape();
// The items for cmpstate's frames after cmp_escape, without the 2-byte word.
void cmp_code(std::vector<uint8_t>* out);

// Applies a ".cmp" file onto frame (framesize bytes; nothing is stored past it).
// Result: the position after the last item, or -1 when the file cannot be opened.
long cmp_apply(const char* path, uint8_t* frame, size_t framesize);
// The same over an open stream that stands at the 2-byte word.
long cmp_apply_stream(FILE* f, uint8_t* frame, size_t framesize);
