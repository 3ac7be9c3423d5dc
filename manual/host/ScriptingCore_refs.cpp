// ScriptingCore: calls into script objects and the native-reference slots
// of the engine's script-engine interface.
#include <js/CallAndConstruct.h>
#include <js/GCAPI.h>
#include <js/PropertyAndElement.h>

#include <cstring>

#include "2d/CCComponent.h"
#include "2d/CCNode.h"
#include "ScriptingCore.h"
#include "cocos2d_specifics.h"
#include "jsb_callback_wrapper.h"
#include "jsb_component_roots.h"
#include "jsb_native_refs.h"
#include "jsb_proxy.h"
#include "jsb_script_entry.h"
#include "jsb_templates.h"

// --- calls into script objects ------------------------------------------------

// Calls owner[name] on owner; false without a call when the owner is not an
// object or the property is missing or not callable, and without reading the
// property when the owner's native went while it lived.
bool ScriptingCore::callOwnerMethodForResult(JS::HandleValue owner, const char* name,
                                             const JS::HandleValueArray& args,
                                             JS::MutableHandleValue result) {
  JSContext* cx = _cx;
  if (!cx || !name || !owner.isObject() || JS::RuntimeHeapIsBusy()) return false;
  if (jsb_object_lost_native(&owner.toObject())) return false;
  JS::RootedObject obj(cx, &owner.toObject());
  JSAutoRealm realm(cx, obj);
  bool found = false;
  if (!JS_HasProperty(cx, obj, name, &found) || !found) return false;
  JS::RootedValue method(cx);
  if (!JS_GetProperty(cx, obj, name, &method) || method.isUndefined()) return false;
  // A hook that is not a function is absent: calling it would only build an
  // "is not a function" message from the value's text, which for a huge
  // array or a throwing toString costs minutes or runs script.
  if (!method.isObject() || !JS::IsCallable(&method.toObject())) return false;
  return jsb_call_script(cx, obj, method, args, result);
}

bool ScriptingCore::callOwnerMethod(JS::HandleValue owner, const char* name,
                                    const JS::HandleValueArray& args) {
  if (!_cx) return false;
  JS::RootedValue ignored(_cx);
  return callOwnerMethodForResult(owner, name, args, &ignored);
}

bool ScriptingCore::callOwnerMethodArgv(JS::HandleValue owner, const char* name, unsigned argc,
                                        JS::Value* argv) {
  return callOwnerMethod(owner, name, JS::HandleValueArray::fromMarkedLocation(argc, argv));
}

bool ScriptingCore::callOwnerMethodArgvForResult(JS::HandleValue owner, const char* name,
                                                 unsigned argc, JS::Value* argv,
                                                 JS::MutableHandleValue result) {
  return callOwnerMethodForResult(owner, name, JS::HandleValueArray::fromMarkedLocation(argc, argv),
                                  result);
}

// --- native references ----------------------------------------------------------

namespace {

// Runs `body(cx, global)` inside the main global's realm, when there is a
// runtime and no collection is running.
template <class F>
void withMainRealm(ScriptingCore* core, F body) {
  JSContext* cx = core->getGlobalContext();
  if (!cx || !core->getGlobalObject() || JS::RuntimeHeapIsBusy()) return;
  JS::RootedObject global(cx, core->getGlobalObject());
  JSAutoRealm realm(cx, global);
  body(cx, global);
}

// Registers (or withdraws) the script object of `target` with that of
// `owner`, when both have one: kept by the host, no script runs.
void linkPair(ScriptingCore* core, cocos2d::Ref* owner, cocos2d::Ref* target, bool link) {
  withMainRealm(core, [&](JSContext* cx, JS::HandleObject) {
    JS::RootedObject ownerObj(cx, jsb_find_jsobject_of_native(owner));
    JS::RootedObject targetObj(cx, jsb_find_jsobject_of_native(target));
    if (!ownerObj || !targetObj) return;
    JS::RootedValue ownerValue(cx, JS::ObjectValue(*ownerObj)), targetValue(cx, JS::ObjectValue(*targetObj));
    if (link) jsb_native_refs_add_reported(ownerValue, targetValue);
    else jsb_native_refs_remove_reported(ownerValue, targetValue);
  });
}

// The same with jsb._root as owner (made when missing).
void linkToRoot(ScriptingCore* core, cocos2d::Ref* target, bool link) {
  withMainRealm(core, [&](JSContext* cx, JS::HandleObject) {
    JS::RootedObject targetObj(cx, jsb_find_jsobject_of_native(target));
    if (!targetObj) return;
    JS::RootedValue targetValue(cx, JS::ObjectValue(*targetObj));
    if (link) jsb_register_root_ref(targetValue);
    else jsb_unregister_root_ref(targetValue);
  });
}

}  // namespace

