#include "machine/backend/screenshot_folder.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace machine {

namespace fs = std::filesystem;

namespace {

std::string variable(const Environment& environment, const char* name) {
  const char* value = environment(name);
  return value ? value : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" (or another folder's line) in user-dirs.dirs, with $HOME put in.
std::string folderFromUserDirs(const fs::path& file, const std::string& home, const std::string& name) {
  std::ifstream in(file);
  std::string line;
  const std::string key = name + "=";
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

// The desktop's folder of this kind (XDG_PICTURES_DIR and "Pictures", say), from the
// environment, user-dirs.dirs or the home's folder of that name, when it exists.
std::optional<fs::path> desktopFolder(const Environment& environment, const char* variableName, const char* inHome) {
  const std::string home = variable(environment, "HOME");
  const bool homeUsable = !home.empty() && fs::path(home).is_absolute() && fs::path(home).lexically_normal() != "/";
  std::string folder = variable(environment, variableName);
  if (folder.empty() && homeUsable) {
    const std::string config = variable(environment, "XDG_CONFIG_HOME");
    folder = folderFromUserDirs((config.empty() ? fs::path(home) / ".config" : fs::path(config)) / "user-dirs.dirs",
                                home, variableName);
  }
  std::error_code ignored;
  if (usable(folder, home) && fs::is_directory(folder, ignored)) return fs::path(folder);
  if (homeUsable && fs::is_directory(fs::path(home) / inHome, ignored)) return fs::path(home) / inHome;
  return std::nullopt;
}

// A folder in the data home's lumivo folder, or one in the temporary directory without a home.
fs::path lumivoDataFolder(const Environment& environment, const char* subfolder, const char* temporaryName) {
  const std::string home = variable(environment, "HOME");
  const bool homeUsable = !home.empty() && fs::path(home).is_absolute() && fs::path(home).lexically_normal() != "/";
  const std::string data = variable(environment, "XDG_DATA_HOME");
  const auto inside = [&](fs::path folder) { return *subfolder ? folder / subfolder : folder; };
  if (usable(data, "")) return inside(fs::path(data) / "lumivo");
  if (homeUsable) return inside(fs::path(home) / ".local" / "share" / "lumivo");
  std::error_code ignored;
  return fs::temp_directory_path(ignored) / temporaryName;
}

}  // namespace

fs::path defaultScreenshotFolder(const Environment& environment) {
  if (auto pictures = desktopFolder(environment, "XDG_PICTURES_DIR", "Pictures")) return *pictures;
  return lumivoDataFolder(environment, "screenshots", "lumivo-screenshots");
}

fs::path defaultRecordingFolder(const Environment& environment) {
  if (auto videos = desktopFolder(environment, "XDG_VIDEOS_DIR", "Videos")) return *videos;
  if (auto pictures = desktopFolder(environment, "XDG_PICTURES_DIR", "Pictures")) return *pictures;
  return lumivoDataFolder(environment, "", "lumivo");
}

fs::path defaultRecordingFolder() {
  return defaultRecordingFolder([](const char* name) { return std::getenv(name); });
}

fs::path defaultScreenshotFolder() {
  return defaultScreenshotFolder([](const char* name) { return std::getenv(name); });
}

}  // namespace machine
