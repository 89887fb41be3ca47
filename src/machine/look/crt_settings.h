// The monitor the crt look draws: the numbers crt.frag takes as uniforms and
// crt_image.cpp uses as they are.
#pragma once

namespace machine {

struct CrtSettings {
  float lines = 400;          // 31 kHz VGA: 200 rows double-scanned, or the text screen's 400
  float spotSigma = 0.35f;    // the beam across, in screen pixels
  float lineSigma = 0.30f;    // the beam down, in lines
  float glowStrength = 0.40f;
  float maskDim = 0.72f;      // a grille stripe lets through its colour and this much of the other two
  float gain = 1.50f;
  float glowSigma = 1.6f;     // the glow's spread, in screen pixels
};

inline constexpr CrtSettings kCrt{};

// Points each output row is sampled at: enough that no beam line falls between them.
int crtSamplesPerRow(int outputHeight);

}  // namespace machine
