// make_icon SHOT.png SIZE OUT.png: the square of a 320 x 200 screenshot around its
// middle, as it looks on a 4:3 monitor (240 x 200 pixels, each 5 wide for 6 high),
// averaged down to SIZE x SIZE.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_icon SHOT.png SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (size < 16 || size > 1024 || !png_image_begin_read_from_file(&in, argv[1])) {
    std::fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  in.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(in));
  if (!png_image_finish_read(&in, nullptr, rgb.data(), 0, nullptr) || in.width != 320 || in.height != 200) {
    std::fprintf(stderr, "make_icon: %s is not a 320 x 200 screenshot\n", argv[1]);
    return 1;
  }
  constexpr int kLeft = 40, kWidth = 240, kHeight = 200;
  std::vector<png_byte> out(size_t(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // the source rectangle of this icon pixel, in whole screen pixels
      const int x0 = kLeft + x * kWidth / size, x1 = kLeft + std::max((x + 1) * kWidth / size, x * kWidth / size + 1);
      const int y0 = y * kHeight / size, y1 = std::max((y + 1) * kHeight / size, y0 + 1);
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int sy = y0; sy < y1; ++sy) {
          for (int sx = x0; sx < x1; ++sx) sum += rgb[(size_t(sy) * 320 + sx) * 3 + c];
        }
        const int count = (x1 - x0) * (y1 - y0);
        out[(size_t(y) * size + x) * 3 + c] = png_byte((sum + count / 2) / count);
      }
    }
  }
  png_image icon{};
  icon.version = PNG_IMAGE_VERSION;
  icon.width = png_uint_32(size);
  icon.height = png_uint_32(size);
  icon.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&icon, argv[3], 0, out.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
