// The VGA/VESA adapter: mode geometry, DAC, CRTC, input status with the beam, and the picture it shows.
#include <cstring>

#include "pc_internal.h"
#include "platform_test.h"

// The modes this card has, with the geometry it gives them. Text modes count
// cells; the VESA numbers are the ones the library sets.
static const pc_videomode kPcModes[] = {
    {3, 1, 80, 25, 4},        {7, 1, 80, 25, 1},        {0x40, 1, 80, 50, 4},     {0x13, 0, 320, 200, 8},
    {0x100, 0, 640, 400, 8},  {0x101, 0, 640, 480, 8},  {0x103, 0, 800, 600, 8},  {0x105, 0, 1024, 768, 8},
    {0x107, 0, 1280, 1024, 8}, {0x10F, 0, 320, 200, 32}, {0x110, 0, 640, 480, 15}, {0x111, 0, 640, 480, 16},
    {0x112, 0, 640, 480, 32}, {0x114, 0, 800, 600, 16}, {0x115, 0, 800, 600, 32}, {0x117, 0, 1024, 768, 16},
    {0x118, 0, 1024, 768, 32}, {0x120, 0, 1600, 1200, 8}, {0x131, 0, 320, 240, 8}, {0x141, 0, 400, 300, 8},
    {0x144, 0, 400, 300, 32}, {0x151, 0, 512, 384, 8},  {0x154, 0, 512, 384, 32},
};

bool pc_vga_modeinfo(int mode, pc_videomode* out) {
  for (const pc_videomode& m : kPcModes)
    if (m.mode == mode) {
      *out = m;
      return true;
    }
  return false;
}

