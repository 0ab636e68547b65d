// Interrupt delivery at call boundaries, the host hooks and the whole-machine reset.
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

void pc_event() {
  pcm.irq.events++;
  pcm.clock.idlespins = 0;
}

// A device hands over its next byte only when its line is neither requested
// nor in service, so each byte gets its own interrupt and stays readable until then.
// now: the timer clock as the platform call read it, 0 on the manual clock.
static void pc_raise_due(uint64_t now) {
  pc_sb_run(now);
  pc_pit_due(now);
  uint8_t busy = pcm.pic.irr | pcm.pic.isr;
  pc_kbc_due(busy);
  pc_uart_due(busy);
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

int pc_text_dirty_take() {
  bool d = pcm.host.textdirty;
  pcm.host.textdirty = false;
  return d ? 1 : 0;
}

int pc_irq_maxdepth() { return pcm.irq.maxdepth; }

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
