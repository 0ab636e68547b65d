// Platform stand-in: the DOS, console library, BIOS, DPMI and PC hardware services the library calls.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Every call below first delivers the interrupts that are due (pc_service), so
// handlers run at these call boundaries, on the one program thread.

// ---------------------------------------------------------------- memory
// Linear addresses 0 .. 0xFFFFF: conventional memory (0 .. 0x9FFFF), the 64 KB
// video window at 0xA0000 onto video memory (banked by VESA 4F05h), text memory
// 0xB8000 .. 0xBFFFF (8 pages of 80 x 25 colour text), the BIOS model bytes at
// F000:FFFE (linear 0xFFFFE).
constexpr uint32_t kPcMemSize = 0x100000;
constexpr uint32_t kPcVideoWindow = 0xA0000;
constexpr uint32_t kPcVideoWindowSize = 0x10000;
constexpr uint32_t kPcTextMem = 0xB8000;
constexpr uint32_t kPcTextMemSize = 0x8000;
constexpr uint32_t kPcVideoMemSize = 8u << 20;  // 128 banks of 64 KB: 1600 x 1200 at 4 bytes a pixel fits
constexpr uint32_t kPcModelAddr = 0xFFFFE;

// The presence areas of the single-instance check (standard build: 64 bytes,
// converter build: 32 bytes) lie beside text memory, not in it, so they cost no
// screen cell in any mode. They are one small file under the root
// (presence.mem), given its blocks and mapped into every program on the
// machine, so every program sees the same bytes; when the file or its blocks
// cannot be had, the areas are the program's own. Only the presence calls
// reach them, always from the area's start.
constexpr int kPcPresenceAreaStd = 0;
constexpr int kPcPresenceAreaConv = 1;
constexpr uint32_t kPcPresenceStdSize = 64;
constexpr uint32_t kPcPresenceConvSize = 32;
// The first n bytes of an area. 0 done; -1 no such area, n past its end, or a null buffer.
int pc_presence_get(int area, void* dst, uint32_t n);
int pc_presence_put(int area, const void* src, uint32_t n);
// 1 the areas are shared through the file; -1 the program's own (no file could
// be opened); -2 the program's own (the disk has no blocks for the file).
int pc_presence_shared();
// Marks this program, for the rest of its life (or until pc_reset), as one
// that keeps a heartbeat in the areas. 0 marked; -1 no mark could be made.
int pc_presence_mark();
// 1 when some program on the machine, this one included, is marked; else 0.
int pc_presence_marked();
// The clock in nanoseconds: the host's monotonic clock, or on the manual clock
// the timer IRQs raised so far times the standard tick (65536 / 1193182 s).
uint64_t pc_clock_ns();

// Byte access; a peek outside memory reads 0xFF, a poke there is refused (-1), else 0.
uint8_t pc_peekb(uint32_t linear);
int pc_pokeb(uint32_t linear, uint8_t v);

// ---------------------------------------------------------------- ports
// 0x20/0x21 interrupt controller, 0x40/0x43 timer channel 0, 0x60/0x64 keyboard
// controller, 0x3F8..0x3FF COM1, 0x3C7/0x3C8/0x3C9 VGA DAC, 0x3D4/0x3D5 CRTC,
// 0x3DA input status (retrace bit toggles on each read), the 8237 DMA
// controller (0x00..0x0F, page registers 0x81..0x87), the Sound Blaster DSP at
// 0x220..0x22F (IRQ 5; QOBOS_SB=1 puts the card in, else every port of it reads
// 0xFF; QOBOS_WAV=FILE writes what it plays as an 8-bit mono WAV file). The
// other serial, VGA and speaker registers keep the last byte written (0xFF
// until written); ports of absent devices always read 0xFF.
void pc_outb(uint16_t port, uint8_t v);
uint8_t pc_inb(uint16_t port);
// A word: low byte to port, high byte to port + 1 (logged as one word access).
void pc_outw(uint16_t port, uint16_t v);
uint16_t pc_inw(uint16_t port);

// ---------------------------------------------------------------- interrupts
// An interrupt handler: a plain function; it acknowledges the controller itself.
using pc_handler = void (*)();

// Raise the IRQs that are due and call the handlers that may run now.
void pc_service();
// For wait loops: pc_service, the input pump, and (real clock) a short sleep
// when nothing happened, so a spinning wait neither burns the CPU nor misses ticks.
void pc_idle();

