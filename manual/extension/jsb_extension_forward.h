#pragma once
// The extension module's forwarding objects (scroll-view delegate, table
// data source and delegate) call methods of a script object that they keep
// with the view's script object as owner (see jsb_kept_values.h): traced
// strongly while the engine holds the view, and registered as a native
// reference of the view's script object for as long as the forwarding
// object is set (withdrawn when it is replaced or cleared). So the object
// stays while it is set, whatever becomes of the view's "_delegate" /
// "_dataSource" property, and goes with the view's script object: a view
// that only its delegate refers to is collected with it.
#include <jsapi.h>

#include "jsb_kept_values.h"

class JsbForwardTarget {
 public:
  JsbForwardTarget(JSContext* cx, JS::HandleValue owner, JS::HandleValue target);
  ~JsbForwardTarget();
  JsbForwardTarget(const JsbForwardTarget&) = delete;
  JsbForwardTarget& operator=(const JsbForwardTarget&) = delete;

  // The host's context when the runtime that made the target is still the
  // running one, else null.
  JSContext* context() const;
  JS::Value target() const { return _kept.get(0); }

  // Calls the target's method `name` with `args` inside the target's realm,
  // when it has the property and it is not undefined. Gives whether the
  // method was there; `called` (when given) whether the call succeeded. A
  // failed call is reported through the host's reporter and cleared.
  bool call(const char* name, const JS::HandleValueArray& args, JS::MutableHandleValue result,
            bool* called = nullptr) const;

 private:
  JSBKeptValues _kept;
  bool _registered = false;
};
