// Bounded byte reader over memory or a stream: the one way the picture decoders read outside bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr size_t kImgrdBuffer = 4096;  // read-ahead of a stream reader

struct imgrd {
  FILE* f = nullptr;            // null: memory only
  const uint8_t* p = nullptr;   // next byte
  const uint8_t* end = nullptr; // end of the bytes at hand
  uint8_t buf[kImgrdBuffer];
};

// Readers start at the current place of the memory block or the stream.
void imgrd_mem(imgrd* r, const uint8_t* data, size_t size);
void imgrd_file(imgrd* r, FILE* f);
// Refills from the stream: the next byte, or -1 at the end (and every time after it).
int imgrd_refill(imgrd* r);
// The next byte 0..255, or -1 at the end (and every time after it).
inline int imgrd_byte(imgrd* r) { return r->p != r->end ? *r->p++ : imgrd_refill(r); }
// Reads up to n bytes into out; result: the number read (fewer only at the end).
size_t imgrd_read(imgrd* r, uint8_t* out, size_t n);
// Drops up to n bytes; result: the number dropped (fewer only at the end).
size_t imgrd_skip(imgrd* r, size_t n);
