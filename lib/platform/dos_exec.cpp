// The command interpreter without a shell: "type" built in, other programs by argument vector from PATH.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "pc_internal.h"
#include "platform_test.h"

extern char** environ;

constexpr int kDosMaxArgs = 64;
constexpr size_t kDosExecPath = 4096;

// The runner's state: the recorder of the tests.
struct dosexec_rec {
  bool record = false;   // record argument vectors instead of starting programs
  int recordresult = 0;  // what a recorded call answers
  std::vector<std::vector<std::string>> calls;
};
static dosexec_rec dosexec;

void dos_exec_reset() { dosexec = {}; }

// Splits a command line at blanks; "..." keeps blanks inside one word. No other
// character means anything: no redirection, pipes, variables or globbing.
static int dos_words(const char* line, std::vector<std::string>& words) {
  std::string w;
  bool in = false, quoted = false;
  for (const char* c = line; *c; c++) {
    if (*c == '"') {
      quoted = !quoted;
      in = true;
    } else if ((*c == ' ' || *c == '\t') && !quoted) {
      if (in) words.push_back(w);
      w.clear();
      in = false;
    } else {
      w += *c;
      in = true;
    }
  }
  if (in) words.push_back(w);
  return static_cast<int>(words.size());
}

static int dos_type(const char* path) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "File not found - %s\n", path);
    return 1;
  }
  char buf[8192];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) fwrite(buf, 1, n, stdout);
  fclose(f);
  fflush(stdout);
  return 0;
}

static bool dos_isexec(const char* p) {
  struct stat st;
  return stat(p, &st) == 0 && S_ISREG(st.st_mode) && access(p, X_OK) == 0;
}

static bool dos_isdrivepath(const char* s) {
  return ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z')) && s[1] == ':';
}

// A word with a drive, a '/' or a '\\' names its file; any other is looked up in
// the absolute folders of PATH only, so the current folder is never searched by accident.
static bool dos_findprog(const char* name, char* out, size_t outsize) {
  if (dos_isdrivepath(name) || strchr(name, '\\')) {
    char host[kDosExecPath];
    return dos_mappath(name, host, sizeof host) == 0 && strchr(host, '/') && dos_findprog(host, out, outsize);
  }
  if (strchr(name, '/')) {
    if (!dos_isexec(name) || strlen(name) + 1 > outsize) return false;
    snprintf(out, outsize, "%s", name);
    return true;
  }
  const char* path = getenv("PATH");
  if (!path || !*name) return false;
  const char* s = path;
  while (*s) {
    const char* e = strchr(s, ':');
    size_t n = e ? static_cast<size_t>(e - s) : strlen(s);
    if (n && s[0] == '/') {
      int w = snprintf(out, outsize, "%.*s/%s", static_cast<int>(n), s, name);
      if (w > 0 && static_cast<size_t>(w) < outsize && dos_isexec(out)) return true;
    }
    s += n;
    if (*s == ':') s++;
  }
  return false;
}

int dos_spawn(int argc, const char* const* argv) {
  pc_service();
  if (argc < 1 || !argv || !argv[0]) return -1;
  if (argc > kDosMaxArgs) return -1;
  if (dosexec.record) {
    std::vector<std::string> call;
    for (int i = 0; i < argc; i++) call.emplace_back(argv[i] ? argv[i] : "");
    dosexec.calls.push_back(call);
    return dosexec.recordresult;
  }
  if (strcasecmp(argv[0], "type") == 0) {
    if (argc < 2) return 1;
    return dos_type(argv[1]);
  }
  char prog[kDosExecPath];
  if (!dos_findprog(argv[0], prog, sizeof prog)) return -1;
  // Arguments that are DOS drive paths reach the program as the host files they name.
  char mapped[kDosMaxArgs][kDosMaxPath * 4];
  char* args[kDosMaxArgs + 1];
  for (int i = 0; i < argc; i++) {
    const char* a = argv[i] ? argv[i] : "";
    if (i > 0 && dos_isdrivepath(a) && dos_mappath(a, mapped[i], sizeof mapped[i]) == 0)
      args[i] = mapped[i];
    else
      args[i] = const_cast<char*>(a);
  }
  args[argc] = nullptr;
  fflush(stdout);
  fflush(stderr);
  dos_changed(nullptr);  // the program may write any file
  if (pcm.host.suspend) pcm.host.suspend(0);
  pid_t pid;
  int rc = posix_spawn(&pid, prog, nullptr, nullptr, args, environ);
  int result = -1;
  if (rc == 0) {
    // The program's timer interrupt goes on while the other one runs, as under
    // DOS: its tasks (a heartbeat the other program's probe waits for) keep running.
    int st = 0;
    pid_t w;
    while ((w = waitpid(pid, &st, WNOHANG)) == 0 || (w < 0 && errno == EINTR)) {
      pc_service();
      struct timespec ts = {0, 1000000};
      nanosleep(&ts, nullptr);
    }
    result = w == pid && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  if (pcm.host.suspend) pcm.host.suspend(1);
  return result;
}

int dos_system(const char* cmdline) {
  pc_service();
  if (!cmdline) return -1;
  std::vector<std::string> words;
  if (dos_words(cmdline, words) == 0) return -1;
  if (words.size() > static_cast<size_t>(kDosMaxArgs)) return -1;
  const char* argv[kDosMaxArgs];
  for (size_t i = 0; i < words.size(); i++) argv[i] = words[i].c_str();
  return dos_spawn(static_cast<int>(words.size()), argv);
}

void pc_runner_record(bool on, int result) {
  dosexec.record = on;
  dosexec.recordresult = result;
  dosexec.calls.clear();
}

std::vector<std::vector<std::string>> pc_runner_calls() { return dosexec.calls; }