// ---------------------------------------------------------------- DPMI
// Protected-mode interrupt vectors 0..255 (IRQ0 = 8, IRQ1 = 9, IRQ3 = 11,
// IRQ4 = 12, IRQ5 = 13). At power-on each holds the BIOS stand-in's handler.
pc_handler dpmi_getvect(int vec);  // nullptr for a vector outside 0..255
// 0 installed; -1 vector outside 0..255 or a null handler.
int dpmi_setvect(int vec, pc_handler h);

// Virtual interrupt flag (DPMI 0900h/0901h/0902h): each returns the state
// before the call, 1 enabled or 0 disabled. Enabling delivers what is pending.
int dpmi_vif_disable();
int dpmi_vif_enable();
int dpmi_vif_get();
// The program's code selector (a fixed value; vectors here need no selector).
int dpmi_getcs();

// Conventional memory blocks (DPMI 0100h/0101h) in the simulated 640 KB.
// 0 allocated (segment: real-mode segment, linear address segment x 16;
// selector: the handle to free it with); 8 not enough memory (*largest, when
// given, receives the largest free block in paragraphs); 1 zero paragraphs asked.
int dpmi_dos_alloc(uint32_t paragraphs, uint16_t* segment, uint16_t* selector, uint32_t* largest = nullptr);
// 0 freed; 9 not a block handed out.
int dpmi_dos_free(uint16_t selector);

// Copies between program memory and linear conventional memory (the host's
// "copy to/from DOS memory"). 0 done; -1 refused (range outside memory or null
// buffer), nothing copied.
int dpmi_copyto(uint32_t linear, const void* src, uint32_t n);
int dpmi_copyfrom(void* dst, uint32_t linear, uint32_t n);

// Free-memory information (DPMI 0500h); figures are small and simulated.
struct dpmi_meminfo {
  uint32_t largest_free;  // bytes, largest free block
  uint32_t max_unlocked_pages;
  uint32_t max_locked_pages;
  uint32_t linear_pages;
  uint32_t total_unlocked_pages;
  uint32_t free_pages;  // free physical pages of 4096 bytes
  uint32_t total_pages;
  uint32_t free_linear_pages;
  uint32_t swap_pages;
};
// 0 filled; -1 null record.
int dpmi_meminfo_get(dpmi_meminfo* info);
// A memory block (DPMI 0501h/0502h) taken from the simulated free memory, so
// the figures shrink by its size. nullptr when it is larger than the largest
// free block, zero-sized, or the host has no room.
void* dpmi_alloc(uint32_t bytes);
// 0 freed (figures grow back); -1 not a block of dpmi_alloc.
int dpmi_free(void* block);

// Register block of the real-mode interrupt call (DPMI 0300h).
struct pc_regs {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
  uint16_t flags = 0, es = 0, ds = 0, fs = 0, gs = 0;
};
constexpr uint16_t kPcFlagCarry = 0x0001;
constexpr uint16_t kPcFlagZero = 0x0040;
// Real-mode interrupt, dispatched to the BIOS stand-ins: INT 10h, 16h, 1Ah,
// 2Fh, 33h. 0 called (the service's own status is in the registers); -1 no
// such service here (registers unchanged) or null block.
int dpmi_realint(int intno, pc_regs* r);

// ---------------------------------------------------------------- BIOS (through dpmi_realint)
// INT 10h: AH=00h set mode (AL: 3, 7, 0x13, 0x40 = 80x50 text; bit 7 keeps
// memory; a set clears video memory and the text pages, puts window A on bank 0,
// the display start at 0 and loads the card's palette), AH=02h cursor (BH page, DH row, DL column), AH=03h read cursor,
// AH=05h select page, AH=0Fh current mode, AX=1129h (accepted, does nothing),
// AX=4F02h VESA set mode (BX mode; AX=004Fh done, 014Fh unknown mode),
// 4F05h window A position (BH=0 set DX bank, BH=1 get), 4F07h display start
// (BL=00h/80h set CX x, DX y; BL=01h get).
// INT 16h: AH=00h/10h wait and read (AX = scan code << 8 | character; with an
// empty queue and no input pump registered, ESC 011Bh at once),
// AH=01h/11h test (ZF set when none, else AX = next key), AH=02h/12h shift flags.
// INT 1Ah: AH=00h ticks since midnight (CX:DX, AL midnight flag), AH=01h set
// ticks, AH=02h time (CH h, CL min, DH s in BCD, DL 1 in daylight-saving time), AH=04h date (CH
// century, CL year, DH month, DL day in BCD).
// INT 2Fh AX=1600h: AL = Windows answer (0: no Windows).
// INT 33h: no mouse driver resident: registers are left as they were.

