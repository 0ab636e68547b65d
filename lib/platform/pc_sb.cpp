// Sound Blaster DSP at 220h: reset, commands, 8-bit single-cycle DMA output on channel 1 with IRQ 5,
// the capture of what it plays and the QOBOS_WAV file.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc_internal.h"
#include "platform_test.h"

constexpr uint16_t kSbBase = 0x220;
constexpr int kSbDmaChannel = 1;
constexpr int kSbIrq = 5;
constexpr int kSbReadQueueSize = 16;
constexpr size_t kSbCaptureMax = 16u << 20;  // bytes kept for read-back; the WAV file takes all

struct pc_sbrec {
  bool ready = false;  // the environment was read
  bool present = false;
  bool resetting = false;  // 1 written to the reset port
  std::array<uint8_t, kSbReadQueueSize> readq{};
  int readhead = 0, readcount = 0;
  uint8_t lastread = 0xFF;
  int command = -1;  // a command that still takes data bytes
  int args = 0;
  uint8_t arg[2] = {};
  uint8_t tc = 0;  // time constant
  bool speaker = false;
  // The DMA output in progress.
  bool active = false;
  bool halted = false;
  uint32_t left = 0;       // bytes still to play
  uint64_t budget_ns = 0;  // time owed to the transfer since the last sample
  bool irqline = false;    // raised and not yet acknowledged through 22Eh
  // The clock as last seen while playing.
  bool marked = false;
  uint64_t seen_ns = 0;
  uint32_t seen_ticks = 0;
  // Read-back and the WAV file.
  std::vector<uint8_t> out;
  std::vector<pc_sbxfer> xfers;
  std::string wavpath;
  FILE* wav = nullptr;
  uint32_t wavbytes = 0;
};
static pc_sbrec pcsb;

// The card's setting comes from the environment at the first access after power-on.
static void pc_sb_ready() {
  if (!pcsb.ready) pc_sb_reset();
}

static void pc_sb_wavclose() {
  if (pcsb.wav) fclose(pcsb.wav);
  pcsb.wav = nullptr;
  pcsb.wavbytes = 0;
}

void pc_sb_reset() {
  pc_sb_wavclose();
  pcsb = {};
  pcsb.ready = true;
  const char* sb = getenv("QOBOS_SB");
  pcsb.present = sb && strcmp(sb, "1") == 0;
  const char* wav = getenv("QOBOS_WAV");
  if (wav && *wav) pcsb.wavpath = wav;
}

static uint32_t pc_sb_rate(uint8_t tc) { return 1000000u / (256u - tc); }

