#pragma once
// Relays: a script function handed to the engine as a std::function<R(Args...)>.
//
//   std::function<bool(cocos2d::Node*)> relay = jsb_relay<bool(cocos2d::Node*)>(cx, owner, fn);
//
// The relay owns the function through a shared JSFunctionWrapper whose
// this-object and owner are `owner` (a generated native passes its `this`).
// Anything but a function gives an empty std::function. When the engine calls
// the relay, it enters the main global's realm, converts the engine's
// arguments, calls the function with `owner` as this, and reports and clears
// a failure. The relay does nothing (and gives the failure result) while the
// main context is gone or the collector runs.
//
// Arguments are converted by kind: an engine object by pointer becomes its
// script object (null for null); a record by pointer (a type with a JsbKind
// trait, as cocos2d::Acceleration) becomes a fresh record (a default one for
// null); any other value goes through its JsbKind maker.
//
// Results: void; bool is the function's result under the script ToBoolean
// rules; any other type is read with its JsbKind reader. A failed call, or
// a result that cannot be read, gives false / a value-initialized result.
//
// Relays with another shape (a different this-object, no realm, a result
// that decides more) stay hand-written next to their natives.
#include <jsapi.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "jsb_function_wrapper.h"
#include "jsb_generated_support.h"
#include "jsb_templates.h"

// Within its scope, the relays made are kept with the object the native
// gives (`rval` when the scope ends as an object, no exception pending)
// instead of with the native's `this`: a factory that makes an engine object
// around a callback (a listener made with its function) keeps the function
// with that object, whose life the engine bounds, not with the class object
// or a service that lives for the whole run. Only relays made for `self`
// (the native's `this`) are taken: script that converting an argument runs
// keeps its own. Scopes nest.
class JsbRelaysToResult {
 public:
  JsbRelaysToResult(JSContext* cx, JS::HandleObject self, JS::MutableHandleValue rval);
  ~JsbRelaysToResult();
  JsbRelaysToResult(const JsbRelaysToResult&) = delete;
  JsbRelaysToResult& operator=(const JsbRelaysToResult&) = delete;
  // Called for each relay made while the scope is the innermost.
  void add(JSObject* owner, std::shared_ptr<JSFunctionWrapper> wrapper) {
    if (owner == _self.get()) _made.push_back(std::move(wrapper));
  }
  static JsbRelaysToResult* current();

 private:
  JSContext* _cx;
  JS::HandleObject _self;
  JS::MutableHandleValue _rval;
  JsbRelaysToResult* _outer;
  std::vector<std::shared_ptr<JSFunctionWrapper>> _made;
};

// The wrapper of a new relay, or null when `fn` is not a function.
std::shared_ptr<JSFunctionWrapper> jsb_relay_wrapper(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn);
// The main global when a relay may call into script now, else null.
JSObject* jsb_relay_global(JSContext* cx);
// Called inside a catch block: one log line for a relay that met a C++
// exception; a script exception it left pending is cleared.
[[gnu::cold]] void jsb_relay_threw(JSContext* cx);
// Calls the wrapper's function with `argv`; a failure is reported and cleared.
bool jsb_relay_invoke(JSContext* cx, JSFunctionWrapper& wrapper, const JS::HandleValueArray& argv,
                      JS::MutableHandleValue rval);

template <class T, class = void>
struct JsbHasKind : std::false_type {};
template <class T>
struct JsbHasKind<T, std::void_t<decltype(sizeof(JsbKind<T>))>> : std::true_type {};

// One engine argument as a script value.
template <class T>
inline JS::Value jsb_relay_arg(JSContext* cx, const T& value) {
  if constexpr (std::is_enum_v<T>) {
    // Engine enumerations reach scripts as their numbers.
    return JsbKind<int32_t>::make(cx, static_cast<int32_t>(value));
  } else if constexpr (std::is_pointer_v<T>) {
    using U = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (JsbHasKind<U>::value) {
      return JsbKind<U>::make(cx, value ? *value : U());
    } else {
      return jsb_wrap_native_value<U>(cx, const_cast<U*>(value));
    }
  } else {
    return JsbKind<std::remove_cv_t<T>>::make(cx, value);
  }
}

template <class Sig>
struct JsbRelay;

template <class R, class... Args>
struct JsbRelay<R(Args...)> {
  // What the engine's std::function holds: a named type, so that code
  // handed an engine callback can tell a script relay from the engine's own
  // callables (std::function::target) and reach its wrapper.
  struct Call {
    std::shared_ptr<JSFunctionWrapper> wrapper;
    R operator()(Args... args) const { return call(*wrapper, args...); }
  };

  static std::function<R(Args...)> make(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
    std::shared_ptr<JSFunctionWrapper> wrapper = jsb_relay_wrapper(cx, owner, fn);
    if (!wrapper) return {};
    return Call{std::move(wrapper)};
  }

  // No C++ exception goes back into the engine: a relay that meets one
  // gives the failure result after one log line.
  static R call(JSFunctionWrapper& wrapper, Args... args) {
    try {
      return callScript(wrapper, args...);
    } catch (...) {
      jsb_relay_threw(wrapper.context());
      return failed();
    }
  }

 private:
  static R callScript(JSFunctionWrapper& wrapper, Args... args) {
    JSContext* cx = wrapper.context();
    JSObject* main = jsb_relay_global(cx);
    if (!main) return failed();
    JS::RootedObject global(cx, main);
    JSAutoRealm realm(cx, global);
    JS::RootedValueArray<sizeof...(Args)> argv(cx);
    size_t i = 0;
    ((argv[i++].set(jsb_relay_arg(cx, args))), ...);
    (void)i;
    JS::RootedValue rval(cx);
    if (!jsb_relay_invoke(cx, wrapper, argv, &rval)) return failed();
    if constexpr (std::is_void_v<R>) {
      return;
    } else if constexpr (std::is_same_v<R, bool>) {
      return JS::ToBoolean(rval);
    } else {
      R result{};
      if (!JsbKind<R>::read(cx, rval, &result)) {
        if (JS_IsExceptionPending(cx)) JS_ClearPendingException(cx);
        return R{};
      }
      return result;
    }
  }

  static R failed() { return R(); }
};

// The relay of `fn` with the engine's signature Sig (empty for anything but
// a function).
template <class Sig>
inline std::function<Sig> jsb_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  return JsbRelay<Sig>::make(cx, owner, fn);
}

// `callback` as kept by `owner`: a script relay becomes a relay of its own
// (the same function and this-object, registered with `owner`); an empty
// one, or one whose function or this-object was collected, becomes empty;
// any other callable is given back as it is. For an engine copy whose
// callbacks are copies of the original's (a cloned listener): the original's
// relay lives with the original's script object, the copy's must live with
// the copy's.
template <class Sig>
inline std::function<Sig> jsb_relay_kept_by(const std::function<Sig>& callback, JS::HandleObject owner) {
  auto* relay = callback.template target<typename JsbRelay<Sig>::Call>();
  if (!relay) return callback;
  std::shared_ptr<JSFunctionWrapper> own = relay->wrapper->keptBy(owner);
  if (!own) return {};
  return typename JsbRelay<Sig>::Call{std::move(own)};
}
