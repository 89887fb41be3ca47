// The files an import reads, the model's and those it names: only regular files within a
// size cap, opened without waiting (a FIFO, a device), and a model's references only
// inside the model's own folder and its subfolders.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace lumivo_import {

constexpr uint64_t kMaxModelFileBytes = uint64_t(1) << 30;  // 1 GB, a model or a file it names
constexpr uint64_t kMaxImageFileBytes = uint64_t(256) << 20;  // 256 MB

// An open descriptor of a regular file of at most `maxBytes`, or -1 with `why` set ("not a
// regular file", "larger than 1024 MB", the system's reason).
int openRegularFile(const std::string& path, uint64_t maxBytes, std::string& why);

// The same check, the file closed again.
bool isReadableRegularFile(const std::string& path, uint64_t maxBytes, std::string& why);

// The folder a model may name files in.
class ModelFolder {
 public:
  explicit ModelFolder(const std::string& modelPath);
  // Whether `path` (as the reader joined it, or absolute) is the model itself or lies in its folder or below.
  bool holds(const std::string& path) const;
  // `path` as the model names it: relative to the model's folder where the reader put that in front.
  std::string asNamed(const std::string& path) const;

 private:
  std::filesystem::path model_, folder_, given_;
};

// Empty when the model at `modelPath` may read `path`; else a sentence naming the model and the reference.
std::string referenceRefusal(const ModelFolder& folder, const std::string& modelPath, const std::string& path,
                             uint64_t maxBytes);

}  // namespace lumivo_import
