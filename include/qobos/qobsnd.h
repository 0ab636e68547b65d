// Sound Blaster player: 8-bit mono files streamed by DMA channel 1, and the card's primitives.
#pragma once
#include <cstdint>

constexpr int kSndChunk = 9216;             // bytes sent by one stream step
constexpr int kSndChunkBlock = 65536;       // the staging block's size
constexpr uint32_t kSndDosParas = 6400;     // conventional-memory block, 102400 bytes
constexpr int kSndMaxTransfer = 65536;      // one DMA transfer
constexpr long kSndMaxFile = 16l << 20;     // largest file qobsnd_play loads
constexpr int kSndResetTries = 1024;
constexpr int kSndDspTries = 65536;         // status reads before a DSP wait gives up

// The card's ports (fixed at base 220h).
struct sbports_rec {
  int32_t reset = 0x226;
  int32_t readdata = 0x22A;
  int32_t write = 0x22C;
  int32_t writestatus = 0x22C;  // bit 7 set: busy
  int32_t readstatus = 0x22E;   // bit 7 set: data; reading acknowledges the 8-bit interrupt
};
constexpr sbports_rec sbports{};

struct qobsnd_rec {
  int32_t width = 8;
  int32_t mode = 1;          // 0 off, 1 once, 2 loop, 4 keep
  int32_t rate = 22025;
  int32_t length = 0;
  int32_t position = 0;
  uint8_t* chunk = nullptr;  // kSndChunkBlock bytes, kept from play to play
  uint8_t* data = nullptr;   // the whole file
  int32_t busy = 0;
  int32_t waitlimit = 240;
  int32_t used = 0;          // 255 once a file was started
};
extern qobsnd_rec qobsnd;

// The conventional-memory block every transfer is played from.
struct dosbuf_rec {
  uint16_t segment = 0;
  uint16_t selector = 0;
  int32_t allocated = 0;  // 255 while held
};
extern dosbuf_rec dosbuf;

// The card's interrupt (IRQ 5, vector 0Dh) as it was before qobsnd_hook.
using qobsnd_vector = void (*)();
struct sbhook_rec {
  qobsnd_vector oldvec = nullptr;
  uint8_t oldmask = 0;
  int32_t hooked = 0;
};
extern sbhook_rec sbhook;

// Frees the blocks and sets the records to their defaults (no port is touched).
void qobsnd_resetstate();   // qobsnd_reset is the card reset

// mode := mode, then qobsnd_play. 0 started, 1 not.
int32_t qobsnd_playfile(const char* name, int32_t mode);
// Starts streaming a file from its first byte. 0 started; 1 not: file missing,
// empty or over kSndMaxFile (error buffer), no card or no memory (message file).
int32_t qobsnd_play(const char* name);
// One stream step: the next chunk, or the end of the file as the mode says.
void qobsnd_feed();
// The chunk completion: acknowledges the DSP, then qobsnd_feed.
void qobsnd_chunkirq();
// 0 when a stream step ran while it waited; -1 after more than waitlimit
// ticks of counter1, or at once when the task master's timer is not hooked or
// its handler is running (the emergency exit).
int32_t qobsnd_waitchunk();
// 1 while a stream's transfer is on the card (mode not 0).
int32_t qobsnd_running();
void qobsnd_stop();
void qobsnd_stopplay();
void qobsnd_setrate(int32_t rate);
// A whole file of at most 65535 bytes as one transfer. 1 playing; 0 no card
// or the transfer refused; -2 file over 65535 bytes; -1 empty or unreadable.
int32_t qobsnd_playblock(const char* name, int32_t rate);
// n bytes from dosbuf (held) at rate. 1 started; 0 refused (no dosbuf, n
// outside 1..65536, rate not above 0, no room inside one DMA page).
int32_t qobsnd_playbuf(const void* buf, int32_t rate, int32_t n);
// Programs DMA channel 1 and the DSP. 1 started; 0 refused (n outside
// 1..65536, rate not above 0, or the bytes cross a 64 KB page).
int32_t qobsnd_dmastart(uint32_t linear, int32_t n, int32_t rate);
// Largest minus smallest difference of consecutive 16-bit words; 0 with fewer
// than two words; -1 when the file cannot be opened.
int32_t qobsnd_deltaspread(const char* name);

// 1 a DSP answered the reset, 0 not.
int32_t qobsnd_reset();
int32_t qobsnd_resettry();
// 1 written; 0 the DSP stayed busy for kSndDspTries status reads.
int32_t qobsnd_dspwrite(uint8_t b);
// The byte; 0xFF when no data came within kSndDspTries status reads.
uint8_t qobsnd_dspread();
uint8_t qobsnd_readdata();
void qobsnd_speakeron();
void qobsnd_speakeroff();
void qobsnd_haltdma();
void qobsnd_continuedma();
void qobsnd_directout(uint8_t sample);
uint8_t qobsnd_directin();
int32_t qobsnd_dmapos(int32_t channel);
void qobsnd_dosalloc();
void qobsnd_dosfree();
void qobsnd_hook();
void qobsnd_unhook();
void qobsnd_irq();
void qobsnd_nop();
