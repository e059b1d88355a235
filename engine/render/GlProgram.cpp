#include "engine/render/GlProgram.h"

namespace engine {
namespace {

GLuint Compile(const GlApi& gl, GLenum stage, const char* source, std::string* error) {
  const GLuint shader = gl.CreateShader(stage);
  const char* parts[] = {gl.ShaderPrefix(), source};
  gl.ShaderSource(shader, 2, parts, nullptr);
  gl.CompileShader(shader);
  GLint ok = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  char log[2048] = {};
  gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
  *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
  gl.DeleteShader(shader);
  return 0;
}

}  // namespace

GlProgram::~GlProgram() {
  if (gl_ != nullptr && program_ != 0) gl_->DeleteProgram(program_);
}

bool GlProgram::Build(const GlApi& gl, const char* vertexSource, const char* fragmentSource,
                      std::initializer_list<std::pair<GLuint, const char*>> attributes, std::string* error) {
  gl_ = &gl;
  const GLuint vs = Compile(gl, GL_VERTEX_SHADER, vertexSource, error);
  if (vs == 0) return false;
  const GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, fragmentSource, error);
  if (fs == 0) {
    gl.DeleteShader(vs);
    return false;
  }
  program_ = gl.CreateProgram();
  gl.AttachShader(program_, vs);
  gl.AttachShader(program_, fs);
  for (const auto& [location, name] : attributes) gl.BindAttribLocation(program_, location, name);
  gl.LinkProgram(program_);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = GL_FALSE;
  gl.GetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return true;
  char log[2048] = {};
  gl.GetProgramInfoLog(program_, sizeof log, nullptr, log);
  *error = std::string("shader link: ") + log;
  gl.DeleteProgram(program_);
  program_ = 0;
  return false;
}

GLint GlProgram::Uniform(const char* name) const { return gl_ != nullptr ? gl_->GetUniformLocation(program_, name) : -1; }

}  // namespace engine
