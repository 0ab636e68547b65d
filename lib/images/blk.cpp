// Lossy block stream codec: flat 16-byte blocks become four averages, the rest stays raw.
#include "qobos/blk.h"

#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "qobos/pcx.h"
#include "qobos/qfile.h"
#include "qobos/qobsys.h"

// Shrinks a byte stream with loss and expands it again. blk_compress gets its bytes from
// blk_input, lets blk_code append the blocks behind a leading block-size byte, and writes the
// result; blk_expand passes such a file to blk_expand_stream. A marker byte opens an averaged
// block and any other byte opens a raw one, so marker values must leave the data before blk_code
// runs. The returned sum adds the neighbour steps of the blocks before the raw tail, rough ones
// included.
long blk_code(const uint8_t* b, size_t n, int threshold, std::vector<uint8_t>* out) {
  long sum = 0;
  for (size_t i = 0; i < n; i += kBlkSize) {
    // The last 1 to 16 bytes go out raw even when they fill a block: n = 32 codes one block and
    // copies 16 bytes, n = 33 codes two and copies one.
    if (i + kBlkSize >= n) {
      out->insert(out->end(), b + i, b + n);
      break;
    }
    long total = 0;
    bool rough = false;
    // Only neighbours that differ are steps: a flat run is smooth at any threshold.
    for (size_t k = i; k < i + kBlkSize - 1; k++) {
      if (b[k] == b[k + 1]) continue;
      int step = std::abs(int(b[k]) - int(b[k + 1]));
      total += step;
      if (step > threshold) rough = true;
    }
    if (rough) {
      out->insert(out->end(), b + i, b + i + kBlkSize);
    } else {
      out->push_back(kBlkAveraged);
      out->push_back(kBlkGroup);
      // Bytes 10, 11, 13, 14 give 48 >> 2 = 12. With marker and group size, six bytes stand for
      // sixteen.
      for (size_t g = 0; g < kBlkSize; g += kBlkGroup)
        out->push_back(uint8_t((b[i + g] + b[i + g + 1] + b[i + g + 2] + b[i + g + 3]) >> 2));
    }
    sum += total;
  }
  return sum;
}

// The bytes to code: a decoded picture for a name ending in "pcx", else the whole file.
static bool blk_input(const char* path, std::vector<uint8_t>* data) {
  size_t len = strlen(path);
  // The match is case-sensitive, so a name ending in "PCX" is coded as a plain file.
  if (len > 4 && strcmp(path + len - 3, "pcx") == 0) {
    int rc;
    if (qob_converter()) {
      data->assign(kPcx64k, 0);
      rc = pcx_load64k(path, data->data(), data->size());
      if (rc == 0 && int64_t(imgsize.w) * imgsize.h > int64_t(kBlkPicture)) rc = 2;
    } else {
      data->assign(kBlkPicture, 0);
      rc = pcx_load(path, data->data(), data->size());
    }
    if (rc == 2) printf("blk_compress: Picture larger than 64000 pixels (%s).\n", path);
    else if (rc != 0) printf("blk_compress: Couldn't decode %s.\n", path);
    // Both decoders end at one fixed length, whatever the size of the picture.
    data->resize(kBlkPicture);
    return rc == 0;
  }
  if (!qexist(path)) {
    printf("blk_compress: Couldn't open %s.\n", path);
    return false;
  }
  long n = qfilesize(path);
  data->assign(size_t(n) + 1, 0);
  if (qloadfile(path, data->data(), data->size()) != 0) {
    printf("blk_compress: Couldn't open %s.\n", path);
    return false;
  }
  data->resize(size_t(n));
  return true;
}

long blk_compress(const char* inpath, const char* outpath, int threshold) {
  std::vector<uint8_t> data;
  if (!blk_input(inpath, &data)) return -1;
  for (uint8_t& c : data)
    if (c == kBlkAveraged) c = kBlkAveraged + 1;
  std::vector<uint8_t> out{uint8_t(kBlkSize)};
  long sum = blk_code(data.data(), data.size(), threshold, &out);
  qwhole w;
  FILE* f = qwhole_open(&w, outpath, kQWholeTracked);
  if (!f) {
    printf("blk_compress: Couldn't create %s.\n", outpath);
    return -1;
  }
  fwrite(out.data(), 1, out.size(), f);
  // A name that cannot take the file (a folder, a read-only file) is the create
  // failure it always was.
  if (int closed = qwhole_close(&w)) {
    printf("blk_compress: Couldn't %s %s.\n", closed == 1 ? "create" : "write", outpath);
    return -1;
  }
  return sum;
}

int blk_expand_stream(FILE* in, FILE* out) {
  int bsize = getc(in);
  if (bsize == EOF) return 0;
  if (bsize == 0) {
    printf("blk_expand: Block size 0.\n");
    return 2;
  }
  for (int c; (c = getc(in)) != EOF;) {
    if (c == kBlkAveraged) {
      int n = getc(in);
      if (n == EOF) break;
      // A group size of 0 would never advance the loop below.
      if (n == 0) {
        printf("blk_expand: Group size 0.\n");
        return 2;
      }
      for (int s = 0; s < bsize; s += n) {
        int v = getc(in);
        if (v == EOF) return 0;
        for (int k = 0; k < n; k++) putc(v, out);
      }
    } else {
      putc(c, out);
      for (int k = 1; k < bsize; k++) {
        int v = getc(in);
        // The raw tail may be shorter than a block, so running out here is a normal end.
        if (v == EOF) return 0;
        putc(v, out);
      }
    }
  }
  return 0;
}

int blk_expand(const char* inpath, const char* outpath) {
  FILE* in = qtfopen(inpath, "rb");
  if (!in) {
    printf("blk_expand: Couldn't open %s.\n", inpath);
    return 1;
  }
  qwhole w;
  FILE* out = qwhole_open(&w, outpath, kQWholeTracked);
  if (!out) {
    qtfclose(in);
    printf("blk_expand: Couldn't create %s.\n", outpath);
    return 1;
  }
  // A damaged stream still leaves what it stood for up to the damage.
  int rc = blk_expand_stream(in, out);
  qtfclose(in);
  // This runs for a refused stream too, and a failed close replaces its result with 1.
  if (int closed = qwhole_close(&w)) {
    printf("blk_expand: Couldn't %s %s.\n", closed == 1 ? "create" : "write", outpath);
    return 1;
  }
  return rc;
}
