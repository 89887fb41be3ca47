#include "machine/backend/screenshot_folder.h"

#include <cstdlib>
#include <fstream>

namespace machine {

namespace fs = std::filesystem;

namespace {

std::string variable(const Environment& environment, const char* name) {
  const char* value = environment(name);
  return value ? value : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs, with $HOME put in.
std::string picturesFromUserDirs(const fs::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value;
  }
  return {};
}

// A folder a person would look in: absolute, and neither the root nor the home itself.
bool usable(const fs::path& folder, const std::string& home) {
  if (folder.empty() || !folder.is_absolute()) return false;
  const fs::path normal = folder.lexically_normal();
  return normal != fs::path("/") && (home.empty() || normal != fs::path(home).lexically_normal());
}

}  // namespace

fs::path defaultScreenshotFolder(const Environment& environment) {
  const std::string home = variable(environment, "HOME");
  const bool homeUsable = !home.empty() && fs::path(home).is_absolute() && fs::path(home).lexically_normal() != "/";
  std::string pictures = variable(environment, "XDG_PICTURES_DIR");
  if (pictures.empty() && homeUsable) {
    const std::string config = variable(environment, "XDG_CONFIG_HOME");
    pictures = picturesFromUserDirs((config.empty() ? fs::path(home) / ".config" : fs::path(config)) / "user-dirs.dirs", home);
  }
  std::error_code ignored;
  if (usable(pictures, home) && fs::is_directory(pictures, ignored)) return pictures;
  if (homeUsable && fs::is_directory(fs::path(home) / "Pictures", ignored)) return fs::path(home) / "Pictures";
  const std::string data = variable(environment, "XDG_DATA_HOME");
  if (usable(data, "")) return fs::path(data) / "lumivo" / "screenshots";
  if (homeUsable) return fs::path(home) / ".local" / "share" / "lumivo" / "screenshots";
  return fs::temp_directory_path(ignored) / "lumivo-screenshots";
}

fs::path defaultScreenshotFolder() {
  return defaultScreenshotFolder([](const char* name) { return std::getenv(name); });
}

}  // namespace machine
