// Hand-written natives of cc.FileUtils: byte buffers as Uint8Array, the
// search lists (non-string elements are skipped), property lists read through
// the engine's singleton, property-list data with a checked size, a file's
// text (a missing file named in a log line), and the delegate swap. The
// description (auto/cocos2dx.bind) puts them into the class's tables.
//
// Converting an argument can run script, which can replace the file
// utilities (cc.FileUtils.setDelegate): the receiver is looked up again
// before the engine is called.
#include <js/Array.h>
#include <js/experimental/TypedData.h>

#include <cstring>
#include <string>
#include <vector>

#include "jsb_file_natives.h"
#include "jsb_generated_support.h"
#include "jsb_report.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

using cocos2d::FileUtils;

bool jsval_to_string_vector(JSContext* cx, JS::HandleValue v, std::vector<std::string>* out) {
  JS::RootedObject obj(cx);
  if (!JS_ValueToObject(cx, v, &obj)) {
    jsb_report_logged(cx, __FILE__, __LINE__, "jsval_to_string_vector", "Error converting value to object");
    return false;
  }
  bool isArray = false;
  if (!obj || !JS::IsArrayObject(cx, obj, &isArray) || !isArray) {
    jsb_report_logged(cx, __FILE__, __LINE__, "jsval_to_string_vector", "Object must be an array");
    return false;
  }
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, obj, &length)) return false;
  JS::RootedValue element(cx);
  JsbArrayIndices indices(cx, obj, length);
  for (uint32_t n = 0; n < indices.count(); ++n) {
    if (!JS_GetElement(cx, obj, indices[n], &element)) {
      // An element that cannot be fetched is skipped like a non-string one.
      JS_ClearPendingException(cx);
      continue;
    }
    if (!element.isString()) continue;
    std::string text;
    if (jsb_read_std_string(cx, element, &text)) out->push_back(std::move(text));
  }
  return true;
}

JS::Value jsb_make_string_array(JSContext* cx, const std::vector<std::string>& strings) {
  JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
  if (!array) return JS::NullValue();
  JS::RootedValue item(cx);
  for (uint32_t i = 0; i < strings.size(); ++i) {
    item = jsb_make_std_string(cx, strings[i]);
    if (!JS_SetElement(cx, array, i, item)) break;
  }
  return JS::ObjectValue(*array);
}

namespace {

// The bytes of a Uint8Array (false for anything else). `held` tells whether
// memory could hold their copy.
bool copyUint8Array(JS::HandleValue v, cocos2d::Data* out, bool* held) {
  if (!v.isObject()) return false;
  size_t length = 0;
  bool shared = false;
  uint8_t* bytes = nullptr;
  if (!JS_GetObjectAsUint8Array(&v.toObject(), &length, &shared, &bytes)) return false;
  *held = out->copy(bytes, static_cast<ssize_t>(length));
  return true;
}

// Receiver check and count check of the four search-list natives and their
// kin: the bare "Invalid Native Object" and count message.
FileUtils* fileUtilsReceiver(JSContext* cx, const JS::CallArgs& args, unsigned expected, const JsbGenSite& site) {
  auto* cobj = jsb_gen_this<FileUtils>(args);
  if (!cobj) {
    jsb_gen_invalid_object(cx, site);
    return nullptr;
  }
  if (args.length() != expected) {
    jsb_gen_argc_plain(cx, args.length(), expected);
    return nullptr;
  }
  return cobj;
}

using ListGetter = const std::vector<std::string>& (FileUtils::*)() const;
using ListSetter = void (FileUtils::*)(const std::vector<std::string>&);

bool getList(JSContext* cx, unsigned argc, JS::Value* vp, ListGetter getter, const JsbGenSite& site) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  FileUtils* cobj = fileUtilsReceiver(cx, args, 0, site);
  if (!cobj) return false;
  std::vector<std::string> copy = (cobj->*getter)();
  args.rval().set(jsb_make_string_array(cx, copy));
  return true;
}

