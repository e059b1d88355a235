#include "engine/render/GlProgram.h"

namespace engine {
namespace {

GLuint Compile(const GlApi& gl, GLenum stage, const char* source) {
  const GLuint shader = gl.CreateShader(stage);
  const char* parts[] = {gl.ShaderPrefix(), source};
  gl.ShaderSource(shader, 2, parts, nullptr);
  gl.CompileShader(shader);
  return shader;
}

// The stage's log when it did not compile.
bool Compiled(const GlApi& gl, GLuint shader, GLenum stage, std::string* error) {
  GLint ok = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return true;
  char log[2048] = {};
  gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
  *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
  return false;
}

}  // namespace

GlProgram::~GlProgram() {
  if (gl_ == nullptr) return;
  if (vertex_ != 0) gl_->DeleteShader(vertex_);
  if (fragment_ != 0) gl_->DeleteShader(fragment_);
  if (program_ != 0) gl_->DeleteProgram(program_);
}

void GlProgram::Start(const GlApi& gl, const char* vertexSource, const char* fragmentSource,
                      std::initializer_list<std::pair<GLuint, const char*>> attributes) {
  gl_ = &gl;
  vertex_ = Compile(gl, GL_VERTEX_SHADER, vertexSource);
  fragment_ = Compile(gl, GL_FRAGMENT_SHADER, fragmentSource);
  program_ = gl.CreateProgram();
  gl.AttachShader(program_, vertex_);
  gl.AttachShader(program_, fragment_);
  for (const auto& [location, name] : attributes) gl.BindAttribLocation(program_, location, name);
  // A shader that did not compile makes the link fail; Finish then tells which.
  gl.LinkProgram(program_);
}

bool GlProgram::Finish(std::string* error) {
  if (gl_ == nullptr) return false;
  const GlApi& gl = *gl_;
  GLint ok = GL_FALSE;
  gl.GetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE && Compiled(gl, vertex_, GL_VERTEX_SHADER, error) &&
      Compiled(gl, fragment_, GL_FRAGMENT_SHADER, error)) {
    char log[2048] = {};
    gl.GetProgramInfoLog(program_, sizeof log, nullptr, log);
    *error = std::string("shader link: ") + log;
  }
  gl.DeleteShader(vertex_);
  gl.DeleteShader(fragment_);
  vertex_ = fragment_ = 0;
  if (ok == GL_TRUE) return true;
  gl.DeleteProgram(program_);
  program_ = 0;
  return false;
}

GLint GlProgram::Uniform(const char* name) const { return gl_ != nullptr ? gl_->GetUniformLocation(program_, name) : -1; }

}  // namespace engine
