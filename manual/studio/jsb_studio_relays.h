#pragma once
// Relays of the action timeline's callbacks (relay makers of the studio
// description, kind `fn:<maker>`). They behave as the toolkit's relays
// (jsb_relay.h: `this` is the timeline's script object; a failure is
// reported and cleared, the next call runs the function again) and let
// their function go: when the engine drops a relay (a replaced or cleared
// callback), the function's registration as a native reference of the
// timeline's script object is withdrawn once, so the function and what it
// holds can be collected when nothing else registered it.
#include <jsapi.h>

#include <functional>

#include "cocostudio/timeline/CCFrame.h"

std::function<void(cocostudio::timeline::Frame*)> jsb_studio_frame_relay(JSContext* cx, JS::HandleObject owner,
                                                                           JS::HandleValue fn);
std::function<void()> jsb_studio_call_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn);
