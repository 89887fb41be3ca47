// Running the real program in end-to-end tests, and the files around it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;  // exit status, or -1 when the program was killed or crashed
  std::string out;
  std::string err;
};

// Runs the built lumivo with these arguments, standard input closed; killed after the timeout.
RunResult runLumivo(const std::vector<std::string>& args, int timeoutSeconds = 120);

// A fresh directory under the system's temporary directory, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Copies the default asset set into dir, leaving out the files named in except.
void copyDefaultAssets(const std::filesystem::path& dir, const std::vector<std::string>& except = {});

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);

// A mesh file: the 16-bit count, then the records as 16-bit values.
std::vector<uint8_t> meshFile(uint16_t count, const std::vector<int16_t>& values);

struct IndexedPng {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;  // red, green, blue per entry
  uint32_t pixelsPerUnitX = 0;
  uint32_t pixelsPerUnitY = 0;
};

// Reads an 8-bit indexed PNG; fails the current test and returns an empty image otherwise.
IndexedPng readIndexedPng(const std::string& path);
