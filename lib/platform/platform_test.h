// Platform stand-in, test side: manual clock, queues, read-back, figures and fault injection.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

// ---------------------------------------------------------------- clock
// Manual clock: no tick is ever due unless a test delivers one.
void pc_clock_manual(bool on);
// One timer IRQ: raised now and delivered at once when the flag, mask and
// in-service state let it through, otherwise left pending.
void pc_tick();
// Manual clock only: when on, every pc_idle makes one tick due, so waits on
// tick counters end after a known number of passes.
void pc_clock_idletick(bool on);
// Timer divisor in force (65536 for 0) and timer IRQs raised so far.
uint32_t pc_timer_divisor();
uint32_t pc_timer_raised();

// ---------------------------------------------------------------- interrupt state
// Controller read-back: mask (port 0x21), request and in-service bits.
uint8_t pc_pic_mask();
uint8_t pc_pic_irr();
uint8_t pc_pic_isr();
// Raise an IRQ line 0..7 now (as its device would) and deliver what may run.
void pc_irq_raise(int irq);
// Deepest handler nesting seen since reset, and the cap beyond which nothing
// more is delivered.
int pc_irq_maxdepth();
constexpr int kPcMaxIrqDepth = 16;

// ---------------------------------------------------------------- queues
// Scan codes (keyboard port, IRQ 1) and serial bytes (COM1: port 0x3F8, IRQ 4,
// irq 3 when set with pc_serial_irq; COM2: port 0x2F8, IRQ 3) are queued and
// handed over one at a time; one scan code is pc_kbc_push, one BIOS key
// pc_bios_pushkey (platform.h).
void pc_queue_scans(const std::vector<uint8_t>& codes);
void pc_queue_serial(uint8_t byte, int com = 1);
void pc_serial_irq(int irq);
int pc_queue_scan_count();
int pc_queue_serial_count();
// BIOS shift flags (INT 16h AH=02h), for tests that need a held Shift.
void pc_bios_setshift(uint8_t flags);

// ---------------------------------------------------------------- terminal keys
// The keys the terminal front end reads from a terminal's bytes (tty; piped
// bytes otherwise): modifiers held around each (1 Shift, 2 Alt, 4 Ctrl), its
// set-1 make code (0: the driver's layout has none) and the BIOS character.
struct pc_termkey {
  int mods, code, bios;
  bool operator==(const pc_termkey&) const = default;
};
std::vector<pc_termkey> pc_term_keys(const std::string& bytes, bool tty = true);

// ---------------------------------------------------------------- port log
struct pc_portio {
  uint16_t port;
  uint16_t value;
  uint8_t out;    // 1 write, 0 read
  uint8_t width;  // 1 byte, 2 word
};
constexpr int kPcPortLogSize = 4096;
// Oldest first, at most kPcPortLogSize accesses.
std::vector<pc_portio> pc_portlog();
// Only the writes to one port, oldest first (value of each).
std::vector<uint16_t> pc_portlog_writes(uint16_t port);
void pc_portlog_clear();

// ---------------------------------------------------------------- BIOS call log
// Every real-mode interrupt call (dpmi_realint) with the registers it was given.
struct pc_bioscall {
  int intno;
  uint32_t eax, ebx, ecx, edx;
};
constexpr int kPcBiosLogSize = 4096;
// Oldest first, at most kPcBiosLogSize calls.
std::vector<pc_bioscall> pc_bioslog();
// Only the calls of one interrupt with one AX (4F05h: the window moves).
std::vector<pc_bioscall> pc_bioslog_ax(int intno, uint16_t ax);
void pc_bioslog_clear();

// ---------------------------------------------------------------- memory and video read-back
// Copies of memory and video memory, unchecked against the clock (no service).
std::vector<uint8_t> pc_mem_read(uint32_t linear, uint32_t n);
void pc_mem_write(uint32_t linear, const std::vector<uint8_t>& bytes);
// The first n bytes of a presence area (empty when n is past its end), and a write there.
std::vector<uint8_t> pc_presence_read(int area, uint32_t n);
void pc_presence_write(int area, const std::vector<uint8_t>& bytes);
const uint8_t* pc_vram();  // kPcVideoMemSize bytes
uint8_t* pc_vram_mut();
// The part [lo, hi) of video memory that may hold non-zero bytes, which a mode
// set clears; 0, 0 when all of it is zero.
void pc_vram_extent(uint32_t* lo, uint32_t* hi);
// The row of page 0 as characters (attributes dropped), trailing blanks removed.
std::string pc_textrow(int row);
// The visible picture (pc_screen_rgb) as a vector; empty in a text mode.
std::vector<uint8_t> pc_screen_picture(int* width, int* height);
// Screenshots into dir from now on (nullptr or "" off), numbered from 0001 again.
void pc_screenshot_dir(const char* dir);
// One screenshot now: its number; 0 when off; -1 when it could not be written.
int pc_screenshot_take();
// VGA DAC entry (6-bit components), CRTC register, VESA window bank, display start.
void pc_dac_get(int index, uint8_t rgb[3]);
uint8_t pc_crtc_get(int reg);
int pc_vesa_bank();
void pc_display_start(int* x, int* y);
int pc_bios_page();
void pc_bios_cursor(int page, int* col, int* row);
int pc_cursor_type();
// Model bytes at F000:FFFE.
void pc_set_model(uint8_t model, uint8_t submodel);

// ---------------------------------------------------------------- BIOS and DOS answers
void pc_set_windows(uint8_t al);        // INT 2Fh AX=1600h answer
void pc_set_biosticks(uint32_t ticks);  // INT 1Ah tick count
void pc_set_rtc(int year, int month, int day, int hour, int minute, int second);

// ---------------------------------------------------------------- memory figures
// Free physical memory and largest free block, in bytes.
void pc_set_freemem(uint32_t physical, uint32_t largest);

// ---------------------------------------------------------------- disk
// Free space of every drive (and of the host folders) limited to bytes; writes
// through dos_fopen streams fail once that many bytes were written. -1: no limit.
void pc_set_freespace(long long bytes);
long long pc_freespace_left();

// Temporary files of the replace routine still registered.
int pc_tmpfiles_open();

// ---------------------------------------------------------------- fault injection
// The next n dos_fopen calls fail.
void pc_fail_opens(int n);
// Opens of this DOS path (mapped, so any spelling of it) fail for reading
// and/or writing. Cleared by pc_reset.
void pc_fail_path(const char* dospath, bool reads, bool writes);

// ---------------------------------------------------------------- console library record
int pc_speaker_hz();                // 0 when silent
int pc_beeps();                     // '\a' written by the console library
unsigned long pc_delay_total_ms();  // sum of cio_delay arguments

// ---------------------------------------------------------------- command runner
// When on, dos_system and dos_spawn only record their argument vectors and
// answer result.
void pc_runner_record(bool on, int result = 0);
std::vector<std::vector<std::string>> pc_runner_calls();

// ---------------------------------------------------------------- Sound Blaster
// Puts the card in or takes it out (power-on: in when QOBOS_SB=1).
void pc_sb_insert(bool present);
// Samples the DSP played (DMA and direct output), oldest first.
std::vector<uint8_t> pc_sb_output();
// Each DMA output the DSP started: bytes, time constant, linear address of the channel.
struct pc_sbxfer {
  uint32_t count;
  uint8_t tc;
  uint32_t linear;
};
std::vector<pc_sbxfer> pc_sb_transfers();
void pc_sb_clear();
int pc_sb_active();   // 1 while a DMA output plays
int pc_sb_speaker();  // 1 speaker on
