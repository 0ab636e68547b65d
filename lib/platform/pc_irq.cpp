// Interrupt delivery at call boundaries, the timer clock, the device queues and the whole-machine reset.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "pc_internal.h"
#include "platform_test.h"

pcmachine pcm;

// Idle passes on the manual clock with nothing happening before a wait is
// taken to be endless (a test that forgot to queue a key or a tick).
constexpr long kPcIdleHangLimit = 20000000;
constexpr uint64_t kPcPumpGapNs = 1000000;  // real clock: pump from service at most once a millisecond

uint64_t pc_now_ns() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// The timer's clock: read on every platform call, so it is the cheap coarse one
// (a few milliseconds fine, against a tick of 55).
static uint64_t pc_tick_ns() {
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

void pc_event() {
  pcm.irq.events++;
  pcm.clock.idlespins = 0;
}

void pc_irq_request(int irq) {
  if (irq < 0 || irq > 7) return;
  pcm.pic.irr = static_cast<uint8_t>(pcm.pic.irr | (1u << irq));
  if (irq == 0) pcm.pit.raised++;
}

template <int N>
static bool pc_q_push(pc_bytequeue<N>& q, uint8_t b) {
  if (q.count == N) return false;
  q.q[(q.head + q.count) % N] = b;
  q.count++;
  return true;
}

template <int N>
static uint8_t pc_q_pop(pc_bytequeue<N>& q) {
  uint8_t b = q.q[q.head];
  q.head = (q.head + 1) % N;
  q.count--;
  return b;
}

// A device hands over its next byte only when its line is neither requested
// nor in service, so each byte gets its own interrupt and stays readable until then.
// now: the timer clock as the platform call read it, 0 on the manual clock.
static void pc_raise_due(uint64_t now) {
  pc_sb_run(now);
  if (!pcm.clock.manual && now >= pcm.clock.next_ns) {
    unsigned __int128 elapsed = now > pcm.clock.base_ns ? now - pcm.clock.base_ns : 0;
    uint64_t due = static_cast<uint64_t>(elapsed * kPcPitHz /
                                         (static_cast<unsigned __int128>(pcm.pit.divisor) * 1000000000u));
    if (due > pcm.clock.ticks_done) {
      pcm.clock.ticks_done = due;  // ticks missed while one is pending are lost, as on the PC
      if (!(pcm.pic.irr & 1)) pc_irq_request(0);
    }
    pcm.clock.next_ns = pc_tick_at(pcm.clock.ticks_done + 1);
  }
  uint8_t busy = pcm.pic.irr | pcm.pic.isr;
  if (pcm.kbc.queue.count && !(busy & 2)) {
    pcm.kbc.latch = pc_q_pop(pcm.kbc.queue);
    pc_screenshot_keytaken();
    pc_irq_request(1);
  }
  for (pc_uartrec* u : {&pcm.uart, &pcm.uart2}) {
    uint8_t sbit = static_cast<uint8_t>(1u << u->irq);
    if (u->queue.count && !(busy & sbit)) {
      u->latch = pc_q_pop(u->queue);
      pc_irq_request(u->irq);
      busy |= sbit;
    }
  }
}

// The highest-priority request that the mask and the requests in service let through.
static int pc_pic_next() {
  if (!(pcm.pic.irr & ~pcm.pic.imr)) return -1;  // the common case: nothing requested
  for (int i = 0; i < 8; i++) {
    uint8_t bit = static_cast<uint8_t>(1u << i);
    if (pcm.pic.isr & bit) return -1;
    if ((pcm.pic.irr & bit) && !(pcm.pic.imr & bit)) return i;
  }
  return -1;
}

// Devices refill their lines after every handler, so one service can deliver a
// whole queue when each handler acknowledges.
static void pc_dispatch(uint64_t now) {
  for (;;) {
    pc_raise_due(now);
    if (!pcm.irq.vif || pcm.irq.depth >= kPcMaxIrqDepth) return;
    int irq = pc_pic_next();
    if (irq < 0) return;
    uint8_t bit = static_cast<uint8_t>(1u << irq);
    pcm.pic.irr = static_cast<uint8_t>(pcm.pic.irr & ~bit);
    pcm.pic.isr = static_cast<uint8_t>(pcm.pic.isr | bit);
    // Copied first: the handler may install another one at its own vector.
    pc_handler h = pcm.irq.vec[8 + irq];
    int depth = pcm.irq.depth;
    pcm.irq.vif = false;  // interrupt gate
    pcm.irq.depth = depth + 1;
    if (pcm.irq.depth > pcm.irq.maxdepth) pcm.irq.maxdepth = pcm.irq.depth;
    pc_event();
    if (h) h();
    pcm.irq.depth = depth;  // set, not counted down: a handler may have reset the machine
    pcm.irq.vif = true;     // the return restores the flag, which was set
  }
}

void pc_pump(int why) {
  if (!pcm.host.pump || pcm.host.inpump) return;
  pcm.host.inpump = true;
  pcm.host.pump(why);
  pcm.host.inpump = false;
}

// The clock is read once a call; a pump or a handler that runs long is seen by the next call.
void pc_service() {
  uint64_t now = pcm.clock.manual ? 0 : pc_tick_ns();
  if (!pcm.clock.manual && pcm.host.pump && pcm.irq.depth == 0 && !pcm.kbc.queue.count &&
      !pc_bios_keywaiting()) {
    if (now - pcm.clock.lastpump_ns >= kPcPumpGapNs) {
      pcm.clock.lastpump_ns = now;
      pc_pump(0);
    }
  }
  pc_dispatch(now);
}

void pc_idle() {
  uint64_t before = pcm.irq.events;
  if (pcm.clock.manual && pcm.clock.idletick) pc_irq_request(0);
  pc_pump(1);
  pc_service();
  if (pcm.irq.events != before) return;
  if (!pcm.clock.manual) {
    // Nothing happened: sleep a millisecond, short against a tick, so waits neither spin nor lag.
    struct timespec ts = {0, 1000000};
    nanosleep(&ts, nullptr);
    return;
  }
  if (++pcm.clock.idlespins > kPcIdleHangLimit) {
    fprintf(stderr, "pc_idle: a wait on the manual clock got no tick and no key\n");
    abort();
  }
}

// ---------------------------------------------------------------- host hooks

void pc_set_input_pump(pc_pumpfn fn) { pcm.host.pump = fn; }
void pc_set_suspend_hook(pc_suspendfn fn) { pcm.host.suspend = fn; }
void pc_set_conout_hook(pc_conoutfn fn) { pcm.host.conout = fn; }

void pc_conout() {
  if (!pcm.host.conout || pcm.host.inconout) return;
  pcm.host.inconout = true;
  pcm.host.conout();
  pcm.host.inconout = false;
}

void pc_kbc_push(uint8_t scancode) {
  if (pc_q_push(pcm.kbc.queue, scancode)) pc_event();
  pc_service();
}

int pc_kbc_waiting() { return pcm.kbc.queue.count > 0 || (pcm.pic.irr & 2) ? 1 : 0; }

int pc_text_dirty_take() {
  bool d = pcm.host.textdirty;
  pcm.host.textdirty = false;
  return d ? 1 : 0;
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
uint8_t pc_pic_mask() { return pcm.pic.imr; }
uint8_t pc_pic_irr() { return pcm.pic.irr; }
uint8_t pc_pic_isr() { return pcm.pic.isr; }

void pc_irq_raise(int irq) {
  pc_irq_request(irq);
  pc_service();
}

int pc_irq_maxdepth() { return pcm.irq.maxdepth; }

void pc_queue_scans(const std::vector<uint8_t>& codes) {
  for (uint8_t c : codes)
    if (pc_q_push(pcm.kbc.queue, c)) pc_event();
  pc_service();
}

void pc_serial_push(int com, uint8_t byte) {
  if (pc_q_push(com == 2 ? pcm.uart2.queue : pcm.uart.queue, byte)) pc_event();
  pc_service();
}

void pc_queue_serial(uint8_t byte, int com) { pc_serial_push(com, byte); }

void pc_serial_irq(int irq) { pcm.uart.irq = irq == 3 ? 3 : 4; }
int pc_queue_scan_count() { return pcm.kbc.queue.count; }
int pc_queue_serial_count() { return pcm.uart.queue.count + pcm.uart2.queue.count; }

// ---------------------------------------------------------------- reset

// The devices and the plain records; the file layer's containers are left out,
// so this can run before other files' statics are made.
static void pc_reset_machine() {
  pcm = {};
  pc_mem_reset();
  pc_port_reset();
  pc_clock_rebase();
  pcm.clock.lastpump_ns = 0;
  bios_reset();
  bios_install_vectors();
  dpmi_reset();
  cio_reset();
  pc_dma_reset();
}

void pc_reset() {
  pc_reset_machine();
  dos_reset();
  dos_exec_reset();
  pc_sb_reset();
}

// Power-on state before anyone calls pc_reset.
static struct pc_poweron {
  pc_poweron() { pc_reset_machine(); }
} pcpoweron;
