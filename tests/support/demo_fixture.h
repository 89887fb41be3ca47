// Test helpers for the demo's global state.
#pragma once
#include <cstdint>

// Points the six 64 KB buffers at static storage, every byte 0.
void attachTestBuffers();

// The default asset set made by the build.
const char* defaultAssetDir();

struct FillMaps;
// The maps of the demo's buffers and ShadeTable, and drawBuffer as the target: what drawBins hands a filler.
FillMaps demoFillMaps();
