// The animation maker: options, frame names, frame fitting, four-level frames and the VOLP stream.
#pragma once
#include <cstddef>
#include <cstdint>

#include "qobos/con.h"

constexpr int32_t kVolpFrameBytes = 4000;        // even rows of a multicolour bitmap
constexpr int32_t kVolpFrameBuf = 1048576;       // decoded source picture, pixels
constexpr int32_t kVolpBgBuf = 76800;            // background picture, pixels
constexpr int32_t kVolpBitmapBuf = 66560;        // previous and current frame
constexpr int32_t kVolpCanvas = 64000;           // 320 x 200 canvas
constexpr int32_t kVolpCanvasW = 320;
constexpr int32_t kVolpCanvasH = 200;
constexpr int32_t kVolpLastFrame = 999999;       // highest frame number of a series
constexpr int32_t kVolpMaxFrameCode = 1 + kVolpFrameBytes;  // 'S' and one literal a byte at worst
constexpr int32_t kVolpMaxPath = 255;
constexpr int32_t kVolpStyles = 5;               // name styles 0..4

constexpr uint8_t kVolpMark = 0x53;   // 'S': frame mark; "SS" ends the stream
constexpr uint8_t kVolpSkip = 0x54;   // 'T', n: n bytes as in the previous frame
constexpr uint8_t kVolpRun = 0x56;    // 'V', n, b: n bytes of b
constexpr uint16_t kVolpLoadAddr = 0x4000;

constexpr int kVolpKindPcx = 1;
constexpr int kVolpKindBmp = 2;

// Option values of one run, read by volp_main and handed to the encoder.
struct volpopts_rec {
  int32_t w = 320, h = 200, cx = 160, cy = 100;  // target size and centre
  int32_t fill = 0, begin = 0, dither = 1, maxi = 0, force = 0, style = 0;
  int bad = 0;  // an option could not be taken (reported)
  // Messages of the option reading, shown once the screen is set up (setting
  // the mode clears it).
  char notes[kConLineBuffer] = {};
};

// Options and target rectangle, set by volp_main and read by the encoder.
struct volpstate_rec {
  int32_t twocols = 0;        // "#2cols": every non-zero pixel becomes 255
  int32_t zoom = 0;           // "#z": the rectangle shrinks by this much a frame
  int32_t bgflag = 0;         // a "#p" background picture was given
  int32_t smooth = 0;         // "#s": smoothing passes
  uint8_t* bg = nullptr;      // kVolpBgBuf bytes, cleared when allocated
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // target rectangle on the canvas
  size_t framedirty = 0;      // frame buffer bytes an earlier frame may have left
};
extern volpstate_rec volpstate;

void volp_reset();

// Entry function. Exit status: 0 animation written (a gap in the numbering
// ends the series; frames after it are noted on standard error); 1 output file
// could not be created or written (an older output is left as it was); 2 no
// frame file found; 3 bad argument (name style above 4, a path over 255
// characters, target rectangle out of range, an output that is a frame of the
// series or the background picture) or no memory; 4 animation written, but
// frames were skipped or ended early (reported).
int volp_main(int argc, char** argv);

// Encodes the series into a new file beside the output, which replaces the
// output once it is complete. 0 written; 1 the output file could not be
// created or written (the output is unchanged); 3 no memory, a target
// rectangle outside the 32-bit range, or the output is a frame of the series;
// 4 written, but frames were skipped or ended early. Every failure is reported.
int volp_encode(const volpopts_rec& o, int32_t kind, const char* prefix, const char* outpath);

// 1 the frame is there as a regular file; 0 nothing of that name; -1 a folder
// or a device of that name, reported and never opened.
int volp_frameexists(const char* name);

// Frame name of number n for the kind and name style into out (cap bytes).
// 0 built; 1 name style not known; 2 longer than 255 characters.
int volp_framename(char* out, size_t cap, int32_t kind, int32_t style, const char* prefix,
                   int32_t n);

// Decode one frame into the frame buffer (kVolpFrameBuf bytes) and fit it onto
// the canvas. 0 fitted; 1 file not available; 2 unknown image format or an empty file; 3 larger
// than the frame buffer; 4 fitted, but the file ended before the picture did
// (the rest is black). Results 1 to 3 leave the buffer unfitted. Each non-zero
// result has printed its message.
int volp_loadpcx(const char* path, uint8_t* frame, uint8_t unused);
int volp_loadbmp(const char* path, uint8_t* frame);

// Decodes a "#p" background picture into volpstate.bg. 0 decoded; 1 file not
// available; 2 unknown image format; 3 larger than the background buffer. The
// buffer is unchanged unless decoded; nothing is printed.
int volp_loadbg(const char* path);

// Fits the w x h source in the frame buffer onto the 320 x 200 canvas, which
// ends up in the buffer's first 64000 bytes.
void volp_fitframe(uint8_t* frame, int32_t w, int32_t h);

// Target rectangle from size and centre. 0 set; 1 a corner outside 32 bits.
int volp_setrect(int32_t w, int32_t h, int32_t cx, int32_t cy);
// One zoom step of the target rectangle, after a frame.
void volp_zoomstep();

// Brightness stretch of the 64000-byte canvas.
void volp_maximize(uint8_t* canvas);
// The 4000 frame bytes of the canvas into cur: each the levels of four 2 x 2
// blocks of an even bitmap row as c64_putmc would plot them, code bytes substituted.
void volp_makeframe(const uint8_t* canvas, int32_t dither, uint8_t* cur);
// Codes one frame against the previous one: the mark and the codes into out
// (kVolpMaxFrameCode bytes). Result: bytes written.
int32_t volp_codeframe(const uint8_t* prev, const uint8_t* cur, int32_t force, uint8_t* out);
