// A picture over a rectangle of the output, in output pixels from the top left.
uniform vec4 place;       // left, top, width, height
uniform vec2 outputSize;

out vec2 at;

void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  at = corner;
  vec2 pixel = place.xy + corner * place.zw;
  gl_Position = vec4(pixel.x / outputSize.x * 2.0 - 1.0, 1.0 - pixel.y / outputSize.y * 2.0, 0.0, 1.0);
}
