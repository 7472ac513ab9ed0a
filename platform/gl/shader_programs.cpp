/*
 * Loads the OpenGL 2.0 entry points, builds a textured and a flat program from GLSL text, and
 * switches between them for the batch renderer. Create runs the whole set-up and yields nothing if
 * a step fails, which lets the caller fall back to fixed-function drawing. Both programs share
 * attribute slots, so the arrays are switched on once and stay on while programs change. The
 * program in use is remembered in current_, so program changes after set-up must go through Use.
 * SetView has to run before drawing, because the uniform `view` starts at zero and would collapse
 * all corners into one point.
 */
#include "platform/gl/shader_programs.h"

#include <cstdlib>
#include <type_traits>

namespace platform::gl {
namespace {

// The programs' bodies; a dialect line (below) goes first. Both share the vertex shader's
// inputs; `view` maps virtual units onto -1..1 as the fixed-function projection does
// (x * sx - 1, y * sy + 1).
const char* const kTexturedVertex = R"(
uniform vec4 view;
ATTRIBUTE vec2 position;
ATTRIBUTE vec2 texcoord;
ATTRIBUTE vec4 color;
VARYING vec4 uv_tint;
void main() {
  gl_Position = vec4(position * view.xy + view.zw, 0.0, 1.0);
  vec4 c = floor(color * 255.0 + 0.5);
  uv_tint = vec4(texcoord, c.r * 256.0 + c.g, c.b * 256.0 + c.a);
}
)";

// The packed channels are the same at every corner of a quad, so interpolation hands them
// back whole; the half before the division keeps a value a rounding error below a multiple
// of 256 from losing its high channel.
const char* const kTexturedFragment = R"(
uniform sampler2D image;
VARYING vec4 uv_tint;
void main() {
  vec2 high = floor((uv_tint.zw + 0.5) * (1.0 / 256.0));
  vec2 low = uv_tint.zw - high * 256.0;
  vec4 tint = vec4(high.x, low.x, high.y, low.y) * (1.0 / 255.0);
  gl_FragColor = texture2D(image, uv_tint.xy) * tint;
}
)";

// Declares no texcoord. Link still binds that name, which OpenGL accepts for an attribute the
// program lacks, so one Link serves both programs.
const char* const kFlatVertex = R"(
uniform vec4 view;
ATTRIBUTE vec2 position;
ATTRIBUTE vec4 color;
VARYING vec4 tint;
void main() {
  gl_Position = vec4(position * view.xy + view.zw, 0.0, 1.0);
  tint = color;
}
)";

const char* const kFlatFragment = R"(
VARYING vec4 tint;
void main() { gl_FragColor = tint; }
)";

// The dialects to try, best first. GLSL 1.30 interpolates without the division by w
// (noperspective), which a flat projection never needs: a little less work per pixel. GLSL
// 1.20 is what every OpenGL 2.0 context compiles.
struct Dialect {
  // The stages need separate headers because GLSL 1.30 writes a varying as `out` in the vertex
  // shader and `in` in the fragment shader.
  const char* vertex;
  const char* fragment;
};
constexpr Dialect kDialects[] = {
    {"#version 130\n#define ATTRIBUTE in\n#define VARYING noperspective out\n",
     "#version 130\n#define VARYING noperspective in\n"},
    {"#version 120\n#define ATTRIBUTE attribute\n#define VARYING varying\n",
     "#version 120\n#define VARYING varying\n"},
};

constexpr Attribute kAttributes[] = {kPosition, kTexcoord, kColor};

}  // namespace

// The OpenGL 2.0 entry points the programs need.
struct ShaderPrograms::Api {
  // These stay null until Load fills them. Load hands out an Api only when they are all found, so
  // the methods below call them unchecked.
  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
  PFNGLUSEPROGRAMPROC UseProgram = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
  PFNGLUNIFORM1IPROC Uniform1i = nullptr;
  PFNGLUNIFORM4FPROC Uniform4f = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray = nullptr;
  PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer = nullptr;

