#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "machine/pc/clocks.h"
#include "machine/pc/host_setup.h"

namespace {

// Never destroyed: streams are still opened and closed after the static destructors ran.
std::set<FILE*>& openStreams() {
  static auto* const streams = new std::set<FILE*>;
  return *streams;
}

}  // namespace

extern "C" {
FILE* __real_fopen(const char* path, const char* mode);
FILE* __real_fdopen(int fd, const char* mode);
int __real_fclose(FILE* stream);

FILE* __wrap_fopen(const char* path, const char* mode) {
  FILE* stream = __real_fopen(path, mode);
  if (stream) openStreams().insert(stream);
  return stream;
}

FILE* __wrap_fdopen(int fd, const char* mode) {
  FILE* stream = __real_fdopen(fd, mode);
  if (stream) openStreams().insert(stream);
  return stream;
}

int __wrap_fclose(FILE* stream) {
  openStreams().erase(stream);
  return __real_fclose(stream);
}
}

namespace fuzz {

namespace {
machine::VirtualClock clock;
UnwindingBackend backend;
}  // namespace

void closeStreamsLeftOpen() {
  for (FILE* stream : openStreams()) __real_fclose(stream);
  openStreams().clear();
}

void attachMachine() {
  machine::attach(&clock, &backend);
  machine::setEchoToStandardOutput(false);
  machine::setDataDirectory(scratchDirectory());
}

const std::string& scratchDirectory() {
  // Never destroyed, so that the removal at exit still has the name.
  static const std::string* const directory = [] {
    auto* pattern = new std::string((std::filesystem::temp_directory_path() / "lumivo-fuzz-XXXXXX").string());
    if (!mkdtemp(pattern->data())) {
      std::perror("lumivo fuzz: mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratchDirectory(), ignored);
    });
    return pattern;
  }();
  return *directory;
}

void writeFile(const std::string& name, std::string_view bytes) {
  const std::string path = scratchDirectory() + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  check(file != nullptr, "the scratch file opens");
  check(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "the scratch file is written");
  std::fclose(file);
}

std::vector<std::string_view> splitFiles(const uint8_t* data, size_t size, size_t count) {
  constexpr std::string_view kSeparator = "#file#";
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  while (pieces.size() + 1 < count) {
    const size_t at = rest.find(kSeparator);
    if (at == std::string_view::npos) break;
    pieces.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kSeparator.size());
  }
  pieces.push_back(rest);
  pieces.resize(count);
  return pieces;
}

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "lumivo fuzz: broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
