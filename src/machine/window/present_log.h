// A line per picture the window hands to the display: the time it went, in
// microseconds of the machine's clock, and the pass of the frame loop it shows. For
// measuring how evenly the passes reach the display (bench/pacing.sh).
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace machine::window {

class PresentLog {
 public:
  PresentLog() = default;
  PresentLog(const PresentLog&) = delete;
  PresentLog& operator=(const PresentLog&) = delete;
  ~PresentLog() { close(); }

  // False, with errno's reason in error, when the file cannot be written.
  bool open(const std::filesystem::path& path, std::string& error);
  void shown(uint64_t micros, uint64_t pass);
  void close();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace machine::window
