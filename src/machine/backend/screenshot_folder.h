// Where a person's screenshots (F12) go when no folder is given: the desktop's pictures
// folder (XDG_PICTURES_DIR, from the environment or user-dirs.dirs, else ~/Pictures when
// it exists), else the data home's lumivo/screenshots; never the root directory.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace machine {

using Environment = std::function<const char*(const char*)>;

std::filesystem::path defaultScreenshotFolder(const Environment& environment);
std::filesystem::path defaultScreenshotFolder();  // from the process's environment

}  // namespace machine
