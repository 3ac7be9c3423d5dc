/*
 * Turns script functions into std::function callbacks that engine code can store and call later.
 * The four lifecycle makers share one helper, since their callbacks take no argument and return
 * nothing, while the child-enumeration maker passes one wrapped node and returns a bool. Both
 * paths build a shared wrapper first, and each later call goes through it.
 */
#include "jsb_node_relays.h"

#include <memory>

#include "2d/CCNode.h"
#include "ScriptingCore.h"
#include "jsb_function_wrapper.h"
#include "jsb_relay_support.h"
#include "jsb_templates.h"

namespace {

std::function<void()> lifecycleRelay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  std::shared_ptr<JSFunctionWrapper> wrapper = jsb_relay_function(cx, owner, fn);
  if (!wrapper) return {};
  // Captures only the wrapper: cx, owner and fn belong to the native's call and must not be kept.
  // Copies of the std::function share that one wrapper.
  return [wrapper]() { jsb_relay_call<0>(*wrapper, [](JSContext*, JS::RootedValueArray<0>&) {}); };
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
  std::shared_ptr<JSFunctionWrapper> wrapper = jsb_relay_function(cx, owner, fn);
  if (!wrapper) return {};
  // The engine stops enumerating once this returns true, so a handler returning 1 ends the walk
  // and one returning undefined lets it go on.
  return [wrapper](cocos2d::Node* child) {
    bool truthy = false;
    bool ok = jsb_relay_call<1>(
        *wrapper,
        [child](JSContext* cx, JS::RootedValueArray<1>& argv) {
          argv[0].set(jsb_wrap_native_value<cocos2d::Node>(cx, child));
        },
        &truthy);
    // A failed call counts as false, so enumeration continues with the next child.
    return ok && truthy;
  };
}
