// One triangle that covers the whole output; the fragment shader finds its own place.
const vec2 kCorners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));

void main() { gl_Position = vec4(kCorners[gl_VertexID], 0.0, 1.0); }
