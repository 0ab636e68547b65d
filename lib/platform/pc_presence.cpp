// Presence areas: the bytes of text memory every program on the machine shares, in a mapped file.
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

// The file holds both builds' areas one after the other; a program that runs a
// heartbeat keeps a shared lock on it for its life, so a probe can tell at once
// whether anybody could answer.
static struct {
  bool tried = false;   // the mapping was tried (and failed when map is null)
  uint8_t* map = nullptr;
  int fd = -1;          // the mapping's file
  int markfd = -1;      // this program's mark: its shared lock
} pcpres;

constexpr uint32_t kPresenceFileSize = kPcPresenceStdSize + kPcPresenceConvSize;
constexpr uint64_t kPcTickNs = 54925439;  // 65536 / 1193182 s

static int pc_presence_open() {
  char path[4096];
  if (!dos_root(path, sizeof path - 16)) return -1;
  mkdir(path, 0700);  // the root itself; an existing one stays as it is
  size_t n = strlen(path);
  snprintf(path + n, sizeof path - n, "/presence.mem");
  return open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// The shared bytes, mapped at the first touch; nullptr when no file can be had
// (the areas then stay the program's own, as the rest of text memory).
static uint8_t* pc_presence_bytes() {
  if (pcpres.tried) return pcpres.map;
  pcpres.tried = true;
  int fd = pc_presence_open();
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (st.st_size < static_cast<off_t>(kPresenceFileSize) && ftruncate(fd, kPresenceFileSize) != 0)) {
    close(fd);
    return nullptr;
  }
  void* m = mmap(nullptr, kPresenceFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (m == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  pcpres.fd = fd;
  pcpres.map = static_cast<uint8_t*>(m);
  return pcpres.map;
}

uint8_t* pc_presence_span(uint32_t linear, uint32_t n, uint32_t* len) {
  struct area {
    uint32_t at, size, off;
  };
  static constexpr area areas[] = {{kPcPresenceStd, kPcPresenceStdSize, 0},
                                   {kPcPresenceConv, kPcPresenceConvSize, kPcPresenceStdSize}};
  for (const area& a : areas) {
    if (linear < a.at || linear >= a.at + a.size) continue;
    uint8_t* m = pc_presence_bytes();
    if (!m) return nullptr;
    uint32_t room = a.at + a.size - linear;
    *len = n < room ? n : room;
    return m + a.off + (linear - a.at);
  }
  return nullptr;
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
