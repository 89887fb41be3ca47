// Test helpers for the demo's global state.
#pragma once
#include <cstdint>

// Points the six 64 KB buffers at static storage, every byte 0.
void attachTestBuffers();

// The default asset set made by the build.
const char* defaultAssetDir();

// The program's start on the default asset set, up to its first style: the test buffers,
// a machine reset, the mesh, SphereTable, the start values and phong plastic selected.
void startDemoOnDefaultAssets();

struct FillMaps;
// The maps of the demo's buffers and ShadeTable, and drawBuffer as the target: what drawBins hands a filler.
FillMaps demoFillMaps();
