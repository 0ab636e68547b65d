// The keyboard controller: the data port, its status and the queue of scan codes behind it.
#include "pc_internal.h"
#include "platform_test.h"

bool pc_kbc_read(uint16_t port, uint8_t* v) {
  switch (port) {
    case 0x60:
      *v = pcm.kbc.latch;
      return true;
    // Bit 0 follows the IRQ 1 request, which pc_dispatch clears before it calls the handler, so a
    // handler normally reads 0x14 here, not 0x15.
    case 0x64:
      *v = static_cast<uint8_t>(0x14 | ((pcm.pic.irr & 2) ? 1 : 0));
      return true;
    default:
      return false;
  }
}

void pc_kbc_due(uint8_t busy) {
  if (pcm.kbc.queue.count && !(busy & 2)) {
    pcm.kbc.latch = pc_q_pop(pcm.kbc.queue);
    pc_screenshot_keytaken();
    pc_irq_request(1);
  }
}

void pc_kbc_push(uint8_t scancode) {
  if (pc_q_push(pcm.kbc.queue, scancode)) pc_event();
  pc_service();
}

int pc_kbc_waiting() { return pcm.kbc.queue.count > 0 || (pcm.pic.irr & 2) ? 1 : 0; }

// All codes are queued before the first interrupt is served; those that find the queue full are
// dropped without an event.
void pc_queue_scans(const std::vector<uint8_t>& codes) {
  for (uint8_t c : codes)
    if (pc_q_push(pcm.kbc.queue, c)) pc_event();
  pc_service();
}

int pc_queue_scan_count() { return pcm.kbc.queue.count; }
