// The hand-written `gl` functions: one GL object created or deleted at a
// time, queries into temporary buffers, and GL's answers as strings,
// records, arrays and typed arrays. Also the module's callback.
#include <GL/glew.h>

#include <cmath>
#include <vector>

#include <js/Array.h>
#include <js/experimental/TypedData.h>

#include "cocos2d_specifics.h"
#include "js_manual_conversions.h"
#include "jsb_glnode.h"
#include "jsb_modules.h"
#include "jsb_opengl_auto.h"
#include "jsb_opengl_kinds.h"
#include "jsb_report.h"

namespace {

// The common frame: the count, then every argument, then the context.
#define GL_FAIL(native, ...)                                                  \
  do {                                                                        \
    jsb_report_logged(cx, __FILE__, __LINE__, native, __VA_ARGS__);           \
    return false;                                                             \
  } while (0)

// Declares `args` in the native's own scope, so it cannot be wrapped in do/while like GL_FAIL, and
// it expects parameters named cx, argc and vp. The exact count check is what makes args[0] and
// args[1] valid afterwards. `prefix` is joined to the message by literal concatenation and must be
// a string literal.
#define GL_ENTER(native, required, prefix)                                    \
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);                           \
  if (argc != (required)) GL_FAIL(native, prefix "Invalid number of arguments")

// Expands to two statements, so it must not be the body of an if without braces. Argument errors
// are reported before a missing context, and a GL call placed after this macro can rely on a
// current context.
#define GL_ARGS_OK(native, ok, prefix)                                        \
  if (!(ok)) GL_FAIL(native, prefix "Error processing arguments");            \
  if (!jsb_gl_ready(cx, JsbGenSite{native, __FILE__, __LINE__})) return false

// `which`: B(uffer), F(ramebuffer), R(enderbuffer), T(exture).
bool deleteOne(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, char which) {
  GL_ENTER(native, 1, "");
  uint32_t id = 0;
  GL_ARGS_OK(native, jsb_read_uint(cx, args[0], &id), "");
  // GL expects an array of names; the address of the single id serves as an array of one. Deleting
  // 0 or a name that does not exist is silently ignored by GL.
  switch (which) {
    case 'B': glDeleteBuffers(1, &id); break;
    case 'F': glDeleteFramebuffers(1, &id); break;
    case 'R': glDeleteRenderbuffers(1, &id); break;
    default: glDeleteTextures(1, &id); break;
  }
  args.rval().setUndefined();
  return true;
}

bool genOne(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, char which) {
  GL_ENTER(native, 0, "");
  // There is nothing to convert, so the constant true leaves only the context check.
  GL_ARGS_OK(native, true, "");
  GLuint id = 0;
  switch (which) {
    case 'B': glGenBuffers(1, &id); break;
    case 'F': glGenFramebuffers(1, &id); break;
    case 'R': glGenRenderbuffers(1, &id); break;
    default: glGenTextures(1, &id); break;
  }
  // The name goes back as a plain number and not as a wrapper object, so the script has to pass it
  // to the matching delete function itself.
  args.rval().setInt32(static_cast<int32_t>(id));
  return true;
}

// Callers use the result as a buffer size or an element count after a cast to size_t, where a
// negative value would become enormous; hence the clamp to 0. A query that GL rejects also gives
// 0.
GLint programInt(GLuint program, GLenum name) {
  GLint value = 0;
  glGetProgramiv(program, name, &value);
  return value < 0 ? 0 : value;
}

// The shader counterpart of programInt, with the same clamp for the same reason.
GLint shaderInt(GLuint shader, GLenum name) {
  GLint value = 0;
  glGetShaderiv(shader, name, &value);
  return value < 0 ? 0 : value;
}

