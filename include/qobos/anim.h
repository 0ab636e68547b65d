// Block-animation preview player: grids of grey blocks shaded toward their neighbours, in mode 0x13.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kAnimW = 320, kAnimH = 200;

// What the last play showed.
struct animrec {
  int32_t frames = 0;   // frames copied to the screen, replays included
  int32_t plays = 0;    // passes over the animation
};
extern animrec animstate;
void anim_reset();

// Draws the frame whose first block is block `first` of data (size bytes, blocks of
// w x h pixels) into a 320 x 200 frame; flat != 0 draws the flat entry's frames.
void anim_frame(const uint8_t* data, size_t size, int w, int h, size_t first, uint8_t* fb, int flat);

// Plays the file until ESC (also under "(fas)" and at the end of the keys), then text mode 3.
// 0 played; 1 the file cannot be opened; 2 a block size of 0 or larger than the screen.
int anim_play(const char* path);
// The same file drawn with flat blocks smoothed along their rows.
int anim_play_flat(const char* path);
