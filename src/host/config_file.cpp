#include "host/config_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) {
    error = "cannot make the directory of '" + path + "' (" + ec.message() + ")";
    return false;
  }
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      error = "cannot write '" + path + "'";
      return false;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot write '" + path + "' (" + ec.message() + ")";
    return false;
  }
  return true;
}

}  // namespace host
