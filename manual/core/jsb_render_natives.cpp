// Hand-written natives of shader programs, program states, textures and
// render textures: uniform setters whose argument count picks the engine
// call, vertex-attribute pointers with a byte offset, texture parameters and
// saving a render texture with a script callback. The description
// (auto/cocos2dx.bind) puts them into the classes' tables. Receivers are held
// for the call: converting an argument can run script that drops them.
#include <memory>
#include <string>
#include <vector>

#include "2d/CCRenderTexture.h"
#include "ScriptingCore.h"
#include "jsb_function_wrapper.h"
#include "jsb_generated_support.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCTexture2D.h"

using cocos2d::GLProgram;
using cocos2d::GLProgramState;
using cocos2d::RenderTexture;

namespace {

}  // namespace

// --- GLProgram -----------------------------------------------------------------

bool js_cocos2dx_CCGLProgram_getProgram(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<GLProgram>(args, holds);
  if (!cobj) return jsb_gen_invalid_object(cx, JSB_GEN_SITE("js_cocos2dx_CCGLProgram_getProgram"));
  // The receiver is checked before the count, so a call with both wrong reports the receiver.
  if (argc != 0) return jsb_gen_argc_plain(cx, argc, 0);
  args.rval().set(jsb_make_uint32(cobj->getProgram()));
  return true;
}

bool js_cocos2dx_CCGLProgram_setUniformLocationWith4f(JSContext* cx, unsigned argc, JS::Value* vp) {
  const JsbGenSite site = JSB_GEN_SITE("js_cocos2dx_CCGLProgram_setUniformLocationWith4f");
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<GLProgram>(args, holds);
  if (!cobj) return jsb_gen_invalid_object(cx, site);
  // On entry the result slot still holds the called function. It is set before the count test
  // because that test returns success without doing anything else.
  args.rval().setUndefined();
  // Location and one to four values; any other count sets nothing.
  if (argc < 2 || argc > 5) return true;
  int32_t location = 0;
  bool ok = jsb_gen_read<int32_t>(cx, args[0], location) == 0;
  float f[4] = {0, 0, 0, 0};
  // The conversion stands left of &&, so every argument is converted even after one has failed.
  // Argument 1 goes to f[0], argument 4 to f[3].
  for (unsigned i = 1; i < argc; ++i) ok = jsb_gen_float_nan(cx, args[i], f[i - 1]) == 0 && ok;
  if (!ok) return jsb_gen_bad_args_bare(cx, site);
  // The count includes the location: three arguments mean a location and two values, so the 2f
  // call is made. The count test above leaves only 5 for the default case.
  switch (argc) {
    case 2: cobj->setUniformLocationWith1f(location, f[0]); break;
    case 3: cobj->setUniformLocationWith2f(location, f[0], f[1]); break;
    case 4: cobj->setUniformLocationWith3f(location, f[0], f[1], f[2]); break;
    default: cobj->setUniformLocationWith4f(location, f[0], f[1], f[2], f[3]); break;
  }
  return true;
}

bool js_cocos2dx_CCGLProgram_setUniformLocationWithMatrixfvUnion(JSContext* cx, unsigned argc, JS::Value* vp) {
  const JsbGenSite site = JSB_GEN_SITE("js_cocos2dx_CCGLProgram_setUniformLocationWithMatrixfvUnion");
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<GLProgram>(args, holds);
  if (!cobj) return jsb_gen_invalid_object(cx, site);
  if (argc != 4) return jsb_gen_argc_plain(cx, argc, 4);
  int32_t location = 0;
  std::vector<float> values;
  uint32_t count = 0;
  int32_t size = 0;
  // The states are combined with |, so all four arguments are converted and st stays 0 only when
  // each of them succeeded.
  int st = jsb_gen_read<int32_t>(cx, args[0], location);
  st |= jsb_read_float_vector(cx, args[1], &values) ? 0 : JSB_GEN_BAD;
  st |= jsb_gen_read<uint32_t>(cx, args[2], count);
  st |= jsb_gen_read<int32_t>(cx, args[3], size);
  // The engine reads count matrices of size x size floats: a shorter list is
  // refused instead of being read past its end.
  if (!st && size >= 2 && size <= 4 && static_cast<uint64_t>(count) * size * size > values.size())
    st = JSB_GEN_BAD;
  // Two 4 x 4 matrices need 2 * 4 * 4 = 32 floats, so a list of 31 ends here. The product is taken
  // in 64 bits: a count of 268435456 with size 4 would wrap to 0 in 32 bits and pass.
  if (st) return jsb_gen_bad_args_bare(cx, site);
  // Only sizes 2, 3 and 4 have an engine call. Another size skips the length test as well, sets
  // nothing and still answers undefined.
  switch (size) {
    case 2: cobj->setUniformLocationWithMatrix2fv(location, values.data(), count); break;
    case 3: cobj->setUniformLocationWithMatrix3fv(location, values.data(), count); break;
    case 4: cobj->setUniformLocationWithMatrix4fv(location, values.data(), count); break;
    default: break;
  }
  args.rval().setUndefined();
  return true;
}

