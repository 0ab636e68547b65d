// Port dispatch and its log: interrupt controller, timer, keyboard controller, COM1 and COM2; the VGA's are pc_vga's.
#include <cstring>

#include "pc_internal.h"
#include "platform_test.h"

// Ports without a device keep the last byte written.
struct pc_portrec {
  std::array<uint8_t, 65536> plain{};
  std::array<pc_portio, kPcPortLogSize> log{};
  int logstart = 0;
  int logcount = 0;
};
static pc_portrec pcports;

void pc_port_reset() {
  pcports.plain.fill(0xFF);
  pcports.logstart = 0;
  pcports.logcount = 0;
}

void pc_portlog_add(uint16_t port, uint16_t value, bool out, int width) {
  int at = (pcports.logstart + pcports.logcount) % kPcPortLogSize;
  pcports.log[at] = {port, value, static_cast<uint8_t>(out ? 1 : 0), static_cast<uint8_t>(width)};
  if (pcports.logcount < kPcPortLogSize)
    pcports.logcount++;
  else
    pcports.logstart = (pcports.logstart + 1) % kPcPortLogSize;
}

std::vector<pc_portio> pc_portlog() {
  std::vector<pc_portio> v;
  for (int i = 0; i < pcports.logcount; i++)
    v.push_back(pcports.log[(pcports.logstart + i) % kPcPortLogSize]);
  return v;
}

std::vector<uint16_t> pc_portlog_writes(uint16_t port) {
  std::vector<uint16_t> v;
  for (const pc_portio& a : pc_portlog())
    if (a.out && a.port == port) v.push_back(a.value);
  return v;
}

void pc_portlog_clear() {
  pcports.logstart = 0;
  pcports.logcount = 0;
}

// Registers of present devices that read back what was written (serial ports,
// speaker control, the rest of the VGA). Ports of absent devices (game port ...)
// read 0xFF, as an empty bus does.
static bool pc_port_latches(uint16_t port) {
  return (port >= 0x3F9 && port <= 0x3FF) || (port >= 0x2F8 && port <= 0x2FF) || port == 0x61 ||
         (port >= 0x3C0 && port <= 0x3CF) || port == 0x3B4 || port == 0x3B5;
}

// Non-specific end of interrupt: the highest-priority request in service ends.
static void pc_pic_eoi() {
  for (int i = 0; i < 8; i++)
    if (pcm.pic.isr & (1u << i)) {
      pcm.pic.isr = static_cast<uint8_t>(pcm.pic.isr & ~(1u << i));
      return;
    }
}

static void pc_port_write(uint16_t port, uint8_t v) {
  if (pc_vga_write(port, v) || pc_dma_write(port, v) || pc_sb_write(port, v)) return;
  switch (port) {
    case 0x20:
      if (v == 0x20)
        pc_pic_eoi();
      else if ((v & 0xF8) == 0x60)
        pcm.pic.isr = static_cast<uint8_t>(pcm.pic.isr & ~(1u << (v & 7)));  // specific EOI
      else if ((v & 0x18) == 0x08 && (v & 2))
        pcm.pic.readisr = v & 1;  // OCW3 read-register select
      return;
    case 0x21:
      pcm.pic.imr = v;
      return;
    case 0x43:
      // Channel 0 with low-then-high access starts a divisor load; others are ignored.
      if ((v & 0xC0) == 0 && (v & 0x30) == 0x30) pcm.pit.phase = 1;
      return;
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
      return;
    default:
      pcports.plain[port] = v;
      return;
  }
}

static uint8_t pc_port_read(uint16_t port) {
  uint8_t dev = 0;
  if (pc_vga_read(port, &dev) || pc_dma_read(port, &dev) || pc_sb_read(port, &dev)) return dev;
  switch (port) {
    case 0x20:
      return pcm.pic.readisr ? pcm.pic.isr : pcm.pic.irr;
    case 0x21:
      return pcm.pic.imr;
    case 0x40:
      return 0;
    case 0x60:
      return pcm.kbc.latch;
    case 0x64:
      return static_cast<uint8_t>(0x14 | ((pcm.pic.irr & 2) ? 1 : 0));
    case 0x3F8:
      return pcm.uart.latch;
    case 0x3FD:
      return static_cast<uint8_t>(0x60 | ((pcm.pic.irr & (1u << pcm.uart.irq)) ? 1 : 0));
    case 0x2F8:
      return pcm.uart2.latch;
    case 0x2FD:
      return static_cast<uint8_t>(0x60 | ((pcm.pic.irr & (1u << pcm.uart2.irq)) ? 1 : 0));
    default:
      return pc_port_latches(port) ? pcports.plain[port] : 0xFF;
  }
}

void pc_outb(uint16_t port, uint8_t v) {
  pc_service();
  pc_portlog_add(port, v, true, 1);
  pc_port_write(port, v);
}

uint8_t pc_inb(uint16_t port) {
  pc_service();
  uint8_t v = pc_port_read(port);
  pc_portlog_add(port, v, false, 1);
  return v;
}

void pc_outw(uint16_t port, uint16_t v) {
  pc_service();
  pc_portlog_add(port, v, true, 2);
  pc_port_write(port, static_cast<uint8_t>(v & 0xFF));
  pc_port_write(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(v >> 8));
}

uint16_t pc_inw(uint16_t port) {
  pc_service();
  uint16_t v =
      static_cast<uint16_t>(pc_port_read(port) | (pc_port_read(static_cast<uint16_t>(port + 1)) << 8));
  pc_portlog_add(port, v, false, 2);
  return v;
}
