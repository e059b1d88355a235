#pragma once
// A linked shader program. Sources are written once without a version line; the context's
// prefix (GLSL ES 3.00 or GLSL 3.30 core) is put in front.
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/render/GlApi.h"

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();

  // Attributes are bound to fixed locations so every vertex layout can be set up once.
  bool Build(const GlApi& gl, const char* vertexSource, const char* fragmentSource,
             std::initializer_list<std::pair<GLuint, const char*>> attributes, std::string* error) {
    Start(gl, vertexSource, fragmentSource, attributes);
    return Finish(error);
  }
  // Build in two halves: Start hands the sources to the GL and links without asking how
  // it went; Finish asks. Several programs started before the first is finished are
  // compiled without a wait on the GL after each step (a round trip in a browser).
  void Start(const GlApi& gl, const char* vertexSource, const char* fragmentSource,
             std::initializer_list<std::pair<GLuint, const char*>> attributes);
  bool Finish(std::string* error);
  GLuint Id() const { return program_; }
  GLint Uniform(const char* name) const;

 private:
  const GlApi* gl_ = nullptr;
  GLuint program_ = 0;
  GLuint vertex_ = 0;    // between Start and Finish
  GLuint fragment_ = 0;
};

}  // namespace engine
