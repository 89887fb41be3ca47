// The frame last drawn, made again face by face for the X-ray: the faces in drawing
// order, the picture after the first of them drawn by the style's own triangle filler
// over the background in a target of the view's own, and the face that drew a pixel last.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "host/xray/frame_xray.h"

namespace host {

// The drawn faces' indices, in drawing order.
std::vector<int> drawingOrder(const FrameXray& x);

// The face step places away from face in drawing order (round the end), or with no
// face drawn in the frame given, the first (step > 0) or the last drawn.
std::optional<int> faceInOrder(const FrameXray& x, std::optional<int> face, int step);

// 64 KB: the background with the first count faces of order drawn over it by the
// filler of the view's style. Neither the screen, nor drawBuffer, nor the fillers'
// state is touched.
std::vector<uint8_t> replayFaces(const FrameXray& x, const std::vector<int>& order, int count, const View& view);

// Draws the faces, in this order, onto a 64 KB target, as replayFaces does.
void drawFacesOnto(const FrameXray& x, const std::vector<int>& faces, const View& view, std::vector<uint8_t>& target);

// The face that drew the pixel (x, y) of the picture last, or none.
std::optional<int> faceAt(const FrameXray& x, const std::vector<int>& order, int px, int py, bool bump);

}  // namespace host
