// Library main: the two start-up profiles, the driver start and the run-once shutdown.
#include "qobos/qobapp.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform.h"
#include "qobos/con.h"
#include "qobos/drv.h"
#include "qobos/gl.h"
#include "qobos/hk.h"
#include "qobos/inst.h"
#include "qobos/kb.h"
#include "qobos/mptr.h"
#include "qobos/ms.h"
#include "qobos/msb.h"
#include "qobos/qfile.h"
#include "qobos/qobsnd.h"
#include "qobos/startcfg.h"
#include "qobos/tm.h"
#include "qobos/twin.h"
#include "qobos/vdev.h"
#include "qobos/vidra.h"
#include "qobos/win.h"
#include "qobos/zone.h"

memfig_rec memfig;
appcfg_rec appcfg;

// atexit cannot be undone, so this outlives every reset of the process.
static bool qobapp_atexit_registered = false;

static const appinfo kUndefinedInfo = {"(undefined)", 1.0, "(undefined)", "(undefined)",
                                       "(undefined)", 0, "(undefined)", kBuildStandard};

const appinfo* qobapp_info() { return qobsys.info ? qobsys.info : &kUndefinedInfo; }

qobbuild qobapp_getbuild() { return qobsys.build; }

void qobapp_opendoors() { qobdoor = {con_print, qtfroom, qtfcharge, &systemtimer.counter9}; }

void qobapp_reset() {
  qobsys = {};
  qobapp_logto_close();
  sysflags = {};
  memfig = {};
  appcfg = {};
}

void qobapp_zero(int count, void* address) {
  if (count <= 0 || !address) return;
  std::memset(address, 0, static_cast<size_t>(count));
}

void qobapp_resetglobals() {
  glsystem = {};
  gltextwin = {};
  appcfg = {};
  systemtimer = {};
  zone_reset();
  win_resetcount();
  qobstdio_reset();
  vdev_reset();
  memfig = {};
  drv_reset();
  startcfg.biosmodel = 0;
}

int qobapp_startvidra() { return qob_vidraon(); }

void qobapp_appcfg_name(const char* path) {
  std::memset(appcfg.name, 0, sizeof appcfg.name);
  if (!path) path = "";
  size_t n = strlen(path);
  // The program file's ".exe" gives way to ".cfg"; a name without one gets it added.
  size_t keep = n >= 4 && strcasecmp(path + n - 4, ".exe") == 0 ? n - 4 : n;
  if (keep + 4 >= sizeof appcfg.name) return;  // too long for a path: no number file
  std::memcpy(appcfg.name, path, keep);
  std::memcpy(appcfg.name + keep, ".cfg", 5);
}

// The number file stands beside the program file itself, as DOS gave its full
// path in argv[0], wherever the program was started from.
static void qobapp_appcfg_place(const char* argv0) {
  char real[kAppCfgNameSize];
  qobapp_appcfg_name(dos_progpath(real, sizeof real) == 0 ? real : argv0);
}

uint32_t qobapp_memfree() {
  dpmi_meminfo mi = {};
  if (dpmi_meminfo_get(&mi) != 0) return 0;
  if (mi.free_pages == 0xFFFFFFFFu) return mi.largest_free;
  if (mi.free_pages > 0xFFFFFFFFu / 4096u) return 0xFFFFFFFFu;
  return mi.free_pages * 4096u;
}

uint32_t qobapp_memlargest() {
  dpmi_meminfo mi = {};
  if (dpmi_meminfo_get(&mi) != 0) return 0;
  return mi.largest_free;
}

// The start values that main gives the modules' records, in start-up order.
static void qobapp_startvalues(char** argv) {
  gl_startvalues();
  appcfg = {};
  appcfg.allocated = 1;
  qobapp_appcfg_place(argv ? argv[0] : nullptr);
  sysflags.logtomsb = 0;
  sysflags.logto = 0;
  sysflags.makingmovie = 0;
  sysflags.handled = 0;
  qobsnd_resetstate();
  con_startvalues();
  kb_startvalues();
  mptr_startvalues();
  ms_startvalues();
  tm_startvalues();
  qobstdio_startvalues();
  zone_reset();
  vdev_startvalues();
}

