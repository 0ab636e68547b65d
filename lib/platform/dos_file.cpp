// DOS file services: the one path mapping, files, folders, attributes, find first/next, free space, test
// faults.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc_internal.h"
#include "platform_test.h"

constexpr size_t kDosHostMax = 1024;  // a mapped host path
constexpr int kDosMaxAttrs = 128;
constexpr int kDosMaxFailPaths = 16;
constexpr uint64_t kDosMaxFree = 0x7FFF8000;  // what DOS reports at most (2 GB less a cluster)
constexpr uint32_t kDosClusterBytes = 4096;

// Attributes that the host cannot keep (hidden, system, archive), remembered per host path.
struct dos_attrent {
  char path[kDosHostMax] = {};
  unsigned bits = 0;
  bool used = false;
};

struct dos_failent {
  char path[kDosHostMax] = {};
  bool reads = false, writes = false, used = false;
};

struct dosrec {
  std::array<dos_attrent, kDosMaxAttrs> attrs{};
  std::array<dos_failent, kDosMaxFailPaths> fails{};
  int failopens = 0;
  long long limit = -1;  // free-space limit in bytes, -1 none
  long long written = 0;
};
static dosrec dosst;

// The temporary files still open: absolute host paths, so a change of folder
// does not lose them. Read by the exit and signal paths, which only unlink.
// Room for one beside each of the 200 background copies the timer can run at
// once, and for the writes made meanwhile.
constexpr int kDosMaxTemps = 256;
struct dos_temptab {
  char path[kDosMaxTemps][kDosHostMax] = {};
  volatile sig_atomic_t used[kDosMaxTemps] = {};
  bool atexit = false;
};
// What dos_tmpclose knows of each: its stream and descriptor until it is
// closed, then whether its data reached the disk, by its host path as made.
struct dos_tempsync {
  FILE* stream = nullptr;
  int fd = -1;
  int synced = 0;  // 0 not known; 1 synced; -1 the disk reported a failure
  char made[kDosHostMax] = {};
};
static std::array<dos_tempsync, kDosMaxTemps> dostempsync;
static dos_temptab dostemps;


static void dosfindcache_clear();
static void dos_temp_forget(const char* host);

// The last changes this process made to files and folders, each by the last
// part of the DOS path it named, so that a reader can tell whether a file it
// read may have changed since. Never reset: a count from before a reset holds.
constexpr int kDosChangesKept = 32;
constexpr size_t kDosChangeName = 64;
struct doschange {
  uint32_t n = 0;
  bool any = true;  // no one name: anything may have changed
  char name[kDosChangeName] = {};
};
static struct {
  uint32_t count = 0;
  std::array<doschange, kDosChangesKept> ring{};
} doschg;

static const char* dos_lastpart(const char* path) {
  const char* b = path;
  for (const char* c = path; *c; c++)
    if (*c == '/' || *c == '\\' || *c == ':') b = c + 1;
  return b;
}

void dos_changed(const char* path) {
  uint32_t n = ++doschg.count;
  doschange& c = doschg.ring[n % kDosChangesKept];
  c.n = n;
  const char* name = path ? dos_lastpart(path) : "";
  c.any = !*name || strlen(name) >= kDosChangeName;
  snprintf(c.name, sizeof c.name, "%s", c.any ? "" : name);
}

uint32_t dos_changes() { return doschg.count; }

bool dos_unchanged(uint32_t since, const char* path) {
  if (doschg.count == since) return true;
  if (doschg.count - since > kDosChangesKept || !path) return false;
  const char* name = dos_lastpart(path);
  for (uint32_t n = since + 1; n <= doschg.count; n++) {
    const doschange& c = doschg.ring[n % kDosChangesKept];
    if (c.n != n || c.any || strcasecmp(c.name, name) == 0) return false;
  }
  return true;
}

// Drive folders made by this run (the root may change between runs of the tests,
// so the whole path is kept); each is made once, not at every mapping.
constexpr int kDosDriveFolders = 8;
static char dosdrivefolders[kDosDriveFolders][kDosHostMax];

void dos_reset() {
  dosst = {};
  for (int i = 0; i < kDosMaxTemps; i++) dostemps.used[i] = 0;
  dostempsync = {};
  for (char* f : dosdrivefolders) f[0] = 0;
  dosfindcache_clear();
}

// ---------------------------------------------------------------- mapping

static bool dos_isdir(const char* p) {
  struct stat st;
  return stat(p, &st) == 0 && S_ISDIR(st.st_mode);
}

static bool dos_append(char* out, size_t outsize, size_t* len, const char* s) {
  size_t n = strlen(s);
  if (*len + n + 1 > outsize) return false;
  memcpy(out + *len, s, n + 1);
  *len += n;
  return true;
}

// mkdir -p of an existing-or-creatable folder; false when it cannot be made.
static bool dos_makedirs(const char* path) {
  char buf[kDosHostMax];
  if (snprintf(buf, sizeof buf, "%s", path) >= static_cast<int>(sizeof buf)) return false;
  for (char* p = buf + 1; *p; p++)
    if (*p == '/') {
      *p = 0;
      if (mkdir(buf, 0777) != 0 && errno != EEXIST) return false;
      *p = '/';
    }
  if (mkdir(buf, 0777) != 0 && errno != EEXIST) return false;
  return dos_isdir(buf);
}

static bool dos_drivefolder(const char* path) {
  for (const char* f : dosdrivefolders)
    if (strcmp(f, path) == 0) return true;
  if (!dos_makedirs(path)) return false;
  for (char* f : dosdrivefolders)
    if (!f[0]) {
      snprintf(f, kDosHostMax, "%s", path);
      break;
    }
  return true;
}

// $QOBOS_ROOT, else $HOME/.qobos, else ./.qobos.
bool dos_root(char* out, size_t outsize) {
  const char* r = getenv("QOBOS_ROOT");
  int n;
  if (r && *r)
    n = snprintf(out, outsize, "%s", r);
  else if (getenv("HOME") && *getenv("HOME"))
    n = snprintf(out, outsize, "%s/.qobos", getenv("HOME"));
  else
    n = snprintf(out, outsize, ".qobos");
  if (n < 0 || static_cast<size_t>(n) >= outsize) return false;
  while (n > 1 && out[n - 1] == '/') out[--n] = 0;
  return true;
}

static bool dos_haswild(const char* s) { return strchr(s, '*') || strchr(s, '?'); }

// The entry of folder dir whose name equals name but for letter case (the
// smallest such name, so the choice does not depend on directory order).
static bool dos_casefind(const char* dir, const char* name, char* found, size_t foundsize) {
  DIR* d = opendir(*dir ? dir : ".");
  if (!d) return false;
  bool ok = false;
  while (struct dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name) != 0) continue;
    if (!ok || strcmp(e->d_name, found) < 0) {
      if (strlen(e->d_name) < foundsize) {
        snprintf(found, foundsize, "%s", e->d_name);
        ok = true;
      }
    }
  }
  closedir(d);
  return ok;
}

