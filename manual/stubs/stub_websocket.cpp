// Start-up stand-ins until this module's bindings are built.
#include "jsb_stub_support.h"

void jsb_websocket_module_init(JSContext* cx, JS::HandleObject global) {}
