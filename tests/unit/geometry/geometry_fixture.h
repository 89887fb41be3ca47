// A small demo state for the geometry tests: the six buffers on static storage,
// angles 0, viewDistance 200, no object, empty bins, SphereTable[i] = i (so eu and
// ev name the table index they came from) and the filler table as the program has it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "assets/mesh.h"
#include "assets/scratch.h"
#include "platform/buffers.h"
#include "platform/pc.h"
#include "geometry/bins.h"
#include "machine/pc/host_setup.h"
#include "shading/maps.h"
#include "shell/demo_state.h"
#include "support/demo_fixture.h"

struct Point3 {
  int16_t x, y, z;
};

class GeometryTest : public testing::Test {
 protected:
  void SetUp() override {
    attachTestBuffers();
    machine::reset();
    state::demo = DemoState{};
    state::demo.view.angleX = state::demo.view.angleY = 0;
    state::demo.view.rotateOn = 0;
    state::demo.rects.frameRect = emptyRect;
    state::object.reset();
    state::bins.clear();
    for (int i = 0; i < 256; ++i) state::tables.SphereTable[i] = int16_t(i);
    std::memcpy(savedFillers, state::faceRunFillers, sizeof savedFillers);
  }

  void TearDown() override { std::memcpy(state::faceRunFillers, savedFillers, sizeof savedFillers); }

  // The model: positions, and normals (0, 0, -256) unless given.
  static void setModel(std::initializer_list<Point3> vertices) {
    uint16_t k = 0;
    for (const Point3& p : vertices) {
      state::object.modelVertices[k] = {p.x, p.y, p.z};
      state::object.modelNormals[k] = {0, 0, -256};
      ++k;
    }
    state::object.vertexCount = k;
  }

  // Screen vertices as transformObject would leave them, for the tests of the bins and dots.
  static ScreenVertex& setScreenVertex(uint16_t k, int16_t x, int16_t y, int16_t z = 0, int16_t eu = 0,
                                       int16_t ev = 0) {
    ScreenVertex& v = state::object.screenVertices[k];
    v.x = x;
    v.y = y;
    v.z = z;
    v.eu = eu;
    v.ev = ev;
    return v;
  }

  static void setFace(uint16_t i, uint16_t a, uint16_t b, uint16_t c) {
    state::object.faces[i].v[0] = &state::object.screenVertices[a];
    state::object.faces[i].v[1] = &state::object.screenVertices[b];
    state::object.faces[i].v[2] = &state::object.screenVertices[c];
    // As the loader keeps it: every face refers only to vertices below vertexCount.
    for (uint16_t k : {a, b, c})
      if (k >= state::object.vertexCount) state::object.vertexCount = uint16_t(k + 1);
  }

  static uint16_t binEntry(int bin, int entry) {
    uint16_t face;
    std::memcpy(&face, state::buffers.binBuffer + bin * 256 + entry * 2, 2);
    return face;
  }

  FaceRunFiller savedFillers[3][2];
};
