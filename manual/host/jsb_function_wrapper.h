#pragma once
// A script function handed to an engine callback: the function, the object
// to call it on and an owner, the script object whose lifetime bounds the
// use. Engine callbacks hold it by shared ownership:
//
//   auto wrapper = std::make_shared<JSFunctionWrapper>(cx, thisObj, args.get(0), thisValue);
//   node->setOnEnterCallback([wrapper]() {
//     JS::RootedValue rval(wrapper->context());
//     if (!wrapper->callWithThis(0, nullptr, &rval)) ScriptingCore::reportPendingException(...);
//   });
//
// The function and the this-object are registered as native references of
// the owner (jsb.registerNativeRef) and, besides, held as traced edges (see
// jsb_kept_values.h): strongly while the engine can still call them, so a
// callback that outlives its owner's wrapper still runs safely; a function
// that was collected is never called (the call returns false, nothing
// pending).
#include <jsapi.h>

#include <memory>

#include "jsb_kept_values.h"

class JSFunctionWrapper {
 public:
  // Registers the this-object (when not null) and the function (when neither
  // null nor undefined) with `owner`; the owner itself is not tested.
  JSFunctionWrapper(JSContext* cx, JS::HandleObject jsthis, JS::HandleValue fval,
                    JS::HandleValue owner);
  // The owner is the object at "jsb._root" (null when there is none; then
  // nothing is registered).
  JSFunctionWrapper(JSContext* cx, JS::HandleObject jsthis, JS::HandleValue fval);
  // Withdraws the two registrations.
  ~JSFunctionWrapper();

  // Moves the registrations to `owner`: a function handed to a native that
  // makes an engine object (a listener made with its callback) is kept
  // with that object's script object rather than with the native's `this`.
  void adoptOwner(JS::HandleValue owner);

  // A new wrapper of the same function and this-object, registered with
  // `owner`; null when the function or the this-object was collected (or the
  // runtime is gone).
  std::shared_ptr<JSFunctionWrapper> keptBy(JS::HandleObject owner) const;

  JSFunctionWrapper(const JSFunctionWrapper&) = delete;
  JSFunctionWrapper& operator=(const JSFunctionWrapper&) = delete;

  // Calls the function on the this-object (null allowed) inside the main
  // global's realm. `argv` must be rooted by the caller. A pending exception
  // is neither reported nor cleared. False without a call when the runtime
  // is gone or the function was collected.
  bool callWithThis(unsigned argc, JS::Value* argv, JS::MutableHandleValue rval);
  bool callWithThis(const JS::HandleValueArray& args, JS::MutableHandleValue rval);

  // The context the wrapper was made with; null once the runtime is gone.
  JSContext* context() const { return _values.context(); }
  JS::Value function() const { return _values.get(kFunction); }
  JSObject* thisObject() const;
  JS::Value owner() const { return _values.owner(); }

 private:
  void registerValues();
  enum { kThis = 0, kFunction = 1 };
  JSBKeptValues _values;
  bool _hasThis = false;
  bool _functionWasObject = false;
};