// Video mode of the simulated adapter, for readers that are not the library's
// mode record (the terminal view): text or graphics and their geometry.
struct pc_videomode {
  int mode = 3;   // BIOS mode, or the VESA mode number (0x100 and above)
  int text = 1;   // 1 text mode, 0 graphics
  int cols = 80;  // text columns, or pixel width
  int rows = 25;  // text rows, or pixel height
  int bpp = 4;    // graphics bits per pixel (text: 4)
};
pc_videomode pc_video_current();

// The visible picture of a graphics mode as the monitor shows it: height rows of
// width pixels, red, green, blue a byte each. At 8 bits a pixel through the DAC,
// each 6-bit value v shown as (v << 2) | (v >> 4); at 15 and 16 bits from the
// pixel's fields, at 32 bits from its blue, green, red bytes. It starts at the
// display start (4F07h); a scan line is width pixels long; pixels past video
// memory are black. 0 filled (*width, *height set); 1 a text mode, nothing
// filled; 2 outsize is below width x height x 3 (*width, *height set).
int pc_screen_rgb(uint8_t* out, size_t outsize, int* width, int* height);

// Screenshots: with QOBOS_SCREENSHOT=DIR, DIR/screen-NNNN.png (graphics modes)
// or DIR/screen-NNNN.txt (text modes: the shown page's rows in UTF-8, code page
// 850, trailing blanks dropped) is written at the first pass of every key wait
// and once at exit. Numbers count from 0001; a file that exists is never
// overwritten (the next free number is taken). Programs call this once at start.
void pc_screenshot_start();

// ---------------------------------------------------------------- DOS files
// DOS attribute bits.
constexpr unsigned kDosReadOnly = 0x01;
constexpr unsigned kDosHidden = 0x02;
constexpr unsigned kDosSystem = 0x04;
constexpr unsigned kDosVolume = 0x08;
constexpr unsigned kDosDirectory = 0x10;
constexpr unsigned kDosArchive = 0x20;
constexpr int kDosMaxPath = 255;

// Maps a DOS path onto the host, for a lookup: '\\' -> '/'; "X:" -> folder
// $QOBOS_ROOT/x (default $HOME/.qobos/x); ".." never leaves a drive's folder;
// paths without a drive are the host's (relative to the current folder, or
// absolute); a missing component is replaced by one that differs only in
// letter case, in any folder. Nothing is created: only the calls that write
// (an open that creates, the temporary file, mkdir, the targets of rename,
// replace and place) make a drive's folder, and they keep the exact spelling
// of the last name. 0 mapped; 1 path longer than 255 characters or out does
// not hold the result; 2 null or empty path; 3 (a write) the drive's folder
// cannot be made.
int dos_mappath(const char* dospath, char* out, size_t outsize);

