// Reading the screenshots a program wrote: the file list and PNG pictures through libpng.
#include "shots.h"

#include <dirent.h>
#include <png.h>

#include <algorithm>
#include <cstring>

// Finds a program's screenshots and decodes the PNG ones with libpng's simplified interface. A
// name has 15 characters: 7 for "screen-", 4 for the number and 4 for the extension. As the
// numbers have equal width, sorting by text also sorts by number.
std::vector<std::string> shot_files(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() == 15 && n.compare(0, 7, "screen-") == 0 && (n.ends_with(".png") || n.ends_with(".txt")))
        names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  for (std::string& n : names) n = dir + "/" + n;
  return names;
}

bool png_read_rgb(const std::string& path, std::vector<uint8_t>* rgb, int* width, int* height) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  // libpng checks this version when the read begins, so it must be set first.
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  // The begin call fills in the file's own format; replacing it here makes libpng convert to RGB.
  // PNG_IMAGE_SIZE depends on the format, so the buffer is sized afterwards.
  img.format = PNG_FORMAT_RGB;
  rgb->assign(PNG_IMAGE_SIZE(img), 0);
  if (!png_image_finish_read(&img, nullptr, rgb->data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  *width = static_cast<int>(img.width);
  *height = static_cast<int>(img.height);
  return true;
}
