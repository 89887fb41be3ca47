// The per-face loops ahead of any drawing: the back-face test with each front face's
// depth bin, and dot mode's test and dots. One copy per SIMD path, all with the same result.
#pragma once
#include <cstdint>

#include "assets/object.h"
#include "platform/types.h"

// Room the vector kernels may write past the last front face of a list.
constexpr int kFrontListSlack = 16;

// Bit 15 of an entry's index: the face draws no pixel. Only the listers that mark empty
// faces set it, and only where no filler would draw anything of the face; they may
// leave it clear on any face.
constexpr uint32_t kEmptyFace = 0x8000;
constexpr uint32_t kFaceIndexBits = kEmptyFace - 1;
static_assert(kFaceLimit <= kEmptyFace);

// Lists the front faces of faces[0..count) in face order, each as index | bin << 16 with
// bin = the sum of the vertices' depths >> 11, plus 40 (not yet checked against the
// bins' range), the marking listers' perhaps with kEmptyFace; returns their number. front holds count +
// kFrontListSlack entries.
using FrontFaceLister = int (*)(const Face* faces, int count, uint32_t* front);
// Plots the three vertices of every front face of the object, face after face, into
// target in the colour of map, as plotVertexDot does. The faces refer only to the
// object's first vertexCount screen vertices.
using DotPlotter = void (*)(const Object& object, const uint8_t* map, uint8_t* target);

int listFrontFacesPortable(const Face* faces, int count, uint32_t* front);
// The same for faces[first..count), their indices counted from faces.
int listFrontFacesFrom(const Face* faces, int first, int count, uint32_t* front);
void plotFrontDotsPortable(const Object& object, const uint8_t* map, uint8_t* target);
// The same for faces[0..count) alone.
void plotFrontDotsOf(const Face* faces, int count, const uint8_t* map, uint8_t* target);
#if defined(__x86_64__) || defined(__wasm_simd128__)
int listFrontFacesSimd128(const Face* faces, int count, uint32_t* front);
#endif
#if defined(__x86_64__)
int listFrontFacesAvx2(const Face* faces, int count, uint32_t* front);
int listFrontFacesMarkingEmptyAvx2(const Face* faces, int count, uint32_t* front);
void plotFrontDotsAvx2(const Object& object, const uint8_t* map, uint8_t* target);
int listFrontFacesAvx512(const Face* faces, int count, uint32_t* front);
int listFrontFacesMarkingEmptyAvx512(const Face* faces, int count, uint32_t* front);
void plotFrontDotsAvx512(const Object& object, const uint8_t* map, uint8_t* target);
#endif
