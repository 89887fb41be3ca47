#include "host/script_file.h"

#include "host/small_file.h"

namespace host {

std::optional<std::string> readScriptFile(const std::string& path, std::string& error) {
  return readSmallRegularFile(path, kLargestScript, "1 MB", error);
}

}  // namespace host
