// The command line: any words (cut at NUL bytes) give options to run with or an exit
// status of 0 or 2, and the options always stay in the ranges the run relies on.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The configuration file read by default is an empty folder's, never the user's.
  static const bool configured = [] {
    setenv("XDG_CONFIG_HOME", fuzz::scratchDirectory().c_str(), 1);
    setenv("HOME", fuzz::scratchDirectory().c_str(), 1);
    return true;
  }();
  (void)configured;
  std::vector<std::string> words{"lumivo"};
  std::string word;
  for (size_t i = 0; i < size && words.size() < 64; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (!word.empty()) words.push_back(word);
  // --write-config writes a file wherever --config names: not from fuzzed words.
  for (const std::string& w : words)
    if (w.find("--write-config") != std::string::npos) return 0;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const host::ParsedOptions parsed = host::parseOptions(static_cast<int>(words.size()), argv.data());
  if (parsed.exitStatus) {
    fuzz::check(*parsed.exitStatus == 0 || *parsed.exitStatus == 2, "a command line that does not run ends with 0 or 2");
    return 0;
  }
  const host::Options& o = parsed.options;
  fuzz::check(*host::wordOf(host::kBackendWords, o.backend) != '\0', "a known backend");
  fuzz::check(*host::wordOf(host::kSpeedWords, o.speed) != '\0', "a known speed");
  fuzz::check(o.memoryKb <= 1024, "memory in 0..1024 KB");
  fuzz::check(o.scale >= 0 && o.scale <= 16, "a scale in 1..16 or none");
  fuzz::check(o.recordDelay >= 1 && o.recordDelay <= 100, "a record delay in 1..100");
  fuzz::check(o.benchFrames >= 10 && o.benchFrames <= 1000000, "bench frames in 10..1000000");
  fuzz::check(!(o.tour && (!o.script.empty() || !o.scriptFile.empty())), "the tour replaces a script");
  fuzz::check(o.script.empty() || o.scriptFile.empty(), "one script at most");
  return 0;
}
