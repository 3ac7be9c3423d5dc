#pragma once
// The host's shared state as the layers under the host reach it (the
// conversions, the object model, kept values and callback wrappers): the
// context and main global of the running script runtime. This is the one way
// those layers reach it; they call no ScriptingCore member for state. Asking
// never creates the host.
#include <jsapi.h>

// The host's context, or null when no script runtime runs.
JSContext* jsb_host_context();
// The host's main global, or null when no script runtime runs.
JSObject* jsb_host_global();