// How a lookup maps: kMapFull looks at the disk as the mapping says; kMapExact
// takes every name as given, without the letter-case search (no look at the
// folders), for a first try that the full mapping follows when it misses;
// kMapMissing is the full mapping of a path whose exact form is known to be
// missing (an open of it just failed).
enum dos_mapway { kMapFull, kMapExact, kMapMissing };

static int dos_walk(const char* dospath, char* out, size_t outsize, bool write, bool exact, size_t* base);

// The mapping. A lookup leaves the disk as it is and takes, for a name that is
// missing, the one that differs only in letter case (DOS names ignore case), in
// any folder. write: the path is about to be created or written, so the
// drive's folder is made when it is missing, and the last name keeps its
// exact spelling, as the program gave it.
// seen: when not nullptr, what lstat said of the path the mapping gave, where it
// looked at that path (st_mode 0 where it did not).
static int dos_map(const char* dospath, char* out, size_t outsize, bool write, dos_mapway way = kMapFull,
                   struct stat* seen = nullptr) {
  if (seen) seen->st_mode = 0;
  if (write || way == kMapExact) return dos_walk(dospath, out, outsize, write, way == kMapExact, nullptr);
  // A name that is there as given is what the walk would find: one look at
  // the whole path instead of one at each folder on the way. (A write's walk
  // never looks at its last name, so it has less to save.)
  size_t base = 0;
  int r = dos_walk(dospath, out, outsize, false, true, &base);
  struct stat st;
  if (r != 0) return r;
  if (way == kMapFull && lstat(out, &st) == 0) {
    if (seen) *seen = st;
    return 0;
  }
  // Missing: when the folder that should hold it is there as given, only the
  // last name can differ in case. That folder is not looked at when the name
  // is the only one after the drive's, the root or the current folder, as the
  // walk never looks at those.
  const char* last = dos_lastpart(dospath);
  char* slash = strrchr(out, '/');
  if (*last && strcmp(last, ".") != 0 && strcmp(last, "..") != 0 && !dos_haswild(last) &&
      strcmp(slash ? slash + 1 : out, last) == 0) {
    size_t cut = slash ? static_cast<size_t>(slash - out) : 0;
    char dir[kDosHostMax];
    if (slash)
      snprintf(dir, sizeof dir, "%.*s", static_cast<int>(cut ? cut : 1), out);
    else
      snprintf(dir, sizeof dir, ".");
    bool only = !slash || cut <= base;
    if (only || lstat(dir, &st) == 0) {
      char found[256];
      // (An open misses a dangling link, which the walk keeps as it is.)
      if (dos_casefind(dir, last, found, sizeof found) &&
          !(way == kMapMissing && strcmp(found, last) != 0 && lstat(out, &st) == 0)) {
        size_t keep = slash ? cut + 1 : 0;
        if (keep + strlen(found) + 1 > outsize) return 1;
        memcpy(out + keep, found, strlen(found) + 1);
      }
      return 0;
    }
  }
  return dos_walk(dospath, out, outsize, false, false, nullptr);
}

// The walk, component by component, so ".." and the letter-case fallback see
// real folders. exact: every name as given. base: the length of the drive's
// folder or the root that the names follow (0: the current folder).
static int dos_walk(const char* dospath, char* out, size_t outsize, bool write, bool exact, size_t* base) {
  if (!dospath || !*dospath) return 2;
  if (!out || outsize == 0) return 1;
  size_t inlen = strlen(dospath);
  if (inlen > static_cast<size_t>(kDosMaxPath)) return 1;
  char p[kDosMaxPath + 1];
  for (size_t i = 0; i <= inlen; i++) p[i] = dospath[i] == '\\' ? '/' : dospath[i];

  char buf[kDosHostMax];
  size_t len = 0, top = 0;  // top: length of the drive's folder, which ".." never goes above
  const char* rest = p;
  bool drive = isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
  buf[0] = 0;
  if (drive) {
    char root[kDosHostMax];
    if (!dos_root(root, sizeof root)) return 1;
    int n = snprintf(buf, sizeof buf, "%s/%c", root, tolower(static_cast<unsigned char>(p[0])));
    if (n < 0 || static_cast<size_t>(n) >= sizeof buf) return 1;
    if (write && !dos_drivefolder(buf)) return 3;
    len = top = static_cast<size_t>(n);
    rest = p + 2;
  } else if (p[0] == '/') {
    buf[0] = '/', buf[1] = 0;
    len = top = 1;
  }
  if (base) *base = top;

  // Component by component, so ".." and the letter-case fallback see real folders.
  const char* s = rest;
  while (*s) {
    while (*s == '/') s++;
    if (!*s) break;
    const char* e = strchr(s, '/');
    size_t n = e ? static_cast<size_t>(e - s) : strlen(s);
    char comp[kDosMaxPath + 1];
    memcpy(comp, s, n);
    comp[n] = 0;
    s += n;
    if (strcmp(comp, ".") == 0) continue;
    if (drive && strcmp(comp, "..") == 0) {
      while (len > top && buf[len - 1] != '/') len--;
      if (len > top) len--;  // the separator
      buf[len] = 0;
      continue;
    }
    char dir[kDosHostMax];
    snprintf(dir, sizeof dir, "%s", len ? buf : ".");
    if (len && buf[len - 1] != '/' && !dos_append(buf, sizeof buf, &len, "/")) return 1;
    size_t mark = len;
    if (!dos_append(buf, sizeof buf, &len, comp)) return 1;
    struct stat st;
    bool last = *s == 0 || strspn(s, "/") == strlen(s);
    if (!exact && !(write && last) && strcmp(comp, "..") != 0 && !dos_haswild(comp) && lstat(buf, &st) != 0) {
      char found[256];
      if (dos_casefind(dir, comp, found, sizeof found)) {
        len = mark;
        buf[len] = 0;
        if (!dos_append(buf, sizeof buf, &len, found)) return 1;
      }
    }
  }
  if (len == 0) dos_append(buf, sizeof buf, &len, ".");
  if (len + 1 > outsize) return 1;
  memcpy(out, buf, len + 1);
  return 0;
}

int dos_mappath(const char* dospath, char* out, size_t outsize) { return dos_map(dospath, out, outsize, false); }

// The mapping and lstat (or stat, which follows a link) of what it names, from
// the mapping's own look where it took one. 0 both done.
static int dos_maplstat(const char* dospath, char* host, size_t size, struct stat* st) {
  if (dos_map(dospath, host, size, false, kMapFull, st) != 0) return -1;
  return st->st_mode != 0 ? 0 : lstat(host, st);
}

static int dos_mapstat(const char* dospath, char* host, size_t size, struct stat* st) {
  if (dos_maplstat(dospath, host, size, st) != 0) return -1;
  return S_ISLNK(st->st_mode) ? stat(host, st) : 0;
}

