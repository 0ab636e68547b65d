// Software mouse pointer: its state, its images and the tasks that draw it.
#pragma once
#include <cstdint>

constexpr int kPtrImageBytes = 5120;  // each image buffer; the first 1024 bytes (32 x 32) are drawn
constexpr int kPtrLogoBytes = 1280;   // the start logo, 74 x 16
// Names looked for in the current folder, then beside the program, when the
// configured one is missing.
constexpr const char* kPtrArrowFile = "arrow.raw";
constexpr const char* kPtrBusyFile = "arrowd.raw";
constexpr const char* kPtrFingerFile = "finger.raw";

struct mptrstaterec {
  uint8_t state = 0;             // 0 composited by each refresh, 255 resident in the frame, 1 off
  int32_t shape = 0;             // 0 arrow, 1 busy arrow, 2 finger
  uint8_t* arrow = nullptr;      // the three images, kPtrImageBytes each
  uint8_t* busy = nullptr;
  uint8_t* finger = nullptr;
  uint8_t* saveunder = nullptr;  // the frame area under the pointer (gl_save32 format)
  int32_t placex = 0;            // where saveunder was taken and the image drawn
  int32_t placey = 0;
  int32_t pending = 255;         // a re-show was asked for and the task has not acted yet
  int32_t lock = 0;              // "mousearrowlock=": nonzero keeps the pointer composited
  int32_t keyptr = 0;            // 255 keypad pointer on
  int32_t taskid = -1;           // the pointer task's slot (standard build)
  int32_t keyx2 = 0;             // the second point the keypad moves with Alt (standard build)
  int32_t keyy2 = 0;
  uint8_t* logo = nullptr;       // the start logo, kPtrLogoBytes
  int32_t drawnflag = 0;         // 1 each time the image is drawn; the refresh throttle clears it
};
extern mptrstaterec mptrstate;

// Frees the buffers and sets the record to its start.
void mptr_reset();
// The start values main gives: keypad pointer on, pointer unlocked.
void mptr_startvalues();
// Loads and registers the pointer task: its slot, -1 when the task table refuses.
int32_t mptr_install();
// Registers the keypad task: its slot, -1 when refused.
int32_t mptr_keyon();
void mptr_off();
// The start logo, and once the images with their display values.
void mptr_load();
// Before and after drawing into the frame: 1 when the graphics console is not
// active (nothing done), else 0.
int mptr_hide();
int mptr_show();
// Draws the current shape at (x, y) with transparency.
void mptr_draw(int x, int y);
void mptr_move();
void mptr_redraw();
void mptr_erase();
void mptr_busy();
void mptr_arrow();
void mptr_finger();
void mptr_task();
void mptr_keytask();
