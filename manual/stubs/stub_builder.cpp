// Start-up stand-ins until this module's bindings are built.
#include "jsb_stub_support.h"

using jsb_stub::obtain;

void jsb_builder_auto_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "cc"); }
void jsb_builder_manual_module_init(JSContext* cx, JS::HandleObject global) { obtain(cx, global, "cc"); }