// --- GLProgramState ------------------------------------------------------------

bool js_cocos2dx_GLProgramState_setUniformVec4(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_GLProgramState_setUniformVec4";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<GLProgramState>(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  // Two forms take two arguments: a name first, then a location. uniformArrayNative tries them in
  // the opposite order, so the two natives must not be merged without looking at which form wins.
  if (argc == 2) {
    std::string name;
    cocos2d::Vec4 value;
    if (jsb_read_std_string(cx, args[0], &name) && jsb_read_vec4(cx, args[1], &value)) {
      cobj->setUniformVec4(name, value);
      args.rval().setUndefined();
      return true;
    }
    jsb_gen_next_signature(cx);
    int32_t location = 0;
    // The vector is read again because the first form may have stopped at the name and never
    // reached it.
    if (jsb_read_int32(cx, args[0], &location) && jsb_read_vec4(cx, args[1], &value)) {
      cobj->setUniformVec4(location, value);
      args.rval().setUndefined();
      return true;
    }
    jsb_gen_next_signature(cx);
  }
  // Reached with a wrong count and also when both two-argument forms were refused.
  return jsb_gen_argc_report(cx, argc, 2, kNative);
}

namespace {

// No GL program holds a longer uniform array.
constexpr uint32_t kMaxUniformRecords = 1u << 16;

// The records of a script array, each read with `read`; false when the
// value is no array, is longer than any uniform array, or an element fails
// (the first failure ends the walk).
template <class T>
bool readRecords(JSContext* cx, JS::HandleValue v, std::vector<T>* out,
                 bool (*read)(JSContext*, JS::HandleValue, T*)) {
  bool isArray = false;
  // IsArrayObject can itself fail, which is not the same as answering no; both end the read here.
  if (!v.isObject() || !JS::IsArrayObject(cx, v, &isArray) || !isArray) return false;
  JS::RootedObject array(cx, &v.toObject());
  uint32_t length = 0;
  // The limit of 65536 is tested before any memory is taken, so a script array that merely claims
  // a huge length costs nothing.
  if (!JS::GetArrayLength(cx, array, &length) || length > kMaxUniformRecords) return false;
  // The vector gets its full size once, which keeps the element addresses stable during the walk.
  // It also clears what an earlier form read, so a second call with the same vector starts afresh.
  out->assign(length, T());
  JS::RootedValue element(cx);
  for (uint32_t i = 0; i < length; ++i) {
    // Fetching an element can run a getter that changes the array. The walk keeps to the length
    // taken at the start, and an element that has gone by then reads as undefined.
    if (!JS_GetElement(cx, array, i, &element) || !read(cx, element, &(*out)[i])) return false;
  }
  return true;
}

// Adapts the status-returning float conversion to the bool and pointer signature that readRecords
// expects.
bool readFloat(JSContext* cx, JS::HandleValue v, float* out) { return jsb_gen_read<float>(cx, v, *out) == 0; }

// (location or name, count, array of records): the location form when the
// first argument reads as an int, else the name form. The count must lie
// within the array: the engine reads that many records.
template <class T>
bool uniformArrayNative(JSContext* cx, unsigned argc, JS::Value* vp, const char* native,
                        bool (*read)(JSContext*, JS::HandleValue, T*),
                        void (GLProgramState::*byLocation)(GLint, ssize_t, const T*),
                        void (GLProgramState::*byName)(const std::string&, ssize_t, const T*)) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<GLProgramState>(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc == 3) {
    int32_t count = 0;
    std::vector<T> records;
    // Reads what both forms share. With three records a count of 3 or less is accepted and 4 is
    // refused; a negative count is refused before it is turned into an unsigned size.
    auto rest = [&]() {
      return jsb_read_int32(cx, args[1], &count) && readRecords(cx, args[2], &records, read) && count >= 0 &&
             static_cast<size_t>(count) <= records.size();
    };
    int32_t location = 0;
    // The array is read only when the first argument is an int. If the location reads but the rest
    // fails, the name form below still gets its try and walks the array a second time.
    if (jsb_read_int32(cx, args[0], &location) && rest()) {
      (cobj->*byLocation)(location, count, records.data());
      args.rval().setUndefined();
      return true;
    }
    jsb_gen_next_signature(cx);
    std::string name;
    if (jsb_read_std_string(cx, args[0], &name) && rest()) {
      (cobj->*byName)(name, count, records.data());
      args.rval().setUndefined();
      return true;
    }
    jsb_gen_next_signature(cx);
  }
  return jsb_gen_no_match(cx, native);
}

}  // namespace

