// Start-up reader: the default configuration file, the start-up keys and the environment.
#include "qobos/startcfg.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/cfg.h"
#include "qobos/con.h"
#include "qobos/gl.h"
#include "qobos/mptr.h"
#include "qobos/ms.h"
#include "qobos/msb.h"
#include "qobos/qfile.h"
#include "qobos/qobapp.h"

// Copies at most size - 1 bytes of src into dst (always terminated).
static void copy_text(char* dst, size_t size, const char* src) {
  size_t n = strlen(src);
  if (n > size - 1) n = size - 1;
  memcpy(dst, src, n);
  dst[n] = 0;
}

// The message file logs the current run only. A link there is left alone
// (msb_write says why nothing is written through it).
static void qobapp_msbanew() {
  const char* msb = "c:\\qobos.msb";
  if (!dos_islink(msb) && qexist(msb)) qunlink(msb);
}

int qobapp_defaultcfg() {
  if (cfg_exists(cfg_filepath())) return 1;
  // The old message file goes first, so that this record is the new one's first.
  qobapp_msbanew();
  startcfg.msbfresh = 1;
  msb_write("C:\\QOBOS.CFG doesn't exist, creating default.\n");
  // Created exclusively: a file that exists but cannot be read is never replaced.
  FILE* f = qtfopen(cfg_filepath(), "wbx");
  if (!f) return -1;
  fprintf(f, "rem \"C:\\QOBOS.CFG\"\n");
  fprintf(f, "rem \"This file was created by QOBOS, application programming interface.\"\n");
  fprintf(f, "rem \" >>> %s %s %s <<< \"\n", kCfgMarker[0], kCfgMarker[1], kCfgMarker[2]);
  bool failed = fflush(f) != 0 || ferror(f);
  qtfclose(f);
  if (failed) {
    // A cut default file is ours: drop it so that the next start writes it whole.
    qremove(cfg_filepath());
    return -1;
  }
  return 0;
}

void qobapp_noop_cfg() {}

// Copies a lookup's value into scratch (at most 255 characters); "" when none.
static void lookup(const char* group, const char* var, char* scratch) {
  const char* v = cfg_get(group, var);
  copy_text(scratch, kCfgValueSize, v ? v : "");
}

// A '$' key: the first character is dropped and the rest read as hexadecimal.
// 1 parsed into *out; 0 empty or not a number (*out unchanged).
static int parse_dollar(const char* value, int32_t* out) {
  unsigned v = 0;
  if (!value[0] || sscanf(value + 1, "%x", &v) != 1) return 0;
  *out = static_cast<int32_t>(v);
  return 1;
}

// "mousecomport=": 0 (no port, IRQ 5), 1 (COM1, IRQ 4) or 2 (COM2, IRQ 3). Any
// other port would put the mouse handler on the keyboard's or the timer's
// vector, so it is refused and the mouse driver stays off.
static void readcfg_mouseport(const char* value) {
  if (!value[0]) return;
  const char* digits = value + 1;
  while (*digits == ' ' || (*digits >= '\t' && *digits <= '\r')) digits++;
  char* end = nullptr;
  errno = 0;
  unsigned long long port = strtoull(digits, &end, 16);
  if (end == digits) return;  // not a number: the port stays as it was
  if (errno == 0 && *digits != '-' && port <= kMousePortMax) {
    qobmouse.comport = static_cast<int32_t>(port);
    qobmouse.vector = 13 - qobmouse.comport;
    return;
  }
  char rec[kCfgValueSize + 96];
  snprintf(rec, sizeof rec, "mousecomport= %s refused: the port must be $0, $1 or $2; no mouse driver.\n",
           value);
  msb_write(rec);
  qobmouse.vector = -1;
}

static void readcfg_keys() {
  char s[kCfgValueSize];
  unsigned u = 0;
  int d = 0;

  lookup("preferences", "soundblaster=", s);
  if (sscanf(s, "%x", &u) == 1) startcfg.sbport = static_cast<int32_t>(u);

  lookup("preferences", "mousecomport=", s);
  readcfg_mouseport(s);

  gldirty.refreshrate = 9;
  lookup("preferences", "mousearrowstate=", s);
  unsigned arrow = 0;
  if (sscanf(s, "%u", &u) == 1) arrow = u;
  if (arrow == 0) mptr_hide();

  gldirty.refreshrate = 9;
  lookup("preferences", "mousearrowlock=", s);
  if (sscanf(s, "%d", &d) == 1) mptrstate.lock = static_cast<uint8_t>(d);

  gldirty.refreshrate = 9;
  lookup("preferences", "screenrefreshrate=", s);
  if (sscanf(s, "%u", &u) == 1) gldirty.refreshrate = u;

  glvideo.cfgmode = 0x101;
  lookup("preferences", "defaultgfxmode=", s);
  parse_dollar(s, &glvideo.cfgmode);

  glsystem.bpp = 8;
  lookup("preferences", "glsystem_bpp=", s);
  if (sscanf(s, "%u", &u) == 1) glsystem.bpp = static_cast<uint8_t>(u);

  lookup("shortcuts", "sysimage=", s);
  copy_text(startcfg.sysimage, sizeof startcfg.sysimage, s);
  lookup("shortcuts", "sysfont=", s);
  copy_text(startcfg.sysfont, sizeof startcfg.sysfont, s);
}

