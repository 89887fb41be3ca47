#include "machine/window/screenshot_files.h"

#include <cstdint>
#include <cstdio>

#include "machine/backend/screen_image.h"
#include "machine/pc/backend_interface.h"
#include "machine/pc/host_setup.h"

namespace machine::window {

std::filesystem::path nextScreenshotPath(const std::filesystem::path& directory) {
  std::error_code ignored;
  for (unsigned n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "lumivo-%04u.png", n);
    std::filesystem::path path = directory / name;
    if (!std::filesystem::exists(path, ignored)) return path;
  }
}

std::string takeScreenshot(const std::filesystem::path& folder, const CaptureShape& shape) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  const std::filesystem::path path = nextScreenshotPath(folder);
  std::string error;
  endOpenLine();
  if (!writeScreenshotAs(path.string(), shape, error)) {
    std::fprintf(stderr, "lumivo: screenshot failed: %s\n", error.c_str());
    setFailureStatus(2);
    return error;
  }
  std::printf("lumivo: screenshot written to %s\n", path.c_str());
  std::fflush(stdout);
  return {};
}

}  // namespace machine::window
