// Windows, frames and 3D widgets of the graphics console: the window table and the redraw list.
#pragma once
#include <cstdint>

constexpr int kMaxWinList = 500;   // entries of the redraw list
constexpr int kWinNumbers = 1024;  // window numbers of the window table
constexpr int kWinArrays = 25;     // arrays of the window table; the last holds console records
constexpr int kWinTitleSize = 256;
constexpr int kWinTableBytes = 4 + kWinArrays * kWinNumbers * 4;  // the window-table file

// The window table by window number. Array 24 of the file format held the console's
// window-record addresses; they live in the console's own table, so it is not kept here.
struct wintabrec {
  int32_t reserved = 0;
  int32_t a[kWinArrays - 1][kWinNumbers] = {};
};
extern wintabrec wintab;

// The redraw list: the windows opened through win_register.
struct winlistrec {
  int32_t count = 0;
  int32_t x1[kMaxWinList] = {}, y1[kMaxWinList] = {}, x2[kMaxWinList] = {}, y2[kMaxWinList] = {};
  char* title[kMaxWinList] = {};   // kWinTitleSize bytes, allocated at first use and kept
};
extern winlistrec winlist;

void win_reset();
// Empties the redraw list (the title buffers are kept for reuse).
void win_resetcount();
void win_defcolors();

// Draws window n and makes its client area the console's text window. Result: the
// bottom edge after clamping; -1 for a number outside 0..1023.
int win_draw(int x1, int y1, int x2, int y2, const char* title, int n);
// Draws the next window of the redraw list; its number, or -1 when the list is full.
int win_register(int x1, int y1, int x2, int y2, const char* title);
// win_register of (32, 32)-(width - 32, height - 32): the window's number.
int win_opendefault(const char* title);
// Draws entry n of the redraw list again; -1 for an entry not in the list.
int win_redraw(int n);
// Makes window n current without drawing; 0, or -1 outside 0..1023.
int win_select(int n);
// The window table as a 102404-byte file (array 24 written as zeros, kept on load).
// 0 done; -1 the file cannot be opened, is short or cannot be written; 1 (load)
// a window's corners that win_select cannot take, the table left as it was.
int win_savetable(const char* path);
int win_loadtable(const char* path);
// Window 56 "error occured" with the message, then a left click.
void win_errorbox(const char* message);
// Window 56 titled with the prompt, then a line: the line input's own buffer, or
// "leave" after ESC. Converter build: a narrower box, then a left click.
const char* win_inputbox(const char* prompt);

// 3D boxes and panels, corners inclusive; base is added to the shades 31, 47 and 63.
void win_box3d(int x1, int y1, int x2, int y2, int base);
void win_box3d_grey(int x1, int y1, int x2, int y2);
void win_box3d_colors(int x1, int y1, int x2, int y2, int light, int face, int shadow);
int win_panel3d(int x1, int y1, int x2, int y2);
int win_panel3d_face(int x1, int y1, int x2, int y2, int base);
int win_frame3d(int x1, int y1, int x2, int y2, int base, int t);
int win_button16(int x, int y, int base);
int win_gradframe_up(int x1, int y1, int x2, int y2);
int win_gradframe_down(int x1, int y1, int x2, int y2);
int win_gradbox(int x1, int y1, int x2, int y2);
void win_bevel640(int x1, int y1, int x2, int y2);
void win_panel640(int x1, int y1, int x2, int y2, int type);
int win_panel640_grad(int x1, int y1, int x2, int y2);
uint32_t win_shr4(int unused1, int unused2, uint32_t v);

// The start bar, put into the frame for one refresh and taken out again.
void win_startbar_draw();
void win_startbar_restore();