const char* qobapp_readcfg() {
  startcfg.cfgexists = cfg_exists(cfg_filepath());
  qobapp_noop_cfg();
  startcfg.biosmodel = 0;
  startcfg.biosmodel = pc_peekb(kPcModelAddr) | (pc_peekb(kPcModelAddr + 1) << 8);

  if (!startcfg.msbfresh) qobapp_msbanew();
  startcfg.msbfresh = 0;
  // A FIFO or a device of that name is never opened (a FIFO would stop the run).
  if (dos_filekind(cfg_filepath()) >= 2) {
    msb_write("C:\\QOBOS.CFG is not a regular file, it is not read.\n");
    fprintf(stderr, "qobos: c:/qobos.cfg is not a regular file, it is not read.\n");
  }

  if (!startcfg.capturepath) startcfg.capturepath = static_cast<char*>(calloc(kCapturePathSize, 1));
  char s[kCfgValueSize];
  lookup("shortcuts", "screencapturepath=", s);
  if (startcfg.capturepath) copy_text(startcfg.capturepath, kCapturePathSize, s[0] ? s : "./");

  readcfg_keys();

  const char* temp = getenv("TEMP");
  copy_text(startcfg.tempdir, sizeof startcfg.tempdir, temp ? temp : "Undefined");
  const char* qtemp = getenv("QTEMP");
  if (qtemp) {
    copy_text(startcfg.tempfolder, sizeof startcfg.tempfolder, qtemp);
    startcfg.tempspace = qobapp_vmmquery();
  } else {
    startcfg.tempspace = 0;
  }

  startcfg.winstate = static_cast<uint8_t>(qobapp_winquery());

  const char* gus = getenv("ULTRASND");
  if (gus) {
    startcfg.guspresent = 1;
    startcfg.gusport = 0x240;
    const uint8_t settings[4] = {7, 255, 5, 7};
    memcpy(startcfg.gussettings, settings, sizeof settings);
  } else {
    startcfg.guspresent = 0;
  }

  const char* qobos = getenv("QOBOS");
  startcfg.envflag = qobos ? 1 : 0;
  return qobos;
}

uint32_t qobapp_vmmquery() { return qobapp_tempprobe(); }

// The KB that filling the QTEMP folder with 16 KB files would have found room
// for, up to 4095 files: asked of the platform, so nothing is written there and
// no tracked slot is taken. A QTEMP that is not a folder has no room; ESC
// waiting skips the probe, as it stopped the filling.
uint32_t qobapp_tempprobe() {
  if (con_pollkey() == 27) return 0;
  uint64_t free = 0;
  if (dos_freebytes(startcfg.tempfolder, &free) != 0) return 0;
  uint64_t files = free / kTempProbeBytes;
  if (files > static_cast<uint64_t>(kTempProbeFiles)) files = kTempProbeFiles;
  return static_cast<uint32_t>(files * (kTempProbeBytes / 1024));
}

int qobapp_winquery() {
  pc_regs r{};
  r.eax = 0x1600;
  dpmi_realint(0x2F, &r);
  return static_cast<int>(r.eax & 0xFF);
}

void qobapp_winwarn() {
  int al = qobapp_winquery();
  if (al == 0) return;
  if (al == 0x80) {
    msb_erradd("Warning: MS-Windows is \"probaly\" running..\n");
  } else {
    msb_erradd("Warning: This progam runs best in pure DOS or similiar non-multitasking\n");
    msb_erradd("operating system. All QOBOS programs usually run good also in DOS prompts,\n");
    msb_erradd("but f.e. in video&audio quality and smoothness it may cause some bad flickers.\n");
  }
  msb_erradd("I prefer quiting Windows, OS/2 and any other multitasking operating system\n");
  msb_erradd("DOS 3.3 or newer required to run, you're probaly using 80386 or newer CPU.\n");
}
