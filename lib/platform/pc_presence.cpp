// Presence areas: the bytes every program on the machine shares, beside text memory, in a mapped file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>

#include "pc_internal.h"
#include "platform_test.h"

constexpr uint32_t kPresenceFileSize = kPcPresenceStdSize + kPcPresenceConvSize;
constexpr uint64_t kPcTickNs = 54925439;  // 65536 / 1193182 s

// The file holds both builds' areas one after the other; a program that runs a
// heartbeat keeps a shared lock on it for its life, so a probe can tell at once
// whether anybody could answer. Without the file's blocks (a full disk) the
// areas are the program's own.
static struct {
  bool tried = false;   // the mapping was tried
  uint8_t* map = nullptr;
  int fd = -1;          // the mapping's file
  int markfd = -1;      // this program's mark: its shared lock
  int shared = 0;       // 1 mapped, 0 not tried yet, -1 private (no file), -2 private (no blocks)
  uint8_t own[kPresenceFileSize] = {};
} pcpres;

static int pc_presence_open() {
  char path[4096];
  if (!dos_root(path, sizeof path - 16)) return -1;
  mkdir(path, 0700);  // the root itself; an existing one stays as it is
  size_t n = strlen(path);
  snprintf(path + n, sizeof path - n, "/presence.mem");
  return open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// The areas' bytes, mapped at the first touch. The file gets its blocks before
// it is mapped: a shared mapping past the blocks a full disk could not give
// would fault at the first write.
static uint8_t* pc_presence_bytes() {
  if (pcpres.tried) return pcpres.map ? pcpres.map : pcpres.own;
  pcpres.tried = true;
  pcpres.shared = -1;
  int fd = pc_presence_open();
  if (fd < 0) return pcpres.own;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return pcpres.own;
  }
  if (posix_fallocate(fd, 0, kPresenceFileSize) != 0) {
    close(fd);
    pcpres.shared = -2;
    return pcpres.own;
  }
  void* m = mmap(nullptr, kPresenceFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (m == MAP_FAILED) {
    close(fd);
    return pcpres.own;
  }
  pcpres.fd = fd;
  pcpres.map = static_cast<uint8_t*>(m);
  pcpres.shared = 1;
  return pcpres.map;
}

// Area 0 (standard build, 64 bytes) or 1 (converter build, 32 bytes): its
// place in the file and its size; false for no such area.
static bool pc_presence_area(int area, uint32_t* off, uint32_t* size) {
  if (area == kPcPresenceAreaStd) {
    *off = 0, *size = kPcPresenceStdSize;
    return true;
  }
  if (area == kPcPresenceAreaConv) {
    *off = kPcPresenceStdSize, *size = kPcPresenceConvSize;
    return true;
  }
  return false;
}

int pc_presence_get(int area, void* dst, uint32_t n) {
  pc_service();
  uint32_t off = 0, size = 0;
  if (!dst || !pc_presence_area(area, &off, &size) || n > size) return -1;
  memcpy(dst, pc_presence_bytes() + off, n);
  return 0;
}

int pc_presence_put(int area, const void* src, uint32_t n) {
  pc_service();
  uint32_t off = 0, size = 0;
  if (!src || !pc_presence_area(area, &off, &size) || n > size) return -1;
  memcpy(pc_presence_bytes() + off, src, n);
  return 0;
}

int pc_presence_shared() {
  pc_presence_bytes();
  return pcpres.shared;
}

int pc_presence_mark() {
  if (pcpres.markfd >= 0) return 0;
  int fd = pc_presence_open();
  if (fd < 0) return -1;
  if (flock(fd, LOCK_SH) != 0) {
    close(fd);
    return -1;
  }
  pcpres.markfd = fd;
  return 0;
}

int pc_presence_marked() {
  if (pcpres.markfd >= 0) return 1;
  int fd = pc_presence_open();
  if (fd < 0) return 0;
  int r = 0;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    r = errno == EWOULDBLOCK ? 1 : 0;
  close(fd);  // also drops the lock just taken
  return r;
}

uint64_t pc_clock_ns() {
  if (pcm.clock.manual) return static_cast<uint64_t>(pcm.pit.raised) * kPcTickNs;
  return pc_now_ns();
}

void pc_presence_reset() {
  if (pcpres.map) munmap(pcpres.map, kPresenceFileSize);
  if (pcpres.fd >= 0) close(pcpres.fd);
  if (pcpres.markfd >= 0) close(pcpres.markfd);
  pcpres = {};
}

// ---------------------------------------------------------------- test side

std::vector<uint8_t> pc_presence_read(int area, uint32_t n) {
  std::vector<uint8_t> v(n, 0xFF);
  if (pc_presence_get(area, v.data(), n) != 0) v.clear();
  return v;
}

void pc_presence_write(int area, const std::vector<uint8_t>& bytes) {
  pc_presence_put(area, bytes.data(), static_cast<uint32_t>(bytes.size()));
}
