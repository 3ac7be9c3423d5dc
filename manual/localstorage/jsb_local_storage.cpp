// sys.localStorage: string values under string keys, kept by the engine's
// SQLite store in the writable path. The store is opened at every start of
// the script runtime and closed first thing at its teardown (ScriptingCore).
//
// Keys and values are strings, or numbers through ToString; anything else
// fails the call and leaves the store unchanged. The store binds them as
// statement parameters: they are data, never SQL text.
#include <string>

#include "cocos2d_specifics.h"
#include "jsb_generated_support.h"
#include "jsb_localstorage_auto.h"
#include "jsb_modules.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "storage/LocalStorage.h"

namespace {

// The source name the location line of every failure shows.
constexpr const char* kSource = "..\\manual\\localstorage\\js_bindings_system_functions";

#define JSB_STORAGE_SITE(name) JsbGenSite{name, kSource, __LINE__}

// The exact argument count, else the logged "Invalid number of arguments".
bool exactCount(JSContext* cx, unsigned argc, unsigned expected, const JsbGenSite& site) {
  return argc == expected || jsb_gen_logged(cx, site, "Invalid number of arguments");
}

bool badArguments(JSContext* cx, const JsbGenSite& site) {
  return jsb_gen_logged(cx, site, "Error processing arguments");
}

// The single key argument of getItem and removeItem.
bool keyArgument(JSContext* cx, const JS::CallArgs& args, const char* native, std::string* key) {
  if (!exactCount(cx, args.length(), 1, JSB_STORAGE_SITE(native))) return false;
  return jsb_read_std_string(cx, args[0], key) || badArguments(cx, JSB_STORAGE_SITE(native));
}

}  // namespace

bool JSB_localStorageGetItem(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string key, value;
  if (!keyArgument(cx, args, "JSB_localStorageGetItem", &key)) return false;
  // A value that cannot be read, allocated or made a string reads as an
  // absent key does (null), with one log line.
  args.rval().setNull();
  if (localStorageGetItem(key, &value)) {
    args.rval().set(jsb_make_std_string(cx, value));
    if (args.rval().isNull())
      cocos2d::log("localStorage: the value of %s cannot be made a string (%zu bytes); read as absent",
                   cocos2d::logName(key).c_str(), value.size());
  }
  return true;
}

bool JSB_localStorageRemoveItem(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string key;
  if (!keyArgument(cx, args, "JSB_localStorageRemoveItem", &key)) return false;
  localStorageRemoveItem(key);
  args.rval().setUndefined();
  return true;
}

bool JSB_localStorageSetItem(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "JSB_localStorageSetItem";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!exactCount(cx, argc, 2, JSB_STORAGE_SITE(native))) return false;
  // Both are converted before either failure is reported (one report).
  std::string key, value;
  bool keyOk = jsb_read_std_string(cx, args[0], &key);
  bool valueOk = jsb_read_std_string(cx, args[1], &value);
  if (!keyOk || !valueOk) return badArguments(cx, JSB_STORAGE_SITE(native));
  localStorageSetItem(key, value);
  args.rval().setUndefined();
  return true;
}

bool JSB_localStorageClear(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "JSB_localStorageClear";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!exactCount(cx, argc, 0, JSB_STORAGE_SITE(native))) return false;
  localStorageClear();
  args.rval().setUndefined();
  return true;
}

void jsb_local_storage_module_init(JSContext* cx, JS::HandleObject global) {
  // A fresh `sys` (whatever held the name before is dropped) and a fresh
  // `sys.localStorage` each start, then the four functions, then the store.
  JS::RootedObject sys(cx, JS_NewPlainObject(cx));
  JS::RootedValue value(cx, JS::ObjectOrNullValue(sys));
  if (!JS_SetProperty(cx, global, "sys", value)) JS_ClearPendingException(cx);
  if (sys) {
    JS::RootedObject storage(cx, JS_NewPlainObject(cx));
    value.setObjectOrNull(storage);
    if (!JS_SetProperty(cx, sys, "localStorage", value)) JS_ClearPendingException(cx);
    if (storage) jsb_local_storage_functions_init(cx, global);
  }
  // The writable path and the file name are joined as they stand.
  localStorageInit(cocos2d::FileUtils::getInstance()->getWritablePath() + "/jsb.sqlite");
}

#undef JSB_STORAGE_SITE