bool activeRecord(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, bool attribute) {
  GL_ENTER(native, 2, "");
  uint32_t program = 0, index = 0;
  bool ok = jsb_read_uint(cx, args[0], &program);
  // `&=` does not short-circuit, so the second argument is converted even if the first one failed,
  // and one error covers both.
  ok &= jsb_read_uint(cx, args[1], &index);
  GL_ARGS_OK(native, ok, "");
  // The longest name among all active attributes or uniforms of the program, terminator included,
  // so one buffer size fits whichever index is asked for.
  GLint length = programInt(program, attribute ? GL_ACTIVE_ATTRIBUTE_MAX_LENGTH : GL_ACTIVE_UNIFORM_MAX_LENGTH);
  // The extra zero byte keeps the buffer non-empty and terminated even when the length is 0.
  std::vector<char> name(static_cast<size_t>(length) + 1, '\0');
  // These values survive if GL rejects the index: the script then gets a record with size -1, type
  // -1 and an empty name, not an exception.
  GLint size = -1;
  GLenum type = static_cast<GLenum>(-1);
  if (attribute) {
    glGetActiveAttrib(program, index, length, nullptr, &size, &type, name.data());
  } else {
    glGetActiveUniform(program, index, length, nullptr, &size, &type, name.data());
  }
  JS::RootedObject record(cx, JS_NewPlainObject(cx));
  if (!record) return false;
  // One rooted value is reused for the three properties. It and `record` must be rooted, because
  // defining properties and making the string can trigger a collection.
  JS::RootedValue value(cx, JS::Int32Value(size));
  // Enumerable and permanent: scripts can list the fields but not delete them. They are not
  // read-only.
  const unsigned attrs = JSPROP_ENUMERATE | JSPROP_PERMANENT;
  if (!JS_DefineProperty(cx, record, "size", value, attrs)) return false;
  value.setInt32(static_cast<int32_t>(type));
  if (!JS_DefineProperty(cx, record, "type", value, attrs)) return false;
  value = jsb_make_cstring(cx, name.data());
  if (!JS_DefineProperty(cx, record, "name", value, attrs)) return false;
  args.rval().setObject(*record);
  return true;
}

// Selects in textQuery both the length query and the call that fetches the text; the two must
// match for the buffer to be the right size.
enum class TextOf { PROGRAM_LOG, SHADER_LOG, SHADER_SOURCE };

bool textQuery(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, TextOf what) {
  GL_ENTER(native, 1, "");
  uint32_t id = 0;
  GL_ARGS_OK(native, jsb_read_uint(cx, args[0], &id), "");
  // GL's lengths include the terminator, so a log of "abc" reports 4, and an object without text
  // reports 0.
  GLint length = what == TextOf::PROGRAM_LOG   ? programInt(id, GL_INFO_LOG_LENGTH)
                 : what == TextOf::SHADER_LOG ? shaderInt(id, GL_INFO_LOG_LENGTH)
                                              : shaderInt(id, GL_SHADER_SOURCE_LENGTH);
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  // With a length of 0 the fetch is skipped and the zeroed buffer yields an empty string.
  if (length > 0) {
    if (what == TextOf::PROGRAM_LOG) {
      glGetProgramInfoLog(id, length, nullptr, text.data());
    } else if (what == TextOf::SHADER_LOG) {
      glGetShaderInfoLog(id, length, nullptr, text.data());
    } else {
      glGetShaderSource(id, length, nullptr, text.data());
    }
  }
  args.rval().set(jsb_make_cstring(cx, text.data()));
  return true;
}

// Reads args[0] and args[1] without looking at the count, so GL_ENTER with 2 must have run before.
// Both are converted even if the first fails.
bool twoUints(JSContext* cx, const JS::CallArgs& args, uint32_t* a, uint32_t* b) {
  bool ok = jsb_read_uint(cx, args[0], a);
  ok &= jsb_read_uint(cx, args[1], b);
  return ok;
}

}  // namespace

