// The serial ports COM1 and COM2: data and line status, each with the queue of bytes arriving on it.
#include "pc_internal.h"
#include "platform_test.h"

static uint8_t pc_uart_linestatus(const pc_uartrec& u) {
  return static_cast<uint8_t>(0x60 | ((pcm.pic.irr & (1u << u.irq)) ? 1 : 0));
}

// Writes to the serial ports are kept by the port latches.
bool pc_uart_read(uint16_t port, uint8_t* v) {
  switch (port) {
    case 0x3F8:
      *v = pcm.uart.latch;
      return true;
    case 0x3FD:
      *v = pc_uart_linestatus(pcm.uart);
      return true;
    case 0x2F8:
      *v = pcm.uart2.latch;
      return true;
    case 0x2FD:
      *v = pc_uart_linestatus(pcm.uart2);
      return true;
    default:
      return false;
  }
}

void pc_uart_due(uint8_t busy) {
  for (pc_uartrec* u : {&pcm.uart, &pcm.uart2}) {
    uint8_t sbit = static_cast<uint8_t>(1u << u->irq);
    if (u->queue.count && !(busy & sbit)) {
      u->latch = pc_q_pop(u->queue);
      pc_irq_request(u->irq);
      busy |= sbit;
    }
  }
}

void pc_serial_push(int com, uint8_t byte) {
  if (pc_q_push(com == 2 ? pcm.uart2.queue : pcm.uart.queue, byte)) pc_event();
  pc_service();
}

void pc_queue_serial(uint8_t byte, int com) { pc_serial_push(com, byte); }

void pc_serial_irq(int irq) { pcm.uart.irq = irq == 3 ? 3 : 4; }
int pc_queue_serial_count() { return pcm.uart.queue.count + pcm.uart2.queue.count; }
