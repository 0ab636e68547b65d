// Platform stand-in, inside view: the machine's state records shared by the platform's own files.
#pragma once
#include <array>
#include <cstdint>

#include "platform.h"

constexpr int kPcKbcQueueSize = 256;
constexpr int kPcSerialQueueSize = 4096;
constexpr int kPcBiosKeyQueueSize = 256;
constexpr uint8_t kPcPowerOnMask = 0xA0;  // IRQ 5 and 7 closed; the serial mouse's port is open
constexpr uint32_t kPcPitHz = 1193182;

// A byte queue of fixed size; a push onto a full queue is dropped.
template <int N>
struct pc_bytequeue {
  std::array<uint8_t, N> q{};
  int head = 0;
  int count = 0;
};

template <int N>
bool pc_q_push(pc_bytequeue<N>& q, uint8_t b) {
  if (q.count == N) return false;
  q.q[(q.head + q.count) % N] = b;
  q.count++;
  return true;
}

template <int N>
uint8_t pc_q_pop(pc_bytequeue<N>& q) {
  uint8_t b = q.q[q.head];
  q.head = (q.head + 1) % N;
  q.count--;
  return b;
}

struct pc_picrec {
  uint8_t imr = kPcPowerOnMask;
  uint8_t irr = 0;
  uint8_t isr = 0;
  uint8_t readisr = 0;  // OCW3: port 0x20 reads the in-service register
};

struct pc_pitrec {
  uint32_t divisor = 65536;
  int phase = 0;  // 1: next byte to 0x40 is the low byte, 2: the high byte
  uint8_t low = 0;
  uint32_t raised = 0;
};

struct pc_clockrec {
  bool manual = false;
  bool idletick = false;
  uint64_t base_ns = 0;     // real clock: time of the last divisor change
  uint64_t ticks_done = 0;  // real clock: ticks raised since base_ns
  uint64_t next_ns = 0;     // real clock: when the next tick falls due
  uint64_t lastpump_ns = 0;
  long idlespins = 0;  // manual clock: idle passes without any event
};

struct pc_kbcrec {
  pc_bytequeue<kPcKbcQueueSize> queue;
  uint8_t latch = 0;
};

struct pc_uartrec {
  pc_bytequeue<kPcSerialQueueSize> queue;
  uint8_t latch = 0;
  int irq = 4;
};
constexpr int kPcCom2Irq = 3;  // COM2: data port 0x2F8

struct pc_vgarec {
  std::array<uint8_t, 768> dac{};
  uint8_t dacwrite = 0, dacwsub = 0, dacread = 0, dacrsub = 0;
  uint8_t crtcindex = 0;
  std::array<uint8_t, 32> crtc{};
  int beamstep = 0;  // manual clock: the beam's step through the frame
  int bank = 0;      // VESA window A position, 64 KB units
};

struct pc_irqrec {
  std::array<pc_handler, 256> vec{};
  bool vif = true;
  int depth = 0;
  int maxdepth = 0;
  uint64_t events = 0;  // interrupts delivered and keys queued, for idle and the hang guard
};

struct pc_hostrec {
  pc_pumpfn pump = nullptr;
  bool inpump = false;
  pc_suspendfn suspend = nullptr;
  pc_conoutfn conout = nullptr;
  bool inconout = false;
  bool textdirty = true;
  bool windirty = true;  // the picture changed since the window drew it
};

// The machine: one record for every pc_ device.
struct pcmachine {
  pc_picrec pic;
  pc_pitrec pit;
  pc_clockrec clock;
  pc_kbcrec kbc;
  pc_uartrec uart;                        // COM1
  pc_uartrec uart2 = {{}, 0, kPcCom2Irq};  // COM2
  pc_vgarec vga;
  pc_irqrec irq;
  pc_hostrec host;
};
extern pcmachine pcm;

// Memory (pc_mem.cpp): raw copies without interrupt service; false when out of range.
bool pc_mem_in(uint32_t linear, const void* src, uint32_t n);
bool pc_mem_out(void* dst, uint32_t linear, uint32_t n);
uint8_t* pc_mem_ram();    // kPcMemSize bytes
const uint8_t* pc_mem_video();  // kPcVideoMemSize bytes, to read
void dos_changed(const char* path);  // path (nullptr: any file, a folder, the current folder) may have changed
void pc_mem_video_clear();  // all of video memory to 0 (clearing only what was written)
void pc_mem_reset();