bool js_cocos2dx_GLProgramState_setUniformVec2v(JSContext* cx, unsigned argc, JS::Value* vp) {
  // Both arguments name the same overloaded setter. The parameter types of uniformArrayNative pick
  // the overload: the GLint one for the first, the string one for the second.
  return uniformArrayNative<cocos2d::Vec2>(cx, argc, vp, "js_cocos2dx_GLProgramState_setUniformVec2v", jsb_read_vec2,
                                           &GLProgramState::setUniformVec2v, &GLProgramState::setUniformVec2v);
}

bool js_cocos2dx_GLProgramState_setUniformVec3v(JSContext* cx, unsigned argc, JS::Value* vp) {
  return uniformArrayNative<cocos2d::Vec3>(cx, argc, vp, "js_cocos2dx_GLProgramState_setUniformVec3v", jsb_read_vec3,
                                           &GLProgramState::setUniformVec3v, &GLProgramState::setUniformVec3v);
}

bool js_cocos2dx_GLProgramState_setUniformFloatv(JSContext* cx, unsigned argc, JS::Value* vp) {
  // Floats go through readFloat because the record reader has to be a plain function with the
  // pointer signature.
  return uniformArrayNative<float>(cx, argc, vp, "js_cocos2dx_GLProgramState_setUniformFloatv", readFloat,
                                   &GLProgramState::setUniformFloatv, &GLProgramState::setUniformFloatv);
}

bool js_cocos2dx_GLProgramState_setVertexAttribPointer(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_GLProgramState_setVertexAttribPointer";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<GLProgramState>(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_argc(cx, argc, 6, 6, kNative)) return false;
  std::string name;
  int32_t size = 0, stride = 0;
  uint32_t type = 0;
  uint16_t normalized = 0;
  void* offset = nullptr;
  // All six conversions run whatever the earlier ones gave, and the engine is called only when
  // every one succeeded.
  int st = jsb_gen_read<std::string>(cx, args[0], name);
  st |= jsb_gen_read<int32_t>(cx, args[1], size);
  st |= jsb_gen_read<uint32_t>(cx, args[2], type);
  st |= jsb_gen_read<uint16_t>(cx, args[3], normalized);
  st |= jsb_gen_read<int32_t>(cx, args[4], stride);
  // The last argument is a byte offset carried in a pointer, not a script array; it is passed on
  // to the engine without being read through here.
  st |= jsb_read_opaque_handle(cx, args[5], &offset) ? 0 : JSB_GEN_BAD;
  if (st) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  // Only the low byte of the flag counts: 1 gives true, while 256 has a low byte of 0 and gives
  // false.
  cobj->setVertexAttribPointer(name, size, type, (normalized & 0xFF) != 0, stride, offset);
  args.rval().setUndefined();
  return true;
}

// --- Texture2D -------------------------------------------------------------------

bool js_cocos2dx_CCTexture2D_setTexParameters(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<cocos2d::Texture2D>(args, holds);
  if (!cobj) return jsb_gen_invalid_plain(cx);
  if (argc != 4) return jsb_gen_argc_plain(cx, argc, 4);
  uint32_t p[4] = {0, 0, 0, 0};
  int st = 0;
  // The type of p selects the unsigned conversion. The order of the array is the order of the
  // engine's struct: min filter, mag filter, wrap S, wrap T.
  for (unsigned i = 0; i < 4; ++i) st |= jsb_gen_read(cx, args[i], p[i]);
  if (st) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE("js_cocos2dx_CCTexture2D_setTexParameters"));
  cobj->setTexParameters(cocos2d::Texture2D::_TexParams{p[0], p[1], p[2], p[3]});
  args.rval().setUndefined();
  return true;
}

