// The whole frame path from a fuzzed mesh: any coordinates over the 16-bit range, any
// normals and texture coordinates, any faces of the vertices there are, loaded by the
// mesh loader, then passes of the frame loop (transform, binning, the four fillers and
// the dots, the copy to video memory) from any start angles, distance and speeds, with
// the style, bump and dot keys between them. The other assets are the built-in ones.
#include <cstdio>
#include <filesystem>

#include "assets/mesh.h"
#include "fuzz_support.h"
#include "machine/pc/host_setup.h"
#include "platform/pc.h"
#include "shell/loop_pass.h"
#include "shell/controls.h"
#include "shell/demo_state.h"
#include "shell/initialise.h"
#include "shell/style_switch.h"

namespace {

constexpr int kMostPasses = 24;  // keeps one input to a fraction of a second

void append16(std::string& file, uint16_t value) {
  file += static_cast<char>(value & 0xFF);
  file += static_cast<char>(value >> 8);
}

// The four mesh files of a valid object that the reader describes.
void writeMesh(fuzz::ByteReader& in) {
  const uint16_t vertices = static_cast<uint16_t>(1 + in.u16() % (kVertexLimit - 1));
  const uint16_t faces = static_cast<uint16_t>(in.u16() % kFaceLimit);
  std::string vtx, txr, nrm, fct;
  append16(vtx, vertices);
  append16(txr, vertices);
  append16(nrm, vertices);
  append16(fct, faces);
  for (uint16_t k = 0; k < vertices; ++k) {
    for (int i = 0; i < 3; ++i) append16(vtx, in.u16());
    for (int i = 0; i < 3; ++i) append16(nrm, in.u16());
    for (int i = 0; i < 2; ++i) append16(txr, in.u16());
  }
  for (uint16_t f = 0; f < faces; ++f)
    for (int corner = 0; corner < 3; ++corner) append16(fct, static_cast<uint16_t>(in.u16() % vertices));
  fuzz::writeFile("mask.vtx", vtx);
  fuzz::writeFile("mask.txr", txr);
  fuzz::writeFile("mask.nrm", nrm);
  fuzz::writeFile("mask.fct", fct);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialised = [] {
    fuzz::attachMachine();
    machine::setDataDirectory(LUMIVO_ASSET_DIR);
    machine::reset();
    try {
      initialise();
    } catch (const fuzz::ProgramEnded&) {
      std::fprintf(stderr, "%s", machine::textScreenLines().c_str());
      fuzz::check(false, "the built-in assets start");
    }
    // The style switches read the images again: they stay the built-in ones.
    for (const char* name : {"texture.raw", "texture.pal", "bumpmap.raw", "zolte.raw", "refmap.raw"})
      std::filesystem::copy_file(std::filesystem::path(LUMIVO_ASSET_DIR) / name,
                                 std::filesystem::path(fuzz::scratchDirectory()) / name,
                                 std::filesystem::copy_options::overwrite_existing);
    machine::setDataDirectory(fuzz::scratchDirectory());
    return true;
  }();
  (void)initialised;
  fuzz::ByteReader in(data, size);
  DemoState& demo = state::demo;
  demo.setStartValues();
  LoopSpeeds speeds{static_cast<int16_t>(in.u8() % (2 * kMaxSpeed + 1) - kMaxSpeed),
                    static_cast<int16_t>(in.u8() % (2 * kMaxSpeed + 1) - kMaxSpeed)};
  demo.view.angleX = static_cast<int16_t>(in.u16() % 512);
  demo.view.angleY = static_cast<int16_t>(in.u16() % 512);
  demo.view.viewDistance = static_cast<int16_t>(kMinDistance + in.u8() % 181 * kDistanceStep);
  const int passes = 1 + in.u8() % kMostPasses;
  uint8_t keys[kMostPasses];
  for (uint8_t& key : keys) key = in.u8();
  writeMesh(in);
  state::object.reset();
  try {
    loadMesh(state::object);
  } catch (const fuzz::ProgramEnded&) {
    fuzz::check(false, "the loader takes every valid mesh");
  }
  selectPhongPlastic();
  static const char kControls[] = {'a', 'z', 'd', 'f', 'c', 'v', ' ', 'm', 'r', 'p', 't', 'b', 's'};
  for (int pass = 0; pass < passes; ++pass) {
    drawLoopPass(demo, speeds);
    const uint8_t key = keys[pass] % 16;
    if (key < sizeof kControls) fuzz::check(!handleKey(static_cast<uint8_t>(kControls[key]), speeds), "no quit key");
  }
  return 0;
}
