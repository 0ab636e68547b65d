// The 8237 DMA controller (channels 0-3, byte transfers) and its page registers.
#include "pc_internal.h"
#include "platform_test.h"

constexpr int kPcDmaChannels = 4;

// Per channel: base and current address and count, page, mode, mask.
struct pc_dmachan {
  uint16_t baseaddr = 0, basecount = 0;
  uint16_t addr = 0, count = 0;
  uint8_t page = 0;
  uint8_t mode = 0;
  bool masked = true;
  bool done = false;  // terminal count reached, no auto-initialisation
};

struct pc_dmarec {
  std::array<pc_dmachan, kPcDmaChannels> ch{};
  bool highbyte = false;  // the byte flip-flop
  uint8_t status = 0;     // terminal-count bits 0-3, cleared when read
};
static pc_dmarec pcdma;

void pc_dma_reset() { pcdma = {}; }

// Page register port of each channel.
static int pc_dma_pagechan(uint16_t port) {
  switch (port) {
    case 0x87: return 0;
    case 0x83: return 1;
    case 0x81: return 2;
    case 0x82: return 3;
    default: return -1;
  }
}

bool pc_dma_write(uint16_t port, uint8_t v) {
  int pch = pc_dma_pagechan(port);
  if (pch >= 0) {
    pcdma.ch[pch].page = v;
    return true;
  }
  if (port > 0x0F) return false;
  if (port < 8) {
    pc_dmachan& c = pcdma.ch[port >> 1];
    uint16_t* base = (port & 1) ? &c.basecount : &c.baseaddr;
    if (pcdma.highbyte)
      *base = static_cast<uint16_t>((*base & 0x00FF) | (v << 8));
    else
      *base = static_cast<uint16_t>((*base & 0xFF00) | v);
    pcdma.highbyte = !pcdma.highbyte;
    // Writing the base register loads the current one too.
    if (port & 1)
      c.count = c.basecount;
    else
      c.addr = c.baseaddr;
    c.done = false;
    return true;
  }
  switch (port) {
    case 0x0A:
      pcdma.ch[v & 3].masked = (v & 4) != 0;
      break;
    case 0x0B:
      pcdma.ch[v & 3].mode = v;
      break;
    case 0x0C:
      pcdma.highbyte = false;
      break;
    case 0x0D:  // master clear
      for (pc_dmachan& c : pcdma.ch) c.masked = true;
      pcdma.highbyte = false;
      pcdma.status = 0;
      break;
    case 0x0E:
      for (pc_dmachan& c : pcdma.ch) c.masked = false;
      break;
    case 0x0F:
      for (int i = 0; i < kPcDmaChannels; i++) pcdma.ch[i].masked = (v >> i) & 1;
      break;
    default:
      break;
  }
  return true;
}

bool pc_dma_read(uint16_t port, uint8_t* v) {
  int pch = pc_dma_pagechan(port);
  if (pch >= 0) {
    *v = pcdma.ch[pch].page;
    return true;
  }
  if (port > 0x0F) return false;
  if (port < 8) {
    const pc_dmachan& c = pcdma.ch[port >> 1];
    uint16_t cur = (port & 1) ? c.count : c.addr;
    *v = static_cast<uint8_t>(pcdma.highbyte ? cur >> 8 : cur & 0xFF);
    pcdma.highbyte = !pcdma.highbyte;
    return true;
  }
  if (port == 0x08) {
    *v = pcdma.status;
    pcdma.status = 0;
    return true;
  }
  *v = 0xFF;
  return true;
}

// One byte of a memory-to-device transfer. The address wraps inside its 64 KB
// page, as the controller's 16-bit address register does; the page register
// never advances.
bool pc_dma_take(int channel, uint8_t* byte) {
  if (channel < 0 || channel >= kPcDmaChannels) return false;
  pc_dmachan& c = pcdma.ch[channel];
  if (c.masked || c.done || (c.mode & 0x0C) != 0x08) return false;
  uint32_t linear = (static_cast<uint32_t>(c.page) << 16) | c.addr;
  *byte = linear < kPcMemSize ? pc_mem_ram()[linear] : 0xFF;
  c.addr = static_cast<uint16_t>((c.mode & 0x20) ? c.addr - 1 : c.addr + 1);
  if (c.count-- == 0) {
    pcdma.status = static_cast<uint8_t>(pcdma.status | (1u << channel));
    if (c.mode & 0x10) {
      c.addr = c.baseaddr;
      c.count = c.basecount;
    } else {
      c.done = true;
    }
  }
  return true;
}

uint32_t pc_dma_linear(int channel) {
  if (channel < 0 || channel >= kPcDmaChannels) return 0;
  const pc_dmachan& c = pcdma.ch[channel];
  return (static_cast<uint32_t>(c.page) << 16) | c.addr;
}