static void pc_sb_le(uint8_t* p, uint32_t v, int n) {
  for (int i = 0; i < n; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 44-byte header of an 8-bit mono PCM file of n bytes at rate Hz.
static void pc_sb_wavheader(uint8_t h[44], uint32_t rate, uint32_t n) {
  memcpy(h, "RIFF", 4);
  pc_sb_le(h + 4, 36 + n, 4);
  memcpy(h + 8, "WAVEfmt ", 8);
  pc_sb_le(h + 16, 16, 4);
  pc_sb_le(h + 20, 1, 2);  // PCM
  pc_sb_le(h + 22, 1, 2);  // mono
  pc_sb_le(h + 24, rate, 4);
  pc_sb_le(h + 28, rate, 4);  // bytes a second
  pc_sb_le(h + 32, 1, 2);     // block align
  pc_sb_le(h + 34, 8, 2);     // bits
  memcpy(h + 36, "data", 4);
  pc_sb_le(h + 40, n, 4);
}

// The file takes the rate of the first sample it gets; its sizes are kept
// right after every batch, so an abrupt end leaves a readable file.
static void pc_sb_wavput(const uint8_t* p, size_t n) {
  if (pcsb.wavpath.empty() || n == 0) return;
  if (n > 0xFFFFFFFFu - 36u - pcsb.wavbytes) return;  // a WAV file ends at 4 GB
  if (!pcsb.wav) {
    pcsb.wav = fopen(pcsb.wavpath.c_str(), "wbe");  // not inherited by started programs
    if (!pcsb.wav) {
      fprintf(stderr, "QOBOS_WAV: cannot write %s\n", pcsb.wavpath.c_str());
      pcsb.wavpath.clear();
      return;
    }
    uint8_t h[44];
    pc_sb_wavheader(h, pc_sb_rate(pcsb.tc), 0);
    fwrite(h, 1, sizeof h, pcsb.wav);
  }
  fseek(pcsb.wav, 0, SEEK_END);
  fwrite(p, 1, n, pcsb.wav);
  pcsb.wavbytes += static_cast<uint32_t>(n);
  uint8_t sz[4];
  pc_sb_le(sz, 36 + pcsb.wavbytes, 4);
  fseek(pcsb.wav, 4, SEEK_SET);
  fwrite(sz, 1, 4, pcsb.wav);
  pc_sb_le(sz, pcsb.wavbytes, 4);
  fseek(pcsb.wav, 40, SEEK_SET);
  fwrite(sz, 1, 4, pcsb.wav);
  fflush(pcsb.wav);
}

static void pc_sb_emit(const uint8_t* p, size_t n) {
  size_t room = kSbCaptureMax - pcsb.out.size();
  pcsb.out.insert(pcsb.out.end(), p, p + (n < room ? n : room));
  pc_sb_wavput(p, n);
}

static void pc_sb_push(uint8_t v) {
  if (pcsb.readcount == kSbReadQueueSize) return;
  pcsb.readq[(pcsb.readhead + pcsb.readcount) % kSbReadQueueSize] = v;
  pcsb.readcount++;
}

// Starts the DSP's clock: the tick count, and the coarse host clock the
// platform calls pass in.
static void pc_sb_mark() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  pcsb.marked = true;
  pcsb.seen_ticks = pcm.pit.raised;
  pcsb.seen_ns = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Time since the last look: timer ticks on the manual clock, the platform
// call's clock reading (now) otherwise. A fresh mark counts nothing.
static uint64_t pc_sb_elapsed_ns(uint64_t now) {
  uint64_t d = 0;
  if (pcsb.marked) {
    if (pcm.clock.manual) {
      uint32_t ticks = pcm.pit.raised - pcsb.seen_ticks;
      d = static_cast<uint64_t>(ticks) * pcm.pit.divisor * 1000000000ull / kPcPitHz;
    } else if (now > pcsb.seen_ns) {
      d = now - pcsb.seen_ns;
    }
  }
  pcsb.marked = true;
  pcsb.seen_ticks = pcm.pit.raised;
  pcsb.seen_ns = now;
  return d;
}

// Plays what the time since the last call allows; at the end of the block the
// DSP raises IRQ 5, unless its last interrupt was never acknowledged.
void pc_sb_run(uint64_t now) {
  if (!pcsb.active || pcsb.halted) return;
  pcsb.budget_ns += pc_sb_elapsed_ns(now);
  uint64_t per = (256u - pcsb.tc) * 1000ull;
  uint8_t batch[4096];
  size_t n = 0;
  while (pcsb.left && pcsb.budget_ns >= per) {
    uint8_t b;
    if (!pc_dma_take(kSbDmaChannel, &b)) {
      pcsb.budget_ns = 0;  // no DMA request answered: the DSP waits
      break;
    }
    pcsb.budget_ns -= per;
    pcsb.left--;
    batch[n++] = b;
    if (n == sizeof batch) {
      pc_sb_emit(batch, n);
      n = 0;
    }
  }
  pc_sb_emit(batch, n);
  if (pcsb.left == 0) {
    pcsb.active = false;
    if (!pcsb.irqline) {
      pcsb.irqline = true;
      pc_irq_request(kSbIrq);
    }
  }
}

static void pc_sb_command(uint8_t cmd) {
  switch (cmd) {
    case 0xD0: pcsb.halted = true; break;
    case 0xD4:
      pcsb.halted = false;
      pc_sb_mark();  // the halted time does not count
      break;
    case 0xD1: pcsb.speaker = true; break;
    case 0xD3: pcsb.speaker = false; break;
    case 0x20: pc_sb_push(0x80); break;  // direct input: silence
    case 0xE1:  // version 2.01
      pc_sb_push(2);
      pc_sb_push(1);
      break;
    case 0x10:
    case 0x40:
      pcsb.command = cmd;
      pcsb.args = 1;
      break;
    case 0x14:
      pcsb.command = cmd;
      pcsb.args = 2;
      break;
    default: break;  // not a command of this card: ignored
  }
}

static void pc_sb_data(uint8_t v) {
  int have = (pcsb.command == 0x14 ? 2 : 1) - pcsb.args;
  pcsb.arg[have] = v;
  if (--pcsb.args) return;
  int cmd = pcsb.command;
  pcsb.command = -1;
  if (cmd == 0x10) {
    pc_sb_emit(&pcsb.arg[0], 1);
  } else if (cmd == 0x40) {
    pcsb.tc = pcsb.arg[0];
  } else if (cmd == 0x14) {
    uint32_t n = (pcsb.arg[0] | (pcsb.arg[1] << 8)) + 1u;
    pc_sb_mark();
    pcsb.active = true;
    pcsb.halted = false;
    pcsb.left = n;
    pcsb.budget_ns = 0;
    pcsb.xfers.push_back({n, pcsb.tc, pc_dma_linear(kSbDmaChannel)});
  }
}

bool pc_sb_write(uint16_t port, uint8_t v) {
  if (port < kSbBase || port > kSbBase + 0x0F) return false;
  pc_sb_ready();
  if (!pcsb.present) return true;
  if (port == kSbBase + 0x6) {
    if (v & 1) {
      pcsb.resetting = true;
    } else if (pcsb.resetting) {
      pcsb.resetting = false;
      pcsb.active = false;
      pcsb.halted = false;
      pcsb.command = -1;
      pcsb.speaker = false;
      pcsb.irqline = false;
      pcsb.readhead = pcsb.readcount = 0;
      pc_sb_push(0xAA);
    }
  } else if (port == kSbBase + 0xC) {
    if (pcsb.command >= 0)
      pc_sb_data(v);
    else
      pc_sb_command(v);
  }
  return true;
}

bool pc_sb_read(uint16_t port, uint8_t* v) {
  if (port < kSbBase || port > kSbBase + 0x0F) return false;
  *v = 0xFF;  // no card: an empty bus
  pc_sb_ready();
  if (!pcsb.present) return true;
  switch (port - kSbBase) {
    case 0xA:
      if (pcsb.readcount) {
        pcsb.lastread = pcsb.readq[pcsb.readhead];
        pcsb.readhead = (pcsb.readhead + 1) % kSbReadQueueSize;
        pcsb.readcount--;
      }
      *v = pcsb.lastread;
      break;
    case 0xC:
      *v = 0x7F;  // always ready for a byte
      break;
    case 0xE:
      pcsb.irqline = false;  // the 8-bit interrupt is acknowledged
      *v = pcsb.readcount ? 0xFF : 0x7F;
      break;
    default:
      break;
  }
  return true;
}

// ---------------------------------------------------------------- test side

void pc_sb_insert(bool present) {
  pc_sb_ready();
  pcsb.present = present;
}
std::vector<uint8_t> pc_sb_output() { return pcsb.out; }
std::vector<pc_sbxfer> pc_sb_transfers() { return pcsb.xfers; }
void pc_sb_clear() {
  pcsb.out.clear();
  pcsb.xfers.clear();
}
int pc_sb_active() { return pcsb.active && !pcsb.halted ? 1 : 0; }
int pc_sb_speaker() { return pcsb.speaker ? 1 : 0; }
