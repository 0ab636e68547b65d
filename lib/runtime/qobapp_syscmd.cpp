// Built-in system commands, the command-line flags, the number file and the banners.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform.h"
#include "qobos/cfg.h"
#include "qobos/con.h"
#include "qobos/dlg.h"
#include "qobos/gl.h"
#include "qobos/kb.h"
#include "qobos/msb.h"
#include "qobos/pager.h"
#include "qobos/pcx.h"
#include "qobos/qfile.h"
#include "qobos/qobapp.h"
#include "qobos/startcfg.h"
#include "qobos/tok.h"
#include "qobos/twin.h"

constexpr int kSysLine = 1024;       // one formatted line of a report
constexpr int kDumpWord = 256;       // a dumped word is printed in pieces of this size
constexpr int kNumberWord = 32;      // longest word of the number file taken as a number
constexpr unsigned kVideoBufferKb = 1875;

static const char* kMsbFile = "c:\\qobos.msb";
static const char* kTrashDir = "c:\\trashcan";
static const char* kTrashMsb = "c:\\trashcan\\qobos.msb";

static const char* text_or_undefined(const char* s) { return (s && *s) ? s : "(undefined)"; }

// 0 removed, else the file is still there.
static int remove_file(const char* path) {
  if (qob_converter()) {
    qunlink(path);
    return qexist(path) ? -1 : 0;
  }
  return qremove(path) == 0 ? 0 : -1;
}

// The flags line: "Flags defined: " and the flag words, the last ',' turned into '.'.
static void flags_line(char* out, size_t size) {
  snprintf(out, size, "Flags defined: %s", text_or_undefined(qobapp_info()->flags));
  size_t n = strlen(out);
  if (n > 0 && out[n - 1] == ',') out[n - 1] = '.';
}

FILE* qobapp_logto_open(const char* path) {
  // A FIFO would stop the run and a device is no log: both are refused, aloud.
  if (dos_filekind(path) == 3) {
    fprintf(stderr, "qobos: (logto) %s is not a regular file; no log is written.\n", path);
    return nullptr;
  }
  FILE* f = dos_fopen(path, "wb");
  if (!f) {
    fprintf(stderr, "qobos: (logto) %s cannot be created; no log is written.\n", path);
    return nullptr;
  }
  if (sysflags.logtofile) fclose(sysflags.logtofile);
  sysflags.logtofile = f;
  sysflags.logto = 255;
  return f;
}

int qobapp_logto_close() {
  int r = 0;
  if (sysflags.logtofile) r = fclose(sysflags.logtofile);
  sysflags.logtofile = nullptr;
  sysflags.logto = 0;
  return r;
}

// A word of the number file as "%u" would take it: an optional sign and digits,
// wrapping modulo 2^32. 0 parsed; 1 not a number.
static int number_parse(const char* w, uint32_t* out) {
  bool neg = false;
  if (*w == '+' || *w == '-') neg = (*w++ == '-');
  if (!*w) return 1;
  uint32_t v = 0;
  for (; *w; w++) {
    if (*w < '0' || *w > '9') return 1;
    v = v * 10u + static_cast<uint32_t>(*w - '0');
  }
  *out = neg ? 0u - v : v;
  return 0;
}

int qobapp_appcfg_read() {
  if (!appcfg.name[0]) return 1;
  // The library's own file: never read through a link.
  FILE* f = qtfopen_own(appcfg.name, "rb");
  if (!f) return 1;
  char w[kNumberWord + 2];
  // A word that is no number ends the reading; the entries read so far stay.
  for (int k = 0; k < kAppCfgEntries && tok_readword(f, w, sizeof w) == 0; k++) {
    uint32_t v = 0;
    if (strlen(w) > kNumberWord || number_parse(w, &v) != 0) break;
    appcfg.table[k] = static_cast<uint8_t>(v & 0xFF);
  }
  qtfclose(f);
  return 0;
}

// Written whole beside the old file and then put in its place, so a failed
// write leaves the old numbers as they were.
int qobapp_appcfg_write() {
  if (!appcfg.name[0]) return 1;
  char tmp[kAppCfgNameSize + 16];
  FILE* f = dos_tmpfile(appcfg.name, tmp, sizeof tmp);
  if (!f) return 1;
  bool ok = true;
  for (int k = 0; k < kAppCfgWritten; k++)
    if (fprintf(f, "%u ", static_cast<unsigned>(appcfg.table[k])) < 0) ok = false;
  if (fflush(f) != 0 || ferror(f)) ok = false;
  if (dos_tmpclose(f) != 0) ok = false;
  if (ok && dos_replace(tmp, appcfg.name) == 0) return 0;
  dos_remove(tmp);
  return 1;
}

