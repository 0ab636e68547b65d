// Graphics records: the graphics context, console text state, dirty lines, palette shadow, video state.
#pragma once
#include <array>
#include <cstdint>

constexpr int kMaxFrameLines = 2048;  // size of the dirty-line table, so the frame's line limit
constexpr int kPalEntries = 256;      // entries of the DAC and of its shadow

// The graphics context: one frame buffer in ordinary memory, read out by the refresh.
struct glsystemrec {
  uint8_t* fb = nullptr;   // height rows of width pixels; 8 bpp one index a pixel, 32 bpp b,g,r,spare
  int32_t width = 0;
  int32_t height = 0;      // at most kMaxFrameLines
  uint8_t bpp = 0;         // 8 or 32; other values draw nothing
  int32_t fbsize = 0;      // frame buffer bytes as the full windowing start records them
  int32_t depth = 0;       // drawing-depth counter
  uint8_t pixlock = 0;     // 0 free, 2 held, 1 reset request
  uint8_t overlay = 0;     // debug overlay switch
  uint8_t guiactive = 0;   // nonzero while the graphics console is the console
  uint8_t refreshreq = 0;  // 255 pending, 0 acknowledged
  uint8_t* font = nullptr; // the 128000-byte font sheet
};
extern glsystemrec glsystem;

// Text and window colour state of the graphics console (pixels of the frame).
struct gltextwinrec {
  int32_t textfg = 0;
  int32_t textbg = 0;
  int32_t deffg = 0;
  int32_t defbg = 0;
  int32_t winface = 0;
  int32_t winface2 = 0;
  int32_t titlecol = 0;
  int32_t curx = 0;
  int32_t cury = 0;
  int32_t tx1 = 0;
  int32_t ty1 = 0;
  int32_t tx2 = 0;   // first column past the text area
  int32_t ty2 = 0;   // first row past the text area
  int32_t opaque = 0;
  int32_t clearcol = 0;
};
extern gltextwinrec gltextwin;

// Dirty lines: 255 changed by drawing, 1 changed by an area copy, 0 as on the screen.
struct gldirtyrec {
  std::array<uint8_t, kMaxFrameLines> line{};
  int32_t refreshdepth = 0;       // nesting of the composite refresh
  int32_t throttleon = 0;         // 1 while the refresh throttle runs
  int32_t throttlecount = 0;      // ticks since the last acknowledged request, up to 200
  uint32_t refreshrate = 9;       // "screenrefreshrate=" of the start-up reader
  uint8_t* overlaysave = nullptr; // debug overlay save area, kept once allocated
  int32_t overlaysize = 0;        // bytes of overlaysave
};
extern gldirtyrec gldirty;

// What was last written to the DAC through gl_setpal: red, green, blue (6-bit), spare.
struct glpalshadowrec {
  std::array<std::array<uint8_t, 4>, kPalEntries> ent{};
  int32_t level0 = 0;      // colour-0 toggle level
  int32_t palnumber = 0;   // configured palette number
};
extern glpalshadowrec glpalshadow;

// Video state as the mode setters recorded it.
struct glvideorec {
  int32_t mode = 3;          // 3 text, 7 mono text, 19 BIOS 320x200, 64 grey pseudo-mode, >= 256 VESA
  int32_t cfgmode = 0x101;   // "defaultgfxmode=" of the start-up reader
  int32_t page = 0;          // 0 video memory at 0xA0000, 6 text memory at 0xB8000
  uint8_t bank = 255;        // last VESA window position (255 none yet)
  uint8_t vsyncwait = 1;     // 1: page copies wait for the retrace
};
extern glvideorec glvideo;

// Resets all five graphics records to their start values.
void gl_reset();
// The start values main gives: overlay off, graphics console inactive, glyphs
// opaque, palette source 0, refresh throttle off.
void gl_startvalues();

// ---------------------------------------------------------------- video modes and display hardware
constexpr int kModeGrey = 64;                // recorded mode: BIOS mode 19 with the grey palette
constexpr uint32_t kPutscreenBytes = 65536;  // one video window of 64 KB
constexpr uint32_t kRawFileBytes = 262144;   // the buffer of gl_showrawfile