// The mapping of a path about to be written (created, renamed to, made a folder).
static int dos_mapwrite(const char* dospath, char* out, size_t outsize) {
  return dos_map(dospath, out, outsize, true);
}

// A name that differs only in letter case from the one a write keeps (host)
// is there: to a call that must not replace a file, the same file.
static bool dos_casetaken(const char* dospath, const char* host) {
  char found[kDosHostMax];
  struct stat st;
  return dos_map(dospath, found, sizeof found, false, kMapFull, &st) == 0 && strcmp(found, host) != 0 &&
         (st.st_mode != 0 || lstat(found, &st) == 0);
}

// ---------------------------------------------------------------- files

static dos_failent* dos_failfor(const char* host) {
  for (dos_failent& f : dosst.fails)
    if (f.used && strcmp(f.path, host) == 0) return &f;
  return nullptr;
}

// The folder that holds host.
static void dos_folderof(const char* host, char* dir, size_t size) {
  snprintf(dir, size, "%s", host);
  char* slash = strrchr(dir, '/');
  if (!slash) snprintf(dir, size, ".");
  else if (slash == dir) dir[1] = 0;
  else *slash = 0;
}

// A folder without write permission takes no new names and gives none up,
// whoever we run as, as a read-only file is never written.
static bool dos_folder_locked(const char* host) {
  char dir[kDosHostMax];
  dos_folderof(host, dir, sizeof dir);
  struct stat st;
  return stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && !(st.st_mode & 0222);
}

// Streams that count what they write against the free-space limit.
struct dos_counted {
  FILE* inner;
};

static ssize_t dos_cread(void* c, char* buf, size_t n) {
  FILE* f = static_cast<dos_counted*>(c)->inner;
  size_t got = fread(buf, 1, n, f);
  return ferror(f) ? -1 : static_cast<ssize_t>(got);
}

// The free-space limit of the tests on a write of n bytes: what may go.
static size_t dos_room(size_t n) {
  if (dosst.limit < 0) return n;
  long long room = dosst.limit - dosst.written;
  if (room <= 0) return 0;
  return static_cast<long long>(n) > room ? static_cast<size_t>(room) : n;
}

// A cookie writer reports an error with 0, never a negative count: the stream
// library takes -1 as bytes written and the caller's fwrite as a success.
static ssize_t dos_cwrite(void* c, const char* buf, size_t n) {
  FILE* f = static_cast<dos_counted*>(c)->inner;
  if (dosst.limit >= 0) {
    if (dosst.limit - dosst.written <= 0) {
      errno = ENOSPC;
      return 0;
    }
    n = dos_room(n);
  }
  size_t put = fwrite(buf, 1, n, f);
  dosst.written += static_cast<long long>(put);
  return static_cast<ssize_t>(put);
}

static int dos_cseek(void* c, off64_t* pos, int whence) {
  FILE* f = static_cast<dos_counted*>(c)->inner;
  if (fseeko(f, *pos, whence) != 0) return -1;
  *pos = ftello(f);
  return 0;
}

static int dos_cclose(void* c) {
  dos_counted* dc = static_cast<dos_counted*>(c);
  int r = fclose(dc->inner);
  free(dc);
  return r;
}

static FILE* dos_counting(FILE* f, const char* m);
static const char* dos_basename(const char* host);

// The open flags of a stdio mode ("rb", "wb", "ab", "r+b", "wbx" ...).
static int dos_openflags(const char* m) {
  bool plus = strchr(m, '+') != nullptr;
  int fl = plus ? O_RDWR : (m[0] == 'r' ? O_RDONLY : O_WRONLY);
  if (m[0] == 'w') fl |= O_CREAT | O_TRUNC;
  if (m[0] == 'a') fl |= O_CREAT | O_APPEND;
  if (strchr(m, 'x')) fl |= O_EXCL;
  return fl | O_CLOEXEC;
}

// A file opened for reading, as dos_open takes it: the name as given first,
// and the letter-case search only when that is missing; the open itself tells
// a link (O_NOFOLLOW), a folder or a device, so nothing is looked at twice.
// The descriptor, or -1 with errno set.
static int dos_openread(const char* path, bool nofollow) {
  char host[kDosHostMax];
  if (dos_map(path, host, sizeof host, false, kMapExact) != 0) {
    errno = ENOENT;
    return -1;
  }
  int fl = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (nofollow ? O_NOFOLLOW : 0);
  int fd = -1;
  bool refused = dos_failfor(host) && dos_failfor(host)->reads;
  if (!refused) fd = open(host, fl);
  if (fd < 0 && (refused || errno == ENOENT || errno == ENOTDIR)) {
    char found[kDosHostMax];
    if (dos_map(path, found, sizeof found, false, kMapMissing) != 0) {
      errno = ENOENT;
      return -1;
    }
    if (strcmp(found, host) != 0) {
      memcpy(host, found, strlen(found) + 1);
      refused = dos_failfor(host) && dos_failfor(host)->reads;
      if (!refused) fd = open(host, fl);
    }
  }
  if (refused) {
    errno = EACCES;
    return -1;
  }
  struct stat st;
  if (fd < 0) {
    // A folder is no file, whoever may read it.
    if (errno == EACCES && stat(host, &st) == 0 && S_ISDIR(st.st_mode)) errno = EISDIR;
    return -1;
  }
  // Only regular files are read: a FIFO or a socket was not waited on
  // (O_NONBLOCK, which a regular file ignores).
  int got = fstat(fd, &st);
  if (got != 0 || !S_ISREG(st.st_mode)) {
    int e = got == 0 && S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

static FILE* dos_open(const char* path, const char* mode, bool nofollow) {
  pc_service();
  if (!mode) return nullptr;
  if (dosst.failopens > 0) {
    dosst.failopens--;
    errno = EIO;
    return nullptr;
  }
  char m[16];
  size_t k = 0;
  for (const char* c = mode; *c && k + 1 < sizeof m; c++)
    if (*c != 't') m[k++] = *c;
  m[k] = 0;
  bool writes = strchr(m, 'w') || strchr(m, 'a') || strchr(m, '+');
  bool reads = m[0] == 'r' || strchr(m, '+');
  if (!writes) {
    int fd = dos_openread(path, nofollow);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, m);
    if (!f) {
      close(fd);
      errno = ENODEV;
    }
    return f;
  }
  char host[kDosHostMax];
  // Only a stream that may create ("w", "a") makes a drive's folder and keeps
  // the exact name; "r+" needs the file that is there.
  if (dos_map(path, host, sizeof host, m[0] == 'w' || m[0] == 'a') != 0) {
    errno = ENOENT;
    return nullptr;
  }
  if (strchr(m, 'x') && dos_casetaken(path, host)) {
    errno = EEXIST;
    return nullptr;
  }
  dos_changed(path);
  if (dos_failfor(host) && ((reads && dos_failfor(host)->reads) || dos_failfor(host)->writes)) {
    errno = EACCES;
    return nullptr;
  }
  struct stat st;
  if (nofollow && lstat(host, &st) == 0 && S_ISLNK(st.st_mode)) {
    errno = ELOOP;
    return nullptr;
  }
  // A folder is no file, and a read-only file is not written, whoever we run
  // as: DOS refuses both.
  if (stat(host, &st) == 0 && (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & 0222)))) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return nullptr;
  }
  // Nothing that would block an open (a FIFO, a socket) is written: such a
  // name is refused at once, never waited on.
  if (stat(host, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
    errno = ENODEV;
    return nullptr;
  }
  if (stat(host, &st) != 0 && dos_folder_locked(host)) {
    errno = EACCES;
    return nullptr;
  }
  int fd = open(host, dos_openflags(m) | (nofollow ? O_NOFOLLOW : 0), 0666);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, m);
  if (!f) {
    close(fd);
    return nullptr;
  }
  return dos_counting(f, m);
}

