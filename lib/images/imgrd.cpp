// Bounded byte reader: memory blocks and streams read through a small buffer, -1 past the end.
#include "qobos/imgrd.h"

#include <cstring>

// Holds the unread bytes as the span from p to end, so memory and streams share the same read and
// skip loops. A memory block is one span with no stream behind it; a FILE starts with an empty
// span, so the first read fills buf. The caller keeps ownership of the FILE.
void imgrd_mem(imgrd* r, const uint8_t* data, size_t size) {
  r->f = nullptr;
  r->p = data;
  r->end = data ? data + size : data;
}

void imgrd_file(imgrd* r, FILE* f) {
  r->f = f;
  r->p = r->buf;
  r->end = r->buf;
}

static bool imgrd_fill(imgrd* r) {
  if (!r->f) return false;
  size_t n = fread(r->buf, 1, sizeof r->buf, r->f);
  if (n == 0) {
    r->f = nullptr;  // the end stays the end
    return false;
  }
  r->p = r->buf;
  r->end = r->buf + n;
  return true;
}

int imgrd_refill(imgrd* r) {
  // Data bytes are unsigned and come back as 0 to 255, so -1 can't be mistaken for one.
  if (r->p == r->end && !imgrd_fill(r)) return -1;
  return *r->p++;
}

size_t imgrd_read(imgrd* r, uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (r->p == r->end && !imgrd_fill(r)) break;
    size_t k = static_cast<size_t>(r->end - r->p);
    if (k > n - done) k = n - done;
    memcpy(out + done, r->p, k);
    r->p += k;
    done += k;
  }
  return done;
}

size_t imgrd_skip(imgrd* r, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (r->p == r->end && !imgrd_fill(r)) break;
    size_t k = static_cast<size_t>(r->end - r->p);
    if (k > n - done) k = n - done;
    r->p += k;
    done += k;
  }
  return done;
}
