#include "machine/window/window_place.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace machine::window {

namespace {

constexpr int kFarthest = 1 << 16;  // no desktop coordinate lies beyond this
constexpr int kLargest = 1 << 15;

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
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return parseWindowPlace(text);
}

void writeWindowPlace(const std::string& path, const WindowPlace& place) {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << formatWindowPlace(place);
    if (!out.flush()) return;
  }
  std::filesystem::rename(temporary, path, ignored);
}

}  // namespace machine::window