int dos_appendown(const char* path, const void* data, size_t len) {
  pc_service();
  if (dosst.failopens > 0) {
    dosst.failopens--;
    errno = EIO;
    return -1;
  }
  char host[kDosHostMax];
  if (dos_mapwrite(path, host, sizeof host) != 0) {
    errno = ENOENT;
    return -1;
  }
  dos_changed(path);
  if (dos_failfor(host) && dos_failfor(host)->writes) {
    errno = EACCES;
    return -1;
  }
  // The file that is there is opened as it is; a new one only in a folder
  // that takes new names. O_NONBLOCK: a FIFO is refused, never waited on.
  int fl = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  int fd = open(host, fl);
  if (fd < 0 && errno == ENOENT) {
    if (dos_folder_locked(host)) {
      errno = EACCES;
      return -1;
    }
    fd = open(host, fl | O_CREAT, 0666);
  }
  if (fd < 0) return -1;
  struct stat st;
  int e = 0;
  if (fstat(fd, &st) != 0)
    e = EIO;
  else if (S_ISREG(st.st_mode) && !(st.st_mode & 0222))
    e = EACCES;  // read-only, whoever we run as
  else if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode))
    e = ENODEV;
  else if (S_ISCHR(st.st_mode) && fcntl(fd, F_SETFL, O_APPEND) != 0)
    e = EIO;  // a device is written as a blocking stream would
  if (e) {
    close(fd);
    errno = e;
    return -1;
  }
  const char* p = static_cast<const char*>(data);
  size_t left = len;
  bool ok = true;
  while (left > 0) {
    size_t n = dos_room(left);
    if (n == 0) {
      errno = ENOSPC;
      ok = false;
      break;
    }
    ssize_t put = write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      ok = false;
      break;
    }
    dosst.written += put;
    p += put;
    left -= static_cast<size_t>(put);
  }
  if (close(fd) != 0) ok = false;
  return ok ? 0 : 1;
}

int dos_canread(const char* path) {
  pc_service();
  if (dosst.failopens > 0) {
    dosst.failopens--;
    return 0;
  }
  int fd = dos_openread(path, false);
  if (fd < 0) return 0;
  close(fd);
  return 1;
}

FILE* dos_fopen(const char* path, const char* mode) { return dos_open(path, mode, false); }

FILE* dos_fopen_own(const char* path, const char* mode) { return dos_open(path, mode, true); }

int dos_islink(const char* path) {
  pc_service();
  char host[kDosHostMax];
  struct stat st;
  return dos_maplstat(path, host, sizeof host, &st) == 0 && S_ISLNK(st.st_mode) ? 1 : 0;
}

int dos_taken(const char* path) {
  pc_service();
  char host[kDosHostMax];
  struct stat st;
  return dos_maplstat(path, host, sizeof host, &st) == 0 ? 1 : 0;
}

// Wraps a write stream so that it counts against the free-space limit (f itself when there is none).
static FILE* dos_counting(FILE* f, const char* m) {
  if (!f || dosst.limit < 0) return f;
  dos_counted* dc = static_cast<dos_counted*>(malloc(sizeof(dos_counted)));
  if (!dc) {
    fclose(f);
    return nullptr;
  }
  dc->inner = f;
  cookie_io_functions_t io = {dos_cread, dos_cwrite, dos_cseek, dos_cclose};
  FILE* cf = fopencookie(dc, m, io);
  if (!cf) {
    fclose(f);
    free(dc);
    return nullptr;
  }
  // Unbuffered outside, so a write's result tells exactly what reached the disk.
  setvbuf(cf, nullptr, _IONBF, 0);
  return cf;
}

static dos_attrent* dos_attrfor(const char* host) {
  for (dos_attrent& a : dosst.attrs)
    if (a.used && strcmp(a.path, host) == 0) return &a;
  return nullptr;
}

int dos_remove(const char* path) {
  pc_service();
  dos_changed(path);
  char host[kDosHostMax];
  struct stat st;
  if (dos_mapstat(path, host, sizeof host, &st) != 0) return -1;
  if (S_ISDIR(st.st_mode) || !(st.st_mode & 0222) || dos_folder_locked(host)) return -1;
  if (remove(host) != 0) return -1;
  dos_temp_forget(host);
  if (dos_attrent* a = dos_attrfor(host)) *a = {};
  return 0;
}

int dos_rename(const char* from, const char* to) {
  pc_service();
  dos_changed(from);
  dos_changed(to);
  char a[kDosHostMax], b[kDosHostMax];
  if (dos_mappath(from, a, sizeof a) != 0 || dos_mapwrite(to, b, sizeof b) != 0) return -1;
  struct stat st;
  if (lstat(b, &st) == 0 || dos_casetaken(to, b)) return -1;  // DOS never renames over an existing name
  if (dos_folder_locked(a) || dos_folder_locked(b)) return -1;
  return rename(a, b) == 0 ? 0 : -1;
}

int dos_mkdir(const char* path) {
  pc_service();
  dos_changed(path);
  char host[kDosHostMax];
  if (dos_mapwrite(path, host, sizeof host) != 0 || dos_folder_locked(host)) return -1;
  return mkdir(host, 0777) == 0 ? 0 : -1;
}

int dos_rmdir(const char* path) {
  pc_service();
  dos_changed(path);
  char host[kDosHostMax];
  if (dos_mappath(path, host, sizeof host) != 0) return -1;
  return rmdir(host) == 0 ? 0 : -1;
}

int dos_chdir(const char* path) {
  pc_service();
  dos_changed(nullptr);
  for (dos_tempsync& t : dostempsync) t.synced = 0;  // a relative name now means another file
  char host[kDosHostMax];
  if (dos_mappath(path, host, sizeof host) != 0) return -1;
  return chdir(host) == 0 ? 0 : -1;
}

