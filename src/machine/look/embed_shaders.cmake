# Writes OUT, a C++ file defining kCrtShader and kOverlayShader of shader_sources.h
# from the shader files in DIR, each as a raw string.
set(text "// Made from the shader files of src/machine/look by embed_shaders.cmake.\n#include \"machine/look/shader_sources.h\"\n\nnamespace machine {\n")
foreach(pair "kCrtShader;crt" "kOverlayShader;overlay")
  list(GET pair 0 name)
  list(GET pair 1 stem)
  file(READ ${DIR}/${stem}.vert vertex)
  file(READ ${DIR}/${stem}.frag fragment)
  string(APPEND text "const ShaderSource ${name}{R\"glsl(${vertex})glsl\", R\"glsl(${fragment})glsl\"};\n")
endforeach()
string(APPEND text "}  // namespace machine\n")
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
