#pragma once
// The value kinds of the `gl` module's description (auto/opengl.bind) and
// the GL calls whose arguments need more than a conversion: calls that read
// or write script memory check the buffer against what GL will touch first,
// and fetch its data only for the call itself (no collection meanwhile).
#include <GL/glew.h>

#include <string>

#include "jsb_generated_support.h"

// A script value checked to be an ArrayBufferView (or a typed array of the
// expected element type): where the value sits among the native's rooted
// arguments. The data is fetched again by the call that uses it.
struct JsbGlBuffer {
  JSContext* cx = nullptr;
  const JS::Value* slot = nullptr;
  JS::HandleValue value() const { return JS::HandleValue::fromMarkedLocation(slot); }
};
struct JsbGlView : JsbGlBuffer {};
struct JsbGlFloats : JsbGlBuffer {};
struct JsbGlInts : JsbGlBuffer {};

template <>
struct JsbKind<JsbGlView> {
  static bool read(JSContext* cx, JS::HandleValue v, JsbGlView* out);
};
template <>
struct JsbKind<JsbGlFloats> {
  static bool read(JSContext* cx, JS::HandleValue v, JsbGlFloats* out);
};
template <>
struct JsbKind<JsbGlInts> {
  static bool read(JSContext* cx, JS::HandleValue v, JsbGlInts* out);
};
// Any value through ToString (GL names and sources).
struct JsbGlTextKind {
  static bool read(JSContext* cx, JS::HandleValue v, std::string* out);
};

// Run before every GL call: the host's GL context must be current (a view
// without a window has none). Reports "OpenGL is not available: no current
// GL context" in the native's name otherwise.
bool jsb_gl_ready(JSContext* cx, const JsbGenSite& site);

// Calls that check what they touch; false (nothing called) when the buffer is
// shorter than what GL would read or write, or detached.
namespace jsbgl {
bool bufferData(GLenum target, const JsbGlView& data, GLenum usage);
bool bufferSubData(GLenum target, GLint offset, const JsbGlView& data);
bool compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint width, GLint height,
                          GLint border, GLint imageSize, const JsbGlView& data);
bool compressedTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLint width, GLint height,
                             GLenum format, GLint imageSize, const JsbGlView& data);
bool drawArrays(GLenum mode, GLint first, GLint count);
bool drawElements(GLenum mode, GLint count, GLenum type, const JsbGlView& indices);
bool readPixels(GLint x, GLint y, GLint width, GLint height, GLenum format, GLenum type, const JsbGlView& pixels);
bool texImage2D(GLenum target, GLint level, GLint internalFormat, GLint width, GLint height, GLint border,
                GLenum format, GLenum type, const JsbGlView& pixels);
bool texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLint width, GLint height, GLenum format,
                   GLenum type, const JsbGlView& pixels);
bool uniformfv(int components, GLint location, GLint count, const JsbGlFloats& values);
bool uniformiv(int components, GLint location, GLint count, const JsbGlInts& values);
inline bool uniform1fv(GLint l, GLint n, const JsbGlFloats& v) { return uniformfv(1, l, n, v); }
inline bool uniform2fv(GLint l, GLint n, const JsbGlFloats& v) { return uniformfv(2, l, n, v); }
inline bool uniform3fv(GLint l, GLint n, const JsbGlFloats& v) { return uniformfv(3, l, n, v); }
inline bool uniform4fv(GLint l, GLint n, const JsbGlFloats& v) { return uniformfv(4, l, n, v); }
inline bool uniform1iv(GLint l, GLint n, const JsbGlInts& v) { return uniformiv(1, l, n, v); }
inline bool uniform2iv(GLint l, GLint n, const JsbGlInts& v) { return uniformiv(2, l, n, v); }
inline bool uniform3iv(GLint l, GLint n, const JsbGlInts& v) { return uniformiv(3, l, n, v); }
inline bool uniform4iv(GLint l, GLint n, const JsbGlInts& v) { return uniformiv(4, l, n, v); }
bool uniformMatrixfv(int side, GLint location, GLboolean transpose, const JsbGlFloats& values);
inline bool uniformMatrix2fv(GLint l, GLboolean t, const JsbGlFloats& v) { return uniformMatrixfv(2, l, t, v); }
inline bool uniformMatrix3fv(GLint l, GLboolean t, const JsbGlFloats& v) { return uniformMatrixfv(3, l, t, v); }
inline bool uniformMatrix4fv(GLint l, GLboolean t, const JsbGlFloats& v) { return uniformMatrixfv(4, l, t, v); }
bool vertexAttribfv(int components, GLuint index, const JsbGlFloats& values);
inline bool vertexAttrib1fv(GLuint i, const JsbGlFloats& v) { return vertexAttribfv(1, i, v); }
inline bool vertexAttrib2fv(GLuint i, const JsbGlFloats& v) { return vertexAttribfv(2, i, v); }
inline bool vertexAttrib3fv(GLuint i, const JsbGlFloats& v) { return vertexAttribfv(3, i, v); }
inline bool vertexAttrib4fv(GLuint i, const JsbGlFloats& v) { return vertexAttribfv(4, i, v); }
// The offset is a byte offset into the bound array buffer; refused without one
// (a client pointer made of a script number would read any memory).
bool vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLint stride, GLint offset);
// The ES entry points, through their desktop forms where the context lacks them.
void clearDepthf(GLfloat depth);
void depthRangef(GLfloat zNear, GLfloat zFar);
void releaseShaderCompiler();
}  // namespace jsbgl
