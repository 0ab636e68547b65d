// Test-side model of volp: small PCX and BMP writers, the frame and stream rules, a stream reader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using vbytes = std::vector<uint8_t>;

// A w x h grey picture, rows top down.
struct greypic {
  int w = 0, h = 0;
  vbytes px;
};
greypic grey_flat(int w, int h, uint8_t v);

// One-plane 8-bit run-length PCX whose palette index is the grey level.
std::string pcx_make(const greypic& p);
// Uncompressed BMP, rows bottom up: 8-bit with a grey palette, or 24-bit grey.
std::string bmp8_make(const greypic& p);
std::string bmp24_make(const greypic& p);

// The 320 x 200 canvas of a source picture fitted into the rectangle (nearest
// neighbour, single-precision steps), over a canvas of background bytes.
vbytes model_canvas(const greypic& src, int x1, int y1, int x2, int y2, const vbytes& bg);
// The 4000 frame bytes of a canvas, code bytes substituted.
vbytes model_frame(const vbytes& canvas, bool dither);
// The codes of one frame (without the mark) against the previous frame.
vbytes model_code(const vbytes& prev, const vbytes& cur, int force);
// A whole VOLP file from the frames' bytes.
std::string model_file(const std::vector<vbytes>& frames, int force, uint8_t fill);

// Reads a VOLP file back: every frame must cover exactly 4000 bytes, counts
// must lie in their ranges and no literal or run value may be a code byte.
// true with the frames rebuilt; false with the reason.
bool stream_read(const std::string& file, std::vector<vbytes>* frames, std::string* why);
