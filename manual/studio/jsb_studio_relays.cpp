#include "jsb_studio_relays.h"

#include "jsb_relay.h"

// The toolkit's relays: their wrapper registers the function with the
// timeline's script object and withdraws that registration when the engine
// drops the relay (registrations are counted, so a function installed twice,
// or also registered by someone else, stays until its last holder goes).

std::function<void(cocostudio::timeline::Frame*)> jsb_studio_frame_relay(JSContext* cx, JS::HandleObject owner,
                                                                           JS::HandleValue fn) {
  return jsb_relay<void(cocostudio::timeline::Frame*)>(cx, owner, fn);
}

std::function<void()> jsb_studio_call_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  return jsb_relay<void()>(cx, owner, fn);
}
