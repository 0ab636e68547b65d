// Picture filters and scaling on 8-bit pictures and on the graphics frame buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr size_t kImg64k = 65536;  // the whole-buffer filters work on 64 KB buffers

// Fills 65536 bytes of buf with value. Result: value.
uint8_t img_fill64k(uint8_t* buf, uint8_t value);

// Nearest-neighbour scaling of src into [x1, x2) x [y1, y2) of dst, steps accumulated in
// single precision. Negative sw and sh together: transparent copy (0 not copied).
void img_stretch(uint8_t* dst, int32_t dw, int32_t dh, int32_t dbits, const uint8_t* src,
                 int32_t sw, int32_t sh, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 int32_t sbits);
void img_stretchblit(const uint8_t* src, int32_t sw, int32_t sh, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2);
// Result: the larger of y1 and y2.
int32_t img_stretchframe(const uint8_t* src, int32_t sw, int32_t sh, int32_t x1, int32_t y1,
                         int32_t x2, int32_t y2);

// One smoothing pass group; the vertical neighbour is always 320 bytes away.
// bufsize is the size of the buffer holding the picture: a byte whose place or
// neighbour lies outside it is left as it is.
void img_smooth(uint8_t* picture, int32_t w, int32_t h, size_t bufsize);
void img_smooth4(uint8_t* buf, int32_t w, int32_t rows, size_t bufsize);
// The frame-buffer filters act on the graphics frame buffer of glsystem and never
// reach past its width x height pixels; with no frame buffer they do nothing.
void img_smoothframe();
void img_maximize();
void img_threshold(uint8_t* picture, int32_t w, int32_t h);
void img_glow(const uint8_t* picture, int32_t w, int32_t h, int32_t bits);
void img_glowframe();
void img_noise();
// Result: h.
int32_t img_blitmode(int32_t mode, uint8_t* dst, int32_t w, int32_t h, const uint8_t* src,
                     int32_t len, int32_t bottom, int32_t x, int32_t y);
void img_copyarea(const uint8_t* src, int32_t sw, int32_t sh, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, int32_t dx, int32_t dy);
void img_copyarea_avg(const uint8_t* src, int32_t sw, int32_t sh, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, int32_t dx, int32_t dy);
void img_copyarea_key(const uint8_t* src, int32_t sw, int32_t sh, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, int32_t dx, int32_t dy, int32_t key);
// Result: n.
int32_t img_invert(uint8_t* buf, int32_t n);
void img_smooth64k(uint8_t* buf, int32_t passes);
void img_smooth64k_signed(uint8_t* buf, int32_t passes);
// Passes above 255 count as 255 and lengths above 252 as 252; buf holds length + 7 bytes.
void img_avg4groups(uint8_t* buf, int32_t passes, int32_t length);
// Result: 65532.
int32_t img_fadestep(uint8_t* buf, const uint8_t* target);