  // Nothing unless the context runs OpenGL 2.0 and every entry point is found.
  static std::unique_ptr<Api> Load(ProcLookup lookup) {
    if (!lookup) return nullptr;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // atoi reads the leading digits: "3.1 ..." gives 3 and passes, "1.4 ..." gives 1 and fails. An
    // OpenGL ES string starts with letters, gives 0 and is refused too.
    if (!version || std::atoi(version) < 2) return nullptr;
    auto api = std::make_unique<Api>();
    // Takes the pointer type from the field itself, so a name and its field need no separate cast.
    // The && chain below stops at the first entry point not found.
    auto get = [lookup](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lookup(name));
      return fn != nullptr;
    };
    bool all = get(api->CreateShader, "glCreateShader") &&
               get(api->ShaderSource, "glShaderSource") &&
               get(api->CompileShader, "glCompileShader") &&
               get(api->GetShaderiv, "glGetShaderiv") &&
               get(api->DeleteShader, "glDeleteShader") &&
               get(api->CreateProgram, "glCreateProgram") &&
               get(api->AttachShader, "glAttachShader") &&
               get(api->BindAttribLocation, "glBindAttribLocation") &&
               get(api->LinkProgram, "glLinkProgram") &&
               get(api->GetProgramiv, "glGetProgramiv") &&
               get(api->DeleteProgram, "glDeleteProgram") &&
               get(api->UseProgram, "glUseProgram") &&
               get(api->GetUniformLocation, "glGetUniformLocation") &&
               get(api->Uniform1i, "glUniform1i") && get(api->Uniform4f, "glUniform4f") &&
               get(api->EnableVertexAttribArray, "glEnableVertexAttribArray") &&
               get(api->DisableVertexAttribArray, "glDisableVertexAttribArray") &&
               get(api->VertexAttribPointer, "glVertexAttribPointer");
    return all ? std::move(api) : nullptr;
  }

  // Array switches belong to the context, not to a program, so one call covers both programs. It
  // unbinds the program without touching current_; Build calls it while current_ is still 0, which
  // keeps the two in step.
  void Switch(bool on) const {
    UseProgram(0);
    for (Attribute a : kAttributes) {
      if (on) {
        EnableVertexAttribArray(a);
      } else {
        DisableVertexAttribArray(a);
      }
    }
  }

  GLuint Compile(GLenum kind, const char* dialect, const char* body) const {
    GLuint shader = CreateShader(kind);
    // Passed as two strings because #version must come before any other code, and the body is
    // shared between dialects. The null lengths mean both strings end in a zero byte.
    const char* source[2] = {dialect, body};
    ShaderSource(shader, 2, source, nullptr);
    CompileShader(shader);
    GLint ok = GL_FALSE;
    GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    DeleteShader(shader);
    return 0;
  }

  // 0 when the sources do not compile or link.
  GLuint Link(const Dialect& dialect, const char* vertex_body, const char* fragment_body) const {
    // Both stages are compiled before either result is tested, so the clean-up at the end handles
    // one failing as well as both.
    GLuint vertex = Compile(GL_VERTEX_SHADER, dialect.vertex, vertex_body);
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, dialect.fragment, fragment_body);
    GLuint program = 0;
    if (vertex && fragment) {
      program = CreateProgram();
      AttachShader(program, vertex);
      AttachShader(program, fragment);
      // Slots take effect at link time, so they are bound before LinkProgram. Fixed slots let the
      // renderer set its pointers without asking which program is in use.
      BindAttribLocation(program, kPosition, "position");
      BindAttribLocation(program, kTexcoord, "texcoord");
      BindAttribLocation(program, kColor, "color");
      LinkProgram(program);
      GLint ok = GL_FALSE;
      GetProgramiv(program, GL_LINK_STATUS, &ok);
      if (ok != GL_TRUE) {
        DeleteProgram(program);
        program = 0;
      }
    }
    // A shader attached to a program lives on until that program is deleted, so its own name can
    // be given up here, whether or not linking worked.
    if (vertex) DeleteShader(vertex);
    if (fragment) DeleteShader(fragment);
    return program;
  }
};

