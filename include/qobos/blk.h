// Lossy block stream codec: 16-byte blocks, flat ones as four averages of four bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

constexpr int kBlkSize = 16;
constexpr int kBlkGroup = 4;
constexpr uint8_t kBlkAveraged = 0x54;  // 'T', then the group size and the averages
constexpr size_t kBlkPicture = 64000;   // pixels of a PCX source

// Writes the block stream of the input ("pcx" at the end: a decoded picture).
// Result: the sum of the steps inside all full blocks; -1 when the input cannot be
// read or decoded, its PCX picture has more than 64000 pixels, or the output cannot
// be created or written (no partial output is left; a file that was there stays).
long blk_compress(const char* inpath, const char* outpath, int threshold);
// Codes n bytes (already escaped) into out, after the block-size byte; result as above.
long blk_code(const uint8_t* b, size_t n, int threshold, std::vector<uint8_t>* out);

// Writes the bytes a block stream stands for.
// 0 done; 1 a file cannot be opened, created or written (a file that was there
// stays); 2 a block size or group size of 0 (the stream is refused from there on;
// the bytes before it are written).
int blk_expand(const char* inpath, const char* outpath);
int blk_expand_stream(FILE* in, FILE* out);
