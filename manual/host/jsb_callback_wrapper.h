#pragma once
// Native references and the callback wrapper.
//
// Native code that keeps script values for later keeps them reachable from
// an owner object as native references (jsb_native_refs.h: kept by the host,
// with no call into script). jsb._root is the owner of values kept for the
// whole runtime.
#include <jsapi.h>

#include "base/CCRef.h"
#include "jsb_kept_values.h"

// Keeps `target` alive for `owner` (nothing for a target that is not an
// object, or an owner that is not one).
void jsb_register_native_ref(JS::HandleValue owner, JS::HandleValue target);
// Withdraws one registration of it (nothing for a target that is not an
// object). Registrations are counted: a target that two
// holders registered with one owner stays until both withdrew it, so every
// withdrawal must pair with a registration.
void jsb_unregister_native_ref(JS::HandleValue owner, JS::HandleValue target);
// The same as jsb_unregister_native_ref (every object target is withdrawn).
void jsb_withdraw_native_ref(JS::HandleValue owner, JS::HandleValue target);
// The same with jsb._root as owner (made as an empty object when missing).
void jsb_register_root_ref(JS::HandleValue target);
void jsb_unregister_root_ref(JS::HandleValue target);
// Withdraws any object from jsb._root, with or without a proxy record (a
// plain function a native stored and now lets go of).
void jsb_withdraw_root_ref(JS::HandleValue target);

// Makes the script object `owner` reachable from the script objects of the
// engine objects that hold its native (cocos2d::scriptHolderOf: a node's
// parent, ...), up to the topmost holder that has a script object: node
// holders below that one get script objects (other holders without one, as
// inner composite actions, are passed over), and each script object is
// registered once with the next holder's, as adding a child from script does (the holder
// withdraws it when the object leaves it). Kept values whose owner's native
// only a tree that script keeps holds then live as long as that tree's
// script object, however the tree and the owner's script object were made.
// Nothing for an owner that is not a wrapper owning a reference.
void jsb_link_to_script_holders(JS::HandleValue owner);
// The other way, for a new script object of a holder of parts
// (cocos2d::forEachScriptPart: a node made with its children, a composite
// action, a toggle, a 3D physics component): the script objects of its parts
// (the nearest ones below, through parts that have none and are not nodes)
// are registered once with it, so that the callbacks kept with them live as
// long as it does.
void jsb_link_script_parts(JS::HandleObject obj);
// And up, for a new script object of a part: registered once with the script
// object of its holder (cocos2d::scriptHolderOf), when that holder has one,
// so that what it keeps (the script objects of its own parts, registered
// with it) lives as long as the holder's (a container fetched after the view
// made it). Nothing when the holder has none: the part's own links are made
// when values are kept for it or a part of it.
void jsb_link_to_script_holder(JS::HandleObject obj);
// `holder` took its first reference to `part` through a retaining member
// (`held`), or gave back its last: the part's script object, when it has
// one, is kept by the holder's as a held part (a node holder gets a script
// object for it), or no longer. A holder that is no node and has no script
// object yet (a composite, a rich text element or a component made by a
// factory around its part) notes the pair: its script object keeps the
// part's once it is made (jsb_link_pending_parts). O(1) per pair.
void jsb_link_held_part(cocos2d::Ref* holder, cocos2d::Ref* part, bool held);
// The same when both have script objects and the holder's keeps the part's
// itself (jsb_held_parts_add): true when done so, with no call into the
// script engine; false when jsb_link_held_part must do it. Not while a
// collection runs.
bool jsb_link_held_part_at_once(cocos2d::Ref* holder, cocos2d::Ref* part, bool held);
// A new script object of a holder: it keeps the script objects of the parts
// its native took while it had none.
void jsb_link_pending_parts(JS::HandleObject obj);
// Runtime teardown: the noted pairs go.
void jsb_forget_pending_parts();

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

  // When the owner is neither null nor undefined: the old value (when set
  // and still registered by this wrapper) is withdrawn and the new one
  // registered. A null or undefined value leaves the stored one in place.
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
  bool _registered[JSBKeptValues::kValueCount] = {false, false, false};
};
