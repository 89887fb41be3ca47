// What the fuzz targets share: the machine answering a fatal end by unwinding to the
// target instead of leaving the process, a scratch data directory, inputs split into
// the files they stand for, and checks that abort so the fuzzer reports them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/pc/backend_interface.h"

namespace fuzz {

// The program ended (a failed start): thrown from the backend's finish so that the
// target goes on with the next input.
struct ProgramEnded {
  int status;
};

class UnwindingBackend : public machine::Backend {
 public:
  void waitForKey() override { machine::pushKey(' '); }
  void finish(int status) override { throw ProgramEnded{status}; }
};

// A failed start leaves the streams it had open to the exit; unwound instead, their
// target closes them here (every stream is tracked: the targets link with --wrap).
void closeStreamsLeftOpen();

// Attaches an UnwindingBackend on a virtual clock, with the text console kept off stdout.
void attachMachine();

// A directory of its own for this process, removed at exit.
const std::string& scratchDirectory();
void writeFile(const std::string& name, std::string_view bytes);

// The input cut at each "#file#" into at most `count` pieces (missing ones empty).
std::vector<std::string_view> splitFiles(const uint8_t* data, size_t size, size_t count);

// Little-endian values from the input; zeros once it is used up.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
  int16_t s16() { return static_cast<int16_t>(u16()); }
  bool done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Aborts with the message when the condition is false: a broken promise of the code.
void check(bool condition, const char* what);

}  // namespace fuzz
