#include "machine/window/present_log.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <string>

namespace machine::window {

bool PresentLog::open(const std::filesystem::path& path, std::string& error) {
  close();
  file_ = std::fopen(path.c_str(), "w");
  if (file_) std::setvbuf(file_, nullptr, _IOLBF, 0);  // read while it is written
  else error = "cannot write the present log " + path.string() + ": " + std::strerror(errno);
  return file_ != nullptr;
}

void PresentLog::shown(uint64_t micros, uint64_t pass) {
  if (file_) std::fprintf(file_, "%" PRIu64 " %" PRIu64 "\n", micros, pass);
}

void PresentLog::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace machine::window
