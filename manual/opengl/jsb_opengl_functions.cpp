// The `gl` calls of the description that touch script memory or need a
// check first, and the kinds they read their buffers with.
#include "jsb_opengl_kinds.h"

#include <GLFW/glfw3.h>

#include <cstdint>

#include "js_manual_conversions.h"
#include "jsb_report.h"

namespace {

// Passed when only the helper's answer matters: the kinds' read() methods learn whether the value
// is acceptable and leave its data alone.
const std::function<void(uint32_t, void*)> kCheckOnly = [](uint32_t, void*) {};

// Bytes per pixel of a format and type, 0 for a combination GL refuses.
uint64_t pixelBytes(GLenum format, GLenum type) {
  // The packed types hold a whole pixel in two bytes, so they return before any multiplying by
  // channel count. The format is not looked at for them.
  switch (type) {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
      return 2;
    default:
      break;
  }
  // For the other types a pixel is the size of one component times the channels of the format:
  // GL_RGBA with GL_FLOAT gives 4 * 4 = 16 bytes, GL_RGB with GL_UNSIGNED_BYTE gives 3 * 1 = 3.
  uint64_t component = 0;
  switch (type) {
    case GL_UNSIGNED_BYTE: case GL_BYTE: component = 1; break;
    case GL_UNSIGNED_SHORT: case GL_SHORT: case GL_HALF_FLOAT: component = 2; break;
    case GL_UNSIGNED_INT: case GL_INT: case GL_FLOAT: component = 4; break;
    default: return 0;
  }
  switch (format) {
    case GL_ALPHA: case GL_LUMINANCE: case GL_RED: case GL_GREEN: case GL_BLUE:
    case GL_DEPTH_COMPONENT: case GL_STENCIL_INDEX:
      return component;
    case GL_LUMINANCE_ALPHA: case GL_RG:
      return 2 * component;
    case GL_RGB: case GL_BGR:
      return 3 * component;
    case GL_RGBA: case GL_BGRA:
      return 4 * component;
    default:
      return 0;
  }
}

// A query that GL rejects writes nothing, so the result is then 0. The callers read 0 as "no
// buffer bound" or "no limit set".
GLint integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// The bytes GL reads (unpack) or writes (pack) for a width x height image
// under the current pixel-store state; 0 for an empty or refused image.
uint64_t imageBytes(GLint width, GLint height, GLenum format, GLenum type, bool pack) {
  // Has to come before the unsigned arithmetic below, where a height of 0 would make the row count
  // wrap around.
  if (width <= 0 || height <= 0) return 0;
  uint64_t bpp = pixelBytes(format, type);
  if (bpp == 0) return 0;
  GLint alignment = integer(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT);
  GLint rowLength = integer(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH);
  GLint skipRows = integer(pack ? GL_PACK_SKIP_ROWS : GL_UNPACK_SKIP_ROWS);
  GLint skipPixels = integer(pack ? GL_PACK_SKIP_PIXELS : GL_UNPACK_SKIP_PIXELS);
  // Keeps the rounding below from dividing by zero if the query left 0.
  if (alignment < 1) alignment = 1;
  // A row length set through glPixelStorei replaces the width as the distance between rows; 0
  // means the rows are as wide as the image.
  uint64_t row = static_cast<uint64_t>(rowLength > 0 ? rowLength : width) * bpp;
  // Rounds the row up to the alignment. Three GL_RGB byte pixels take 9 bytes, and with an
  // alignment of 4 the stride is (9 + 3) / 4 * 4 = 12.
  uint64_t stride = (row + alignment - 1) / alignment * alignment;
  // The last row counts only up to its last pixel, since GL does not touch the padding after it. A
  // 3 x 2 image with the 12-byte stride above and no skips needs 12 * 1 + 9 = 21 bytes, not 24.
  return stride * (static_cast<uint64_t>(skipRows) + height - 1) +
         (static_cast<uint64_t>(skipPixels) + width) * bpp;
}

// Runs `use` on the view's data when it holds at least `need` bytes.
bool withView(const JsbGlView& view, uint64_t need, const std::function<void(void*)>& use) {
  // Set inside the callback because the helper's own result says nothing about size. The function
  // returns true only if the helper succeeded and `use` really ran, so callers can report a short
  // buffer as a failure.
  bool fits = false;
  bool ok = jsb_with_arraybufferview_data(view.cx, view.value(), [&](uint32_t bytes, void* data) {
    // Null data is accepted only when nothing is needed, which lets an empty view stand for an
    // empty image.
    fits = bytes >= need && (need == 0 || data != nullptr);
    if (fits) use(data);
  });
  return ok && fits;
}

// Like withView, but `need` counts elements of the given type and not bytes: two vec3 values need
// 6, not 24.
bool withTyped(const JsbGlBuffer& array, js::Scalar::Type type, uint64_t need,
               const std::function<void(void*)>& use) {
  bool fits = false;
  bool ok = jsb_with_typedarray_data(array.cx, array.value(), type, [&](uint32_t count, void* data) {
    fits = count >= need && (need == 0 || data != nullptr);
    if (fits) use(data);
  });
  return ok && fits;
}

// A draw that reads enabled attribute arrays: each must come from a buffer
// (a client pointer would be a script number taken as an address).
bool attributesFromBuffers() {
  // Walks every attribute slot the context offers, because an enabled array may sit at any index.
  // Disabled slots are skipped: GL takes a constant value for those and reads no memory.
  GLint count = integer(GL_MAX_VERTEX_ATTRIBS);
  for (GLint i = 0; i < count; ++i) {
    GLint enabled = 0, buffer = 0;
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    if (!enabled) continue;
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    if (buffer == 0) return false;
  }
  return true;
}

}  // namespace