void ScriptingCore::linkNativeRef(cocos2d::Ref* owner, cocos2d::Ref* target) {
  // A node without a script object taking a part that has one (a scroll
  // view's inner container, a list view's item): it gets one, kept by its
  // holders' script objects, so that it keeps the part's as any parent does.
  auto* node = dynamic_cast<cocos2d::Node*>(owner);
  if (node && target && !jsb_find_jsobject_of_native(node) && jsb_find_jsobject_of_native(target)) {
    withMainRealm(this, [&](JSContext* cx, JS::HandleObject) { jsb_wrap_native<cocos2d::Node>(cx, node); });
    linkToScriptHolders(node);
  }
  linkPair(this, owner, target, true);
}

void ScriptingCore::unlinkNativeRef(cocos2d::Ref* owner, cocos2d::Ref* target) {
  linkPair(this, owner, target, false);
}

void ScriptingCore::linkToScriptHolders(cocos2d::Ref* target) {
  withMainRealm(this, [&](JSContext* cx, JS::HandleObject) {
    JSObject* obj = jsb_find_jsobject_of_native(target);
    if (!obj) return;
    JS::RootedValue targetValue(cx, JS::ObjectValue(*obj));
    jsb_link_to_script_holders(targetValue);
  });
}

void ScriptingCore::partHeld(cocos2d::Ref* holder, cocos2d::Ref* part) {
  if (_cx && jsb_link_held_part_at_once(holder, part, true)) return;
  withMainRealm(this, [&](JSContext*, JS::HandleObject) { jsb_link_held_part(holder, part, true); });
}

// Also while a collection runs: what the host noted of the pair goes.
void ScriptingCore::partLetGo(cocos2d::Ref* holder, cocos2d::Ref* part) {
  if (_cx && jsb_link_held_part_at_once(holder, part, false)) return;
  if (!_cx || !getGlobalObject() || JS::RuntimeHeapIsBusy()) {
    jsb_link_held_part(holder, part, false);
    return;
  }
  withMainRealm(this, [&](JSContext*, JS::HandleObject) { jsb_link_held_part(holder, part, false); });
}

void ScriptingCore::linkNativeRefToRoot(cocos2d::Ref* target) { linkToRoot(this, target, true); }

void ScriptingCore::unlinkNativeRefFromRoot(cocos2d::Ref* target) {
  linkToRoot(this, target, false);
}

void ScriptingCore::unlinkChildRefsRecursively(cocos2d::Node* node) {
  if (!node) return;
  // A copy: a script handler may change the child list.
  cocos2d::Vector<cocos2d::Node*> children = node->getChildren();
  for (cocos2d::Node* child : children) {
    unlinkNativeRef(node, child);
    unlinkChildRefsRecursively(child);
  }
}

void ScriptingCore::unlinkAllNativeRefsOf(cocos2d::Ref* owner) {
  withMainRealm(this, [&](JSContext* cx, JS::HandleObject) {
    JS::RootedObject ownerObj(cx, jsb_find_jsobject_of_native(owner));
    if (!ownerObj) return;
    JS::RootedValue ownerValue(cx, JS::ObjectValue(*ownerObj));
    jsb_native_refs_clear_reported(ownerValue);
  });
}

void ScriptingCore::componentHeld(cocos2d::Component* component, bool held) {
  jsb_component_roots_hold(component, held);
}

// --- wrappers, configuration, roots -------------------------------------------------

void ScriptingCore::dropRefWrapper(cocos2d::Ref* obj) {
  ProxyRecord* record = jsb_find_proxy_by_native(obj);
  if (!record) return;
  jsb_unroot_proxy(record);
  jsb_unlink_proxy(record);
}

bool ScriptingCore::forwardConfig(cocos2d::ConfigType type, const std::string& str) {
  JSContext* cx = _cx;
  if (!cx || !getGlobalObject() || JS::RuntimeHeapIsBusy()) return false;
  JS::RootedObject global(cx, getGlobalObject());
  JSAutoRealm realm(cx, global);
  JS::RootedValueArray<2> args(cx);
  args[0].setInt32(static_cast<int32_t>(type));
  JSString* text = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(str.data(), str.size()));
  if (text) {
    args[1].setString(text);
  } else {
    JS_ClearPendingException(cx);  // text that is not UTF-8 crosses as null
    args[1].setNull();
  }
  JS::RootedValue globalValue(cx, JS::ObjectValue(*global));
  return callOwnerMethod(globalValue, "__onParseConfig", args);
}

bool ScriptingCore::addRefRoot(cocos2d::Ref* obj) {
  ProxyRecord* record = jsb_find_proxy_by_native(obj);
  if (!record) return false;
  jsb_root_proxy(record);
  obj->_rooted = true;
  return true;
}

void ScriptingCore::removeRefRoot(cocos2d::Ref* obj) {
  ProxyRecord* record = jsb_find_proxy_by_native(obj);
  if (!record) return;
  jsb_unroot_proxy(record);
  obj->_rooted = false;
}
