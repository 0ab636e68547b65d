// Raw 24-bit pictures: red, green, blue triples read into 4-byte pixels.
#pragma once
#include <cstddef>
#include <cstdint>

// Reads the file's triples into dst as pixels blue, green, red, 0; a partial
// triple stores no pixel. dstsize is the buffer's size in bytes.
// 0 read; 1 the file cannot be opened; 2 the file holds more pixels than fit
// (the first dstsize / 4 stored).
int raw_load24(const char* path, uint8_t* dst, size_t dstsize);
