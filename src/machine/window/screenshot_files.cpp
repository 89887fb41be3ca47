#include "machine/window/screenshot_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "machine/backend/screen_image.h"
#include "machine/pc/backend_interface.h"
#include "machine/pc/host_setup.h"

namespace machine::window {

namespace {

std::filesystem::path numbered(const std::filesystem::path& directory, unsigned n) {
  char name[32];
  std::snprintf(name, sizeof name, "lumivo-%04u.png", n);
  return directory / name;
}

// A file made here and now: never one that was there, nor through a link.
std::FILE* createNew(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) ::close(fd);
  return file;
}

unsigned firstFreeNumber(const std::filesystem::path& directory) {
  std::error_code ignored;
  unsigned n = 1;
  // A link takes its name, dangling or not.
  while (std::filesystem::exists(std::filesystem::symlink_status(numbered(directory, n), ignored))) ++n;
  return n;
}

}  // namespace

std::filesystem::path nextScreenshotPath(const std::filesystem::path& directory) {
  return numbered(directory, firstFreeNumber(directory));
}

bool createScreenshotFile(const std::filesystem::path& folder, bool withText, std::filesystem::path& path,
                          std::FILE*& png, std::string& error) {
  png = nullptr;
  std::error_code ignored;
  for (unsigned n = firstFreeNumber(folder);; ++n) {
    path = numbered(folder, n);
    // The text beside it must be free as well (it is made new when the picture is whole).
    if (withText && std::filesystem::exists(std::filesystem::symlink_status(textPathOf(path.string()), ignored))) continue;
    png = createNew(path.string());
    if (png) return true;
    if (errno != EEXIST) break;  // EEXIST: taken since it was looked at
  }
  error = "cannot write '" + path.string() + "': " + std::strerror(errno);
  return false;
}

std::string takeScreenshot(const std::filesystem::path& folder, const CaptureShape& shape, Look look) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  std::filesystem::path path;
  std::FILE* png = nullptr;
  std::string error;
  endOpenLine();
  if (!createScreenshotFile(folder, videoMode() != kGraphicsMode, path, png, error) ||
      !writeScreenshotTo(png, path.string(), createNew, shape, error, look)) {
    std::fprintf(stderr, "lumivo: screenshot failed: %s\n", error.c_str());
    setFailureStatus(2);
    return error;
  }
  std::printf("lumivo: screenshot written to %s\n", path.c_str());
  std::fflush(stdout);
  return {};
}

}  // namespace machine::window
