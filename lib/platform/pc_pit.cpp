// The 8253 timer's channel 0 (the divisor) and the clock its ticks come from.
#include <time.h>

#include "pc_internal.h"
#include "platform_test.h"

uint64_t pc_now_ns() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// The timer's clock: read on every platform call, so it is the cheap coarse one
// (a few milliseconds fine, against a tick of 55).
uint64_t pc_tick_ns() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Time from base_ns at which tick number n falls due.
static uint64_t pc_tick_at(uint64_t n) {
  unsigned __int128 t = static_cast<unsigned __int128>(n) * pcm.pit.divisor * 1000000000u;
  return pcm.clock.base_ns + static_cast<uint64_t>((t + kPcPitHz - 1) / kPcPitHz);
}

void pc_clock_rebase() {
  pcm.clock.base_ns = pc_tick_ns();
  pcm.clock.ticks_done = 0;
  pcm.clock.next_ns = pc_tick_at(1);
}

bool pc_pit_write(uint16_t port, uint8_t v) {
  switch (port) {
    case 0x43:
      // Channel 0 with low-then-high access starts a divisor load; others are ignored.
      if ((v & 0xC0) == 0 && (v & 0x30) == 0x30) pcm.pit.phase = 1;
      return true;
    case 0x40:
      if (pcm.pit.phase == 1) {
        pcm.pit.low = v;
        pcm.pit.phase = 2;
      } else if (pcm.pit.phase == 2) {
        uint32_t d = static_cast<uint32_t>(pcm.pit.low) | (static_cast<uint32_t>(v) << 8);
        pcm.pit.divisor = d ? d : 65536;
        pcm.pit.phase = 1;
        pc_clock_rebase();
      }
      return true;
    default:
      return false;
  }
}

bool pc_pit_read(uint16_t port, uint8_t* v) {
  if (port != 0x40) return false;
  *v = 0;
  return true;
}

void pc_pit_due(uint64_t now) {
  if (pcm.clock.manual || now < pcm.clock.next_ns) return;
  unsigned __int128 elapsed = now > pcm.clock.base_ns ? now - pcm.clock.base_ns : 0;
  uint64_t due = static_cast<uint64_t>(elapsed * kPcPitHz /
                                       (static_cast<unsigned __int128>(pcm.pit.divisor) * 1000000000u));
  if (due > pcm.clock.ticks_done) {
    pcm.clock.ticks_done = due;  // ticks missed while one is pending are lost, as on the PC
    if (!(pcm.pic.irr & 1)) pc_irq_request(0);
  }
  pcm.clock.next_ns = pc_tick_at(pcm.clock.ticks_done + 1);
}

// ---------------------------------------------------------------- test side

void pc_clock_manual(bool on) {
  pcm.clock.manual = on;
  pcm.clock.idlespins = 0;
  pc_clock_rebase();
}

void pc_tick() {
  pc_irq_request(0);
  pc_service();
}

void pc_clock_idletick(bool on) { pcm.clock.idletick = on; }
uint32_t pc_timer_divisor() { return pcm.pit.divisor; }
uint32_t pc_timer_raised() { return pcm.pit.raised; }