bool setList(JSContext* cx, unsigned argc, JS::Value* vp, ListSetter setter, const JsbGenSite& site) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  FileUtils* cobj = fileUtilsReceiver(cx, args, 1, site);
  if (!cobj) return false;
  std::vector<std::string> list;
  if (!jsval_to_string_vector(cx, args[0], &list)) return jsb_gen_bad_args_bare(cx, site);
  if (!jsb_gen_this_still(args, cobj)) return jsb_gen_invalid_object(cx, site);
  (cobj->*setter)(list);
  args.rval().setUndefined();
  return true;
}

}  // namespace

bool js_cocos2dx_CCFileUtils_getSearchPaths(JSContext* cx, unsigned argc, JS::Value* vp) {
  return getList(cx, argc, vp, &FileUtils::getSearchPaths, JSB_GEN_SITE("js_cocos2dx_CCFileUtils_getSearchPaths"));
}

bool js_cocos2dx_CCFileUtils_setSearchPaths(JSContext* cx, unsigned argc, JS::Value* vp) {
  return setList(cx, argc, vp, &FileUtils::setSearchPaths, JSB_GEN_SITE("js_cocos2dx_CCFileUtils_setSearchPaths"));
}

bool js_cocos2dx_CCFileUtils_getSearchResolutionsOrder(JSContext* cx, unsigned argc, JS::Value* vp) {
  return getList(cx, argc, vp, &FileUtils::getSearchResolutionsOrder,
                 JSB_GEN_SITE("js_cocos2dx_CCFileUtils_getSearchResolutionsOrder"));
}

bool js_cocos2dx_CCFileUtils_setSearchResolutionsOrder(JSContext* cx, unsigned argc, JS::Value* vp) {
  return setList(cx, argc, vp, &FileUtils::setSearchResolutionsOrder,
                 JSB_GEN_SITE("js_cocos2dx_CCFileUtils_setSearchResolutionsOrder"));
}

bool js_cocos2dx_FileUtils_createDictionaryWithContentsOfFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const JsbGenSite site = JSB_GEN_SITE("js_cocos2dx_FileUtils_createDictionaryWithContentsOfFile");
  if (!fileUtilsReceiver(cx, args, 1, site)) return false;
  std::string path;
  if (jsb_gen_read(cx, args[0], path)) return jsb_gen_bad_args_bare(cx, site);
  // Read through the singleton whatever the receiver is.
  cocos2d::ValueMap map = FileUtils::getInstance()->getValueMapFromFile(path);
  args.rval().set(jsb_make_stored_value_map(cx, map));
  return true;
}

bool js_cocos2dx_CCFileUtils_getDataFromFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const JsbGenSite site = JSB_GEN_SITE("js_cocos2dx_CCFileUtils_getDataFromFile");
  FileUtils* cobj = fileUtilsReceiver(cx, args, 1, site);
  if (!cobj) return false;
  std::string path;
  if (jsb_gen_read(cx, args[0], path)) return jsb_gen_bad_args_bare(cx, site);
  if (!jsb_gen_this_still(args, cobj)) return jsb_gen_invalid_object(cx, site);
  cocos2d::Data data = cobj->getDataFromFile(path);
  JS::RootedObject array(cx);
  if (!data.isNull()) array = JS_NewUint8Array(cx, static_cast<size_t>(data.getSize()));
  if (!array) {
    jsb_report_plain(cx, "get file(%s) data fails", path.c_str());
    return false;
  }
  {
    JS::AutoCheckCannotGC nogc;
    bool shared = false;
    uint8_t* bytes = JS_GetUint8ArrayData(array, &shared, nogc);
    memcpy(bytes, data.getBytes(), static_cast<size_t>(data.getSize()));
  }
  args.rval().setObject(*array);
  return true;
}