bool JsbKind<JsbGlView>::read(JSContext* cx, JS::HandleValue v, JsbGlView* out) {
  out->cx = cx;
  // Keeps the address of the rooted value and not a data pointer. A collection may move the array
  // and updates the rooted value, so value() still finds it later; the root must outlive this
  // struct.
  out->slot = v.address();
  return jsb_with_arraybufferview_data(cx, v, kCheckOnly);
}

bool JsbKind<JsbGlFloats>::read(JSContext* cx, JS::HandleValue v, JsbGlFloats* out) {
  out->cx = cx;
  out->slot = v.address();
  // Asks for Float32 elements, because the GL calls fed from this kind read the data as GLfloat
  // without converting it.
  return jsb_with_typedarray_data(cx, v, js::Scalar::Float32, kCheckOnly);
}

bool JsbKind<JsbGlInts>::read(JSContext* cx, JS::HandleValue v, JsbGlInts* out) {
  out->cx = cx;
  out->slot = v.address();
  // The Int32 counterpart: the integer uniform calls read the data directly as GLint.
  return jsb_with_typedarray_data(cx, v, js::Scalar::Int32, kCheckOnly);
}

bool JsbGlTextKind::read(JSContext* cx, JS::HandleValue v, std::string* out) {
  const char* text = nullptr;
  // Null text counts as a failure too, since a std::string cannot be assigned from a null pointer.
  // `out` is left unchanged in both cases.
  if (!jsval_to_charptr(cx, v, &text) || !text) return false;
  *out = text;
  return true;
}

bool jsb_gl_ready(JSContext* cx, const JsbGenSite& site) {
  // GLFW keeps the current context per thread, so a context that is current on another thread does
  // not count here.
  if (glfwGetCurrentContext() != nullptr) return true;
  jsb_report_logged(cx, site.file, site.line, site.native, "OpenGL is not available: no current GL context");
  return false;
}

