// The four mesh files: a 16-bit count, then fixed-size little-endian records.
#include "assets/mesh.h"

#include <bit>
#include <cstdio>

#include "assets/open_failure.h"
#include "platform/fatal.h"
#include "platform/pc.h"

static_assert(std::endian::native == std::endian::little, "the records are read straight into memory");

namespace {

FILE* openOrFail(const char* name, const char* failure) {
  FILE* file = openDataFile(name, "rb");
  if (!file) reportOpenFailure(name, failure);
  return file;
}

// A file too short for the count it states would leave records of old memory in the object.
[[noreturn]] void reportShort(const char* name) {
  char message[96];
  std::snprintf(message, sizeof message, "   *** '%s' is shorter than its count says", name);
  reportInitFailure(message);
}

uint16_t readCount(FILE* file, const char* name) {
  uint8_t bytes[2];
  if (std::fread(bytes, 1, 2, file) != 2) reportShort(name);
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void readRecords(FILE* file, const char* name, void* destination, size_t size, size_t count) {
  if (std::fread(destination, size, count, file) != count) reportShort(name);
  std::fclose(file);
}

}  // namespace

void loadMesh(Object& object) {
  FILE* file = openOrFail("mask.vtx", "   *** can't open 'mask.vtx'");
  uint16_t count = readCount(file, "mask.vtx");
  if (count >= kVertexLimit) reportInitFailure("   *** internal error #2");
  readRecords(file, "mask.vtx", object.modelVertices, sizeof(ModelVertex), count);
  object.vertexCount = count;

  file = openOrFail("mask.txr", "   *** can't open 'mask.txr'");
  count = readCount(file, "mask.txr");
  if (count >= kVertexLimit) reportInitFailure("   *** internal error #6");
  readRecords(file, "mask.txr", object.modelTexCoords, sizeof(TexCoord), count);
  if (count < object.vertexCount) reportInitFailure("   *** 'mask.txr' has fewer records than 'mask.vtx'");
  // The texture coordinates share storage with the normals, so they are taken before the normals are read.
  for (uint16_t k = 0; k < object.vertexCount; ++k) {
    object.screenVertices[k].tu = object.modelTexCoords[k].u;
    object.screenVertices[k].tv = object.modelTexCoords[k].v;
  }

  file = openOrFail("mask.nrm", "   *** can't open 'mask.nrm'");
  count = readCount(file, "mask.nrm");
  if (count >= kVertexLimit) reportInitFailure("   *** internal error #3");
  readRecords(file, "mask.nrm", object.modelNormals, sizeof(ModelNormal), count);
  if (count != object.vertexCount) reportInitFailure("   *** internal error #4");

  file = openOrFail("mask.fct", "   *** can't open 'mask.fct'");
  count = readCount(file, "mask.fct");
  if (count >= kFaceLimit) reportInitFailure("   *** internal error #5");
  // The face indices as read, before they become references.
  uint16_t faceIndices[kFaceLimit][3];
  readRecords(file, "mask.fct", faceIndices, sizeof faceIndices[0], count);
  object.faceCount = count;

  for (uint16_t i = 0; i < object.faceCount; ++i) {
    for (int corner = 0; corner < 3; ++corner) {
      const uint16_t k = faceIndices[i][corner];
      if (k >= object.vertexCount) {
        char message[96];
        std::snprintf(message, sizeof message, "   *** face %u of 'mask.fct' names vertex %u of %u", unsigned(i),
                      unsigned(k), unsigned(object.vertexCount));
        reportInitFailure(message);
      }
      object.faces[i].v[corner] = &object.screenVertices[k];
    }
  }
}