int qobapp_dumpfile(const char* path) {
  FILE* f = qtfopen(path, "rb");
  if (!f) return 1;
  con_printf("Decimal dump of file \"%s\":\n", path);
  char piece[kDumpWord];
  int r;
  while ((r = tok_readpiece(f, piece, sizeof piece)) >= 0) {
    if (r == 1)
      con_print(piece);
    else
      con_printf("%s>", piece);
  }
  qtfclose(f);
  con_print("\n*End of dump*\n");
  return 0;
}

int qobapp_cfgstate() {
  FILE* f = dos_fopen(cfg_filepath(), "rb");
  if (!f) return 1;
  int r = cfg_findtriple(f, kCfgMarker[0], kCfgMarker[1], kCfgMarker[2]);
  fclose(f);
  return r == 0 ? 0 : 1;
}

int qobapp_usage() {
  const appinfo* ai = qobapp_info();
  char text[4 * kSysLine];
  snprintf(text, sizeof text,
           "%s version %1.4f by %s.\nDescription: %s\nUsage: %s\nArguments required = %u\n",
           text_or_undefined(ai->name), ai->version, text_or_undefined(ai->author),
           text_or_undefined(ai->description), text_or_undefined(ai->usage), ai->argsrequired);
  return con_print(text);
}

int qobapp_about() { return qobapp_usage(); }

const char* qobapp_creditline() {
  static char line[kSysLine];
  snprintf(line, sizeof line, "qobos %1.2f (c) 1999 %s\n", qob_libversion(),
           text_or_undefined(qobapp_info()->author));
  return line;
}

int qobapp_desktop() {
  gl_setmode(7);
  con_textcolor(7);
  con_textbackground(1);
  twin_frame(1, 1, 80, 24, 2, text_or_undefined(qobapp_info()->name), 1);
  twin_define(2, 4, 79, 23, 60);
  con_textcolor(7);
  con_textbackground(0);
  con_clrscr();
  return 0;
}

static void version_report(char** argv) {
  const appinfo* ai = qobapp_info();
  const char* author = text_or_undefined(ai->author);
  const char* prog = argv[0] ? argv[0] : "";
  char version[32];
  snprintf(version, sizeof version, "%1.2f", ai->version);
  char flags[kSysLine];
  flags_line(flags, sizeof flags);

  con_printf("QOBOS version %1.4f, (C) 1999 %s\n", qob_libversion(), author);
  con_printf("Application name: \"%s\"\nVersion %s\n", text_or_undefined(ai->name), version);
  con_printf("Copyright (C) %s\n", author);
  con_printf("Application main file: %s, size: %u kilobytes.\n", prog,
             static_cast<unsigned>(qfilesize(prog) / 1024));
  con_printf("%s\n", flags);
  con_printf("Application description: %s\n", text_or_undefined(ai->description));
  con_printf("Application usage: %s\n", text_or_undefined(ai->usage));
  con_printf("Maximum size of video buffer: %u kilobytes.\n", kVideoBufferKb);
  con_printf("Remaining virtual memory = %u MB(s).\n", qobapp_memlargest() >> 20);
  con_printf("Remaining physical memory = %u MB(s).\n", qobapp_memfree() >> 20);
  con_printf("AofmAtStartUp = %u MB(s).\n", memfig.AofmAtStartUp >> 20);
  con_print("If you would like to get some help about Internal System Commands then\n");
  con_print("simple write \"systemhelp?\" or either \"syshelp?\" after program name.\n");
  con_print("Remember: To emergency exit hold down LSHIFT+RSHIFT+DEL or either CTRL+ALT+DEL.\n");
  con_print("\"c:\\qobos.cfg\", QOBOS system configuration file ");
  if (qexist(cfg_filepath())) {
    con_print("exist, ");
    con_printf("size=%u bytes.\n", static_cast<unsigned>(qfilesize(cfg_filepath())));
  } else {
    con_print("doesn't exist.\n");
  }
  // No configuration file is the unconfigured state the safe-mode text describes.
  if (!qexist(cfg_filepath()) || qobapp_cfgstate() == 0) {
    con_print("Configuration state [SAFEMODE].\n");
    con_print("Warning: Current configuration is so called safemode configuration,\n");
    con_print("         that is generated only when no configuration found at\n");
    con_print("         system start up time, either you are using QOBOS very first time,\n");
    con_print("         or QOBOS isn't yet configured for this computer.\n");
  } else {
    con_print("Configuration state [OK].\n");
  }
  con_printf("You are currently using drive %c:\n", 'A' + dos_getdrive() - 1);
  con_printf("qobkeyb.state=%u.\n", static_cast<unsigned>(qobkeyb.state));
  if (!qob_converter()) con_printf("fchksum32(argv[0])=0x%1.8x\n", fchksum32(prog));
}

