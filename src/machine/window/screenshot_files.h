// F12: the screen as an indexed PNG, as the headless `shot` writes it (at 4:3 unless
// asked otherwise), in the next free numbered file of the screenshot folder.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "machine/backend/capture_shape.h"
#include "machine/look/look.h"

namespace machine::window {

// lumivo-0001.png, lumivo-0002.png, ...: the first name not taken in the directory (a
// link, even one to nothing, takes its name).
std::filesystem::path nextScreenshotPath(const std::filesystem::path& directory);

// Creates the next free numbered picture of the folder as a new file (O_EXCL, never
// through a link), skipping a number whose .txt is taken when withText; on failure says why.
bool createScreenshotFile(const std::filesystem::path& folder, bool withText, std::filesystem::path& path,
                          std::FILE*& png, std::string& error);

// Writes the screen to the next free file of the folder (made when missing) and says
// where on standard output; on failure says why on standard error and returns it.
// In a look other than raw, the screen as a window of the shot's size shows it (look_image.h).
std::string takeScreenshot(const std::filesystem::path& folder, const CaptureShape& shape, Look look = Look::Raw);

}  // namespace machine::window
