#include "machine/window/screenshot_files.h"

#include <cstdint>
#include <cstdio>

#include "machine/backend/screen_image.h"
#include "machine/pc/backend_interface.h"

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

void takeScreenshot(const std::filesystem::path& folder, const CaptureShape& shape) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  const std::filesystem::path path = nextScreenshotPath(folder);
  std::string error;
  std::fflush(stdout);
  if (!writeScreenshotAs(path.string(), shape, error)) {
    std::fprintf(stderr, "lumivo: screenshot failed: %s\n", error.c_str());
    setFailureStatus(2);
    return;
  }
  // The message stands on a line of its own, even in the middle of the demo's prompt
  // line; a second message before the demo prints again needs no new line break.
  static uint64_t textVersionAfterMessage = UINT64_MAX;
  const bool midLine = cursorColumn() != 0 && textVersion() != textVersionAfterMessage;
  std::printf("%slumivo: screenshot written to %s\n", midLine ? "\n" : "", path.c_str());
  std::fflush(stdout);
  textVersionAfterMessage = textVersion();
}

}  // namespace machine::window