bool js_cocos2dx_CCFileUtils_writeDataToFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_CCFileUtils_writeDataToFile";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* cobj = jsb_gen_this<FileUtils>(args);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_argc(cx, argc, 2, 2, kNative)) return false;
  cocos2d::Data data;
  bool held = true;
  bool ok = copyUint8Array(args[0], &data, &held);
  std::string path;
  ok = jsb_gen_read<std::string>(cx, args[1], path) == 0 && ok;
  if (!ok) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_this_still(args, cobj)) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  // Bytes that memory cannot hold a copy of are not saved: the old save
  // stays as it was.
  if (!held) {
    cocos2d::log("FileUtils: the data to write to \"%s\" cannot be held: out of memory",
                 cocos2d::logName(path).c_str());
    args.rval().setBoolean(false);
    return true;
  }
  args.rval().setBoolean(cobj->writeDataToFile(data, path));
  return true;
}

bool js_cocos2dx_FileUtils_getValueMapFromData(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_FileUtils_getValueMapFromData";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* cobj = jsb_gen_this<FileUtils>(args);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_argc(cx, argc, 2, 2, kNative)) return false;
  std::string text;
  int32_t size = 0;
  int st = jsb_gen_read<std::string>(cx, args[0], text);
  st |= jsb_gen_read<int32_t>(cx, args[1], size);
  // The size counts bytes of the text: nothing outside it is read.
  if (st || size < 0 || static_cast<size_t>(size) > text.size()) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_this_still(args, cobj)) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  cocos2d::ValueMap map = cobj->getValueMapFromData(text.data(), size);
  args.rval().set(jsb_make_stored_value_map(cx, map));
  return true;
}

namespace {

// A property list read from a file, made by `make`: the maps keep every
// key, the empty one too, as they were written.
template <class Container>
bool readStoredList(JSContext* cx, unsigned argc, JS::Value* vp, const char* native,
                    Container (FileUtils::*read)(const std::string&) const,
                    JS::Value (*make)(JSContext*, const Container&)) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* cobj = jsb_gen_this<FileUtils>(args);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_argc(cx, argc, 1, 1, native)) return false;
  std::string path;
  if (jsb_gen_read<std::string>(cx, args[0], path)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  if (!jsb_gen_this_still(args, cobj)) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  Container list = (cobj->*read)(path);
  args.rval().set(make(cx, list));
  return true;
}

}  // namespace

bool js_cocos2dx_FileUtils_getValueMapFromFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  return readStoredList<cocos2d::ValueMap>(cx, argc, vp, "js_cocos2dx_FileUtils_getValueMapFromFile",
                                           &FileUtils::getValueMapFromFile, jsb_make_stored_value_map);
}

bool js_cocos2dx_FileUtils_getValueVectorFromFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  return readStoredList<cocos2d::ValueVector>(cx, argc, vp, "js_cocos2dx_FileUtils_getValueVectorFromFile",
                                              &FileUtils::getValueVectorFromFile, jsb_make_stored_value_vector);
}

// A file's whole text. A file that is not there gives "" and one line, as
// the property-list readers' do: a game that reads a save only when there is
// one asks isFileExist first.
bool js_cocos2dx_FileUtils_getStringFromFile(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_FileUtils_getStringFromFile";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* cobj = jsb_gen_this<FileUtils>(args);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_argc(cx, argc, 1, 1, kNative)) return false;
  std::string path;
  if (jsb_gen_read<std::string>(cx, args[0], path)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_this_still(args, cobj)) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  if (cobj->fullPathForFilename(path).empty()) {
    cocos2d::log("FileUtils: \"%s\" not found", cocos2d::logName(path).c_str());
    jsb_gen_ret<std::string>(cx, args.rval(), std::string());
    return true;
  }
  jsb_gen_ret<std::string>(cx, args.rval(), cobj->getStringFromFile(path));
  return true;
}

bool js_cocos2dx_FileUtils_setDelegate(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_FileUtils_setDelegate";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 1, 1, kNative)) return false;
  FileUtils* delegate = nullptr;
  int st = jsb_gen_object(cx, args[0], delegate);
  if (st & JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(kNative));
  if (st) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  // The engine deletes the instance it replaces: its script object loses its
  // native first, so it reports "Invalid Native Object" instead of reaching
  // freed memory.
  FileUtils* old = FileUtils::peekInstance();
  if (old && old != delegate) jsb_drop_proxy_of_native(cx, old);
  FileUtils::setDelegate(delegate);
  args.rval().setUndefined();
  return true;
}
