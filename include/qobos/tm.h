// Task master: the timer interrupt, the task table, the tick counters and the copy jobs.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int kMaxTasks = 200;
constexpr int kMaxCopyJobs = 200;

using tm_taskfn = void (*)();

// The task table; slots are appended in registration order and never reused.
struct tasktab_rec {
  int32_t count = 0;                // slots used so far
  int32_t kind[kMaxTasks] = {};     // 0 off, 1 first pass, 2 second pass
  tm_taskfn fn[kMaxTasks] = {};
  uint8_t on = 0;                   // 255 once the timer handler is installed
  uint8_t lock = 0;                 // 255 while a tick runs the tasks
  uint8_t busy = 0;                 // 255 while the two passes run
  uint8_t pause = 0;                // non-zero: ticks run neither jobs nor tasks
  int32_t power = 0;                // copy-job passes per tick
  int32_t waiting = 0;              // 1 once tm_waitjobs has begun
  int32_t irqguard = 0;             // 255 while the handler runs
};
extern tasktab_rec tasktab;

// Background copy jobs, advanced byte by byte from the timer.
struct copyjob_rec {
  int32_t state[kMaxCopyJobs] = {};          // 0 free, 1 active
  const char* srcname[kMaxCopyJobs] = {};    // caller's strings, not copied
  const char* dstname[kMaxCopyJobs] = {};
  FILE* srcfile[kMaxCopyJobs] = {};
  FILE* dstfile[kMaxCopyJobs] = {};
  int32_t done[kMaxCopyJobs] = {};
  int32_t size[kMaxCopyJobs] = {};
};
extern copyjob_rec copyjob;

// Tick counters, each + 1 per tick (converter build: counter9 stays 0).
struct systemtimer_rec {
  int32_t counter1 = 0;
  int32_t counter2 = 0;
  int32_t counter3 = 0;
  int32_t counter4 = 0;
  int32_t counter5 = 0;
  int32_t counter6 = 0;
  int32_t counter7 = 0;
  int32_t counter8 = 0;
  int32_t counter9 = 0;
};
extern systemtimer_rec systemtimer;

void tm_reset();
// The start values main gives: task master off and unlocked.
void tm_startvalues();

void TaskMasterON();
void tm_off();
// Registration results: the slot index, or -1 while the tasks run or the table is full.
int32_t tm_addtask(tm_taskfn fn);
int32_t tm_addtask2(tm_taskfn fn);
void tm_deltask(int32_t slot);
void tm_runtasks(int32_t kind);
void tm_tick();
void tm_irqbody();
void tm_irq();
void tm_init();
void tm_counters();
void tm_hook();
void tm_unhook();
int tm_getcs();
void tm_setrate(unsigned divisor);
void tm_stdrate();
void tm_setrate_c0(unsigned divisor);
void tm_addcopyjob(int32_t state, const char* srcname, const char* dstname);
void tm_copyjobs();
// 0 when no job is left, 1 when the user pressed ESC.
int32_t tm_waitjobs();
void tm_list();
void tm_delay(int32_t ticks);
void tm_waitcounter2(int32_t ticks);
void tm_showcounter2();
