// Console layer: the print routine, key waits and prompts, cursor, window and colour setters.
#pragma once
#include <cstdint>

#include "qobos/qobsys.h"

constexpr int kConLineBuffer = kPrintLine;  // con_print's line buffer for the routed copies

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

void con_reset();  // the records to their start, the saved cursor cell freed
// The start values main gives: raised-box cursor (shape 2), no echo, auto refresh allowed.
void con_startvalues();

// Print routine: pacing refresh, "(logto)" and "(logtomsb)" routing, then text
// mode or the graphics console. Result: 0 (callers ignore it).
int con_print(const char* text);
// con_print of a formatted text, cut to kConLineBuffer - 1 bytes.
int con_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void con_putch(int c);  // con_print of the one character c
void con_putc(int c);   // con_putch under its other name
// The end of a prompt's wait: con_print of its erase line; the plain-text copy
// on standard output gets a line end in its place.
void con_promptdone(const char* erase);
// Writes the text on the text screen only, '\n' as a new line; result: the text's length.
int con_textprint(const char* text);
void con_norefresh();     // con_print stops refreshing the screen by itself
void con_allowrefresh();  // and starts again
// Prints list[0 .. qobkeyb.place] each through format; past max it ends with "\b...".
void con_printkeys(const char* list, const char* format, int count, unsigned max);
void con_gotoxy_px(int x, int y);  // the graphics cursor to a pixel, not bound to the window
// Graphics console: a new line (scrolling the text window on its last line), and
// a line feed without the scroll test.
void con_newline();
void con_linefeed();
// Saves the cell under the graphics cursor and, when phase is nonzero, draws the
// cursor there; con_cursorrestore puts the cell back.
void con_cursordraw(int phase);
void con_cursorrestore();
void con_typefile(const char* path);  // the file's bytes to the text screen, unrouted

// Key values: -1 / 0 nothing waiting (without / with the driver), -2 a key-name
// text follows, 32 under "(fas)", else the character as a signed byte.
// Waits take keys from the driver while it is installed, else from the BIOS.
int con_pollkey();   // no wait: the next key or nothing
int con_getkey();    // waits; with the driver it refreshes the screen between polls
int con_getkeychar();  // con_getkey, its result as a signed byte
int con_waitkey();   // waits on con_pollkey without refreshing (32 at once under "(fas)")
// Prints "Press any key to continue ..." through con_print, waits, wipes the prompt.
int con_presskey();
int con_presskey_direct();  // the same prompt in direct console output, past con_print's routing
void wkey();       // the "[QOBOS/wkey]:" prompt in direct output, then con_getch; no result
int con_getch();   // waits; the key's low byte 0-255, no refresh, "(fas)" not looked at
int con_trykey();  // no wait: the low byte 0-255 or -1, "(fas)" not looked at
void con_waitnokey();  // takes the BIOS keys that wait, so a wait for no key ends
void con_flushkeys();  // con_waitnokey under its other name
uint8_t con_nokey();   // always 0: no key
void con_beep();     // 1000 Hz for 25 ms
void con_errbeep();  // 100 Hz for 125 ms, the error tone
void con_irqpulse();  // interrupts off and on, so the ones pending are taken
void con_cdelay(int ms);  // waits ms with interrupts, and so the ticks, off

// Setters: 0-based cells; in graphics modes a cell is 8 x 8 pixels of the text window.
void con_window(int x1, int y1, int x2, int y2);
void con_window_px(int left, int top, int right, int bottom);  // the graphics text window in pixels
void con_gotoxy(int column, int row);  // in the window (converter build, graphics: from the screen's corner)
int con_wherex();  // the cursor's column in the window
int con_wherey();  // the cursor's row in the window
void con_home();        // the graphics cursor to the window's corner
void con_homecursor();  // con_home under its other name
void con_clrscr();  // text: clears the window; graphics: clears it only on the desktop
void con_cls();     // con_clrscr; converter build: text mode set again instead
void con_clearwin();  // fills the graphics text window, both corners included, with its clear colour
void con_textcolor(int colour);  // standard build: the graphics console's colour in every mode
void con_textbackground(int colour);
void con_cursor(int kind);  // text: the cursor type; graphics (standard build): on when kind != 0
void con_refresh();  // the build's refresh of the frame, then the rows' ages
void con_waitesc();  // refreshes until ESC (at once under "(fas)")
void con_defaults();  // the graphics text window's colours for the depth
void con_nop();       // does nothing
void con_gfxconsole_on();  // palette, pointer and cursor on; converter build: 640 x 480 x 8 first
void con_textconsole();  // pointer and hooks off, text window and colours reset, then text mode 3
void con_cursors_off();  // pointer off and text cursor off (converter build: mode 3 set again)
void con_pointer_centre();  // the pointer to the middle of the screen
void con_pointer_on();   // the pointer installed, shown and at 0, 0
// 320 x 200 graphics console: the configuration read again, then con_gfx_on.
void con_gfxstart();
void con_gfx_on();  // 320 x 200 again, the system on, colours and capture keys set
// BIOS video calls (INT 10h); their status is not looked at.
void con_biospage(int page);  // the display page (AH 05h)
void con_bioscursorhome(int page);  // the page's cursor to 0, 0 (AH 02h)
void con_bios1129();  // AX 1129h, BX 0