// Both passes are bounded by the block that was allocated. 0 passed; 1 not.
static int memory_test(uint32_t size) {
  con_print("Testing memory ...");
  uint8_t* block = size ? static_cast<uint8_t*>(dpmi_alloc(size)) : nullptr;
  if (!block) {
    con_print("\nCouldn't allocate maximum amount of memory.\n");
    return 1;
  }
  for (uint32_t i = 0; i < size; i++) block[i] = static_cast<uint8_t>(i & 0xFF);
  bool ok = true;
  for (uint32_t i = 0; i < size; i++) {
    if (block[i] != static_cast<uint8_t>(i & 0xFF)) {
      ok = false;
      break;
    }
  }
  con_print(ok ? "\rMemory test completed - Memory working fine.\n"
               : "\rFatal error: Memory test failed!\n");
  dpmi_free(block);
  return ok ? 0 : 1;
}

// 1 when both files open and hold the same bytes.
static int files_equal(const char* a, const char* b) {
  FILE* fa = dos_fopen(a, "rb");
  if (!fa) return 0;
  FILE* fb = dos_fopen(b, "rb");
  if (!fb) {
    fclose(fa);
    return 0;
  }
  int equal = 1;
  for (;;) {
    int ca = fgetc(fa), cb = fgetc(fb);
    if (ca != cb) {
      equal = 0;
      break;
    }
    if (ca == EOF) break;
  }
  if (ferror(fa) || ferror(fb)) equal = 0;
  fclose(fa);
  fclose(fb);
  return equal;
}

static bool is_flag(const char* w) {
  return strcmp(w, "(logtomsb)") == 0 || strcmp(w, "(fas)") == 0 || strcmp(w, "(logto)") == 0 ||
         strcmp(w, "(makingmovie)") == 0;
}

static int cmd_config(int argc, char** argv) {
  if (argc == 2) {
    con_print("QOBOS internal configurating utility\n");
    con_print("Usage: program.exe config? [argument1] [argument2] ...\n");
    if (qobapp_dumpfile(appcfg.name) != 0)
      con_print("No configuration file found for current application, OK.\n");
    return 0;
  }
  // The flags (and the "(logto)" file) are the flag pass's; every other word must
  // be a number before anything is stored or written.
  uint32_t values[kAppCfgEntries] = {};
  int count = 0;
  for (int i = 2; i < argc; i++) {
    const char* w = argv[i] ? argv[i] : "";
    if (is_flag(w)) {
      if (strcmp(w, "(logto)") == 0) i++;
      continue;
    }
    uint32_t v = 0;
    if (strlen(w) > kNumberWord || number_parse(w, &v) != 0) {
      con_printf("config?: \"%s\" is not a number, nothing was configured.\n", w);
      con_presskey();
      return 1;
    }
    if (count < kAppCfgEntries) values[count++] = v;  // numbers past the table are checked, not kept
  }
  for (int k = 0; k < count; k++) appcfg.table[k] = static_cast<uint8_t>(values[k] & 0xFF);
  int r = qobapp_appcfg_write();
  if (r == 0)
    con_printf("Application successfully configured (%s).\n", appcfg.name);
  else
    con_printf("config?: Couldn't write the configuration file (%s), it is unchanged.\n", appcfg.name);
  con_presskey();
  return r;
}

// The message file is shown where it is: no copy under a fixed name.
static int cmd_vmsb() {
  if (!qexist(kMsbFile)) {
    con_print("VMSB?: There is no QOBOS.MSB to show.\n");
    return 1;
  }
  // The runner prints the file itself: no command interpreter is involved.
  const char* args[2] = {"type", kMsbFile};
  return dos_spawn(2, args) == 0 ? 0 : 1;
}