std::unique_ptr<ShaderPrograms> ShaderPrograms::Create(ProcLookup lookup) {
  std::unique_ptr<Api> api = Api::Load(lookup);
  if (!api) return nullptr;
  // The constructor is private, which rules out std::make_unique. If Build fails, the destructor
  // leaves the context with no program or generic arrays on.
  std::unique_ptr<ShaderPrograms> programs(new ShaderPrograms(std::move(api)));
  if (!programs->Build()) return nullptr;
  return programs;
}

void ShaderPrograms::Reset(ProcLookup lookup) {
  // When Load finds no usable OpenGL 2.0 interface, nothing is changed.
  if (std::unique_ptr<Api> api = Api::Load(lookup)) api->Switch(false);
}

ShaderPrograms::ShaderPrograms(std::unique_ptr<Api> api) : api_(std::move(api)) {}

ShaderPrograms::~ShaderPrograms() {
  // Unbinding comes first because OpenGL puts off deleting a program that is still in use.
  api_->Switch(false);
  if (textured_) api_->DeleteProgram(textured_);
  if (flat_) api_->DeleteProgram(flat_);
}

bool ShaderPrograms::Build() {
  // A dialect counts only if both programs link. Otherwise a lone success is deleted and both
  // names are zeroed, so the next dialect starts clean and the destructor deletes nothing twice.
  for (const Dialect& dialect : kDialects) {
    textured_ = api_->Link(dialect, kTexturedVertex, kTexturedFragment);
    flat_ = api_->Link(dialect, kFlatVertex, kFlatFragment);
    if (textured_ && flat_) break;
    if (textured_) api_->DeleteProgram(textured_);
    if (flat_) api_->DeleteProgram(flat_);
    textured_ = flat_ = 0;
  }
  if (!textured_ || !flat_) return false;
  textured_view_ = api_->GetUniformLocation(textured_, "view");
  flat_view_ = api_->GetUniformLocation(flat_, "view");
  api_->Switch(true);
  // Uniform calls act on the program in use, so it is selected first. The sampler reads texture
  // unit 0, where the renderer's glBindTexture calls land, as it never selects another unit.
  Use(textured_);
  api_->Uniform1i(api_->GetUniformLocation(textured_, "image"), 0);
  return true;
}

void ShaderPrograms::Use(GLuint program) {
  // Saves a driver call when consecutive runs use the same program.
  if (program == current_) return;
  api_->UseProgram(program);
  current_ = program;
}

void ShaderPrograms::SetView(float virtual_w, float virtual_h) {
  // For a 640 x 480 view, sx = 2/640 takes x = 640 to 2 - 1 = 1, and sy = -2/480 takes y = 480 to
  // -2 + 1 = -1, the bottom edge.
  const float sx = 2 / virtual_w, sy = -2 / virtual_h;
  // Each program keeps its own copy of `view`, so both are selected in turn and the earlier one is
  // then restored.
  GLuint was = current_;
  Use(flat_);
  api_->Uniform4f(flat_view_, sx, sy, -1, 1);
  Use(textured_);
  api_->Uniform4f(textured_view_, sx, sy, -1, 1);
  Use(was);
}

void ShaderPrograms::AttributePointer(Attribute slot, GLint size, GLenum type,
                                      GLboolean normalized, GLsizei stride,
                                      const void* pointer) {
  // With no buffer object bound, `pointer` is an address in client memory that is read at the draw
  // call, so the data must stay in place until then.
  api_->VertexAttribPointer(slot, size, type, normalized, stride, pointer);
}

}  // namespace platform::gl
