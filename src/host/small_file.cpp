#include "host/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

std::optional<std::string> readSmallRegularFile(const std::string& path, size_t limit, const char* limitText,
                                                std::string& error) {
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
    error = std::string("larger than ") + limitText;
    return std::nullopt;
  };
  if (static_cast<unsigned long long>(status.st_size) > limit) return tooLarge();
  // The file may grow while it is read: never more than one byte past the limit.
  std::string text(limit + 1, '\0');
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
  if (done > limit) return tooLarge();
  ::close(fd);
  text.resize(done);
  return text;
}

}  // namespace host
