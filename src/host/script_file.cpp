#include "host/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

std::optional<std::string> readScriptFile(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  struct stat status{};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    return std::nullopt;
  }
  const auto tooLarge = [&] {
    ::close(fd);
    error = "larger than 1 MB";
    return std::nullopt;
  };
  if (static_cast<unsigned long long>(status.st_size) > kLargestScript) return tooLarge();
  // The file may grow while it is read: never more than one byte past the limit.
  std::string text(kLargestScript + 1, '\0');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  if (done > kLargestScript) return tooLarge();
  ::close(fd);
  text.resize(done);
  return text;
}

}  // namespace host