// --- RenderTexture ---------------------------------------------------------------

namespace {

// Runs the script callback once the engine has written the file: with the
// render texture's script object and the path, the texture's object as this.
void jsb_save_to_file_relay(const std::shared_ptr<JSFunctionWrapper>& wrapper, RenderTexture* texture,
                            const std::string& path) {
  ScriptingCore* core = ScriptingCore::shared();
  JSContext* cx = core->getGlobalContext();
  // The save ends some time after the script's call, so the context and global are looked up now
  // and not taken from that call.
  if (!cx || !core->getGlobalObject()) return;
  // The engine calls in from outside any script, so the global's realm has to be entered before
  // values are made or the function is called.
  JSAutoRealm realm(cx, core->getGlobalObject());
  JS::RootedValueArray<2> argv(cx);
  argv[0].set(jsb_wrap_native_value<RenderTexture>(cx, texture));
  argv[1].set(jsb_make_std_string(cx, path));
  JS::RootedValue ignored(cx);
  // The exception is reported at once, since there is no script caller above to receive it and it
  // would otherwise stay pending into the next script call.
  if (!wrapper->callWithThis(JS::HandleValueArray(argv), &ignored) && JS_IsExceptionPending(cx))
    ScriptingCore::reportPendingException(cx);
}

RenderTexture::SaveCallback saveRelay(JSContext* cx, JS::HandleObject texture, JS::HandleValue fn) {
  JS::RootedValue owner(cx, JS::ObjectValue(*texture));
  // The callback is stored as a std::function, which has to be copyable. The shared pointer lets
  // all copies use one function wrapper, which goes when the last copy does.
  auto wrapper = std::make_shared<JSFunctionWrapper>(cx, texture, fn, owner);
  return [wrapper](RenderTexture* t, const std::string& path) { jsb_save_to_file_relay(wrapper, t, path); };
}

}  // namespace

bool js_cocos2dx_RenderTexture_saveToFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_RenderTexture_saveToFile";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<RenderTexture>(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  // The script object is rooted because it becomes both owner and this-object of the callback's
  // wrapper, and the conversions below can trigger a collection.
  JS::RootedObject self(cx, &args.thisv().toObject());
  using Format = cocos2d::Image::Format;
  std::string name;
  if (argc >= 1 && argc <= 4 && jsb_read_std_string(cx, args[0], &name)) {
    int32_t format = 0;
    // This is the engine's immediate answer to the request. It is the callback, in the forms that
    // take one, that tells the script the file has been written.
    bool result = false;
    bool done = true;
    switch (argc) {
      case 1:
        result = cobj->saveToFile(name, true);
        break;
      case 2:
        // The second argument decides the form. An int is a format, and the image is then saved as
        // RGBA; anything else is taken as the RGBA flag itself.
        if (jsb_read_int32(cx, args[1], &format)) {
          result = cobj->saveToFile(name, static_cast<Format>(format), true);
        } else {
          jsb_gen_next_signature(cx);
          result = cobj->saveToFile(name, JS::ToBoolean(args[1]));
        }
        break;
      case 3:
        // With an int in second place the third argument is the RGBA flag. Without one the second
        // is the flag and the third is the callback.
        if (jsb_read_int32(cx, args[1], &format)) {
          result = cobj->saveToFile(name, static_cast<Format>(format), JS::ToBoolean(args[2]));
        } else {
          jsb_gen_next_signature(cx);
          result = cobj->saveToFile(name, JS::ToBoolean(args[1]), saveRelay(cx, self, args[2]));
        }
        break;
      default:
        if (jsb_read_int32(cx, args[1], &format)) {
          result = cobj->saveToFile(name, static_cast<Format>(format), JS::ToBoolean(args[2]),
                                    saveRelay(cx, self, args[3]));
        } else {
          // Four arguments have a single form, with the format in second place, so there is no
          // other reading to fall back on.
          done = false;
        }
        break;
    }
    if (done) {
      args.rval().setBoolean(result);
      return true;
    }
  }
  // Reached with a count outside one to four, with a name that does not read, and with four
  // arguments whose format is not an int.
  jsb_gen_next_signature(cx);
  return jsb_gen_no_match(cx, kNative);
}