// Natives that share one body, told apart by the last argument.
#define GL_SHARED(native, body, which) \
  bool native(JSContext* cx, unsigned argc, JS::Value* vp) { return body(cx, argc, vp, #native, which); }

bool JSB_glGetSupportedExtensions(JSContext* cx, unsigned argc, JS::Value* vp) {
  GL_ENTER("JSB_glGetSupportedExtensions", 0, "");
  GL_ARGS_OK("JSB_glGetSupportedExtensions", true, "");
  JS::RootedObject list(cx, JS::NewArrayObject(cx, 0));
  if (!list) GL_FAIL("JSB_glGetSupportedExtensions", "Error creating JS Object");
  // GL returns null here when it refuses the query, as a core profile context does. The loop's
  // test of `p` then ends at once and the script gets an empty array.
  const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // Names separated by runs of blanks and commas; no empty names.
  uint32_t element = 0;
  JS::RootedValue name(cx);
  // Each round skips separators, then takes one name. For "GL_A, GL_B " the first two rounds add
  // GL_A and GL_B at indices 0 and 1, and the third only consumes the trailing blank.
  for (const char* p = text; p && *p;) {
    while (*p == ' ' || *p == ',') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != ',') ++p;
    // Reached with an empty name only at the end of the text, after trailing separators, so
    // `continue` leads straight to the loop's exit.
    if (p == start) continue;
    // The name is not terminated inside GL's string, so its length is passed along.
    name = jsb_make_utf8_string(cx, start, p - start);
    if (!JS_SetElement(cx, list, element++, name)) return false;
  }
  args.rval().setObject(*list);
  return true;
}

// The macro also turns the native's name into the string used in its error reports, so each
// function reports under its own name despite the shared body.
GL_SHARED(JSB_glDeleteBuffers, deleteOne, 'B')
GL_SHARED(JSB_glDeleteFramebuffers, deleteOne, 'F')
GL_SHARED(JSB_glDeleteRenderbuffers, deleteOne, 'R')
GL_SHARED(JSB_glDeleteTextures, deleteOne, 'T')

GL_SHARED(JSB_glGenBuffers, genOne, 'B')
GL_SHARED(JSB_glGenFramebuffers, genOne, 'F')
GL_SHARED(JSB_glGenRenderbuffers, genOne, 'R')
GL_SHARED(JSB_glGenTextures, genOne, 'T')

GL_SHARED(JSB_glGetActiveAttrib, activeRecord, true)
GL_SHARED(JSB_glGetActiveUniform, activeRecord, false)

bool JSB_glGetAttachedShaders(JSContext* cx, unsigned argc, JS::Value* vp) {
  GL_ENTER("JSB_glGetAttachedShaders", 1, "");
  uint32_t program = 0;
  GL_ARGS_OK("JSB_glGetAttachedShaders", jsb_read_uint(cx, args[0], &program), "");
  GLint count = programInt(program, GL_ATTACHED_SHADERS);
  // Sized from GL's own count, which is also passed as the limit for writing, so GL cannot write
  // past the end.
  std::vector<GLuint> shaders(static_cast<size_t>(count), 0);
  GLsizei written = 0;
  // A program without shaders skips the call and returns an empty array.
  if (count > 0) glGetAttachedShaders(program, count, &written, shaders.data());
  JS::RootedObject list(cx, JS::NewArrayObject(cx, shaders.size()));
  if (!list) GL_FAIL("JSB_glGetAttachedShaders", "Error creating JS Object");
  JS::RootedValue id(cx);
  for (size_t i = 0; i < shaders.size(); ++i) {
    id.setInt32(static_cast<int32_t>(shaders[i]));
    if (!JS_SetElement(cx, list, static_cast<uint32_t>(i), id)) return false;
  }
  args.rval().setObject(*list);
  return true;
}

GL_SHARED(JSB_glGetProgramInfoLog, textQuery, TextOf::PROGRAM_LOG)
GL_SHARED(JSB_glGetShaderInfoLog, textQuery, TextOf::SHADER_LOG)
GL_SHARED(JSB_glGetShaderSource, textQuery, TextOf::SHADER_SOURCE)

// glGetProgramiv / glGetShaderiv: an object and a parameter name, one int.
enum class IntOf { PROGRAM, SHADER };
// Unlike programInt and shaderInt, this passes negative values through unchanged, as the number
// goes to the script and sizes nothing. It stays 0 if GL rejects the object or the parameter name.
bool objectIntQuery(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, IntOf what) {
  GL_ENTER(native, 2, "");
  uint32_t object = 0, name = 0;
  GL_ARGS_OK(native, twoUints(cx, args, &object, &name), "");
  GLint value = 0;
  if (what == IntOf::PROGRAM) {
    glGetProgramiv(object, name, &value);
  } else {
    glGetShaderiv(object, name, &value);
  }
  args.rval().setInt32(value);
  return true;
}
// Both natives take the raw GL parameter name as their second argument and leave its validation to
// GL.
GL_SHARED(JSB_glGetProgramiv, objectIntQuery, IntOf::PROGRAM)
GL_SHARED(JSB_glGetShaderiv, objectIntQuery, IntOf::SHADER)

bool JSB_glGetTexParameterfv(JSContext* cx, unsigned argc, JS::Value* vp) {
  GL_ENTER("JSB_glGetTexParameterfv", 2, "JSB_glGetTexParameterfv: ");
  uint32_t target = 0, name = 0;
  GL_ARGS_OK("JSB_glGetTexParameterfv", twoUints(cx, args, &target, &name), "JSB_glGetTexParameterfv: ");
  GLfloat value = 0.0f;
  glGetTexParameterfv(target, name, &value);
  // SpiderMonkey stores other kinds of values in NaN bit patterns, so a NaN from outside must be
  // made canonical before it becomes a JS value. Enum parameters arrive as numbers too: GL_LINEAR
  // reads as 9729.
  args.rval().setDouble(JS::CanonicalizeNaN(static_cast<double>(value)));
  return true;
}

bool JSB_glGetUniformfv(JSContext* cx, unsigned argc, JS::Value* vp) {
  GL_ENTER("JSB_glGetUniformfv", 2, "JSB_glGetUniformfv: ");
  uint32_t program = 0, location = 0;
  GL_ARGS_OK("JSB_glGetUniformfv", twoUints(cx, args, &program, &location), "JSB_glGetUniformfv: ");
  GLint count = programInt(program, GL_ACTIVE_UNIFORMS);
  GLint maxLength = programInt(program, GL_ACTIVE_UNIFORM_MAX_LENGTH);
  std::vector<char> name(static_cast<size_t>(maxLength) + 1, '\0');
  GLenum type = static_cast<GLenum>(-1);
  // The type decides how many values glGetUniform writes, but it can only be queried by index, not
  // by location. So each active uniform is looked up by name until its location matches. Without a
  // match the type stays at -1 and the switch below reports it as unsupported.
  for (GLint i = 0; i < count; ++i) {
    GLint size = -1;
    GLenum t = static_cast<GLenum>(-1);
    glGetActiveUniform(program, i, maxLength, nullptr, &size, &t, name.data());
    if (glGetUniformLocation(program, name.data()) == static_cast<GLint>(location)) {
      type = t;
      break;
    }
  }
  // Number of scalars, not of vectors or columns: a mat3 gives 9. `floats` then selects both the
  // GL query and the element type of the returned array.
  int length = 0;
  bool floats = true;
  switch (type) {
    case GL_FLOAT: length = 1; break;
    case GL_FLOAT_VEC2: length = 2; break;
    case GL_FLOAT_VEC3: length = 3; break;
    case GL_FLOAT_VEC4: case GL_FLOAT_MAT2: length = 4; break;
    case GL_FLOAT_MAT3: length = 9; break;
    case GL_FLOAT_MAT4: length = 16; break;
    case GL_INT: length = 1; floats = false; break;
    case GL_INT_VEC2: length = 2; floats = false; break;
    case GL_INT_VEC3: length = 3; floats = false; break;
    case GL_INT_VEC4: length = 4; floats = false; break;
    // Uniform types outside the list, such as samplers and booleans, end here before anything is
    // fetched.
    default: GL_FAIL("JSB_glGetUniformfv", "JSB_glGetUniformfv: Uniform Type not supported");
  }
  // Sixteen is the largest length above, that of a mat4, so either buffer holds any supported
  // uniform.
  GLfloat fvalues[16] = {};
  GLint ivalues[16] = {};
  if (floats) {
    glGetUniformfv(program, location, fvalues);
  } else {
    glGetUniformiv(program, location, ivalues);
  }
  JS::RootedObject array(cx, floats ? JS_NewFloat32Array(cx, length) : JS_NewInt32Array(cx, length));
  // A failed allocation gives the script null; the exception is cleared because a native that
  // returns true must not leave one pending.
  if (!array) {
    JS_ClearPendingException(cx);
    args.rval().setNull();
    return true;
  }
  {
    // A collection could move the array's data and leave the raw pointer dangling, so nothing in
    // this block may allocate on the JS heap. The result is set only after the block.
    JS::AutoCheckCannotGC nogc;
    bool shared = false;
    void* data = JS_GetArrayBufferViewData(array, &shared, nogc);
    // Floats and ints are both 4 bytes wide, so one factor serves both: a mat4 copies 64 bytes.
    memcpy(data, floats ? static_cast<void*>(fvalues) : static_cast<void*>(ivalues), length * 4);
  }
  args.rval().setObject(*array);
  return true;
}

bool JSB_glShaderSource(JSContext* cx, unsigned argc, JS::Value* vp) {
  GL_ENTER("JSB_glShaderSource", 2, "");
  uint32_t shader = 0;
  std::string source;
  bool ok = jsb_read_uint(cx, args[0], &shader);
  ok &= JsbGlTextKind::read(cx, args[1], &source);
  GL_ARGS_OK("JSB_glShaderSource", ok, "");
  // Points into `source`, which stays alive across the call; GL copies the text before returning.
  // The null length array makes GL read up to the terminator.
  const GLchar* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  args.rval().setUndefined();
  return true;
}

void jsb_opengl_module_init(JSContext* cx, JS::HandleObject global) {
  // A fresh `gl` each start, then cc.GLNode, then the functions.
  JS::RootedObject gl(cx, JS_NewPlainObject(cx));
  // If the object could not be created, `gl` becomes null on the global and the functions at the
  // end are not installed.
  JS::RootedValue value(cx, JS::ObjectOrNullValue(gl));
  // A failed assignment does not stop the setup; the exception is dropped so the steps after it
  // start without one pending.
  if (!JS_SetProperty(cx, global, "gl", value)) JS_ClearPendingException(cx);
  JS::RootedObject cc(cx);
  jsb_obtain_namespace_object(cx, global, "cc", &cc);
  // Depends only on the namespace object, so cc.GLNode is registered even when `gl` could not be
  // created.
  if (cc) jsb_define_class_cc_GLNode(cx, cc);
  if (gl) jsb_opengl_auto_functions_init(cx, global);
}

#undef GL_FAIL
#undef GL_ENTER
#undef GL_ARGS_OK
#undef GL_SHARED