static int cmd_delmsb() {
  con_print("DELMSB? = Delete Message Buffer\n");
  con_print("QOBOS.MSB -> Trashcan\n");
  if (!qexist(kMsbFile)) {
    con_print("DELMSB?: There is no QOBOS.MSB to move.\n");
    return 1;
  }
  dos_mkdir(kTrashDir);
  int hadcopy = qexist(kTrashMsb);
  int r = XCOPY(kMsbFile, kTrashMsb);
  // Only a complete, equal copy lets the message file go.
  if (r == 0 && files_equal(kMsbFile, kTrashMsb)) {
    if (remove_file(kMsbFile) == 0) return 0;
    con_print("DELMSB?: QOBOS.MSB was copied to the trashcan but cannot be removed, it is kept.\n");
    return 1;
  }
  if (r == 0 && hadcopy) {
    con_print("DELMSB?: The trashcan's QOBOS.MSB was not replaced, QOBOS.MSB is kept.\n");
    return 1;
  }
  // A copy cut short is ours: it goes, so that no later run takes it for a whole one.
  if (!hadcopy) qdelfile(kTrashMsb);
  con_print("DELMSB?: QOBOS.MSB could not be copied to the trashcan whole, the file is kept.\n");
  return 1;
}

// ---------------------------------------------------------------- capture files

// A capture file's name behind the capture folder's own prefix: "clip", digits, ".bmp" or ".raw".
static bool capture_name(const char* name, const char* prefix) {
  size_t p = strlen(prefix);
  if (strncasecmp(name, prefix, p) != 0) return false;
  name += p;
  if (strncasecmp(name, "clip", 4) != 0) return false;
  name += 4;
  const char* d = name;
  while (*name >= '0' && *name <= '9') name++;
  return name > d && (strcasecmp(name, ".bmp") == 0 || strcasecmp(name, ".raw") == 0);
}

// Removes the capture files of the capture folder, and nothing else, once the user says 'y'.
static int cmd_rmcaps() {
  const char* cap = startcfg.capturepath && startcfg.capturepath[0] ? startcfg.capturepath : "./";
  // Captures are named capture path + "clip0001.bmp": a path without a final
  // separator is a folder and a name prefix.
  size_t cut = strlen(cap);
  while (cut > 0 && cap[cut - 1] != '/' && cap[cut - 1] != '\\' && cap[cut - 1] != ':') cut--;
  char pattern[kQPathSize];
  if (snprintf(pattern, sizeof pattern, "%s*.*", cap) >= static_cast<int>(sizeof pattern)) {
    con_print("rmcaps?: The capture folder's name is too long.\n");
    return 1;
  }
  int count = 0;
  dos_find f;
  for (int r = dos_findfirst(pattern, 0, &f); r == 0; r = dos_findnext(&f))
    if (capture_name(f.name, cap + cut)) count++;
  if (count == 0) {
    con_printf("rmcaps?: No capture files in %s.\n", cap);
    return 0;
  }
  char title[kQPathSize + 20];
  snprintf(title, sizeof title, "Removing file %s", pattern);
  int key = dlg_ask("Are you sure(Yes/No)?", title);
  con_cls();
  if (key != 'y') return 0;
  int status = 0;
  for (int r = dos_findfirst(pattern, 0, &f); r == 0; r = dos_findnext(&f)) {
    if (!capture_name(f.name, cap + cut)) continue;
    char path[kQPathSize * 2];
    snprintf(path, sizeof path, "%.*s%s", static_cast<int>(cut), cap, f.name);
    if (qdelfile(path) != 0) {
      con_printf("rmcaps?: Couldn't remove %s.\n", path);
      status = 1;
    }
  }
  return status;
}

// ---------------------------------------------------------------- picture views

constexpr size_t kViewPcxBytes = 131072;  // the PCX view's picture buffer

// Until ESC; under "(fas)" every key is answered at once, so the view ends there.
static void view_wait() {
  if (sysflags.fas) return;
  while (con_waitkey() != 27) {
  }
}

// A file the view cannot use: 1 after its message, else 0.
static int view_refuse(const char* cmd, const char* path) {
  if (!qexist(path)) {
    con_printf("%s: Couldn't open %s.\n", cmd, path);
    return 1;
  }
  if (qfilesize(path) == 0) {
    con_printf("%s: %s is empty.\n", cmd, path);
    return 1;
  }
  return 0;
}

