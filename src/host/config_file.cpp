#include "host/config_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace host {

std::string configFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/lumivo/lumivo.conf";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/lumivo/lumivo.conf";
  return {};
}

std::string defaultConfigText(const CLI::App& app) {
  std::string text =
      "# lumivo's configuration: the long options without their dashes, one \"name = value\" a line.\n"
      "# Options given on the command line win over these. Each line below holds the default, commented out.\n";
  for (const CLI::Option* option : app.get_options()) {
    if (!option->get_configurable() || option->get_lnames().empty()) continue;
    text += "\n# " + option->get_description() + "\n# " + option->get_lnames().front() + " =";
    std::string value = option->get_default_str();
    if (option->get_items_expected_min() == 0 && value.empty()) value = "false";  // a flag, off
    if (value.empty()) {
      text += "\n";
      continue;
    }
    const bool number = value.find_first_not_of("0123456789.-") == std::string::npos;
    const bool word = value == "true" || value == "false";
    text += " " + (number || word ? value : "\"" + value + "\"") + "\n";
  }
  return text;
}

bool writeConfigFile(const std::string& path, const std::string& text, std::string& error) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the directory of '" + path + "' (" + ec.message() + ")";
    return false;
  }
  // A name of its own beside the file, made here and now: never an existing file or a
  // link that someone put in its place.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot write '" + path + "' (" + std::strerror(errno) + ")";
    return false;
  }
  const auto fail = [&](int number) {
    ::close(fd);
    ::unlink(temporary.c_str());
    error = "cannot write '" + path + "' (" + std::strerror(number) + ")";
    return false;
  };
  for (size_t done = 0; done < text.size();) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return fail(errno);
    done += static_cast<size_t>(wrote);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    fd = -1;
    const int number = errno;
    ::unlink(temporary.c_str());
    error = "cannot write '" + path + "' (" + std::strerror(number) + ")";
    return false;
  }
  // Into place only where nothing is, a link included: linked, then the temporary name
  // removed; where the file system has no links, renamed without replacing.
  bool placed = ::link(temporary.c_str(), path.c_str()) == 0;
  int number = errno;
  if (!placed && (number == EPERM || number == EOPNOTSUPP)) {
    placed = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
    number = errno;
  }
  ::unlink(temporary.c_str());
  if (!placed) {
    error = number == EEXIST ? path + " exists; move it away to write the defaults there"
                             : "cannot write '" + path + "' (" + std::strerror(number) + ")";
    return false;
  }
  return true;
}

}  // namespace host
