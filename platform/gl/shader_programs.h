// The batch renderer's two shader programs (GLSL 1.20, OpenGL 2.0): one draws textured
// quads tinted by their colour, the other flat-coloured quads. They compute what the
// fixed-function pipeline computes with GL_MODULATE, at a lower price per sprite on a
// software rasteriser: the textured program hands the rasteriser one interpolated vec4 per
// corner (texture coordinate and the tint packed two channels to a float) where the
// fixed-function pipeline hands it a colour and a projective texture coordinate, so each
// triangle is set up, stored and shaded with fewer values.
#pragma once
#include <GL/gl.h>

#include <memory>

namespace platform::gl {

// Vertex attribute slots of both programs.
enum Attribute : GLuint { kPosition = 0, kTexcoord = 1, kColor = 2 };

class ShaderPrograms {
 public:
  using ProcLookup = void* (*)(const char* name);

  // Both programs when `lookup` finds every OpenGL 2.0 entry point, the context runs
  // OpenGL 2.0 or later and both build; else nothing.
  static std::unique_ptr<ShaderPrograms> Create(ProcLookup lookup);
  // Leaves no program and no generic attribute array switched on, for a fixed-function
  // renderer on a context where shaders may have drawn before.
  static void Reset(ProcLookup lookup);
  ~ShaderPrograms();
  ShaderPrograms(const ShaderPrograms&) = delete;
  ShaderPrograms& operator=(const ShaderPrograms&) = delete;

  // Virtual units (origin top-left, y downwards) onto the window.
  void SetView(float virtual_w, float virtual_h);
  void UseTextured() { Use(textured_); }
  void UseFlat() { Use(flat_); }
  void AttributePointer(Attribute slot, GLint size, GLenum type, GLboolean normalized,
                        GLsizei stride, const void* pointer);

 private:
  struct Api;
  explicit ShaderPrograms(std::unique_ptr<Api> api);
  bool Build();
  void Use(GLuint program);

  std::unique_ptr<Api> api_;
  GLuint textured_ = 0, flat_ = 0;
  GLint textured_view_ = -1, flat_view_ = -1;
  GLuint current_ = 0;
};

}  // namespace platform::gl
