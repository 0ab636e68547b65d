// Task master: timer handler, task table, tick counters and background copy jobs.
#include "qobos/tm.h"

#include <cstdio>

#include "platform.h"
#include "qobos/con.h"  // up: the copy-job and counter waits end on ESC from the console
#include "qobos/gl.h"  // up: the report goes to the screen when the desktop is up
#include "qobos/msb.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"

tasktab_rec tasktab;
copyjob_rec copyjob;
systemtimer_rec systemtimer;

static constexpr int kVecTimer = 8;

struct tmhook_rec {
  pc_handler saved = nullptr;
  bool hooked = false;
};
static tmhook_rec tmhook;

static bool tm_conv() { return qob_converter(); }

// A job writes its target whole: the name is the target's only once every
// byte is there. Its opens are its own, outside the tracked table.
static qwhole tmtargets[kMaxCopyJobs];

// whole: the job copied every byte, so its file takes the target's place;
// else the target stays as it was.
static void tm_closejob(int i, bool whole = false) {
  if (copyjob.srcfile[i] != nullptr) std::fclose(copyjob.srcfile[i]);
  if (copyjob.dstfile[i] != nullptr) {
    if (whole)
      qwhole_close(&tmtargets[i]);
    else
      qwhole_drop(&tmtargets[i]);
  }
  copyjob.srcfile[i] = nullptr;
  copyjob.dstfile[i] = nullptr;
}

static FILE* tm_opentarget(int i) {
  const char* name = copyjob.dstname[i];
  return name ? qwhole_open(&tmtargets[i], name, kQWholeDirect) : nullptr;
}

void tm_reset() {
  for (int i = 0; i < kMaxCopyJobs; i++) tm_closejob(i);
  tasktab = {};
  copyjob = {};
  systemtimer = {};
  tmhook = {};
}

void tm_startvalues() {
  tasktab.lock = 0;
  tasktab.on = 0;
  tasktab.irqguard = 0;
  tasktab.busy = 0;
}

static void tm_eoi() { pc_outb(0x20, 0x20); }

void tm_irq() {
  if (tasktab.irqguard != 0) return;
  tasktab.irqguard = 255;
  tm_irqbody();
  tm_eoi();
  tasktab.irqguard = 0;
}

void tm_irqbody() {
  if (tasktab.pause != 0) return;
  tm_copyjobs();
  tm_tick();
}

void tm_tick() {
  if (tasktab.busy != 0 || tasktab.lock != 0) return;
  tasktab.lock = 255;
  dpmi_vif_enable();
  tm_eoi();
  tasktab.busy = 255;
  tm_runtasks(1);
  tm_runtasks(2);
  tasktab.busy = 0;
  dpmi_vif_disable();
  tasktab.lock = 0;
}

void tm_runtasks(int32_t kind) {
  for (int32_t i = 0; i < tasktab.count && i < kMaxTasks; i++) {
    if (tasktab.kind[i] == kind && tasktab.fn[i] != nullptr) tasktab.fn[i]();
  }
}

// The kind and the function are written before count grows, so a tick never
// sees a half-made slot.
static int32_t tm_add(tm_taskfn fn, int32_t kind) {
  if (tasktab.lock != 0) return -1;
  int32_t slot = tasktab.count;
  if (slot < 0 || slot >= kMaxTasks || fn == nullptr) return -1;
  tasktab.fn[slot] = fn;
  tasktab.kind[slot] = kind;
  tasktab.count = slot + 1;
  return slot;
}

int32_t tm_addtask(tm_taskfn fn) { return tm_add(fn, 1); }
int32_t tm_addtask2(tm_taskfn fn) { return tm_add(fn, 2); }

void tm_deltask(int32_t slot) {
  if (slot >= 0 && slot < kMaxTasks) tasktab.kind[slot] = 0;
}

void tm_init() {
  for (int i = 0; i < kMaxCopyJobs; i++) {
    tm_closejob(i);
    copyjob.state[i] = 0;
    copyjob.done[i] = 0;
  }
  tasktab.count = 0;
  tasktab.waiting = 0;
}

void tm_counters() {
  if (!tm_conv()) systemtimer.counter9++;
  systemtimer.counter1++;
  systemtimer.counter2++;
  systemtimer.counter3++;
  systemtimer.counter4++;
  systemtimer.counter5++;
  systemtimer.counter6++;
  systemtimer.counter7++;
  systemtimer.counter8++;
}

int tm_getcs() { return dpmi_getcs(); }

void tm_hook() {
  if (tmhook.hooked) return;
  tmhook.saved = dpmi_getvect(kVecTimer);
  dpmi_setvect(kVecTimer, tm_irq);
  tmhook.hooked = true;
}

// Unhooking twice is harmless: the saved vector goes back once.
void tm_unhook() {
  if (!tmhook.hooked) return;
  dpmi_setvect(kVecTimer, tmhook.saved);
  tmhook.hooked = false;
}

void tm_setrate(unsigned divisor) {
  pc_outb(0x43, 0x36);
  pc_outb(0x40, divisor & 0xFF);
  pc_outb(0x40, (divisor >> 8) & 0xFF);
}

void tm_stdrate() { tm_setrate(0); }

void tm_setrate_c0(unsigned divisor) {
  pc_outb(0xC3, 0x36);
  pc_outb(0xC0, divisor & 0xFF);
  pc_outb(0xC0, (divisor >> 8) & 0xFF);
}

