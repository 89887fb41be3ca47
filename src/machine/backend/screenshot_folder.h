// Where a person's screenshots (F12) and an unnamed recording go when no folder is given: the desktop's pictures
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

// Where a recording nobody named goes (the tour's, where no display is found): the
// desktop's videos folder (XDG_VIDEOS_DIR, user-dirs.dirs or ~/Videos), else its pictures
// folder, else the data home's lumivo folder; never the current directory.
std::filesystem::path defaultRecordingFolder(const Environment& environment);
std::filesystem::path defaultRecordingFolder();

}  // namespace machine
