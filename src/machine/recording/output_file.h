// A file written in full before it takes its name: the bytes go to a temporary file in
// the same folder, which replaces whatever had the name only when it is complete, so a
// run that fails leaves an earlier file as it was. A symbolic link at the name is
// replaced by the new file, never followed. A device or a FIFO at the name (/dev/null)
// is written straight into, as it has no content to keep.
#pragma once
#include <cstdio>
#include <string>

namespace machine {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // On failure returns false and says why, naming the path.
  bool open(const std::string& path, std::string& error);
  std::FILE* stream() const { return stream_; }
  // Completes the file and gives it its name.
  bool commit(std::string& error);
  // Drops what was written; the name keeps what it had.
  void discard();

 private:
  std::string path_;
  std::string temporary_;  // empty when written straight into the path
  std::FILE* stream_ = nullptr;
};

}  // namespace machine