// fopen through the mapping (modes as the standard library's; 't' is ignored).
// nullptr when the path does not map, names a folder, is read-only (for
// writing), is not a regular file (for reading; for writing only a character
// device is taken), is a new name in a folder without write permission, or
// cannot be opened. Read-only files and folders are refused whoever we run as.
// Writes count against the free-space limit of the tests and fail past it.
FILE* dos_fopen(const char* path, const char* mode);
// 1 when dos_fopen(path, "rb") would give a stream (nothing is read), else 0.
int dos_canread(const char* path);
// A number that grows with every change the program makes to files or folders
// through these calls (writes, removes, renames, the current folder) and with
// every program it runs.
uint32_t dos_changes();
// true when no change counted after dos_changes() gave since can have touched
// a file named as path's last part (letter case ignored): what was read of it
// then still stands. false when that is not known.
bool dos_unchanged(uint32_t since, const char* path);
// 0 done; -1 failed (not found, not mappable, refused; a folder without write
// permission neither takes nor gives up names).
int dos_remove(const char* path);
int dos_rename(const char* from, const char* to);
int dos_mkdir(const char* path);
int dos_rmdir(const char* path);
int dos_chdir(const char* path);
// The current folder as a DOS path ("C:\\SUB" inside a drive's folder, else the
// host path). 0 done; -1 does not fit.
int dos_getcwd(char* out, size_t outsize);
// The folder that holds the running program, as a host path (data files are
// installed beside the programs). 0 done; -1 unknown or does not fit.
int dos_progdir(char* out, size_t outsize);
// Current drive, 1 = A: always 3 (C:).
int dos_getdrive();
// Size in bytes; -1 when the file cannot be found.
long dos_filesize(const char* path);
// 1 the file or folder exists, 0 not.
int dos_exists(const char* path);
// What the path names: 0 nothing, 1 a regular file, 2 a folder, 3 something
// else (a FIFO, a device, a socket), which dos_fopen never reads.
int dos_filekind(const char* path);
// 1 when both paths name one existing file, else 0.
int dos_samefile(const char* a, const char* b);
// Which file a path names, to tell files apart without opening them again.
struct dos_id {
  uint64_t dev = 0, ino = 0;
  bool operator==(const dos_id&) const = default;
};
// 0 the path names an existing file or folder (its id in *id); 1 nothing.
int dos_fileid(const char* path, dos_id* id);
// Reads a whole regular file of 1 to cap bytes into buf (grown as needed, never
// shrunk), with no more than an open, a fstat, the read and a close: a series of
// frames is read this way. *len the bytes read, *id the file's. 0 read; 1 no
// such file; 2 not a regular file (never read); 3 empty or larger than cap;
// 4 anything else (no access, a read that fell short, a fault the tests inject):
// the caller opens it the usual way and says what is wrong.
int dos_readfile(const char* path, std::vector<uint8_t>* buf, size_t cap, size_t* len, dos_id* id);
// The one replace routine of every whole file. dos_tmpfile creates a new file
// under a name of its own (the name with '.' before it and 7 characters after
// it, kDosTmpExtra in all; a name that would then be too long for a name or a
// path is cut there) in the folder of path: open "wb", counted like
// dos_fopen's writes; its DOS path goes to tmp. It is registered until it is
// put in place or removed (dos_remove), and dos_tmpfiles_remove (the shutdown,
// the exit, the end signals) removes every one still registered. nullptr when
// none can be made.
constexpr int kDosTmpExtra = 8;
constexpr int kDosMaxName = 255;  // one name in a folder
FILE* dos_tmpfile(const char* path, char* tmp, size_t tmpsize);
// fclose of a dos_tmpfile stream (any other stream is only closed) that first
// puts its data on the disk through its own descriptor, so that placing it
// needs no second open. fclose's result, EOF when the flush failed.
int dos_tmpclose(FILE* f);
// Puts the complete file from (closed by now) in the place of to: its data is
// synced to the disk, it is renamed over to, and the folder is synced. A link
// at to is replaced itself, never followed. 0 done; -1 failed, or to is a
// folder, a device or a read-only file.
int dos_replace(const char* from, const char* to);
// The same for an output that must never replace a file: the rename refuses a
// name that exists (also a link, dangling or not). 0 done; 1 to exists; -1 failed.
int dos_place(const char* from, const char* to);
// An exclusive lock on the lock file beside path (its name and ".lock"), made
// when missing; waits while another program holds it. What was read of path
// before counts as changed. The lock's handle (>= 0); -1 none could be had.
int dos_lock(const char* path);
void dos_unlock(int handle);
// The file that a link at path leads to, through every link, as an absolute
// host path. 0 filled; 1 path is no link; -1 it leads nowhere or does not fit.
int dos_linktarget(const char* path, char* out, size_t outsize);
// dos_place for a pair that appears together: both are placed, or neither
// (the first is taken back when the second cannot have its name). 0 done; 1 a
// name is taken; -1 failed.
int dos_placepair(const char* froma, const char* toa, const char* fromb, const char* tob);
// Removes every registered temporary file; only unlink, so safe in a signal handler.
void dos_tmpfiles_remove();
// dos_fopen for the library's own files (message file, number file, swap files,
// captures): a link at path is never followed (nullptr, errno ELOOP).
FILE* dos_fopen_own(const char* path, const char* mode);
// Appends len bytes to one of the library's own files (the message file) as
// dos_fopen_own(path, "ab"), a write and a close would, with one open, a fstat,
// the write and the close. 0 written; 1 opened, but not all of it went (the
// free-space limit, a failed write or close); -1 not opened (errno ELOOP: a
// link at path, never written through).
int dos_appendown(const char* path, const void* data, size_t len);
// 1 when path names a symbolic link (followed or not), else 0.
int dos_islink(const char* path);
// 1 when the name is taken: a file, a folder or a link (pointing anywhere or
// nowhere), as dos_exists or dos_islink would say with one look; else 0.
int dos_taken(const char* path);
// Bytes free in a folder, within the tests' free-space limit. 0 done; 1 not a folder.
int dos_freebytes(const char* folder, uint64_t* bytes);
// The running program's own file, its real host path. 0 done; -1 not known or too long.
int dos_progpath(char* out, size_t outsize);

