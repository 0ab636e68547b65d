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

void tm_reset();  // every record to its start, files of open copy jobs closed
// The start values main gives: task master off and unlocked.
void tm_startvalues();

// Hooks the timer, sets the standard rate, lists the table and adds the counters task.
void TaskMasterON();
void tm_off();  // unhooks the timer when TaskMasterON installed it; the table stays
// Registration results: the slot index, or -1 while the tasks run or the table is full.
int32_t tm_addtask(tm_taskfn fn);   // a task of the first pass
int32_t tm_addtask2(tm_taskfn fn);  // a task of the second pass, after every first-pass one
void tm_deltask(int32_t slot);      // switches the slot off; it is not reused
void tm_runtasks(int32_t kind);     // runs the tasks of one pass, in slot order
// One tick's task passes with interrupts on; a tick that finds them running is skipped.
void tm_tick();
void tm_irqbody();  // the handler's work: copy jobs then tm_tick, unless paused
void tm_irq();      // the timer handler: tm_irqbody and the end of interrupt, never nested
void tm_init();     // empties the task table and the copy jobs, keeps the hook
void tm_counters();  // the counters task: each systemtimer counter + 1
void tm_hook();      // puts tm_irq on the timer vector, saving the one there
void tm_unhook();    // puts the saved vector back
int tm_getcs();      // the code selector, for the handler's far address
void tm_setrate(unsigned divisor);  // timer channel 0's divisor; 0 means 65536
void tm_stdrate();  // the standard rate, about 18.2 ticks a second
void tm_setrate_c0(unsigned divisor);  // the same bytes to ports 0xC3/0xC0, where no timer listens
// Queues a copy of srcname to dstname into the first free job; a full table drops it.
void tm_addcopyjob(int32_t state, const char* srcname, const char* dstname);
void tm_copyjobs();  // tasktab.power passes, one byte of every active job each
// Waits for the copy jobs: 0 when no job is left, 1 when the user pressed ESC.
int32_t tm_waitjobs();
// The table's report: to the console on the desktop, else to the error buffer; the slots always print.
void tm_list();
// Waits ticks timer ticks on counter4; returns at once while the timer is not hooked.
void tm_delay(int32_t ticks);
void tm_waitcounter2(int32_t ticks);  // tm_delay's wait on counter2
void tm_showcounter2();  // prints counter2 over and over until ESC (once under "(fas)")
