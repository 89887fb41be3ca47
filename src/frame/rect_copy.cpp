// The rectangle copy between 64 KB buffers and the whole-image copy.
#include "frame/rect_copy.h"

#include <cstring>

namespace {

// n bytes at offset at, in registers: a fixed size compiles to moves of its own.
template <uint32_t n>
inline void copyPiece(const uint8_t* source, uint8_t* destination, uint32_t at) {
  std::memcpy(destination + at, source + at, n);
}

// Copies length bytes, a multiple of 4 and at least 4, between two different buffers in
// fixed-size pieces: the last piece is laid to end at the last byte, over the one before
// it, so that no byte past the row is written and no call is made.
inline void copyRow(const uint8_t* source, uint8_t* destination, uint32_t length) {
  if (length >= 32) {
    for (uint32_t at = 0; at + 32 < length; at += 32) copyPiece<32>(source, destination, at);
    copyPiece<32>(source, destination, length - 32);
  } else if (length >= 16) {
    copyPiece<16>(source, destination, 0), copyPiece<16>(source, destination, length - 16);
  } else if (length >= 8) {
    copyPiece<8>(source, destination, 0), copyPiece<8>(source, destination, length - 8);
  } else {
    copyPiece<4>(source, destination, 0);
  }
}

// Copies length bytes (a multiple of 4, at most 65536) at the same offsets in both
// buffers, wrapping past the last byte.
void copyWrapped(const uint8_t* source, uint8_t* destination, uint16_t offset, uint32_t length) {
  const uint32_t toEnd = kBlockSize - offset;
  if (length <= toEnd) {
    copyRow(source + offset, destination + offset, length);
  } else {
    copyRow(source + offset, destination + offset, toEnd);
    copyRow(source, destination, length - toEnd);
  }
}

}  // namespace

void copyRect(const uint8_t* source, uint8_t* destination, ScreenRect rect) {
  // All on 16 bits; the shifts keep the sign, so first is the floor of minX / 4.
  const int16_t first = static_cast<int16_t>(rect.minX >> 2);
  const int16_t end = static_cast<int16_t>(static_cast<int16_t>(rect.maxX + 3) >> 2);
  const int16_t count = static_cast<int16_t>(end - first);
  const int16_t rows = static_cast<int16_t>(rect.maxY - rect.minY + 1);
  // An empty rectangle (end below first, or maxY below minY: only emptyRect, left by an
  // object without vertices) copies nothing, like a count of 0.
  if (count <= 0 || rows <= 0) return;

  // Every offset is a multiple of 4, so no 4-byte group straddles the end of a buffer.
  // One row is count groups from the offset, then skip = 320 - 4 x count: the offset
  // moves on by 320 a row, and a count above 80 runs on into the next row.
  uint16_t offset = static_cast<uint16_t>(rect.minY * kScreenWidth + 4 * first);
  const uint32_t rowBytes = 4 * static_cast<uint32_t>(count);
  for (int16_t row = 0; row < rows; ++row) {
    copyWrapped(source, destination, offset, rowBytes);
    offset = static_cast<uint16_t>(offset + kScreenWidth);
  }
}

void copyScreen(const uint8_t* source, uint8_t* destination) {
  std::memmove(destination, source, kScreenBytes);
}
