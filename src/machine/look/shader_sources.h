// The looks' GLSL, from the .vert and .frag files beside this header, compiled into the
// program at build time. Each is written for both GLSL 330 core and GLSL ES 300: a
// context's version header goes in front of it.
#pragma once

namespace machine {

struct ShaderSource {
  const char* vertex;
  const char* fragment;
};

extern const ShaderSource kCrtShader;      // crt.vert, crt.frag
extern const ShaderSource kOverlayShader;  // overlay.vert, overlay.frag: a picture over a rectangle

// The version line (and for ES the precisions) for OpenGL 3.3 core or OpenGL ES 3.0.
inline const char* glslHeader(bool es) {
  return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

}  // namespace machine