// Every mode setter forgets the bank cache (bank := 255): a mode set puts the window on bank 0.
// Sets a BIOS video mode (INT 10h, AX = mode) and records it.
// Result: the status of the real-mode call, 0 on success (callers ignore it).
int gl_setmode(int mode);
// The same BIOS call without recording the mode.
int gl_setmode_raw(int mode);
// Sets a VESA mode (INT 10h, AX = 0x4F02, BX = mode) and records it.
void gl_setvesamode(int mode);
// The VESA call only when mode is not the recorded one, then records it.
void gl_changevesamode(int mode);
// Sets the recorded mode again (VESA through gl_changevesamode; 64 as BIOS 19 with the grey palette).
void gl_restoremode();
// The mode recorded by the mode setters.
int gl_getmode();
void gl_setpage(int page);
// Window A to bank (64 KB units) through 4F05h, unless the cache holds its low byte already.
void gl_setbank(int bank);
// Display start through 4F07h (BX = 0x80: during the retrace).
void gl_setdisplaystart(int x, int y);
// CRTC start address: registers 0x0C (high) and 0x0D (low) as two words to port 0x3D4.
void gl_setcrtcstart(unsigned a);
// Waits until port 0x3DA shows the vertical retrace (bit 3). Result 8.
int gl_waitretrace();

// Copies min(n, 65536) bytes from src to video memory at 0xA0000.
void gl_putscreen(const uint8_t* src, uint32_t n);
// Mode 19 only: page 0 as gl_putscreen, page 6 into text memory up to its end (32768
// bytes at most); after the retrace when vsyncwait is 1. Other pages and modes: nothing.
void gl_putscreen_page(const uint8_t* src, uint32_t n);
// 32768 bytes from src + n rows of 320 into text memory (after the retrace when vsyncwait is 1).
void gl_putscreen_b800(const uint8_t* src, int n);
// Banks 0..n: gl_setbank, then 65536 bytes of img from bank x 65536. Result 0.
int gl_putbanks(const uint8_t* img, int n);
// Without the graphics console: img (65536 bytes) to the screen; with it: a refresh
// request and the picture drawn into the console (gl_showpic_console).
void gl_showimage(const uint8_t* img);
// By the recorded mode: 0x10F banks 0..2 of img; 64 the first 65535 pixels (b, g, r,
// spare) as grey (b + g + r) / 3; other modes nothing. img holds kRawFileBytes.
void gl_showtruecolor(const uint8_t* img);
// The file through gl_showtruecolor. 0 shown; 1 cannot be read; 2 larger than kRawFileBytes.
int gl_showrawfile(const char* name);

// ---------------------------------------------------------------- palette
// DAC through ports 0x3C8/0x3C9; gl_setpal keeps the shadow, gl_setdac does not.
void gl_setpal(unsigned index, unsigned r, unsigned g, unsigned b);
void gl_setdac(unsigned index, unsigned r, unsigned g, unsigned b);
void gl_getdac(uint8_t* rgb768);
void gl_setpal_ramps();
void gl_setpal_grey();
void gl_setpal_blue();
void gl_setpal_green();
void gl_setpal_red();
// Ramps to white: the colour's ramp up to entry 127, then toward white.
void gl_setpal_bluewhite();
void gl_setpal_greenwhite();
void gl_setpal_redwhite();
// 0 set; 1 refused (x is 0 or not a number).
int gl_setpal_tint(float x);
void gl_setpal_rgbslope(float fr, float fg, float fb);
// 8 bpp only: the DAC (not the shadow) scaled by 48 / x.
void gl_setpal_bright(float x);
// 0 grey, 1 red, 2 green, 3 blue, 4 grey, 5 red-white, 6 green-white, 7 blue-white; else nothing.
void gl_setpal_preset(int n);
// The 640 x 480 profile, then the palette of glpalshadow.palnumber (standard build).
void gl_setpal_config();
// 8 bpp: the first shadow entry with the largest / smallest r + g + b; other depths -1.
int gl_brightestcolor();
int gl_darkestcolor();
void gl_flashcolor0();
void gl_togglecolor0();

// Palette files, through the tracked file layer.
// Raw 768 bytes; text: three words, then 768 numbers (one byte each); a short file leaves
// the rest of the array as it was. Result: the close result (0); -1 cannot be opened.
int gl_loadpal_raw(const char* name, uint8_t* pal768);
int gl_loadpal_text(const char* name, uint8_t* pal768);
// JASC-PAL with CR LF lines. 0 written; -1 cannot be created or written.
int gl_savepal_jasc(const char* name, const uint8_t* pal768);
// JASC-PAL into the palette: 0 read; 1 cannot be opened; 3 not a JASC-PAL file.
int gl_readpal_jasc(const char* name);
// gl_readpal_jasc that ends the program with exit code 1 or 3 on those results. Result 0.
int gl_loadpal_jasc(const char* name);
// The last 768 bytes, each / 4; the grey table: the first byte of each of 256 triples.
// 0 read; 1 cannot be opened.
int gl_loadpal_tail(const char* name);
int gl_loadpal_grey(const char* name);
// w x h pixels of r, g, b into the frame's top-left corner (8 bpp: r >> 2); pixels
// outside the frame are skipped; lines not marked. The close result; -1 cannot be opened.
int gl_loadrgbraw(const char* name, int w, int h);
// 0 read and scaled; 1 cannot be opened; 2 too short (under 62976 bytes).
int gl_loadpic6(const char* name);

