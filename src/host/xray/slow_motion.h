// The slow motion: the frame being shown drawn again face by face, back to front, at a
// speed the person sets, and held on any face. It keeps the frame's X-ray from its start
// and the picture drawn so far, so each step draws only the faces it adds.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/xray/canvas.h"
#include "host/xray/frame_xray.h"

namespace host {

class SlowMotion {
 public:
  static constexpr int kSlowest = 1, kFastest = 8192, kStartSpeed = 64;  // faces a second

  // From the background of the frame last drawn with view, at the speed kept.
  void start(const View& view, uint64_t micros);
  void stop() { on_ = false; }
  bool on() const { return on_; }
  // Faces drawn by now, unless held or at the end; returns whether that changed.
  bool advance(uint64_t micros);
  bool animating() const { return on_ && !held_ && shown_ < int(order_.size()); }

  void slower() { speed_ = speed_ > kSlowest ? speed_ / 2 : kSlowest; }
  void faster() { speed_ = speed_ < kFastest ? speed_ * 2 : kFastest; }
  void setSpeed(int facesPerSecond) { speed_ = std::clamp(facesPerSecond, kSlowest, kFastest); }
  void hold(uint64_t micros);  // or go on
  void step(int faces);        // held, so many faces on (or back)

  int shown() const { return shown_; }
  int faces() const { return int(order_.size()); }
  int speed() const { return speed_; }
  bool held() const { return held_; }
  // The face drawn last so far, or none before the first.
  const FaceXray* faceJustDrawn() const { return shown_ > 0 ? &x_.faces[size_t(order_[size_t(shown_ - 1)])] : nullptr; }

  // The view, kViewWidth x kViewHeight: the picture so far, the face just drawn outlined;
  // windowKeys: with the lines that name the window's keys (the page has buttons instead).
  Canvas render(bool windowKeys = true);

 private:
  bool on_ = false, held_ = false;
  int speed_ = kStartSpeed;
  int shown_ = 0;
  uint64_t since_ = 0;  // when the face after shown_ - startShown_ began to be counted
  int startShown_ = 0;
  View view_{};
  FrameXray x_;
  std::vector<int> order_;
  std::vector<uint8_t> target_;  // the background and the first drawnInTarget_ faces
  int drawnInTarget_ = -1;
};

}  // namespace host
