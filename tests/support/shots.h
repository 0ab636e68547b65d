// Reading the screenshots a program wrote (QOBOS_SCREENSHOT): the file list and PNG pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The screen-NNNN.png and screen-NNNN.txt files in dir, full paths, in number order.
std::vector<std::string> shot_files(const std::string& dir);
// A PNG as red, green, blue bytes, rows top to bottom. false when it cannot be read.
bool png_read_rgb(const std::string& path, std::vector<uint8_t>* rgb, int* width, int* height);
// The DAC's 6-bit value as a screenshot shows it in 8 bits.
inline uint8_t dac_to8(unsigned v6) { return static_cast<uint8_t>((v6 << 2) | (v6 >> 4)); }
