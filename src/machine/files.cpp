// Files of the demo's current directory (the data directory of the host).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "machine/state.h"

namespace machine {

namespace {

std::string dataPath(const char* name) {
  const std::string& dir = detail::state().dataDirectory;
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + '/' + name;
}

}  // namespace

int openRead(const char* name) { return ::open(dataPath(name).c_str(), O_RDONLY | O_CLOEXEC); }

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

FILE* openStream(const char* name, const char* mode) { return std::fopen(dataPath(name).c_str(), mode); }

}  // namespace machine