// The raw views show the file's first 64 KB (a shorter file leaves the rest black).
static int cmd_viewraw(const char* cmd, const char* path) {
  if (view_refuse(cmd, path)) return 1;
  std::vector<uint8_t> pic(kPutscreenBytes, 0);
  if (qloadfilen(path, pic.data(), pic.size()) != 0) {
    con_printf("%s: Couldn't open %s.\n", cmd, path);
    return 1;
  }
  gl_setmode(0x13);
  if (strcmp(cmd, "viewraw?(gs16)") == 0) {
    for (unsigned i = 0; i < kPalEntries; i++) gl_setpal(i, i, i, i);  // the DAC keeps the low six bits
  } else if (strcmp(cmd, "viewraw?") == 0) {
    gl_setpal_grey();
  }
  gl_putscreen(pic.data(), kPutscreenBytes);
  view_wait();
  return 0;
}

static int cmd_viewpcx(const char* cmd, const char* path) {
  if (view_refuse(cmd, path)) return 1;
  std::vector<uint8_t> pic(kViewPcxBytes, 0);
  switch (pcx_load(path, pic.data(), pic.size())) {
    case 0:
      break;
    case 2:
      con_printf("%s: %s is larger than %u bytes of picture.\n", cmd, path, static_cast<unsigned>(kViewPcxBytes));
      return 1;
    case 3:
      con_printf("%s: %s is shorter than a PCX header.\n", cmd, path);
      return 1;
    default:
      con_printf("%s: Couldn't open %s.\n", cmd, path);
      return 1;
  }
  if (pcxstate.stored < static_cast<int64_t>(imgsize.w) * imgsize.h) con_printf("%s: Picture data ends early.\n", cmd);
  gl_setmode(0x13);
  gl_setpal_grey();
  gl_putscreen(pic.data(), kPutscreenBytes);
  view_wait();
  return 0;
}

int qobapp_syscmd_do(int argc, char** argv) {
  if (!argv) return 0;
  if (argc >= 2) {
    for (int i = 0; i < argc; i++) {
      const char* a = argv[i];
      if (!a) continue;
      if (strcmp(a, "(logtomsb)") == 0) sysflags.logtomsb = 255;
      if (strcmp(a, "(fas)") == 0) sysflags.fas = 255;
      if (strcmp(a, "(makingmovie)") == 0) sysflags.makingmovie = 1;
      if (strcmp(a, "(logto)") == 0 && i + 1 < argc && argv[i + 1]) qobapp_logto_open(argv[i + 1]);
    }
  }
  if (argc < 2 || !argv[1]) return 0;
  const char* cmd = argv[1];
  auto is = [cmd](const char* name) { return strcmp(cmd, name) == 0; };
  int status = 0;
  bool file = argc > 2 && argv[2];
  if (file && (is("viewraw?(gs16)") || is("viewraw?(vgapalette)") || is("viewraw?"))) {
    status = cmd_viewraw(cmd, argv[2]);
  } else if (file && is("viewpcx?")) {
    status = cmd_viewpcx(cmd, argv[2]);
  } else if (is("configure?") || is("config?")) {
    status = cmd_config(argc, argv);
  } else if (is("rmcaps?")) {
    status = cmd_rmcaps();
  } else if (is("memorytest?")) {
    status = memory_test(qobapp_memfree());
  } else if (is("vmsb?")) {
    status = cmd_vmsb();
  } else if (is("delmsb?")) {
    status = cmd_delmsb();
  } else if (is("memorytest2?")) {
    status = memory_test(qobapp_memlargest());
  } else if (is("syshelp?") || is("systemhelp?")) {
    VIEWDOCPAGE("vorna/allcmds.txt");
  } else if (is("cat?")) {
    if (argc > 2 && argv[2] && pager_type20(argv[2]) != 0) {
      con_printf("cat?: Couldn't open %s.\n", argv[2]);
      status = 1;
    }
  } else if (is("page?")) {
    if (argc > 2 && argv[2]) VIEWDOCPAGE(argv[2]);
  } else if (is("version?") || is("copyright?") || is("ver?") || is("system?")) {
    version_report(argv);
    con_presskey();
  } else {
    return 0;
  }
  sysflags.handled = 255;
  return status;
}

int qobapp_syscmd(int argc, char** argv) { return qobapp_syscmd_do(argc, argv); }