namespace jsbgl {

// Needs no size check of its own: the size handed to GL is the view's own byte length, so GL reads
// exactly what the view covers.
bool bufferData(GLenum target, const JsbGlView& data, GLenum usage) {
  return jsb_with_arraybufferview_data(data.cx, data.value(), [&](uint32_t bytes, void* p) {
    glBufferData(target, bytes, p, usage);
  });
}

bool bufferSubData(GLenum target, GLint offset, const JsbGlView& data) {
  // The view bounds what is read. Whether offset plus length fits the buffer object is checked by
  // GL, which raises GL_INVALID_VALUE and writes nothing otherwise.
  return jsb_with_arraybufferview_data(data.cx, data.value(), [&](uint32_t bytes, void* p) {
    glBufferSubData(target, offset, bytes, p);
  });
}

bool compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint width, GLint height,
                          GLint border, GLint imageSize, const JsbGlView& data) {
  // Checked before the cast, which would turn -1 into the largest 64-bit number.
  if (imageSize < 0) return false;
  // The caller's imageSize is the need here, because it is the number of bytes GL is told to read.
  // Pixel-store state and imageBytes play no part.
  return withView(data, static_cast<uint64_t>(imageSize), [&](void* p) {
    glCompressedTexImage2D(target, level, internalFormat, width, height, border, imageSize, p);
  });
}

bool compressedTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLint width, GLint height,
                             GLenum format, GLint imageSize, const JsbGlView& data) {
  if (imageSize < 0) return false;
  return withView(data, static_cast<uint64_t>(imageSize), [&](void* p) {
    glCompressedTexSubImage2D(target, level, x, y, width, height, format, imageSize, p);
  });
}

bool drawArrays(GLenum mode, GLint first, GLint count) {
  // Checked at draw time and not only in vertexAttribPointer: a slot can be enabled without ever
  // having been given a buffer.
  if (!attributesFromBuffers()) return false;
  glDrawArrays(mode, first, count);
  return true;
}

bool drawElements(GLenum mode, GLint count, GLenum type, const JsbGlView& indices) {
  // Bytes per index; any other type gives 0 and is refused below. Six GL_UNSIGNED_SHORT indices
  // need 2 * 6 = 12 bytes in the view.
  uint64_t size = type == GL_UNSIGNED_BYTE ? 1 : type == GL_UNSIGNED_SHORT ? 2 : type == GL_UNSIGNED_INT ? 4 : 0;
  if (count < 0 || size == 0 || !attributesFromBuffers()) return false;
  // The indices are client memory: no element buffer may turn the pointer
  // into an offset for the call.
  GLint elements = integer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
  // The unbinding and rebinding happen inside the callback, so a view that is too short leaves the
  // element buffer binding untouched. The multiplication is in 64 bits, and count is known not to
  // be negative by now.
  bool ok = withView(indices, size * count, [&](void* p) {
    if (elements) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawElements(mode, count, type, p);
    if (elements) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
  });
  return ok;
}

bool readPixels(GLint x, GLint y, GLint width, GLint height, GLenum format, GLenum type, const JsbGlView& pixels) {
  // With a pixel pack buffer bound, GL would take the pointer as a byte offset into that buffer,
  // and the size check on the view would mean nothing.
  if (integer(GL_PIXEL_PACK_BUFFER_BINDING) != 0) return false;
  uint64_t need = imageBytes(width, height, format, type, true);
  return withView(pixels, need, [&](void* p) { glReadPixels(x, y, width, height, format, type, p); });
}

bool texImage2D(GLenum target, GLint level, GLint internalFormat, GLint width, GLint height, GLint border,
                GLenum format, GLenum type, const JsbGlView& pixels) {
  // Same rule as in readPixels, for the unpack side: a bound buffer would turn the view's address
  // into an offset.
  if (integer(GL_PIXEL_UNPACK_BUFFER_BINDING) != 0) return false;
  // The `false` selects the unpack settings, which govern reads from client memory. A width or
  // height of 0 needs 0 bytes, so an empty view is enough.
  uint64_t need = imageBytes(width, height, format, type, false);
  return withView(pixels, need, [&](void* p) {
    glTexImage2D(target, level, internalFormat, width, height, border, format, type, p);
  });
}

bool texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLint width, GLint height, GLenum format,
                   GLenum type, const JsbGlView& pixels) {
  // The unpack binding is queried on each call, since scripts can change it between uploads.
  if (integer(GL_PIXEL_UNPACK_BUFFER_BINDING) != 0) return false;
  uint64_t need = imageBytes(width, height, format, type, false);
  return withView(pixels, need, [&](void* p) {
    glTexSubImage2D(target, level, x, y, width, height, format, type, p);
  });
}

