#include "support/run_lumivo.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "support/processes.h"

RunResult runLumivo(const std::vector<std::string>& args, int timeoutSeconds) {
  std::vector<std::string> argv{LUMIVO_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv, {}, timeoutSeconds);
}

TempDir::TempDir() {
  std::random_device seed;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() / ("lumivo-test-" + std::to_string(seed()));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void copyDefaultAssets(const std::filesystem::path& dir, const std::vector<std::string>& except) {
  for (const auto& entry : std::filesystem::directory_iterator(LUMIVO_ASSET_DIR)) {
    const std::string name = entry.path().filename().string();
    bool skip = false;
    for (const auto& e : except) skip = skip || e == name;
    if (!skip) std::filesystem::copy_file(entry.path(), dir / name, std::filesystem::copy_options::overwrite_existing);
  }
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> meshFile(uint16_t count, const std::vector<int16_t>& values) {
  std::vector<uint8_t> bytes{static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8)};
  for (int16_t v : values) {
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return bytes;
}

IndexedPng readIndexedPng(const std::string& path) {
  IndexedPng image;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    ADD_FAILURE() << "cannot open " << path;
    return image;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    ADD_FAILURE() << "cannot decode " << path;
    return IndexedPng{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    ADD_FAILURE() << path << " is not an 8-bit indexed PNG";
    return IndexedPng{};
  }
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i) image.palette.insert(image.palette.end(), {colours[i].red, colours[i].green, colours[i].blue});
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit)) {
    image.pixelsPerUnitX = x;
    image.pixelsPerUnitY = y;
  }
  image.pixels.resize(size_t(image.width) * image.height);
  for (int row = 0; row < image.height; ++row) png_read_row(png, image.pixels.data() + size_t(row) * image.width, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return image;
}
