#include "model_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace lumivo_import {

namespace fs = std::filesystem;

namespace {

fs::path resolved(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  const fs::path canonical = fs::weakly_canonical(ec ? path : absolute, ec);
  return ec ? absolute.lexically_normal() : canonical;
}

}  // namespace

int openRegularFile(const std::string& path, uint64_t maxBytes, std::string& why) {
  // O_NONBLOCK: opening a FIFO does not wait for a writer; a regular file reads as usual.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = S_ISDIR(info.st_mode) ? "a directory, not a file" : "not a regular file";
    ::close(fd);
    return -1;
  }
  if (uint64_t(info.st_size) > maxBytes) {
    why = "larger than " + std::to_string(maxBytes >> 20) + " MB";
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool isReadableRegularFile(const std::string& path, uint64_t maxBytes, std::string& why) {
  const int fd = openRegularFile(path, maxBytes, why);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

ModelFolder::ModelFolder(const std::string& modelPath)
    : model_(resolved(modelPath)), folder_(resolved(fs::path(modelPath).parent_path().empty()
                                                         ? fs::path(".")
                                                         : fs::path(modelPath).parent_path())),
      given_(fs::path(modelPath).parent_path()) {}

bool ModelFolder::holds(const std::string& path) const {
  const fs::path target = resolved(path);
  if (target == model_) return true;
  const fs::path inside = target.lexically_relative(folder_);
  return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

std::string ModelFolder::asNamed(const std::string& path) const {
  const std::string prefix = given_.empty() ? "" : given_.string() + "/";
  if (!prefix.empty() && path.rfind(prefix, 0) == 0) return path.substr(prefix.size());
  return path;
}

std::string referenceRefusal(const ModelFolder& folder, const std::string& modelPath, const std::string& path,
                             uint64_t maxBytes) {
  const std::string named = "'" + folder.asNamed(path) + "'";
  if (!folder.holds(path)) {
    return modelPath + ": it names " + named +
           ", which is outside its folder (a model may name files in its own folder and below)";
  }
  std::string why;
  if (!isReadableRegularFile(path, maxBytes, why)) return modelPath + ": it names " + named + " (" + why + ")";
  return {};
}

}  // namespace lumivo_import
