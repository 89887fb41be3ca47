/*
 * Lets a writer fill a stream while the path keeps its old content. open() creates a temporary
 * file, commit() closes it and renames it over the path, and discard() closes and deletes it. An
 * existing device or FIFO is opened directly with temporary_ left empty, so its bytes go out as
 * they are written and nothing is renamed or deleted.
 */
#include "machine/recording/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace machine {
namespace {

std::string failure(const std::string& path, int error) { return "cannot write '" + path + "': " + std::strerror(error); }

// Stays in the target's folder because rename() cannot cross file systems: "video/a.gif" gives
// "video/.a.gif.XXXXXX", whose X's mkostemp() fills in.
std::string temporaryPattern(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".XXXXXX";
}

}  // namespace

bool OutputFile::open(const std::string& path, std::string& error) {
  discard();
  path_ = path;
  struct stat existing{};
  // lstat() looks at a symbolic link itself, so a link takes the temporary route and the rename
  // replaces the link, not its target.
  const bool exists = ::lstat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    error = failure(path, EISDIR);
    return false;
  }
  int fd = -1;
  if (exists && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
    // Not blocking on a FIFO nobody reads: that fails at once instead.
    fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  } else {
    std::string pattern = temporaryPattern(path);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
      temporary_ = name.data();
      // The permissions a newly created file gets, not mkstemp's owner-only ones.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
    }
  }
  if (fd < 0) {
    error = failure(path, errno);
    temporary_.clear();
    return false;
  }
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    error = failure(path, errno);
    ::close(fd);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  return true;
}

bool OutputFile::commit(std::string& error) {
  if (!stream_) {
    error = "'" + path_ + "' was not open";
    return false;
  }
  int why = 0;
  if (std::fflush(stream_) != 0) why = errno;
  // Closing can still report a failed write, and the stream is gone either way, so stream_ is
  // cleared before discard() could close it again.
  if (std::fclose(stream_) != 0 && why == 0) why = errno;
  stream_ = nullptr;
  if (why != 0) {
    error = failure(path_, why);
    discard();
    return false;
  }
  if (!temporary_.empty() && ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = failure(path_, errno);
    discard();
    return false;
  }
  // The name no longer exists after the rename; clearing it leaves a later discard() nothing to
  // delete.
  temporary_.clear();
  return true;
}

void OutputFile::discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace machine
