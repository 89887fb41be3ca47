// A VGA monitor at 31 kHz: every output pixel is the light of the beam lines around it
// (400 of them down the 4:3 area, each a Gaussian across its line), the beam blurred a
// little along the line, the glow of bright pixels, and an aperture grille of red, green
// and blue stripes, one output pixel each. crt_image.cpp is the same maths on the CPU,
// for captures; the two must change together.
uniform sampler2D picture;  // the screen, one texel a pixel, row 0 at the top
uniform sampler2D glow;     // its glow (crt_glow.h), sampled linearly
uniform vec2 sourceSize;    // the screen's pixels across and down
uniform vec4 area;          // the 4:3 area: left, top, width, height in output pixels
uniform float outputHeight; // the drawable's height, for gl_FragCoord's bottom-up rows
uniform float lines;        // beam lines down the area
uniform int samples;        // points each output row is sampled at, down
uniform float spotSigma;    // the beam across, in screen pixels
uniform float lineSigma;    // the beam down, in lines
uniform float glowStrength;
uniform float maskDim;      // the two other colours of a grille stripe
uniform float gain;         // brings the mean back up after the gaps and the grille

out vec4 colour;

// The screen's row `row` as the beam draws it over three pixels from `first` on, with
// these weights along the line (their sum: total).
vec3 alongLine(int first, vec3 weights, float total, int row) {
  int width = int(sourceSize.x);
  vec3 sum = vec3(0.0);
  for (int k = 0; k < 3; ++k)
    sum += weights[k] * texelFetch(picture, ivec2(clamp(first + k, 0, width - 1), row), 0).rgb;
  return sum / total;
}

void main() {
  vec2 p = vec2(gl_FragCoord.x, outputHeight - gl_FragCoord.y) - area.xy;
  if (p.x < 0.0 || p.y < 0.0 || p.x >= area.z || p.y >= area.w) {
    colour = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  float sx = p.x / area.z * sourceSize.x;
  int first = int(floor(sx)) - 1;
  vec3 weights;
  for (int k = 0; k < 3; ++k) {
    float d = sx - (float(first + k) + 0.5);
    weights[k] = exp(-d * d / (2.0 * spotSigma * spotSigma));
  }
  float total = weights.x + weights.y + weights.z;
  // Each point down the row sees the three lines nearest it; each line is read once.
  float top = floor(p.y);
  float step = lines / area.w / float(samples);
  float firstPoint = top / area.w * lines + 0.5 * step;
  int from = max(int(floor(firstPoint)) - 1, 0);
  int to = min(int(floor(firstPoint + float(samples - 1) * step)) + 1, int(lines) - 1);
  vec3 beam = vec3(0.0);
  for (int l = from; l <= to; ++l) {
    float seen = 0.0;
    for (int s = 0; s < samples; ++s) {
      float ly = (top + (float(s) + 0.5) / float(samples)) / area.w * lines;
      if (abs(l - int(floor(ly))) > 1) continue;
      float d = ly - (float(l) + 0.5);
      seen += exp(-d * d / (2.0 * lineSigma * lineSigma));
    }
    int row = int(floor(float(l) * sourceSize.y / lines));
    if (seen > 0.0) beam += seen * alongLine(first, weights, total, row);
  }
  beam /= float(samples);
  vec3 light = beam + glowStrength * texture(glow, p / area.zw).rgb;
  int stripe = int(floor(p.x)) - 3 * (int(floor(p.x)) / 3);
  vec3 mask = vec3(maskDim);
  mask[stripe] = 1.0;
  colour = vec4(clamp(light * mask * gain, 0.0, 1.0), 1.0);
}