// The program's own file: read once, as it cannot change while it runs.
static const char* dos_self() {
  static char exe[kDosHostMax];
  static bool read = false;
  if (!read) {
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = 0;
    read = true;
  }
  return exe;
}

int dos_progdir(char* out, size_t outsize) {
  char exe[kDosHostMax];
  snprintf(exe, sizeof exe, "%s", dos_self());
  if (!out || !exe[0]) return -1;
  char* slash = strrchr(exe, '/');
  if (!slash) return -1;
  *slash = 0;
  int w = snprintf(out, outsize, "%s", exe[0] ? exe : "/");
  return w < 0 || size_t(w) >= outsize ? -1 : 0;
}

int dos_getcwd(char* out, size_t outsize) {
  pc_service();
  char cwd[kDosHostMax], root[kDosHostMax], rootreal[kDosHostMax];
  if (!out || !getcwd(cwd, sizeof cwd)) return -1;
  if (dos_root(root, sizeof root) && realpath(root, rootreal)) {
    size_t n = strlen(rootreal);
    if (strncmp(cwd, rootreal, n) == 0 && cwd[n] == '/' && isalpha(static_cast<unsigned char>(cwd[n + 1])) &&
        (cwd[n + 2] == '/' || cwd[n + 2] == 0)) {
      char dos[kDosHostMax];
      int w = snprintf(dos, sizeof dos, "%c:%s", toupper(static_cast<unsigned char>(cwd[n + 1])),
                       cwd[n + 2] ? cwd + n + 2 : "/");
      if (w < 0 || static_cast<size_t>(w) >= outsize) return -1;
      for (char* c = dos; *c; c++)
        if (*c == '/') *c = '\\';
      memcpy(out, dos, static_cast<size_t>(w) + 1);
      return 0;
    }
  }
  if (strlen(cwd) + 1 > outsize) return -1;
  memcpy(out, cwd, strlen(cwd) + 1);
  return 0;
}

int dos_getdrive() { return 3; }

