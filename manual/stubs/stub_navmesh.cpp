// Start-up stand-ins until this module's bindings are built.
#include "jsb_stub_support.h"

using jsb_stub::obtain;

void jsb_navmesh_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "jsb"); }
void jsb_navmesh_manual_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "jsb"); }
