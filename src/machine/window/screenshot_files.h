// F12: the screen as an indexed PNG, as the headless `shot` writes it, in the next
// free numbered file of a directory.
#pragma once
#include <filesystem>
#include <string>

namespace machine::window {

// lumivo-0001.png, lumivo-0002.png, ...: the first name not taken in the directory.
std::filesystem::path nextScreenshotPath(const std::filesystem::path& directory);

// Writes the screen to the next free file of the current directory and says where on
// standard output (or on standard error why not).
void takeScreenshot();

}  // namespace machine::window
