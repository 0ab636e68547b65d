// Port dispatch to the devices, the ports without one, and the port log.
#include <cstring>

#include "pc_internal.h"
#include "platform_test.h"

// Ports without a device keep the last byte written, stored inverted so that
// the table starts as all 0xFF without a fill that touches its every page.
struct pc_portrec {
  std::array<uint8_t, 65536> plain{};
  bool written = false;
  std::array<pc_portio, kPcPortLogSize> log{};
  int logstart = 0;
  int logcount = 0;
};
static pc_portrec pcports;

void pc_port_reset() {
  if (pcports.written) pcports.plain.fill(0);
  pcports.written = false;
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

static void pc_port_write(uint16_t port, uint8_t v) {
  if (pc_vga_write(port, v) || pc_dma_write(port, v) || pc_sb_write(port, v)) return;
  if (pc_pic_write(port, v) || pc_pit_write(port, v)) return;
  pcports.plain[port] = static_cast<uint8_t>(v ^ 0xFF);
  pcports.written = true;
}

static uint8_t pc_port_read(uint16_t port) {
  uint8_t dev = 0;
  if (pc_vga_read(port, &dev) || pc_dma_read(port, &dev) || pc_sb_read(port, &dev)) return dev;
  if (pc_pic_read(port, &dev) || pc_pit_read(port, &dev) || pc_kbc_read(port, &dev) ||
      pc_uart_read(port, &dev))
    return dev;
  return pc_port_latches(port) ? static_cast<uint8_t>(pcports.plain[port] ^ 0xFF) : 0xFF;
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
