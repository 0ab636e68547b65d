// The 8259 interrupt controller: mask, requests, in service, end of interrupt.
#include "pc_internal.h"
#include "platform_test.h"

void pc_irq_request(int irq) {
  if (irq < 0 || irq > 7) return;
  pcm.pic.irr = static_cast<uint8_t>(pcm.pic.irr | (1u << irq));
  // Counted even when the request bit was already set: two ticks before delivery give one
  // interrupt but move the manual clock on by two.
  if (irq == 0) pcm.pit.raised++;
}

// Non-specific end of interrupt: the highest-priority request in service ends.
static void pc_pic_eoi() {
  for (int i = 0; i < 8; i++)
    if (pcm.pic.isr & (1u << i)) {
      pcm.pic.isr = static_cast<uint8_t>(pcm.pic.isr & ~(1u << i));
      return;
    }
}

bool pc_pic_write(uint16_t port, uint8_t v) {
  switch (port) {
    case 0x20:
      // For example, 0x61 ends IRQ 1 alone, 0x0B makes reads of port 0x20 return the in-service
      // bits and 0x0A the requests.
      if (v == 0x20)
        pc_pic_eoi();
      else if ((v & 0xF8) == 0x60)
        pcm.pic.isr = static_cast<uint8_t>(pcm.pic.isr & ~(1u << (v & 7)));  // specific EOI
      else if ((v & 0x18) == 0x08 && (v & 2))
        pcm.pic.readisr = v & 1;  // OCW3 read-register select
      return true;
    case 0x21:
      // Requests stay pending under the mask, so one made while masked is delivered after its bit
      // is cleared.
      pcm.pic.imr = v;
      return true;
    default:
      return false;
  }
}

bool pc_pic_read(uint16_t port, uint8_t* v) {
  switch (port) {
    case 0x20:
      *v = pcm.pic.readisr ? pcm.pic.isr : pcm.pic.irr;
      return true;
    case 0x21:
      *v = pcm.pic.imr;
      return true;
    default:
      return false;
  }
}

int pc_pic_next() {
  if (!(pcm.pic.irr & ~pcm.pic.imr)) return -1;  // the common case: nothing requested
  for (int i = 0; i < 8; i++) {
    uint8_t bit = static_cast<uint8_t>(1u << i);
    // Tested before the request, so a line in service holds back itself and all lower ones: with
    // IRQ 4 in service, IRQ 1 passes but IRQ 5 waits.
    if (pcm.pic.isr & bit) return -1;
    if ((pcm.pic.irr & bit) && !(pcm.pic.imr & bit)) return i;
  }
  return -1;
}

uint8_t pc_pic_mask() { return pcm.pic.imr; }
uint8_t pc_pic_irr() { return pcm.pic.irr; }
uint8_t pc_pic_isr() { return pcm.pic.isr; }

void pc_irq_raise(int irq) {
  pc_irq_request(irq);
  pc_service();
}
