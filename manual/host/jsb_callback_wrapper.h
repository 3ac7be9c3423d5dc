#pragma once
// Native references and the callback wrapper.
//
// Native code that keeps script values for later asks the script side to
// keep them reachable from an owner object through jsb.registerNativeRef /
// jsb.unregisterNativeRef (supplied by the boot scripts; nothing is called
// while they are missing). jsb._root is the owner of values kept for the
// whole runtime.
#include <jsapi.h>

#include "base/CCRef.h"
#include "jsb_kept_values.h"

// Asks the script side to keep `target` alive for `owner` (nothing for a
// target that is not an object).
void jsb_register_native_ref(JS::HandleValue owner, JS::HandleValue target);
// Withdraws it, only when both owner and target are objects with a proxy
// record (a plain function or jsb._root stays registered).
void jsb_unregister_native_ref(JS::HandleValue owner, JS::HandleValue target);
// Withdraws it for any object target (a plain function included).
void jsb_withdraw_native_ref(JS::HandleValue owner, JS::HandleValue target);
// The same with jsb._root as owner (made as an empty object when missing).
void jsb_register_root_ref(JS::HandleValue target);
void jsb_unregister_root_ref(JS::HandleValue target);

// A reference-counted holder of four script values for native code that
// calls back: owner, callback function, this-object, extra value. Values are
// registered with the owner when stored and withdrawn when replaced or at
// destruction; they are also traced edges (see jsb_kept_values.h).
class JSCallbackWrapper : public cocos2d::Ref {
 public:
  // Owner given; callback, this and extra start null. Nothing is registered.
  explicit JSCallbackWrapper(JS::HandleValue owner);
  // The owner is jsb._root (made when missing), or null when there is none.
  JSCallbackWrapper();
  ~JSCallbackWrapper() override;

  // When the owner is neither null nor undefined: the old value (when set)
  // is withdrawn and the new one registered. A null or undefined value
  // leaves the stored one in place.
  void storeCallbackFunction(JS::HandleValue value);
  void storeCallbackThis(JS::HandleValue value);
  void storeExtraValue(JS::HandleValue value);

  JS::Value callbackFunction() const { return _values.get(kFunction); }
  JS::Value callbackThis() const { return _values.get(kThis); }
  JS::Value extraValue() const { return _values.get(kExtra); }
  JS::Value ownerValue() const { return _values.owner(); }

 private:
  enum { kFunction = 0, kThis = 1, kExtra = 2 };
  void store(int index, JS::HandleValue value);
  JSBKeptValues _values;
};
