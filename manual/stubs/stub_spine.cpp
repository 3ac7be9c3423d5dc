// Start-up stand-ins until this module's bindings are built.
#include "jsb_stub_support.h"

using jsb_stub::obtain;

void jsb_spine_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "sp"); }
void jsb_spine_manual_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "sp"); }
