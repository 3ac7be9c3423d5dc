#include "jsb_node_relays.h"

#include <memory>

#include "2d/CCNode.h"
#include "renderer/CCTexture2D.h"
#include "ScriptingCore.h"
#include "jsb_function_wrapper.h"
#include "jsb_templates.h"

namespace {

using WrapperPtr = std::shared_ptr<JSFunctionWrapper>;

WrapperPtr makeWrapper(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  if (!cx || JS_TypeOfValue(cx, fn) != JSTYPE_FUNCTION) return nullptr;
  JS::RootedValue ownerValue(cx, owner ? JS::ObjectValue(*owner) : JS::NullValue());
  return std::make_shared<JSFunctionWrapper>(cx, owner, fn, ownerValue);
}

// One relay call: in the main global's realm, `fill` converts the engine's
// arguments; a failed call is reported and cleared. Whether the call
// succeeded, with its result in `rval`.
template <size_t N, class Fill>
bool invoke(JSFunctionWrapper& wrapper, Fill fill, bool* truthy) {
  JSContext* cx = wrapper.context();
  ScriptingCore* core = ScriptingCore::shared();
  if (!cx || cx != core->getGlobalContext() || !core->getGlobalObject() || JS::RuntimeHeapIsBusy()) return false;
  JS::RootedObject global(cx, core->getGlobalObject());
  JSAutoRealm realm(cx, global);
  JS::RootedValueArray<N> argv(cx);
  fill(cx, argv);
  JS::RootedValue rval(cx);
  if (!wrapper.callWithThis(argv, &rval)) {
    ScriptingCore::reportPendingException(cx);
    return false;
  }
  if (truthy) *truthy = JS::ToBoolean(rval);
  return true;
}

std::function<void()> lifecycleRelay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  WrapperPtr wrapper = makeWrapper(cx, owner, fn);
  if (!wrapper) return {};
  return [wrapper]() { invoke<0>(*wrapper, [](JSContext*, JS::RootedValueArray<0>&) {}, nullptr); };
}

}  // namespace

std::function<void()> js_cocos2dx_Node_setOnEnterCallback_relay(JSContext* cx, JS::HandleObject owner,
                                                                JS::HandleValue fn) {
  return lifecycleRelay(cx, owner, fn);
}

std::function<void()> js_cocos2dx_Node_setOnExitCallback_relay(JSContext* cx, JS::HandleObject owner,
                                                               JS::HandleValue fn) {
  return lifecycleRelay(cx, owner, fn);
}

std::function<void()> js_cocos2dx_Node_setonEnterTransitionDidFinishCallback_relay(JSContext* cx,
                                                                                   JS::HandleObject owner,
                                                                                   JS::HandleValue fn) {
  return lifecycleRelay(cx, owner, fn);
}

std::function<void()> js_cocos2dx_Node_setonExitTransitionDidStartCallback_relay(JSContext* cx,
                                                                                 JS::HandleObject owner,
                                                                                 JS::HandleValue fn) {
  return lifecycleRelay(cx, owner, fn);
}

std::function<bool(cocos2d::Node*)> js_cocos2dx_Node_enumerateChildren_relay(JSContext* cx, JS::HandleObject owner,
                                                                            JS::HandleValue fn) {
  WrapperPtr wrapper = makeWrapper(cx, owner, fn);
  if (!wrapper) return {};
  return [wrapper](cocos2d::Node* child) {
    bool truthy = false;
    bool ok = invoke<1>(
        *wrapper,
        [child](JSContext* cx, JS::RootedValueArray<1>& argv) {
          argv[0].set(jsb_wrap_native_value<cocos2d::Node>(cx, child));
        },
        &truthy);
    return ok && truthy;
  };
}

std::function<void(cocos2d::Texture2D*)> js_cocos2dx_TextureCache_addImageAsync_relay(JSContext* cx,
                                                                                     JS::HandleObject owner,
                                                                                     JS::HandleValue fn) {
  WrapperPtr wrapper = makeWrapper(cx, owner, fn);
  if (!wrapper) return {};
  return [wrapper](cocos2d::Texture2D* texture) {
    invoke<1>(
        *wrapper,
        [texture](JSContext* cx, JS::RootedValueArray<1>& argv) {
          argv[0].set(jsb_wrap_native_value<cocos2d::Texture2D>(cx, texture));
        },
        nullptr);
  };
}
