// The four mesh files together, as the loader reads them: a run either stops with a
// message or leaves an object whose every face names vertices it has.
#include "assets/mesh.h"
#include "fuzz_support.h"
#include "machine/pc/host_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool attached = (fuzz::attachMachine(), true);
  (void)attached;
  static const char* const kNames[] = {"mask.vtx", "mask.txr", "mask.nrm", "mask.fct"};
  const auto files = fuzz::splitFiles(data, size, 4);
  for (size_t i = 0; i < 4; ++i) fuzz::writeFile(kNames[i], files[i]);
  machine::reset();
  Object& object = state::object;
  object.reset();
  try {
    loadMesh(object);
  } catch (const fuzz::ProgramEnded& ended) {
    fuzz::closeStreamsLeftOpen();
    fuzz::check(ended.status == 1, "a mesh the loader refuses ends the start with status 1");
    return 0;
  }
  fuzz::check(object.vertexCount < kVertexLimit && object.faceCount < kFaceLimit, "the counts stay in their limits");
  for (uint16_t i = 0; i < object.faceCount; ++i)
    for (const ScreenVertex* v : object.faces[i].v)
      fuzz::check(v >= object.screenVertices && v < object.screenVertices + object.vertexCount,
                  "every face names a vertex of the object");
  return 0;
}