// Dirty lines. gl_markdirty: lines from..to-1 := 255; result: the larger of from and to.
int gl_markdirty(int from, int to);
// Lines 0..height-1 := 255; result: height.
int gl_dirtyall();
// Age every line once ((entry >> 1) & 1); result: height. The two names are one operation.
int gl_agedirty();
int gl_agerows();

// Text colours of the graphics console. gl_settextcolor: in text mode 3 the DOS
// console colour, else textfg; result c. gl_settextfg (converter build): textfg in
// every mode; result c. gl_settextback: textbg; result c.
int gl_settextcolor(int c);
int gl_settextfg(int c);
int gl_settextback(int c);

// Filled rectangle, both corners included. Marks the lines (255) at 8 bpp only when
// markdirty is nonzero, at 32 bpp always. Pixels outside the frame are not drawn.
void gl_fillrect(int x1, int y1, int x2, int y2, int c, int markdirty);

// ---------------------------------------------------------------- context and profiles
// Profile results: 0 started; 1 started, but no font sheet was found; 2 refused
// (gl_init: a height over kMaxFrameLines or a size that does not fit) or the
// frame buffer could not be allocated (the context is then left without a frame).
// A profile frees the frame buffer it replaces.
int gl_initdefault();
int gl_init(int bpp, int width, int height, int tx1, int ty1, int tx2, int ty2, int overlay,
            int fg, int bg);
int gl_init320x200();
int gl_init320x200x32();
int gl_init320x240();
int gl_init512x384();
int gl_init640x480();
int gl_mode320x200();
int gl_mode320x240();
int gl_mode512x384();
int gl_mode640x480();
void gl_restart320();
// Clears the frame (32 bpp: the spare byte stays) and ages the dirty lines once,
// without marking them; result: height.
int gl_clear();
// Clears all four bytes of every pixel, marks every line and refreshes.
void gl_cls();
void gl_nop();

// ---------------------------------------------------------------- dirty lines, flip, refresh
// The converter build's marking: gl_markdirty with the drawing depth raised.
int gl_markdirty_nested(int from, int to);
// 8 bpp: every frame line marked nonzero is filled with 0.
void gl_cleardirtylines();
// Copies the marked lines into the 64 KB window at 0xA0000, banks as needed, then
// ages the marks. Result 0.
int gl_flip();
// Composite refresh: start bar, text cursor, debug overlay and pointer put into the
// frame for one flip and taken out again; the movie frame under "(makingmovie)".
void gl_refresh();
// The converter build's refresh: pointer, overlay, flip, movie frame.
void gl_refresh_simple();
// Debug overlay over the top 8n rows; the six slots receive curx, cury, tx2, ty2,
// tx1, ty1. gl_overlay_restore puts them and the rows back.
void gl_overlay(int32_t& curx, int32_t& cury, int32_t& tx2, int32_t& ty2, int32_t& tx1,
                int32_t& ty1, int32_t& n);
void gl_overlay_restore(int32_t& curx, int32_t& cury, int32_t& tx2, int32_t& ty2, int32_t& tx1,
                        int32_t& ty1, int32_t& n);
// Refresh throttle: a request byte posted by gl_request and acknowledged by the
// timer task at the configured rate. Off unless gl_throttle_init runs.
void gl_throttle_init();
void gl_throttle_task();
void gl_request();
void gl_waitrequest();

// ---------------------------------------------------------------- 32 x 32 areas
constexpr int kSave32Bytes = 4096;  // a save area at 32 bpp (1024 at 8 bpp)
// Saves the 32 x 32 frame area at (x, y) in the frame's pixel format.
void gl_save32(uint8_t* dst, int x, int y);
// Draws a 32 x 32 8-bit image (transparent nonzero: 0 bytes leave the frame), or
// puts a save area of gl_save32 back (transparent 0).
void gl_draw32(const uint8_t* src, int x, int y, int transparent);

