#pragma once
// The one class-registration helper that every generated and hand-written
// class registration calls.
//
// Example (what the generator emits for `class Node cocos2d::Node new ctor
// extend` in auto/cocos2dx.bind; the prototype globals are defined in the
// module's init unit and declared in its header):
//
//   JsbPrototypeGlobal jsb_proto_cc_Node;
//
//   static const JSFunctionSpec jsb_methods_cc_Node[] = {
//       JS_FN("addChild", js_cocos2dx_Node_addChild, 1, JSPROP_ENUMERATE | JSPROP_PERMANENT),
//       JS_FS_END};
//   static const JSFunctionSpec jsb_statics_cc_Node[] = {
//       JS_FN("create", js_cocos2dx_Node_create, 0, JSPROP_ENUMERATE | JSPROP_PERMANENT),
//       JS_FS_END};
//
//   void jsb_define_class_cc_Node(JSContext* cx, JS::HandleObject ns) {
//     JsbClassDef def;
//     def.name = "Node";
//     def.namespacePath = "cc";
//     def.className = "Node";
//     def.constructor = js_cocos2dx_Node_constructor;
//     def.methods = jsb_methods_cc_Node;
//     def.staticMethods = jsb_statics_cc_Node;
//     def.isRef = true;
//     def.extendable = true;
//     jsb_register_class<cocos2d::Node>(cx, ns, def, nullptr, &jsb_proto_cc_Node);
//   }
//
// A subclass passes its parent's prototype global as the parent:
//     jsb_register_class<cocos2d::Scene>(cx, ns, def, jsb_proto_cc_Node, &jsb_proto_cc_Scene);
#include <jsapi.h>

#include "jsb_proxy.h"
#include "jsb_type_registry.h"

// A class's prototype global: one namespace-scope JS::PersistentRootedObject
// per class, null until its registration runs; the helper initialises it and
// resets it at teardown (so it is empty again, and may be re-initialised by
// the next launch).
using JsbPrototypeGlobal = JS::PersistentRootedObject;

// The description of one script class.
struct JsbClassDef {
  // Script class name (also the JSClass name), e.g. "Node".
  const char* name = nullptr;
  // Namespace path the class lives on, used by the `extend` text:
  // "cc" gives "(function () { cc.Node.extend = cc.Class.extend; })()";
  // "" (a global class) gives "(function () { Node.extend = cc.Class.extend; })()".
  const char* namespacePath = "cc";
  // Value of "_className" (the native class's name without its namespace);
  // null means `name`.
  const char* className = nullptr;
  // The script constructor; null installs one that stops without a report
  // (as js_cocos2dx_constructor_unavailable does).
  JSNative constructor = nullptr;
  unsigned constructorArgs = 0;
  // Tables (each may be null), ended by JS_PS_END / JS_FS_END.
  const JSPropertySpec* properties = nullptr;
  const JSFunctionSpec* methods = nullptr;
  const JSPropertySpec* staticProperties = nullptr;
  const JSFunctionSpec* staticMethods = nullptr;
  // "__is_ref" on the prototype.
  bool isRef = true;
  // Evaluate the `extend` text for the class.
  bool extendable = false;
  // Set "_className", "__nativeObj" and "__is_ref" on the prototype
  // (hand-written classes such as jsb.PolygonInfo do not).
  bool markPrototype = true;
  // Optional finalizer of the class's own (e.g. deleting a native that the
  // script object owns). It runs first, on the main thread, during
  // collection: it must call no script. jsb_find_proxy_by_jsobject(obj)
  // still works inside it; the registry's own bookkeeping follows it.
  JSFinalizeOp finalize = nullptr;
};

// Registers the class on `ns`: JS_InitClass with the parent prototype (may be
// null), constructor and tables; the prototype goes into *prototypeGlobal
// (when given); "_className", "__nativeObj", "__is_ref" are set on the
// prototype; the type record of `nativeTypeName` is entered (none when null);
// the `extend` text is evaluated for extendable classes. Returns the
// prototype, or null when JS_InitClass failed (nothing is reported; a failed
// registration leaves the prototype global alone).
//
// Objects of the class carry their ProxyRecord in reserved slot 0 and are
// finalized in the foreground; the class has JSB_BOUND_CLASS_SLOTS slots.
JSObject* jsb_register_class(JSContext* cx, JS::HandleObject ns, const JsbClassDef& def,
                             JS::HandleObject parentProto, const char* nativeTypeName,
                             JsbPrototypeGlobal* prototypeGlobal);

template <class T>
inline JSObject* jsb_register_class(JSContext* cx, JS::HandleObject ns, const JsbClassDef& def,
                                    JS::HandleObject parentProto, JsbPrototypeGlobal* prototypeGlobal) {
  return jsb_register_class(cx, ns, def, parentProto, jsb_native_type_name<T>(), prototypeGlobal);
}

// A bound class without JS_InitClass (for hand-written registrations that
// need the JSClass first): zero-filled, named `name`, with the bound flags,
// slots and finalizer described above. Owned by the type record it is
// entered in, else freed with the runtime's other classes.
JSClass* jsb_allocate_class(const char* name, JSFinalizeOp finalize = nullptr);

// Whether `cls` is a bound class (made by this helper).
inline bool jsb_is_bound_class(const JSClass* cls) {
  return cls && (cls->flags & JSB_BOUND_CLASS_FLAG);
}

// Keeps a prototype global that the helper did not initialise itself in the
// list that teardown resets.
void jsb_track_prototype_global(JsbPrototypeGlobal* global);

// Resets every prototype global (part of jsb_object_model_detach).
void jsb_reset_prototype_globals();
