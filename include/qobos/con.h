// Console layer: the print routine, key waits and prompts, cursor, window and colour setters.
#pragma once
#include <cstdint>

constexpr int kConLineBuffer = 1012;   // con_print's line buffer for the routed copies

struct conflags_rec {
  uint8_t guard = 0;       // 255 while con_print writes to the screen
  int32_t norefresh = 0;   // non-zero: no automatic refresh
  uint8_t echo = 0;        // the direct-console flag that main clears
  uint8_t decor = 0;       // nonzero while a window draws its title: into the frame only
};
extern conflags_rec conflags;

constexpr int kCursorCellBytes = 8 * 8 * 4;  // the cell under the cursor, up to 32 bpp

// The graphics console's text cursor.
struct textcursor_rec {
  int32_t on = 0;
  int32_t shape = 2;         // 1 block, 2 raised box, 3 checkerboard, 4 checkerboard blend
  uint8_t* saved = nullptr;  // kCursorCellBytes, in the frame's pixel format
};
extern textcursor_rec textcursor;

void con_reset();
// The start values main gives: underline cursor, no echo, auto refresh allowed.
void con_startvalues();

// Print routine. Result: 0 (callers ignore it).
int con_print(const char* text);
// con_print of a formatted text, cut to kConLineBuffer - 1 bytes.
int con_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void con_putch(int c);
void con_putc(int c);
// Writes the text on the text screen; result: the text's length.
int con_textprint(const char* text);
void con_norefresh();
void con_allowrefresh();
void con_printkeys(const char* list, const char* format, int count, unsigned max);
void con_gotoxy_px(int x, int y);
// Graphics console: a new line (scrolling the text window on its last line), and
// a line feed without the scroll test.
void con_newline();
void con_linefeed();
// Saves the cell under the graphics cursor and, when phase is nonzero, draws the
// cursor there; con_cursorrestore puts the cell back.
void con_cursordraw(int phase);
void con_cursorrestore();
void con_typefile(const char* path);

// Key values: -1 / 0 nothing waiting (without / with the driver), -2 a key-name
// text follows, 32 under "(fas)", else the character as a signed byte.
int con_pollkey();
int con_getkey();
int con_getkeychar();
int con_waitkey();
int con_presskey();
int con_presskey_direct();
void wkey();
int con_getch();
int con_trykey();
void con_waitnokey();
void con_flushkeys();
uint8_t con_nokey();
void con_beep();
void con_errbeep();
void con_irqpulse();
void con_cdelay(int ms);

// Setters: 0-based cells.
void con_window(int x1, int y1, int x2, int y2);
void con_window_px(int left, int top, int right, int bottom);
void con_gotoxy(int column, int row);
int con_wherex();
int con_wherey();
void con_home();
void con_homecursor();
void con_clrscr();
void con_cls();
void con_clearwin();
void con_textcolor(int colour);
void con_textbackground(int colour);
void con_cursor(int kind);
void con_refresh();
void con_waitesc();
void con_defaults();
void con_nop();
void con_gfxconsole_on();
void con_textconsole();
void con_cursors_off();
void con_pointer_centre();
void con_pointer_on();
// 320 x 200 graphics console: the configuration read again, then con_gfx_on.
void con_gfxstart();
void con_gfx_on();
// BIOS video calls (INT 10h); their status is not looked at.
void con_biospage(int page);
void con_bioscursorhome(int page);
void con_bios1129();
