// testLibraryMemory.*: the engine's counted allocator for the libraries
// under it (base/ccLibraryMemory.h), for the tests of what they do when
// memory is short.
//   testLibraryMemory.limit(extra)  allocations through it fail once they
//                                   would hold more than `extra` bytes over
//                                   what it holds now (as when the system has
//                                   no memory left); gives the limit
//   testLibraryMemory.lift()        no limit
//   testLibraryMemory.bytes()       what it holds now
#include <jsapi.h>

#include "base/ccLibraryMemory.h"
#include "jsb_native_guard.h"
#include "test_host.h"

namespace {

bool libraryLimit(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  double extra = 0;
  if (!JS::ToNumber(cx, args.get(0), &extra)) return false;
  const size_t limit = cocos2d::LibraryMemory::total() + static_cast<size_t>(extra > 0 ? extra : 0) + 1;
  cocos2d::LibraryMemory::setLimit(limit);
  args.rval().setNumber(static_cast<double>(limit));
  return true;
}

bool libraryLift(JSContext*, unsigned argc, JS::Value* vp) {
  cocos2d::LibraryMemory::setLimit(0);
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool libraryBytes(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(cocos2d::LibraryMemory::total()));
  return true;
}

const JSFunctionSpec kLibraryMemoryFunctions[] = {
    JSB_FN("limit", libraryLimit, 1, 0),
    JSB_FN("lift", libraryLift, 0, 0),
    JSB_FN("bytes", libraryBytes, 0, 0),
    JS_FS_END,
};

void installLibraryMemoryHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kLibraryMemoryFunctions) ||
      !JS_DefineProperty(cx, global, "testLibraryMemory", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addLibraryMemoryHook(&installLibraryMemoryHook);

}  // namespace
