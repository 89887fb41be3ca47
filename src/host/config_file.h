// The configuration file: the long options without their dashes, one "name = value" a
// line, read through CLI11's own config support before the command line, which wins.
#pragma once
#include <CLI/CLI.hpp>
#include <string>

namespace host {

// $XDG_CONFIG_HOME/lumivo/lumivo.conf, else ~/.config/lumivo/lumivo.conf; empty when
// neither variable is set.
std::string configFilePath();

// The file's text: every option that can be configured, its description as a comment and
// then its line with the default value, commented out.
std::string defaultConfigText(const CLI::App& app);

// Writes the text to `path`, making its directory; false with `error` set on failure.
bool writeConfigFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace host
