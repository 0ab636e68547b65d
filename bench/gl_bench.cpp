// The flip of a whole 640 x 480 x 8 frame through the banked video window, beside a memcpy
// of the same 307200 bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "platform_test.h"
#include "qobos/gl.h"

namespace {

constexpr int kW = 640, kH = 480, kN = kW * kH;

// The frame as the flip sees it: 640 x 480 x 8 in its own heap block, mode 0x101 set.
uint8_t* frame() {
  pc_reset();
  gl_reset();
  gl_setvesamode(0x101);
  glsystem.fb = static_cast<uint8_t*>(std::malloc(kN));
  glsystem.width = kW;
  glsystem.height = kH;
  glsystem.bpp = 8;
  for (int i = 0; i < kN; i++) glsystem.fb[i] = uint8_t(i * 7 + i / 640);
  return glsystem.fb;
}

// The same bytes from the same frame into the same video memory, in one piece.
void BM_memcpy_frame(benchmark::State& st) {
  const uint8_t* fb = frame();
  for (auto _ : st) {
    std::memcpy(pc_vram_mut(), fb, kN);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
  gl_reset();
}

// Every line marked: five bank moves and the copies into the window.
void BM_flip_frame(benchmark::State& st) {
  frame();
  for (auto _ : st) {
    gl_dirtyall();
    gl_flip();
    benchmark::ClobberMemory();
  }
  if (std::memcmp(pc_vram(), glsystem.fb, kN) != 0) st.SkipWithError("wrong screen");
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
  gl_reset();
}

// The same flip with the window open (QOBOS_WINDOW=1 and a display): the host
// is started once and stays, so no reset may clear its pump afterwards.
void BM_flip_frame_window(benchmark::State& st) {
  static bool started = false;
  if (!started) {
    frame();
    pc_host_start();
    started = true;
  }
  for (auto _ : st) {
    gl_dirtyall();
    gl_flip();
    benchmark::ClobberMemory();
  }
  if (std::memcmp(pc_vram(), glsystem.fb, kN) != 0) st.SkipWithError("wrong screen");
  st.SetBytesProcessed(int64_t(st.iterations()) * kN);
}

BENCHMARK(BM_memcpy_frame);
BENCHMARK(BM_flip_frame);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Last, after the cases that reset the machine.
  const char* w = std::getenv("QOBOS_WINDOW");
  if (w != nullptr && std::strcmp(w, "1") == 0) benchmark::RegisterBenchmark("BM_flip_frame_window", BM_flip_frame_window);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
