// `cpTest`: what the Chipmunk tests read of the native side.
//   cpTest.owned()      structures owned by script objects and not yet freed
//   cpTest.freed()      structures the bindings have freed so far
//   cpTest.handleEntries()  entries of the C-structure handle table
//   cpTest.ids()        slots of the id table (the slot of a gone structure is used again)
//   cpTest.handlers()   collision handlers installed
#include <jsapi.h>

#include "jsb_cp_natives.h"
#include "jsb_cstruct.h"
#include "test_host.h"

namespace {

bool owned(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(jsb_cp_owned_count()));
  return true;
}
bool freed(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(jsb_cp_freed_count()));
  return true;
}
bool handleEntries(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(jsb_handle_table_count()));
  return true;
}

bool ids(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(jsb_cp_id_count()));
  return true;
}

bool handlers(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(jsb_cp_handler_count()));
  return true;
}

const JSFunctionSpec kChipmunkFunctions[] = {
    JS_FN("owned", owned, 0, 0),
    JS_FN("freed", freed, 0, 0),
    JS_FN("handleEntries", handleEntries, 0, 0),
    JS_FN("ids", ids, 0, 0),
    JS_FN("handlers", handlers, 0, 0),
    JS_FS_END,
};

void installChipmunkHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kChipmunkFunctions) || !JS_DefineProperty(cx, global, "cpTest", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addChipmunkHook(&installChipmunkHook);

}  // namespace
