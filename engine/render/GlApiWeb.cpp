// The GL table of the browser build: WebGL 2 through Emscripten's GLES 3 entry points.
#include <emscripten/html5_webgl.h>

#include "engine/render/GlApi.h"

namespace engine {

bool GlApi::Load(bool esContext, std::string* missing) {
  es = esContext;
  bool complete = true;
#define PINSPIRAL_GL_LOAD(type, name)                                        \
  name = reinterpret_cast<type>(emscripten_webgl_get_proc_address("gl" #name)); \
  if (name == nullptr) {                                                     \
    complete = false;                                                        \
    if (missing != nullptr) *missing += (missing->empty() ? "gl" : ", gl") + std::string(#name); \
  }
  PINSPIRAL_GL_FUNCTIONS(PINSPIRAL_GL_LOAD)
#undef PINSPIRAL_GL_LOAD
  return complete;
}

const char* GlApi::ShaderPrefix() const {
  // WebGL 2 speaks GLSL ES 3.00 only.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

}  // namespace engine
