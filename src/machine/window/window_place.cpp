#include "machine/window/window_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "machine/recording/output_file.h"

namespace machine::window {

namespace {

constexpr int kFarthest = 1 << 16;  // no desktop coordinate lies beyond this
constexpr int kLargest = 1 << 15;
constexpr off_t kLargestFile = 4096;  // the three lines take some 50 bytes

}  // namespace

std::string windowPlaceFile() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state) return std::string(state) + "/lumivo/window";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/state/lumivo/window";
  return {};
}

std::string formatWindowPlace(const WindowPlace& place) {
  std::ostringstream text;
  text << "position " << place.x << " " << place.y << "\nsize " << place.width << " " << place.height
       << "\nfullscreen " << (place.fullscreen ? "yes" : "no") << "\n";
  return text.str();
}

std::optional<WindowPlace> parseWindowPlace(const std::string& text) {
  std::istringstream in(text);
  WindowPlace place;
  std::string word, answer;
  if (!(in >> word >> place.x >> place.y) || word != "position") return std::nullopt;
  if (!(in >> word >> place.width >> place.height) || word != "size") return std::nullopt;
  if (!(in >> word >> answer) || word != "fullscreen" || (answer != "yes" && answer != "no")) return std::nullopt;
  if (in >> word) return std::nullopt;
  place.fullscreen = answer == "yes";
  const bool inRange = std::abs(place.x) < kFarthest && std::abs(place.y) < kFarthest && place.width > 0 &&
                       place.height > 0 && place.width < kLargest && place.height < kLargest;
  if (!inRange) return std::nullopt;
  return place;
}

std::optional<WindowPlace> readWindowPlace(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // A small regular file only: a FIFO is not waited on, a device or a directory not read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status{};
  std::string text;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLargestFile) {
    text.resize(size_t(kLargestFile) + 1);
    size_t done = 0;
    for (ssize_t n; done < text.size() && (n = ::read(fd, text.data() + done, text.size() - done)) != 0;) {
      if (n < 0) {
        done = 0;
        break;
      }
      done += size_t(n);
    }
    text.resize(done);
  }
  ::close(fd);
  return parseWindowPlace(text);
}

void writeWindowPlace(const std::string& path, const WindowPlace& place) {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  // Beside the name under a fresh name, then renamed: a link at the name is replaced.
  OutputFile out;
  std::string error;
  if (!out.open(path, error)) return;
  const std::string text = formatWindowPlace(place);
  if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size()) return;
  out.commit(error);
}

}  // namespace machine::window