// Attributes: read-only is the host's write permission, directory the host's
// folder, a name starting with '.' is hidden; hidden, system and archive set
// here are remembered for the run. 0 done; 2 not found; 5 access denied.
int dos_getattr(const char* path, unsigned* attr);
int dos_setattr(const char* path, unsigned attr);

// Find first/next. The pattern's last component may hold '*' and '?' ("*.*"
// matches every name, letter case is ignored). Plain files are always found;
// hidden, system and folder entries only when the search attributes name them;
// volume labels never. Entries come in name order.
struct dos_find {
  char name[256] = {};
  unsigned attrib = 0;
  uint32_t size = 0;
  uint16_t wr_time = 0, wr_date = 0;  // DOS packed time and date
  // search state
  char dir[kDosMaxPath * 2 + 2] = {};
  char pattern[256] = {};
  unsigned search = 0;
  int next = 0;
  int top = 0;
  char tag[4] = {};  // left to the caller (the drive map marks its searches here)
};
// 0 found (the record holds the entry); 2 no such file; 3 path not found;
// 18 no more files.
int dos_findfirst(const char* pattern, unsigned attrib, dos_find* f);
int dos_findnext(dos_find* f);

// Free space of drive 1..26 (A: .. Z:; 0 = current) as DOS reports it:
// clusters of 8 sectors of 512 bytes, at most 2 GB. 0 filled; 15 invalid drive
// (no folder for it; C: always exists).
struct dos_diskfree {
  uint32_t total_clusters = 0;
  uint32_t avail_clusters = 0;
  uint32_t sectors_per_cluster = 0;
  uint32_t bytes_per_sector = 0;
};
int dos_getdfree(int drive, dos_diskfree* out);

// The command interpreter, without a shell: the words of the line (blanks
// separate, "..." groups) are an argument vector; "type FILE" prints the file to
// standard output; another program is found on PATH (never in the current
// folder unless the word names the file: "./x", an absolute path or a DOS drive
// path) and started with posix_spawn; its arguments that are DOS drive paths
// ("c:\\x.txt") are passed as the host files they map to. Result: the
// program's exit code; -1 when it cannot be found or started; 1 when "type"
// finds no file.
int dos_system(const char* cmdline);
// The same with an argument vector (argv[argc] need not be null).
int dos_spawn(int argc, const char* const* argv);

// ---------------------------------------------------------------- DOS console library
// Over text memory at 0xB8000, page 0. Positions are 1-based and relative to
// the window, as in the DOS library.
struct cio_textinfo {
  int winleft, wintop, winright, winbottom;  // absolute, 1-based
  int attribute, normattr;
  int currmode;  // 3 or 64
  int screenheight, screenwidth;
  int curx, cury;  // window-relative, 1-based
};
// 3 (80 x 25) or 64 (80 x 50); any other value is taken as 3. Clears the
// screen, window = whole screen, attribute 7.
void cio_textmode(int mode);
// 0 done; 1 refused (does not fit the screen), the old window kept.
int cio_window(int left, int top, int right, int bottom);
void cio_gotoxy(int x, int y);  // ignored outside the window
int cio_wherex();
int cio_wherey();
void cio_textcolor(int c);       // low four bits and blink bit
void cio_textbackground(int c);  // 0..7
void cio_textattr(int a);
void cio_gettextinfo(cio_textinfo* ti);
void cio_clrscr();
void cio_clreol();
void cio_insline();
void cio_delline();
// Direct console output: wraps at the window's right edge and scrolls inside
// it; '\n' moves down (same column), '\r' to column 1, '\b' one back, '\a' beeps.
int cio_putch(int c);          // returns c
int cio_cputs(const char* s);  // returns the last character written, or 0
int cio_cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));  // characters written
int cio_vcprintf(const char* fmt, va_list ap);
// Rectangles of cells (character, attribute), absolute 1-based screen
// coordinates. 0 done; 1 refused (outside the screen or inverted).
int cio_gettext(int left, int top, int right, int bottom, void* dest);
int cio_puttext(int left, int top, int right, int bottom, const void* src);
// 0 no cursor, 1 solid block, 2 normal underline.
void cio_setcursortype(int type);
// Keys from the BIOS keyboard queue: getch waits (an extended key gives 0, then
// its scan code); kbhit: 1 a key is waiting, 0 none.
int cio_getch();
int cio_kbhit();
// Speaker and delay: delay(ms) sleeps while interrupts are served (real clock);
// on the manual clock it is only recorded.
void cio_sound(unsigned hz);
void cio_nosound();
void cio_delay(unsigned ms);