void TaskMasterON() {
  msb_erradd("Installing task master ...\n");
  if (tasktab.on != 0) {
    msb_erradd("TaskMasterON: ?? Task master already ON.\n");
  } else {
    tm_init();
    tm_hook();
    tm_stdrate();
    char line[80];
    std::snprintf(line, sizeof line, "Mirel's task master 28/3/98 installed, f=%1.4x\n", 0x0F00);
    msb_erradd(line);
    tm_list();
    tasktab.on = 255;
  }
  systemtimer = {};
  tm_addtask2(tm_counters);
}

void tm_off() {
  if (tasktab.on != 0) tm_unhook();
}

// State is written last, so a tick never sees a half-made job.
void tm_addcopyjob(int32_t state, const char* srcname, const char* dstname) {
  for (int i = 0; i < kMaxCopyJobs; i++) {
    if (copyjob.state[i] != 0) continue;
    tm_closejob(i);
    copyjob.srcname[i] = srcname;
    copyjob.dstname[i] = dstname;
    copyjob.done[i] = 0;
    copyjob.state[i] = state;
    return;
  }
}

// A job's first step opens its files; each later step moves one byte.
static void tm_stepjob(int i) {
  if (copyjob.srcfile[i] == nullptr) {
    copyjob.done[i] = 0;
    FILE* src = copyjob.srcname[i] ? dos_fopen(copyjob.srcname[i], "rb") : nullptr;
    if (src == nullptr) {
      copyjob.state[i] = 0;
      return;
    }
    FILE* dst = tm_opentarget(i);
    if (dst == nullptr) {
      std::fclose(src);
      copyjob.state[i] = 0;
      return;
    }
    std::fseek(src, 0, SEEK_END);
    long size = std::ftell(src);
    std::fseek(src, 0, SEEK_SET);
    copyjob.srcfile[i] = src;
    copyjob.dstfile[i] = dst;
    copyjob.size[i] = size > 0x7FFFFFFF || size < 0 ? 0x7FFFFFFF : static_cast<int32_t>(size);
    if (copyjob.size[i] == 0) {
      tm_closejob(i, true);
      copyjob.state[i] = 0;
    }
    return;
  }
  int c = std::fgetc(copyjob.srcfile[i]);
  if (c == EOF) {
    // The source got shorter than it was: end the job instead of copying for ever.
    tm_closejob(i);
    copyjob.state[i] = 0;
    return;
  }
  std::fputc(c, copyjob.dstfile[i]);
  copyjob.done[i]++;
  if (copyjob.done[i] == copyjob.size[i]) {
    tm_closejob(i, true);
    copyjob.state[i] = 0;
  }
}

void tm_copyjobs() {
  for (int32_t p = 0; p < tasktab.power; p++) {
    for (int i = 0; i < kMaxCopyJobs; i++) {
      if (copyjob.state[i] == 1) tm_stepjob(i);
    }
  }
}

static bool tm_jobsleft() {
  for (int i = 0; i < kMaxCopyJobs; i++) {
    if (copyjob.state[i] != 0) return true;
  }
  return false;
}

int32_t tm_waitjobs() {
  tasktab.waiting = 1;
  for (;;) {
    if (!tm_jobsleft()) return 0;
    pc_host_keywait();
    // Under "(fas)" no poll can give ESC: the wait is broken off as if it had.
    if (sysflags.fas != 0 || static_cast<signed char>(con_pollkey()) == 27) {
      msb_erradd("*BREAK*\n");
      return 1;
    }
  }
}

void tm_list() {
  char l1[80], l2[80], l3[80];
  std::snprintf(l1, sizeof l1, "\n\rProcesses running : %u of %u max.\n",
                static_cast<unsigned>(tasktab.count), static_cast<unsigned>(kMaxTasks));
  std::snprintf(l2, sizeof l2, "System task power : %u\n", static_cast<unsigned>(tasktab.power));
  std::snprintf(l3, sizeof l3, "Max. system tasks : %u\n", static_cast<unsigned>(kMaxTasks));
  if (glsystem.guiactive != 0) {
    qobsys_print(l1);
    qobsys_print(l2);
    qobsys_print(l3);
  } else {
    char all[240];
    std::snprintf(all, sizeof all, "%s%s%s", l1, l2, l3);
    msb_erradd(all);
  }
  for (int32_t i = 0; i < tasktab.count && i < kMaxTasks; i++) {
    char line[80];
    std::snprintf(line, sizeof line, "%1.4u %1.8lx %u\n", static_cast<unsigned>(i),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(tasktab.fn[i])),
                  static_cast<unsigned>(tasktab.kind[i]));
    qobsys_print(line);
  }
}

// Waits on a counter; the platform call lets the ticks in.
// Without the timer hooked nothing counts, so the wait ends at once.
static void tm_waitcounter(int32_t* counter, int32_t ticks) {
  *counter = 0;
  while (*counter < ticks && tmhook.hooked) pc_idle();
}

void tm_delay(int32_t ticks) { tm_waitcounter(&systemtimer.counter4, ticks); }
void tm_waitcounter2(int32_t ticks) { tm_waitcounter(&systemtimer.counter2, ticks); }

void tm_showcounter2() {
  for (;;) {
    char line[64];
    std::snprintf(line, sizeof line, "systemtimer.counter2=%u\r",
                  static_cast<unsigned>(systemtimer.counter2));
    qobsys_print(line);
    pc_host_keywait();
    if (sysflags.fas != 0 || static_cast<signed char>(con_pollkey()) == 27) return;
  }
}