// ---------------------------------------------------------------- drawing primitives
// Frame routines; every one draws nothing without a frame buffer or at depths
// other than 8 and 32, and keeps to the frame and the dirty-line table.
// gl_putpixel: c < 256 a palette colour, else 0xRRGGBB at 32 bpp; marks the line.
void gl_putpixel(int x, int y, unsigned c);
void gl_putpixel8(int x, int y, uint8_t c);
void gl_hline(int y, int x1, int x2, int c);   // x1..x2 inclusive
void gl_vline(int x, int y1, int y2, int c);   // y1..y2-1
void gl_rect(int x1, int y1, int x2, int y2, int c);
void gl_fillrect_clip(int x1, int y1, int x2, int y2, int c);
void gl_blendrect(int x1, int y1, int x2, int y2, int c, int markdirty);
// Every pixel with x + y even in x1..x2-1, y1..y2-1; marks the drawn rows.
void gl_ditherrect(int x1, int y1, int x2, int y2, int c);
void gl_ditherblend(int x1, int y1, int x2, int y2, int c);
void gl_fillrect8(unsigned x1, unsigned y1, unsigned x2, unsigned y2, int c);
int gl_fillrow(int y, int c);  // result c
void gl_copytobuffer(const uint8_t* src, int n);
void gl_fillspans();
void gl_line(int x1, int y1, int x2, int y2, int c);
void gl_line_dirty(int x1, int y1, int x2, int y2, int c);
void gl_thickline(int x1, int y1, int x2, int y2, int c, int size);
void gl_rgb2ramp(uint8_t* buf, int pos, uint8_t c0, uint8_t c1, uint8_t c2);
// Lines into a caller's buffer of one byte a pixel (never marked).
void gl_linebuf(uint8_t* buf, int w, int h, int x1, int y1, int x2, int y2, int c);
void gl_line128(uint8_t* buf, int w, int h, int x1, int y1, int x2, int y2, int c);
// 320 x 200 buffer; steps <= 0 (or not a number) draws nothing.
void gl_line320(uint8_t* buf, int x1, int y1, int x2, int y2, int c, float steps);
void gl_line64step(uint8_t* buf, int x1, int y1, int x2, int y2, int c);
// 640 wide, end point included; the caller keeps the line inside its buffer.
void gl_line640(uint8_t* buf, int x1, int y1, int x2, int y2, int c);
constexpr int kSinTableSize = 65535;
void gl_sintable(uint8_t* table);  // kSinTableSize entries

// ---------------------------------------------------------------- font sheet and glyphs
constexpr int kFontSheetBytes = 128000;  // 320 x 400
constexpr int kFontSheetWidth = 320;
constexpr int kFontGlyphs = 255;         // entries of the glyph-position tables
constexpr int kFontNameSize = 64;

struct glfontrec {
  char fallback[kFontNameSize] = "sysfontb.raw";  // the name tried after "sysfont="
  std::array<int32_t, kFontGlyphs> top{};         // filled by gl_scanfont
  std::array<int32_t, kFontGlyphs> top2{};
  std::array<int32_t, kFontGlyphs> col{};
  std::array<int32_t, kFontGlyphs> bottom{};      // the row below the cell
  int32_t scanned = 0;                            // glyphs found by the last scan
};
extern glfontrec glfont;

// Loads the system font sheet: "sysfont=", the fallback name ("sysfont.raw" too in
// the converter build), then the same names in the running program's folder.
// 0 loaded; 1 none found (logged to the message file).
int qob_glsystemon();
// Loads a sheet file into the sheet buffer. Result: the close result (0); -1 when
// the file cannot be opened or the buffer cannot be allocated (the sheet unchanged).
int gl_loadfont(const char* name);
// Draws c with its top-left pixel at (x, y). Without a sheet every glyph is blank.
void gl_putglyph(int x, int y, char c);
// -1 when the sheet does not start with the marker 12 (or there is none), else 0.
int gl_scanfont(int count);
// -1 as gl_scanfont; else the row after the last copied row.
int gl_drawfontsheet(int x, int y, int count);

// ---------------------------------------------------------------- frame pictures and effects
constexpr int kImg32 = 32;                 // small images and save areas are 32 x 32
constexpr int kPicW = 320, kPicH = 200;    // the standard picture
// src into a 320 x 200 picture at (x, y); column 319 and row 199 are never written.
void gl_blit32_320(uint8_t* dst, const uint8_t* src, unsigned x, unsigned y);
void gl_copy64000(const uint8_t* src, uint8_t* dst);
// 8 x 8 blocks of every step-th pixel; 0 done, -1 a step below 1.
int gl_mosaic(const uint8_t* src, uint8_t* dst, int step);
int gl_countcolors(const uint8_t* data, unsigned length);
int gl_mostcolor(const uint8_t* data, unsigned length);
void gl_put2bit(uint8_t* buf, int x, int y, int c);
// 320 x 200 pictures into the console's text window.
void gl_showpic(const uint8_t* picture);
void gl_showpic_add64(const uint8_t* picture);
void gl_showpic2(const uint8_t* picture);
// The picture at the text cursor in 8-row bands, grey; the last con_print's result.
int gl_showpic_console(const uint8_t* picture);
// Tiles "\qob\pic\texkukka.raw" over the frame; rows filled, 0 without the file.
int gl_texturedemo();
int gl_noisefill();
// Smears a 320 x 200 frame at 8 bpp; 0 done, -1 the frame is not one.
int gl_smeardemo();
// Copies (mode 0) or blends (mode 1) a picture srcw wide into the frame; the frame height.
int gl_blitframe(int mode, const uint8_t* src, int srcw, int bottom, int x, int y);
