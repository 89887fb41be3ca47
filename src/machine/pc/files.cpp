// Files of the demo's current directory (the data directory of the host).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine/pc/state.h"

namespace machine {

namespace {

std::string dataPath(const char* name) {
  const std::string& dir = detail::state().dataDirectory;
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + '/' + name;
}

// Opened without blocking, so that a FIFO nobody writes to does not hold the open.
int openRegularFile(const char* name) {
  const int fd = ::open(dataPath(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status{};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int why = S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    errno = why;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int openRead(const char* name) { return openRegularFile(name); }

uint16_t read(int handle, uint8_t* destination, uint16_t count) {
  uint16_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(handle, destination + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<uint16_t>(got);
  }
  return done;
}

void close(int handle) { ::close(handle); }

FILE* openStream(const char* name, const char* mode) {
  if (std::strchr(mode, 'r') == nullptr || std::strchr(mode, '+') != nullptr)
    return std::fopen(dataPath(name).c_str(), mode);
  const int fd = openRegularFile(name);
  if (fd < 0) return nullptr;
  FILE* stream = ::fdopen(fd, mode);
  if (!stream) ::close(fd);
  return stream;
}

bool isDirectory(const char* name) {
  struct stat status{};
  return ::stat(dataPath(name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace machine
