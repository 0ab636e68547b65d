// Debug viewers (histogram, palette flash, dump window) and the CPU speed benchmark.
#include "qobos/dbg.h"

#include "platform.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/tm.h"
#include "qobos/win.h"

constexpr int kDbgMaxShift = 31;  // c << shift stays within 32 bits

// A poll that lets a viewer end: no key is one pass of a key wait (ESC once input has ended).
static int dbg_poll() {
  int k = con_pollkey();
  if (k == -1 || k == 0) pc_host_keywait();
  return k;
}

int dbg_histogram(const int32_t* values, int ignored, uint32_t n) {
  (void)ignored;
  int shift = 1;
  for (;;) {
    gl_clear();
    if (values) {
      for (int c = 0; c < glsystem.width; c++) {
        uint32_t index = static_cast<uint32_t>(c) << shift;
        if (index >= n || (index >> shift) != static_cast<uint32_t>(c)) break;
        int h = ((values[index] >> 9) + 1) & 0xFF;
        for (int y = 0; y < h; y++) gl_putpixel8(c, y, 255);
      }
    }
    gl_waitretrace();
    gl_markdirty(0, glsystem.height);
    gl_refresh();
    int k = dbg_poll();
    if (k == '1' && shift < kDbgMaxShift) shift++;
    if (k == '2' && shift > 0) shift--;
    if (k == 27) return k;
  }
}

int dbg_flashwait() {
  for (;;) {
    gl_flashcolor0();
    int k = dbg_poll();
    if (k == 27) return k;
  }
}

int dbg_dumpwindow() { return win_draw(0, 0, 720, 256, "dump window", 0); }

// The load must be computed: it lands in a volatile the optimiser cannot drop.
static volatile float dbg_fsink;
static volatile int32_t dbg_isink;

int32_t dbg_cpubench(int kind) {
  if (kind != 0 && kind != 1) return 0;
  if (dpmi_getvect(8) != tm_irq) return 0;
  systemtimer.counter1 = 0;
  int32_t passes = 0;
  do {
    if (kind == 0) {
      float f = static_cast<float>(passes + 120);
      for (float k = 0.0f; k < 10.0f; k += 1.0f) dbg_fsink = (f * k / 10.0f + 6363.0f) * k;
    } else {
      int32_t m = static_cast<int32_t>(120u * static_cast<uint32_t>(passes));
      // Wide products, kept to 32 bits at the end: the same work with no overflow.
      for (int64_t k = 0; k < 100; k++)
        dbg_isink = static_cast<int32_t>(static_cast<uint32_t>((int64_t{m} * k / 10 + 6363) * k));
    }
    passes++;
    pc_service();  // the ticks arrive at platform calls
  } while (systemtimer.counter1 <= 19);
  return passes;
}