void qobapp_drivers_on() {
  TaskMasterON();
  QOBKEYB_ON();
  win_resetcount();
  if (!qob_converter()) drv_load(&drvtab);
  tm_addtask(hk_task);
  // The task master's and keyboard's banners are dropped here on purpose.
  errbuf.text[0] = 0;
  QOBMOUSE_ON();
  hkstate.commadot = 0;
  if (qobapp_appcfg_read() != 0) std::memset(appcfg.table, 0, sizeof appcfg.table);
}

static int qobapp_runentry(int argc, char** argv) {
  memfig.AofmAtStartUp = qobapp_memfree();
  int result = qobsys.entry ? qobsys.entry(argc, argv) : 0;
  memfig.aftermem = qobapp_memfree();
  return result;
}

static void qobapp_textmode3() {
  if (glvideo.mode != 3) {
    glvideo.mode = 3;
    cio_textmode(3);
  }
}

// The start-up steps both profiles share, from the memory figure to the drivers.
static void qobapp_bringup(char** argv) {
  memfig.AofmAtStartUp = qobapp_memfree();
  qobapp_startvalues(argv);
  qobapp_defaultcfg();
  qobapp_readcfg();
  if (pc_presence_shared() == -2)
    msb_write("The disk has no room for the presence area: this run keeps one of its own, which no other "
              "program sees.\n");
  if (glvideo.mode != 3) gl_setmode(7);
  cio_clrscr();
  conflags.echo = 0;
  twin_define(1, 1, 80, 25, 60);
  qobapp_drivers_on();
}

static int qobapp_main_standard(int argc, char** argv) {
  qobapp_resetglobals();
  if (!qobapp_atexit_registered) {
    qobapp_atexit_registered = true;
    atexit(qobapp_shutdown);
  }
  if (inst_probe() == 0) {
    msb_write("An attempt to reload QOBOS heart detected: QOBOS is already running.");
    printf("You are already running QOBOS.\n");
    return 0;
  }
  qobapp_bringup(argv);
  int status = qobapp_syscmd(argc, argv);
  if (sysflags.handled) return status;
  if (argc > 2) return qobapp_runentry(argc, argv);
  qobapp_usage();
  con_presskey();
  return 0;
}

static int qobapp_main_converter(int argc, char** argv) {
  if (inst_probe() == 0) {
    printf("You are already running QOBOS.\n");
    return 0;
  }
  qobapp_bringup(argv);
  con_gfxconsole_on();
  win_opendefault("stdout");
  int result = qobapp_syscmd(argc, argv);
  if (!sysflags.handled) result = qobapp_runentry(argc, argv);
  qobapp_shutdown();
  qobapp_textmode3();
  return result;
}

int qobapp_main(int argc, char** argv, const appinfo* info, qobapp_entryfn entry) {
  qobapp_opendoors();
  qobsys.info = info;
  qobsys.build = info ? info->build : kBuildStandard;
  qobsys.entry = entry;
  if (qob_converter()) return qobapp_main_converter(argc, argv);
  return qobapp_main_standard(argc, argv);
}

void qobapp_shutdown() {
  // Before anything can wait or write: the records' file calls pump the window.
  pc_host_windowstop();
  if (qobsys.shutdowndone) return;
  qobsys.shutdowndone = 1;
  memfig.shutdownmem = qobapp_memfree();
  if (sysflags.logto || sysflags.logtofile) qobapp_logto_close();
  if (qobsnd.used) {
    con_print("qobapp_shutdown: Turn SBSYS off...");
    // Only while a transfer runs, and a looping stream at most once more through its file.
    for (int32_t left = qobsnd.length / kSndChunk + 2; left > 0 && qobsnd_running(); left--)
      if (qobsnd_waitchunk() == -1) break;
    if (qobsnd_running()) qobsnd_stop();
    con_print("\rqobapp_shutdown: SBSYS off state.\n");
  }
  if (!qob_converter()) drv_free(&drvtab);
  dpmi_vif_disable();
  QOBMOUSE_OFF();
  QOBKEYB_OFF();
  if (glvideo.mode != 3) gl_setmode(7);
  msb_erradd("\nPlease wait, completing all tasks first. (Press ESC to ignore)\n");
  tm_waitjobs();
  msb_erradd("Releasing system resources.\n");
  tm_off();
  msb_erradd("Returning to MS-DOS ...\n");
  glsystem.guiactive = 0;
  appcfg = {};
  msb_errflush();
  // A whole file not yet in place is dropped; the files it was to replace stay.
  dos_tmpfiles_remove();
  fflush(stdout);
  dpmi_vif_enable();
  if (!qob_converter()) qobapp_textmode3();
}