bool uniformfv(int components, GLint location, GLint count, const JsbGlFloats& values) {
  if (count < 0) return false;
  // `count` is in whole vectors and the need in floats: uniform3fv with a count of 2 requires at
  // least 6 elements. Extra elements are ignored.
  return withTyped(values, js::Scalar::Float32, static_cast<uint64_t>(count) * components, [&](void* p) {
    const auto* f = static_cast<const GLfloat*>(p);
    switch (components) {
      case 1: glUniform1fv(location, count, f); break;
      case 2: glUniform2fv(location, count, f); break;
      case 3: glUniform3fv(location, count, f); break;
      // The default stands for 4 components; the inline wrappers in the header pass 1 to 4.
      default: glUniform4fv(location, count, f); break;
    }
  });
}

bool uniformiv(int components, GLint location, GLint count, const JsbGlInts& values) {
  if (count < 0) return false;
  // Same counting as uniformfv, on Int32 elements: uniform2iv with a count of 3 requires 6.
  return withTyped(values, js::Scalar::Int32, static_cast<uint64_t>(count) * components, [&](void* p) {
    const auto* v = static_cast<const GLint*>(p);
    switch (components) {
      case 1: glUniform1iv(location, count, v); break;
      case 2: glUniform2iv(location, count, v); break;
      case 3: glUniform3iv(location, count, v); break;
      default: glUniform4iv(location, count, v); break;
    }
  });
}

bool uniformMatrixfv(int side, GLint location, GLboolean transpose, const JsbGlFloats& values) {
  // Uploads a single matrix, so a side of 3 needs 9 floats and a side of 4 needs 16. A longer
  // array is accepted and its tail is not read.
  return withTyped(values, js::Scalar::Float32, static_cast<uint64_t>(side) * side, [&](void* p) {
    const auto* f = static_cast<const GLfloat*>(p);
    switch (side) {
      case 2: glUniformMatrix2fv(location, 1, transpose, f); break;
      case 3: glUniformMatrix3fv(location, 1, transpose, f); break;
      default: glUniformMatrix4fv(location, 1, transpose, f); break;
    }
  });
}

bool vertexAttribfv(int components, GLuint index, const JsbGlFloats& values) {
  // A current attribute value is one vector, so the need is just the number of components.
  return withTyped(values, js::Scalar::Float32, components, [&](void* p) {
    const auto* f = static_cast<const GLfloat*>(p);
    switch (components) {
      case 1: glVertexAttrib1fv(index, f); break;
      case 2: glVertexAttrib2fv(index, f); break;
      case 3: glVertexAttrib3fv(index, f); break;
      default: glVertexAttrib4fv(index, f); break;
    }
  });
}

bool vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLint stride, GLint offset) {
  if (integer(GL_ARRAY_BUFFER_BINDING) == 0 || offset < 0) return false;
  // GL stores the bound array buffer together with this offset, so attributesFromBuffers later
  // finds a non-zero binding for the slot. The cast through intptr_t widens the int to pointer
  // size first.
  glVertexAttribPointer(index, size, type, normalized, stride,
                        reinterpret_cast<const void*>(static_cast<intptr_t>(offset)));
  return true;
}

void clearDepthf(GLfloat depth) {
  // GLEW resolves this entry point at run time and leaves it null when the context does not offer
  // it, hence the test before the call.
  if (glClearDepthf) {
    glClearDepthf(depth);
  } else {
    glClearDepth(depth);
  }
}

void depthRangef(GLfloat zNear, GLfloat zFar) {
  // Falls back like clearDepthf; the desktop call takes doubles, so the floats widen without loss.
  if (glDepthRangef) {
    glDepthRangef(zNear, zFar);
  } else {
    glDepthRange(zNear, zFar);
  }
}

void releaseShaderCompiler() {
  // Without the entry point nothing is called. The function is only a hint that compiler resources
  // may be freed, so later compiles work either way.
  if (glReleaseShaderCompiler) glReleaseShaderCompiler();
}

}  // namespace jsbgl