long dos_filesize(const char* path) {
  pc_service();
  char host[kDosHostMax];
  struct stat st;
  if (dos_mapstat(path, host, sizeof host, &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<long>(st.st_size);
}

int dos_exists(const char* path) {
  pc_service();
  char host[kDosHostMax];
  struct stat st;
  return dos_mapstat(path, host, sizeof host, &st) == 0 ? 1 : 0;
}

int dos_filekind(const char* path) {
  pc_service();
  char host[kDosHostMax];
  struct stat st;
  if (dos_mapstat(path, host, sizeof host, &st) != 0) return 0;
  return S_ISREG(st.st_mode) ? 1 : S_ISDIR(st.st_mode) ? 2 : 3;
}

int dos_samefile(const char* a, const char* b) {
  pc_service();
  char ha[kDosHostMax], hb[kDosHostMax];
  struct stat sa, sb;
  if (dos_mappath(a, ha, sizeof ha) != 0 || dos_mappath(b, hb, sizeof hb) != 0) return 0;
  if (stat(ha, &sa) != 0 || stat(hb, &sb) != 0) return 0;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

int dos_fileid(const char* path, dos_id* id) {
  pc_service();
  char host[kDosHostMax];
  struct stat st;
  if (dos_mapstat(path, host, sizeof host, &st) != 0) return 1;
  id->dev = static_cast<uint64_t>(st.st_dev);
  id->ino = static_cast<uint64_t>(st.st_ino);
  return 0;
}

int dos_readfile(const char* path, std::vector<uint8_t>* buf, size_t cap, size_t* len, dos_id* id) {
  pc_service();
  *len = 0;
  // Faults a test injects belong to dos_fopen: the caller takes that way.
  if (dosst.failopens > 0) return 4;
  char host[kDosHostMax];
  if (dos_map(path, host, sizeof host, false, kMapExact) != 0 || dos_failfor(host)) return 4;
  int fd = open(host, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // A name may differ in letter case only: the full mapping looks.
    if (dos_map(path, host, sizeof host, false, kMapMissing) != 0 || dos_failfor(host)) return 4;
    fd = open(host, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return errno == ENOENT ? 1 : 4;
  struct stat st;
  int rc = 0;
  if (fstat(fd, &st) != 0)
    rc = 4;
  else if (!S_ISREG(st.st_mode))
    rc = 2;
  else if (st.st_size <= 0 || static_cast<uint64_t>(st.st_size) > cap)
    rc = 3;
  if (rc == 0) {
    id->dev = static_cast<uint64_t>(st.st_dev);
    id->ino = static_cast<uint64_t>(st.st_ino);
    size_t want = static_cast<size_t>(st.st_size);
    if (buf->size() < want) buf->resize(want);
    while (*len < want) {
      ssize_t got = read(fd, buf->data() + *len, want - *len);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      *len += static_cast<size_t>(got);
    }
    if (*len != want) rc = 4;  // it changed under us: the caller reads it the usual way
  }
  close(fd);
  return rc;
}

// ---------------------------------------------------------------- the replace routine

static void dos_temps_atexit() { dos_tmpfiles_remove(); }

// host as an absolute path, the current folder before a relative one; false
// when it does not fit.
static bool dos_abshost(const char* host, char* out, size_t size) {
  if (host[0] == '/') return snprintf(out, size, "%s", host) < static_cast<int>(size);
  char cwd[kDosHostMax];
  return getcwd(cwd, sizeof cwd) && snprintf(out, size, "%s/%s", cwd, host) < static_cast<int>(size);
}

static int dos_temp_add(const char* host) {
  char abs[kDosHostMax];
  if (!dos_abshost(host, abs, sizeof abs)) return -1;
  for (int i = 0; i < kDosMaxTemps; i++)
    if (!dostemps.used[i]) {
      memcpy(dostemps.path[i], abs, strlen(abs) + 1);
      dostempsync[static_cast<size_t>(i)] = {};
      snprintf(dostempsync[static_cast<size_t>(i)].made, kDosHostMax, "%s", host);
      dostemps.used[i] = 1;
      // Also the roads out that never reach the library's shutdown (a program
      // without it, exit from a converter) leave nothing behind.
      if (!dostemps.atexit) dostemps.atexit = std::atexit(dos_temps_atexit) == 0;
      return i;
    }
  return -1;
}

// Forgets the temporary file at host (a DOS path mapped just now), if it is one.
static void dos_temp_forget(const char* host) {
  char want[kDosHostMax];
  if (!dos_abshost(host, want, sizeof want)) return;
  for (int i = 0; i < kDosMaxTemps; i++)
    if (dostemps.used[i] && strcmp(dostemps.path[i], want) == 0) dostemps.used[i] = 0;
}

void dos_tmpfiles_remove() {
  for (int i = 0; i < kDosMaxTemps; i++)
    if (dostemps.used[i]) {
      unlink(dostemps.path[i]);
      dostemps.used[i] = 0;
    }
}

int pc_tmpfiles_open() {
  int n = 0;
  for (int i = 0; i < kDosMaxTemps; i++) n += dostemps.used[i] ? 1 : 0;
  return n;
}

FILE* dos_tmpfile(const char* path, char* tmp, size_t tmpsize) {
  pc_service();
  if (!path || !tmp || tmpsize == 0) return nullptr;
  tmp[0] = 0;
  if (dosst.failopens > 0) {
    dosst.failopens--;
    return nullptr;
  }
  char host[kDosHostMax];
  if (dos_mapwrite(path, host, sizeof host) != 0) return nullptr;
  // The folder part of the DOS path names the same folder as the host one.
  size_t cut = strlen(path);
  while (cut > 0 && path[cut - 1] != '/' && path[cut - 1] != '\\' && path[cut - 1] != ':') cut--;
  const char* last = path + cut;
  if (!*last || strcmp(last, ".") == 0 || strcmp(last, "..") == 0) return nullptr;
  const char* base = dos_basename(host);
  // A name too long to take the extra characters is cut in the temporary
  // name, which only has to be new in the folder.
  size_t room = static_cast<size_t>(kDosMaxName);
  if (cut > static_cast<size_t>(kDosMaxPath)) return nullptr;
  if (static_cast<size_t>(kDosMaxPath) - cut < room) room = static_cast<size_t>(kDosMaxPath) - cut;
  if (room <= static_cast<size_t>(kDosTmpExtra)) return nullptr;
  size_t keep = strlen(base);
  if (keep + kDosTmpExtra > room) keep = room - kDosTmpExtra;
  char tmpl[kDosHostMax];
  int n = snprintf(tmpl, sizeof tmpl, "%.*s.%.*s.XXXXXX", static_cast<int>(base - host), host,
                   static_cast<int>(keep), base);
  if (n < 0 || static_cast<size_t>(n) >= sizeof tmpl) return nullptr;
  const char* made = tmpl + (base - host);
  if (cut + strlen(made) + 1 > tmpsize) return nullptr;
  if (dos_folder_locked(tmpl)) return nullptr;
  int fd = mkstemp(tmpl);
  if (fd < 0) return nullptr;
  int slot = dos_temp_add(tmpl);
  if (slot < 0) {
    close(fd);
    unlink(tmpl);
    return nullptr;
  }
  // The new file gets the mode of the one it replaces, else that of any new file.
  struct stat st;
  mode_t mask = umask(0);
  umask(mask);
  mode_t mode = stat(host, &st) == 0 && S_ISREG(st.st_mode) ? ((st.st_mode & 07777) | 0200) : (0666 & ~mask);
  fchmod(fd, mode);
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    dos_temp_forget(tmpl);
    unlink(tmpl);
    return nullptr;
  }
  memcpy(tmp, path, cut);
  memcpy(tmp + cut, made, strlen(made) + 1);
  f = dos_counting(f, "wb");
  if (!f) {
    dos_temp_forget(tmpl);
    unlink(tmpl);
    return nullptr;
  }
  for (dos_tempsync& t : dostempsync)
    if (t.stream == f) t.stream = nullptr;  // one closed with fclose, whose stream this one reuses
  dostempsync[static_cast<size_t>(slot)].stream = f;
  dostempsync[static_cast<size_t>(slot)].fd = fd;
  return f;
}

int dos_tmpclose(FILE* f) {
  if (!f) return EOF;
  for (dos_tempsync& t : dostempsync)
    if (t.stream == f) {
      // The data goes to the disk from the descriptor that wrote it, before
      // it is closed; dos_place and dos_replace need not open it again.
      bool flushed = fflush(f) == 0;
      t.synced = fsync(t.fd) == 0 || errno == EINVAL ? 1 : -1;
      t.stream = nullptr;
      t.fd = -1;
      int r = fclose(f);
      return flushed ? r : EOF;
    }
  return fclose(f);
}

// The data of a complete file on the disk before its name is: false when the
// disk reports a failure.
static bool dos_syncfile(const char* host) {
  for (size_t i = 0; i < dostempsync.size(); i++)
    if (dostemps.used[i] && dostempsync[i].synced != 0 && strcmp(dostempsync[i].made, host) == 0)
      return dostempsync[i].synced > 0;
  int fd = open(host, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0 || errno == EINVAL;  // a file system that cannot sync has nothing to wait for
  close(fd);
  return ok;
}

// The new name on the disk: the folder that holds it.
static void dos_syncfolder(const char* host) {
  char dir[kDosHostMax];
  dos_folderof(host, dir, sizeof dir);
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int dos_replace(const char* from, const char* to) {
  pc_service();
  dos_changed(from);
  dos_changed(to);
  char a[kDosHostMax], b[kDosHostMax];
  if (dos_mappath(from, a, sizeof a) != 0 || dos_mapwrite(to, b, sizeof b) != 0) return -1;
  struct stat st;
  // A link itself is replaced, never the file it points to; a read-only file,
  // a folder or a device is left alone, as DOS would not write it.
  if (lstat(b, &st) == 0 && !S_ISLNK(st.st_mode) && (!S_ISREG(st.st_mode) || !(st.st_mode & 0222))) return -1;
  if (dos_folder_locked(a) || dos_folder_locked(b)) return -1;
  if (!dos_syncfile(a) || rename(a, b) != 0) return -1;
  dos_temp_forget(a);
  dos_syncfolder(b);
  return 0;
}

// A complete temporary file about to take a name that must be free.
struct dos_placing {
  char a[kDosHostMax], b[kDosHostMax];
};

// 0 ready (the file's data on the disk); 1 the name is taken; -1 failed.
static int dos_place_ready(const char* from, const char* to, dos_placing* p) {
  if (dos_mappath(from, p->a, sizeof p->a) != 0 || dos_mapwrite(to, p->b, sizeof p->b) != 0) return -1;
  struct stat st;
  if (lstat(p->b, &st) == 0 || dos_casetaken(to, p->b)) return 1;
  if (dos_folder_locked(p->a) || dos_folder_locked(p->b) || !dos_syncfile(p->a)) return -1;
  return 0;
}

// A rename that never replaces; where the file system has none, a second
// name that cannot be made over an existing one, and the first one dropped.
static int dos_place_rename(const dos_placing& p) {
  int r = static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, p.a, AT_FDCWD, p.b, RENAME_NOREPLACE));
  if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
    r = link(p.a, p.b);
    if (r == 0) unlink(p.a);
  }
  if (r != 0) return errno == EEXIST ? 1 : -1;
  return 0;
}

static void dos_place_done(const dos_placing& p) {
  dos_temp_forget(p.a);
  dos_syncfolder(p.b);
}

int dos_place(const char* from, const char* to) {
  pc_service();
  dos_changed(from);
  dos_changed(to);
  dos_placing p;
  int r = dos_place_ready(from, to, &p);
  if (r == 0) r = dos_place_rename(p);
  if (r != 0) return r;
  dos_place_done(p);
  return 0;
}

int dos_placepair(const char* froma, const char* toa, const char* fromb, const char* tob) {
  pc_service();
  for (const char* p : {froma, toa, fromb, tob}) dos_changed(p);
  dos_placing pa, pb;
  int r = dos_place_ready(froma, toa, &pa);
  if (r == 0) r = dos_place_ready(fromb, tob, &pb);
  // Both files are on the disk before either is named, so the two renames
  // follow each other at once.
  if (r == 0) r = dos_place_rename(pa);
  if (r != 0) return r;
  r = dos_place_rename(pb);
  if (r != 0) {
    rename(pa.b, pa.a);  // the first goes back under its temporary name
    return r;
  }
  dos_place_done(pa);
  dos_place_done(pb);
  return 0;
}

int dos_lock(const char* path) {
  pc_service();
  char host[kDosHostMax], lk[kDosHostMax + 8];
  if (dos_mappath(path, host, sizeof host) != 0) return -1;
  if (snprintf(lk, sizeof lk, "%s.lock", host) >= static_cast<int>(sizeof lk)) return -1;
  int fd = open(lk, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) {
      close(fd);
      return -1;
    }
  // Another program may have changed the file while we waited: what was read
  // of it (or of a link to it, under another name) before is read anew.
  dos_changed(nullptr);
  return fd;
}

void dos_unlock(int handle) {
  if (handle < 0) return;
  dos_changed(nullptr);  // the edits made under it, also as seen through a link
  close(handle);
}

int dos_linktarget(const char* path, char* out, size_t outsize) {
  pc_service();
  char host[kDosHostMax], real[PATH_MAX];
  struct stat st;
  if (dos_mappath(path, host, sizeof host) != 0 || lstat(host, &st) != 0) return -1;
  if (!S_ISLNK(st.st_mode)) return 1;
  if (!realpath(host, real) || strlen(real) + 1 > outsize || strlen(real) > static_cast<size_t>(kDosMaxPath))
    return -1;
  memcpy(out, real, strlen(real) + 1);
  return 0;
}

int dos_freebytes(const char* folder, uint64_t* bytes) {
  pc_service();
  if (bytes) *bytes = 0;
  char host[kDosHostMax];
  if (!bytes || dos_mappath(folder, host, sizeof host) != 0 || !dos_isdir(host)) return 1;
  struct statvfs vs;
  if (statvfs(host, &vs) != 0) return 1;
  uint64_t avail = static_cast<uint64_t>(vs.f_bavail) * vs.f_frsize;
  if (dosst.limit >= 0) {
    long long left = dosst.limit - dosst.written;
    uint64_t l = left > 0 ? static_cast<uint64_t>(left) : 0;
    if (avail > l) avail = l;
  }
  *bytes = avail;
  return 0;
}

int dos_progpath(char* out, size_t outsize) {
  if (!out || outsize == 0) return -1;
  const char* exe = dos_self();
  size_t n = strlen(exe);
  if (n == 0 || n >= outsize - 1) {
    out[0] = 0;
    return -1;
  }
  memcpy(out, exe, n + 1);
  return 0;
}

// ---------------------------------------------------------------- attributes

static const char* dos_basename(const char* host) {
  const char* s = strrchr(host, '/');
  return s ? s + 1 : host;
}

static unsigned dos_attrof(const char* host, const struct stat& st) {
  unsigned a = 0;
  if (S_ISDIR(st.st_mode)) a |= kDosDirectory;
  if (!(st.st_mode & 0222)) a |= kDosReadOnly;
  const char* b = dos_basename(host);
  if (b[0] == '.' && strcmp(b, ".") != 0 && strcmp(b, "..") != 0) a |= kDosHidden;
  if (const dos_attrent* e = dos_attrfor(host))
    a |= e->bits;
  else if (!S_ISDIR(st.st_mode))
    a |= kDosArchive;
  return a;
}

int dos_getattr(const char* path, unsigned* attr) {
  pc_service();
  char host[kDosHostMax];
  struct stat st;
  if (dos_mapstat(path, host, sizeof host, &st) != 0) return 2;
  if (attr) *attr = dos_attrof(host, st);
  return 0;
}

int dos_setattr(const char* path, unsigned attr) {
  pc_service();
  char host[kDosHostMax];
  struct stat st;
  if (dos_mapstat(path, host, sizeof host, &st) != 0) return 2;
  mode_t mode = st.st_mode & 07777;
  if (attr & kDosReadOnly) {
    mode &= ~static_cast<mode_t>(0222);
  } else if (!(mode & 0222)) {
    mode_t mask = umask(022);
    umask(mask);
    mode |= 0222 & ~mask;
  }
  if (mode != (st.st_mode & 07777) && chmod(host, mode) != 0) return 5;
  dos_attrent* e = dos_attrfor(host);
  if (!e)
    for (dos_attrent& a : dosst.attrs)
      if (!a.used) {
        e = &a;
        break;
      }
  if (!e) return 5;  // table full
  snprintf(e->path, sizeof e->path, "%s", host);
  e->bits = attr & (kDosHidden | kDosSystem | kDosArchive);
  e->used = true;
  return 0;
}

// ---------------------------------------------------------------- find

static bool dos_glob(const char* p, const char* n) {
  for (; *p; p++, n++) {
    if (*p == '*') {
      while (p[1] == '*') p++;
      if (!p[1]) return true;
      for (const char* t = n; *t; t++)
        if (dos_glob(p + 1, t)) return true;
      return false;
    }
    if (!*n) return false;
    if (*p != '?' && tolower(static_cast<unsigned char>(*p)) != tolower(static_cast<unsigned char>(*n)))
      return false;
  }
  return *n == 0;
}

// DOS wildcards: '*' and '?', letter case ignored; "name.*" also takes a name without an extension.
static bool dos_wildmatch(const char* pat, const char* name) {
  if (strcmp(pat, "*.*") == 0 || strcmp(pat, "*") == 0) return true;
  if (dos_glob(pat, name)) return true;
  size_t n = strlen(pat);
  if (n >= 2 && strcmp(pat + n - 2, ".*") == 0 && !strchr(name, '.')) {
    char base[256];
    if (n - 2 >= sizeof base) return false;
    memcpy(base, pat, n - 2);
    base[n - 2] = 0;
    return dos_glob(base, name);
  }
  return false;
}

static void dos_stamp(time_t t, uint16_t* tm, uint16_t* dt) {
  struct tm v;
  localtime_r(&t, &v);
  *tm = static_cast<uint16_t>(v.tm_hour << 11 | v.tm_min << 5 | v.tm_sec / 2);
  *dt = v.tm_year + 1900 < 1980
            ? 0
            : static_cast<uint16_t>((v.tm_year + 1900 - 1980) << 9 | (v.tm_mon + 1) << 5 | v.tm_mday);
}

// The sorted names of the last search, so a walk through a large folder reads it once.
struct dos_findcache {
  std::vector<std::string> names;
  std::string dir, pattern;
  unsigned search = 0;
  bool top = false;
  bool valid = false;
};
static dos_findcache dosfindcache;

static void dosfindcache_clear() {
  dosfindcache.valid = false;
  dosfindcache.names.clear();
}

static bool dos_findlist(const dos_find* f) {
  dos_findcache& c = dosfindcache;
  if (f->next > 0 && c.valid && c.dir == f->dir && c.pattern == f->pattern && c.search == f->search &&
      c.top == (f->top != 0))
    return true;
  c.valid = false;
  c.names.clear();
  DIR* d = opendir(f->dir);
  if (!d) return false;
  while (struct dirent* e = readdir(d)) {
    bool dot = strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0;
    if (dot && (f->top || !(f->search & kDosDirectory))) continue;
    if (dos_wildmatch(f->pattern, e->d_name)) c.names.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(c.names.begin(), c.names.end());
  c.dir = f->dir, c.pattern = f->pattern, c.search = f->search, c.top = f->top != 0;
  c.valid = true;
  return true;
}

int dos_findnext(dos_find* f) {
  pc_service();
  if (!f || !dos_findlist(f)) return 18;
  const std::vector<std::string>& names = dosfindcache.names;
  // Entries that the search attributes leave out are skipped, but still counted in next.
  while (f->next < static_cast<int>(names.size())) {
    const std::string& nm = names[static_cast<size_t>(f->next++)];
    char host[kDosHostMax * 2];
    snprintf(host, sizeof host, "%s/%s", f->dir, nm.c_str());
    struct stat st;
    if (stat(host, &st) != 0) continue;
    unsigned a = dos_attrof(host, st);
    if (nm == "." || nm == "..") a &= ~static_cast<unsigned>(kDosHidden);
    if ((a & (kDosHidden | kDosSystem | kDosDirectory)) & ~f->search) continue;
    snprintf(f->name, sizeof f->name, "%s", nm.c_str());
    f->attrib = a;
    f->size =
        S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : st.st_size);
    dos_stamp(st.st_mtime, &f->wr_time, &f->wr_date);
    return 0;
  }
  return 18;
}

int dos_findfirst(const char* pattern, unsigned attrib, dos_find* f) {
  pc_service();
  if (!pattern || !*pattern || !f) return 2;
  *f = {};
  size_t n = strlen(pattern);
  if (n > static_cast<size_t>(kDosMaxPath)) return 3;
  size_t cut = n;
  while (cut > 0 && pattern[cut - 1] != '/' && pattern[cut - 1] != '\\' && pattern[cut - 1] != ':') cut--;
  char dirpart[kDosMaxPath + 2];
  memcpy(dirpart, pattern, cut);
  dirpart[cut] = 0;
  snprintf(f->pattern, sizeof f->pattern, "%s", pattern + cut);
  if (!f->pattern[0]) return 2;
  if (!dirpart[0]) snprintf(dirpart, sizeof dirpart, ".");
  if (dos_mappath(dirpart, f->dir, sizeof f->dir) != 0 || !dos_isdir(f->dir)) return 3;
  // The top folder of a drive has no "." and "..", as a DOS root has none.
  bool drive = isalpha(static_cast<unsigned char>(dirpart[0])) && dirpart[1] == ':';
  if (drive) {
    char top[kDosHostMax];
    char letter[3] = {dirpart[0], ':', 0};
    f->top = dos_mappath(letter, top, sizeof top) == 0 && strcmp(top, f->dir) == 0;
  }
  f->search = attrib;
  if (attrib == kDosVolume) return 2;  // no volume labels here
  int r = dos_findnext(f);
  return r == 18 ? 2 : r;
}

// ---------------------------------------------------------------- free space

int dos_getdfree(int drive, dos_diskfree* out) {
  pc_service();
  if (!out) return 15;
  if (drive == 0) drive = dos_getdrive();
  if (drive < 1 || drive > 26) return 15;
  char host[kDosHostMax];
  if (drive == 3) {
    // The system drive is always there: before its first file, on the disk
    // that will hold its folder.
    if (dos_mappath("c:", host, sizeof host) != 0) return 15;
    if (!dos_isdir(host) && !dos_root(host, sizeof host)) return 15;
    while (!dos_isdir(host) && strrchr(host, '/') != nullptr && strcmp(host, "/") != 0) {
      char* slash = strrchr(host, '/');
      if (slash == host) slash[1] = 0;
      else *slash = 0;
    }
  } else {
    char root[kDosHostMax];
    if (!dos_root(root, sizeof root)) return 15;
    int w = snprintf(host, sizeof host, "%s/%c", root, 'a' + drive - 1);
    if (w < 0 || static_cast<size_t>(w) >= sizeof host || !dos_isdir(host)) return 15;
  }
  struct statvfs vs;
  if (statvfs(host, &vs) != 0) return 15;
  uint64_t avail = static_cast<uint64_t>(vs.f_bavail) * vs.f_frsize;
  uint64_t total = static_cast<uint64_t>(vs.f_blocks) * vs.f_frsize;
  if (dosst.limit >= 0) {
    long long left = dosst.limit - dosst.written;
    uint64_t l = left > 0 ? static_cast<uint64_t>(left) : 0;
    if (avail > l) avail = l;
  }
  if (avail > kDosMaxFree) avail = kDosMaxFree;
  if (total > kDosMaxFree) total = kDosMaxFree;
  if (total < avail) total = avail;
  out->bytes_per_sector = 512;
  out->sectors_per_cluster = kDosClusterBytes / 512;
  out->avail_clusters = static_cast<uint32_t>(avail / kDosClusterBytes);
  out->total_clusters = static_cast<uint32_t>(total / kDosClusterBytes);
  return 0;
}

// ---------------------------------------------------------------- test side

void pc_set_freespace(long long bytes) {
  dosst.limit = bytes < 0 ? -1 : bytes;
  dosst.written = 0;
}

long long pc_freespace_left() { return dosst.limit < 0 ? -1 : dosst.limit - dosst.written; }

void pc_fail_opens(int n) { dosst.failopens = n < 0 ? 0 : n; }

void pc_fail_path(const char* dospath, bool reads, bool writes) {
  char host[kDosHostMax];
  if (dos_mappath(dospath, host, sizeof host) != 0) return;
  dos_failent* f = dos_failfor(host);
  if (!f)
    for (dos_failent& e : dosst.fails)
      if (!e.used) {
        f = &e;
        break;
      }
  if (!f) return;
  snprintf(f->path, sizeof f->path, "%s", host);
  f->reads = reads, f->writes = writes, f->used = reads || writes;
}
