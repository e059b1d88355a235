/*
 * Fills the table of GL functions by name through SDL, and supplies the shader version line that
 * suits the context.
 */
#include "engine/render/GlApi.h"

#include <SDL.h>

namespace engine {

// A miss does not stop the loop, so *missing collects every absent name, separated by commas.
bool GlApi::Load(bool esContext, std::string* missing) {
  es = esContext;
  bool complete = true;
#define PINSPIRAL_GL_LOAD(type, name)                                        \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));          \
  if (name == nullptr) {                                                     \
    complete = false;                                                        \
    if (missing != nullptr) *missing += (missing->empty() ? "gl" : ", gl") + std::string(#name); \
  }
  PINSPIRAL_GL_FUNCTIONS(PINSPIRAL_GL_LOAD)
#undef PINSPIRAL_GL_LOAD
  return complete;
}

const char* GlApi::ShaderPrefix() const {
  return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

}  // namespace engine