// The palette every mode set loads: the 16 text colours, a 16-step grey ramp,
// then a 6 x 6 x 6 colour cube.
void pc_vga_default_palette() {
  static const uint8_t text16[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                        {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 256; i++) {
    uint8_t* e = &pcm.vga.dac[i * 3];
    if (i < 16) {
      memcpy(e, text16[i], 3);
    } else if (i < 32) {
      e[0] = e[1] = e[2] = static_cast<uint8_t>((i - 16) * 63 / 15);
    } else {
      int k = (i - 32) % 216;
      e[0] = static_cast<uint8_t>(k / 36 * 63 / 5);
      e[1] = static_cast<uint8_t>(k / 6 % 6 * 63 / 5);
      e[2] = static_cast<uint8_t>(k % 6 * 63 / 5);
    }
  }
}

// ---------------------------------------------------------------- the beam

// 70 frames a second of 449 lines; the vertical retrace is the last 49 (the blank after line 400).
constexpr uint64_t kPcFrameNs = 14268000;
constexpr uint64_t kPcRetraceNs = kPcFrameNs * 49 / 449;
constexpr uint64_t kPcLineNs = kPcFrameNs / 449;
// On the manual clock nothing moves by itself: each status read moves the beam
// one of kPcBeamSteps steps through the frame, the last step being the retrace.
constexpr int kPcBeamSteps = 16;

static uint8_t pc_vga_status() {
  bool vr, blank;
  if (pcm.clock.manual) {
    int step = pcm.vga.beamstep;
    pcm.vga.beamstep = (step + 1) % kPcBeamSteps;
    vr = step == kPcBeamSteps - 1;
    blank = vr || (step & 1);
  } else {
    uint64_t t = pc_now_ns() % kPcFrameNs;
    vr = t >= kPcFrameNs - kPcRetraceNs;
    blank = vr || t % kPcLineNs >= kPcLineNs * 4 / 5;
  }
  return static_cast<uint8_t>((vr ? 0x08 : 0) | (blank ? 0x01 : 0));
}

// ---------------------------------------------------------------- ports

bool pc_vga_write(uint16_t port, uint8_t v) {
  switch (port) {
    case 0x3C7:
      pcm.vga.dacread = v;
      pcm.vga.dacrsub = 0;
      return true;
    case 0x3C8:
      pcm.vga.dacwrite = v;
      pcm.vga.dacwsub = 0;
      return true;
    case 0x3C9:
      // The DAC keeps six bits of each value; the upper two are lost, as on the card.
      pcm.vga.dac[pcm.vga.dacwrite * 3 + pcm.vga.dacwsub] = v & 0x3F;
      pcm.host.windirty = true;
      if (++pcm.vga.dacwsub == 3) {
        pcm.vga.dacwsub = 0;
        pcm.vga.dacwrite++;
      }
      return true;
    case 0x3D4:
      pcm.vga.crtcindex = v & 0x1F;
      return true;
    case 0x3D5:
      pcm.vga.crtc[pcm.vga.crtcindex] = v;
      return true;
    default:
      return false;
  }
}

bool pc_vga_read(uint16_t port, uint8_t* v) {
  switch (port) {
    case 0x3C7:
      *v = 0;  // DAC in write mode
      return true;
    case 0x3C8:
      *v = pcm.vga.dacwrite;
      return true;
    case 0x3C9:
      *v = pcm.vga.dac[pcm.vga.dacread * 3 + pcm.vga.dacrsub];
      if (++pcm.vga.dacrsub == 3) {
        pcm.vga.dacrsub = 0;
        pcm.vga.dacread++;
      }
      return true;
    case 0x3D4:
      *v = pcm.vga.crtcindex;
      return true;
    case 0x3D5:
      *v = pcm.vga.crtc[pcm.vga.crtcindex];
      return true;
    case 0x3DA:
      *v = pc_vga_status();
      return true;
    default:
      return false;
  }
}

void pc_dac_get(int index, uint8_t rgb[3]) {
  for (int k = 0; k < 3; k++) rgb[k] = pcm.vga.dac[(index & 0xFF) * 3 + k];
}

uint8_t pc_crtc_get(int reg) { return pcm.vga.crtc[reg & 0x1F]; }

// ---------------------------------------------------------------- the picture on the monitor

static uint8_t pc_dac8(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
static uint8_t pc_five8(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
static uint8_t pc_six8(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

int pc_screen_rgb(uint8_t* out, size_t outsize, int* width, int* height) {
  pc_videomode m = pc_video_current();
  if (m.text) return 1;
  *width = m.cols;
  *height = m.rows;
  size_t need = static_cast<size_t>(m.cols) * static_cast<size_t>(m.rows) * 3;
  if (!out || outsize < need) return 2;
  int bytes = (m.bpp + 7) / 8;
  uint64_t pitch = static_cast<uint64_t>(m.cols) * static_cast<uint64_t>(bytes);
  int sx = 0, sy = 0;
  pc_display_start(&sx, &sy);
  uint64_t start = static_cast<uint64_t>(sy) * pitch + static_cast<uint64_t>(sx) * static_cast<uint64_t>(bytes);
  const uint8_t* vram = pc_mem_video();
  const uint8_t* dac = pcm.vga.dac.data();
  uint8_t* o = out;
  for (int y = 0; y < m.rows; y++)
    for (int x = 0; x < m.cols; x++, o += 3) {
      uint64_t at = start + static_cast<uint64_t>(y) * pitch + static_cast<uint64_t>(x) * static_cast<uint64_t>(bytes);
      if (at + static_cast<uint64_t>(bytes) > kPcVideoMemSize) {
        o[0] = o[1] = o[2] = 0;
        continue;
      }
      const uint8_t* p = vram + at;
      if (bytes == 1) {
        const uint8_t* e = dac + p[0] * 3;
        o[0] = pc_dac8(e[0]), o[1] = pc_dac8(e[1]), o[2] = pc_dac8(e[2]);
      } else if (bytes == 2) {
        unsigned w = static_cast<unsigned>(p[0] | (p[1] << 8));
        if (m.bpp == 15)
          o[0] = pc_five8((w >> 10) & 31), o[1] = pc_five8((w >> 5) & 31), o[2] = pc_five8(w & 31);
        else
          o[0] = pc_five8((w >> 11) & 31), o[1] = pc_six8((w >> 5) & 63), o[2] = pc_five8(w & 31);
      } else {
        o[0] = p[2], o[1] = p[1], o[2] = p[0];  // blue, green, red, spare in memory
      }
    }
  return 0;
}

std::vector<uint8_t> pc_screen_picture(int* width, int* height) {
  int w = 0, h = 0;
  std::vector<uint8_t> v;
  if (pc_screen_rgb(nullptr, 0, &w, &h) == 2) {
    v.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    pc_screen_rgb(v.data(), v.size(), &w, &h);
  }
  *width = w;
  *height = h;
  return v;
}
