#pragma once
// Script values kept by native objects (function wrappers, callback
// wrappers): an owner and up to three values, held as traced edges.
//
// A kept value must stay callable for as long as the native side can still
// call it, yet must not form a cycle that keeps an engine object alive for
// ever (engine object -> callback -> function -> closure -> the engine
// object's wrapper -> the engine object). So the values are traced
// strongly while the owner's native is held by the engine beyond the
// wrapper's own reference (or when the owner is not a wrapper that owns a
// reference: jsb._root, a plain object, nothing), and weakly otherwise,
// when the owner's wrapper itself (with the native references that the
// script side keeps on it) keeps them alive. A weak value whose object was
// collected reads as undefined afterwards, so it is never called.
//
// When the runtime is torn down every holder is detached: its values are
// dropped and it never touches script again.
#include <vector>
#include <jsapi.h>

#include "base/CCRef.h"

class JSBKeptValues {
 public:
  static constexpr int kValueCount = 3;

  // Joins the object model of `cx` (attaching it when needed), or of the
  // attached context when null.
  explicit JSBKeptValues(JSContext* cx = nullptr);
  ~JSBKeptValues();
  JSBKeptValues(const JSBKeptValues&) = delete;
  JSBKeptValues& operator=(const JSBKeptValues&) = delete;

  // The context the holder belongs to; null once detached (or when no
  // runtime existed at construction).
  JSContext* context() const { return _cx; }
  bool attached() const { return _cx != nullptr; }

  void setOwner(const JS::Value& v);
  JS::Value owner() const;
  void set(int index, const JS::Value& v);
  // The value (read-barriered); undefined when it was never set, was
  // collected or the holder is detached.
  JS::Value get(int index) const;

  // --- for the registry ----------------------------------------------------
  void trace(JSTracer* trc);       // strong edges (roots tracer)
  void sweep(JSTracer* trc);       // weak update after a collection
  void detach();                   // runtime teardown
  bool holdsStrongly() const;

  JSBKeptValues* prev = nullptr;
  JSBKeptValues* next = nullptr;

 private:
  JSContext* _cx = nullptr;
  JS::Heap<JS::Value> _owner;
  JS::Heap<JS::Value> _values[kValueCount];
};

// Whether the engine keeps `ref` beyond the reference of its wrapper (when
// `wrapperOwnsRef`): some object up its holders (cocos2d::forEachEngineHolder:
// a node's parent, the node holding a component or a user object, a list
// view holding an item, every composite holding an action, ...) has a
// reference that is neither its own wrapper's nor one of its holders', or a
// wrapper that is a root.
bool jsb_engine_keeps(cocos2d::Ref* ref, bool wrapperOwnsRef);
// The same; when the engine does not keep `ref`, `group` is given `ref` and
// every object up its holders (each once): objects that keep one another
// and are kept by their wrappers alone.
bool jsb_engine_keeps(cocos2d::Ref* ref, bool wrapperOwnsRef, std::vector<cocos2d::Ref*>& group);

// Registry hooks (jsb_proxy.cpp).
void jsb_kept_values_trace_all(JSTracer* trc);
void jsb_kept_values_sweep_all(JSTracer* trc);
void jsb_kept_values_detach_all();
size_t jsb_kept_values_count();
