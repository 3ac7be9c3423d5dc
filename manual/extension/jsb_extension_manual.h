#pragma once
// Pieces of the extension module's hand-written start-up.
#include <jsapi.h>

#include "jsb_generated_support.h"

// The message shapes of the module's hand-written setters: a forwarding
// object may be set from an object, and null or undefined clear it; any
// other value fails (logged "Error processing arguments").
enum class JsbForwardArg { Object, Clear, Bad };
inline JsbForwardArg jsb_extension_forward_arg(JS::HandleValue v) {
  if (v.isObject()) return JsbForwardArg::Object;
  if (v.isNullOrUndefined()) return JsbForwardArg::Clear;
  return JsbForwardArg::Bad;
}

// Sets `name` on the call's `this` (a failure is cleared: the setter goes on).
void jsb_extension_set_this_property(JSContext* cx, const JS::CallArgs& args, const char* name, JS::HandleValue v);
// Remote image loads (jsb.loadRemoteImg) not done yet.
size_t jsb_remote_image_pending_count();
