#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "asset_format.h"

namespace assetkit {

namespace {

// A new file beside `path`, opened without following links; -1 with errno set on failure.
int createTemporary(const std::string& path, std::string& temporary) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = dir + "." + name + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// 0, or the errno of the write that failed.
int writeAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += size_t(n);
  }
  return 0;
}

}  // namespace

bool writeFiles(const std::string& directory, const std::vector<NamedFile>& files, std::string& error,
                std::vector<std::string>* written) {
  std::vector<std::string> temporaries;
  auto discard = [&] {
    for (const std::string& t : temporaries) ::unlink(t.c_str());
  };
  for (const NamedFile& file : files) {
    const std::string path = directory + "/" + file.name;
    struct stat target;
    if (::lstat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
      discard();
      error = "cannot write '" + path + "': a directory has that name";
      return false;
    }
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) {
      const int why = errno;
      discard();
      error = "cannot create '" + path + "': " + std::strerror(why);
      return false;
    }
    temporaries.push_back(temporary);
    int why = writeAll(fd, file.bytes);
    if (::close(fd) != 0 && why == 0) why = errno;
    if (why != 0) {
      discard();
      error = "cannot write all " + std::to_string(file.bytes.size()) + " bytes of '" + path + "': " + std::strerror(why);
      return false;
    }
  }
  for (size_t k = 0; k < files.size(); ++k) {
    const std::string path = directory + "/" + files[k].name;
    if (::rename(temporaries[k].c_str(), path.c_str()) != 0) {
      error = "cannot put '" + path + "' in place (" + std::strerror(errno) + ")";
      temporaries.erase(temporaries.begin(), temporaries.begin() + std::ptrdiff_t(k));
      discard();
      return false;
    }
    if (written) written->push_back(path);
  }
  return true;
}

}  // namespace assetkit