// ---------------------------------------------------------------- host terminal
// The person's terminal; only lib/platform knows it. Attaches it: at a terminal
// the text screen is drawn there and typed keys become scan codes; standard
// input that is not a terminal gives its bytes as keys. Programs call it once
// before anything else; tests never do. Restores on exit.
void pc_host_start();
// 1 when con_print's text is to be copied to standard output as plain text
// (a started program whose standard output is not a terminal), else 0.
int pc_host_headless();
// One pass of a key wait: like pc_idle, but once standard input has ended the
// wait is answered with ESC.
void pc_host_keywait();
// Puts the terminal back as it was (also run at exit and on fatal signals).
void pc_host_restore();
// Stops the window (texture, renderer, window, the video subsystem). The shutdown
// does it first, and every road out before exit: the graphics driver must be gone
// before the exit handlers run, and nothing draws to the window from them.
void pc_host_windowstop();
// exit(status), the window stopped first: the library's way to end the program.
[[noreturn]] void pc_exit(int status);

// ---------------------------------------------------------------- host terminal hooks
// Called when a key queue is empty and someone tests or waits for a key, and
// from pc_idle. why: 0 service, 1 idle/wait, 2 key test, 3 a key read waits on
// an empty BIOS queue (INT 16h AH=00h/10h, cio_getch). Never re-entered; it may
// push keys (pc_kbc_push delivers to vector 9 at once when interrupts allow).
using pc_pumpfn = void (*)(int why);
void pc_set_input_pump(pc_pumpfn fn);
// Keyboard controller: one scan code; each raises IRQ 1 in turn.
void pc_kbc_push(uint8_t scancode);
// BIOS keyboard queue (INT 16h): scan code << 8 | character. 0 queued; 1 full.
int pc_bios_pushkey(uint16_t key);
// 1 when the BIOS keyboard queue holds a key / the KBC queue holds a byte.
int pc_bios_keywaiting();
int pc_kbc_waiting();
// 1 when vector 9 is not the BIOS stand-in's (a keyboard driver is installed).
int pc_kbd_hooked();
// Text screen as the adapter shows it: 1 when text memory, the cursor, the
// page or the mode changed since the last call (and clears the flag).
int pc_text_dirty_take();
struct pc_textview {
  int mode = 3, cols = 80, rows = 25, page = 0;
  int curcol = 0, currow = 0;  // 0-based, on the shown page
  int cursortype = 2;          // 0 none, 1 block, 2 underline
};
pc_textview pc_text_view();
// Cell (character | attribute << 8) of the shown page; 0 outside.
uint16_t pc_text_cell(int col, int row);
// Called at the start of every console-library call that writes the screen or
// moves the cursor, and of every INT 10h call, so the terminal view can put
// flushed standard output on the screen first. Never re-entered.
using pc_conoutfn = void (*)();
void pc_set_conout_hook(pc_conoutfn fn);
// Called with 0 before another program is started and 1 after it ended, so the
// terminal can be put back in between.
using pc_suspendfn = void (*)(int resumed);
void pc_set_suspend_hook(pc_suspendfn fn);

// Text the library's print routine draws in a graphics mode: a view that
// cannot show the pixels (the terminal) shows it as plain lines.
void pc_screen_text(const char* text);

// ---------------------------------------------------------------- whole machine
// All devices, memory, vectors, queues, clocks and figures to power-on; real
// clock; hooks (pump, console output, suspend) and test settings cleared.
void pc_reset();
