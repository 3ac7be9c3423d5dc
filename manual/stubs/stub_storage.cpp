// Start-up stand-ins until this module's bindings are built.
#include "jsb_stub_support.h"

using jsb_stub::replace;

void jsb_local_storage_module_init(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject sys(cx), storage(cx);
  replace(cx, global, "sys", &sys);
  if (sys) replace(cx, sys, "localStorage", &storage);
}