// Presence areas (pc_presence.cpp): unmapped and forgotten.
void pc_presence_reset();
// $QOBOS_ROOT, else $HOME/.qobos, else ./.qobos (dos_file.cpp). false: does not fit.
bool dos_root(char* out, size_t outsize);

// Ports (pc_port.cpp).
void pc_port_reset();
void pc_portlog_add(uint16_t port, uint16_t value, bool out, int width);

// Interrupt delivery and host hooks (pc_irq.cpp).
void pc_pump(int why);
void pc_conout();  // the console-output hook, when set and not running
void pc_event();
// A byte arriving at serial port com (1 COM1, 2 COM2), handed to its line in turn.
void pc_serial_push(int com, uint8_t byte);

// The devices on the interrupt controller. Each port call answers true when
// the port is the device's; each _due hands the device's next byte or tick to
// its line when busy (the lines requested or in service) leaves it free.
// Interrupt controller (pc_pic.cpp).
void pc_irq_request(int irq);  // set the request bit (as the device's line does)
int pc_pic_next();  // the highest request the mask and those in service let through, or -1
bool pc_pic_write(uint16_t port, uint8_t v);
bool pc_pic_read(uint16_t port, uint8_t* v);
// Timer channel 0 and the clock (pc_pit.cpp).
uint64_t pc_now_ns();
uint64_t pc_tick_ns();  // the coarse clock the ticks follow
void pc_clock_rebase();
bool pc_pit_write(uint16_t port, uint8_t v);
bool pc_pit_read(uint16_t port, uint8_t* v);
void pc_pit_due(uint64_t now);  // now: the coarse clock, 0 on the manual clock
// Keyboard controller (pc_kbc.cpp).
bool pc_kbc_read(uint16_t port, uint8_t* v);
void pc_kbc_due(uint8_t busy);
// Serial ports (pc_uart.cpp).
bool pc_uart_read(uint16_t port, uint8_t* v);
void pc_uart_due(uint8_t busy);

// BIOS stand-ins: the serial port (1 or 2) whose interrupt vector a driver
// took over, COM1 first; 0 when both still hold the BIOS's handlers.
int pc_com_hooked();

// The VGA/VESA adapter (pc_vga.cpp).
bool pc_vga_modeinfo(int mode, pc_videomode* out);  // false: no such mode on this card
void pc_vga_default_palette();
bool pc_vga_write(uint16_t port, uint8_t v);  // false: not a VGA port it answers
bool pc_vga_read(uint16_t port, uint8_t* v);

// Screenshots (screenshot.cpp): one pass of a key wait.
void pc_screenshot_keywait();
void pc_screenshot_keytaken();  // a key reached the program: the next wait is a new one

// Code page 850 in UTF-8, one character (host_term_keys.cpp).
const char* pc_cp850_utf8(uint8_t c);

// BIOS stand-ins (bios.cpp): power-on vectors and state.
void bios_reset();
void bios_install_vectors();
void bios_kbc_byte(uint8_t code);  // the BIOS keyboard handler's work for one byte

// DMA controller (pc_dma.cpp) and Sound Blaster (pc_sb.cpp): each port call
// answers true when the port is the device's.
bool pc_dma_write(uint16_t port, uint8_t v);
bool pc_dma_read(uint16_t port, uint8_t* v);
// One byte of channel ch's memory-to-device transfer; false when the channel
// does not run (masked, wrong mode, count used up).
bool pc_dma_take(int ch, uint8_t* byte);
uint32_t pc_dma_linear(int ch);  // the channel's current page and address
void pc_dma_reset();
bool pc_sb_write(uint16_t port, uint8_t v);
bool pc_sb_read(uint16_t port, uint8_t* v);
// Plays what is due by now (the coarse clock; 0 on the manual clock) and
// raises IRQ 5 at the end of a block.
void pc_sb_run(uint64_t now);
void pc_sb_reset();

// Other modules' resets.
void dpmi_reset();
void dos_reset();
void dos_exec_reset();
void cio_reset();
