/*
 * Turns a script function into the callback that the engine runs for a menu item. The makers are
 * alike: each passes its arguments to senderRelay, which wraps the function once and captures the
 * wrapper in a lambda. When the engine later calls that lambda, the sender becomes the single
 * script argument.
 */
#include "jsb_menu_relays.h"

#include "base/CCRef.h"
#include "jsb_relay_support.h"
#include "jsb_templates.h"

namespace {

JsbMenuRelay senderRelay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  std::shared_ptr<JSFunctionWrapper> wrapper = jsb_relay_function(cx, owner, fn);
  // The empty callback tests false, and calling it would throw std::bad_function_call.
  if (!wrapper) return {};
  // Capturing the shared pointer by value lets copies of the callback share one wrapper, which
  // lives until the last copy is gone.
  return [wrapper](cocos2d::Ref* sender) {
    jsb_relay_call<1>(*wrapper, [sender](JSContext* cx, JS::RootedValueArray<1>& argv) {
      // The sender is converted at call time, into an already rooted slot.
      argv[0].set(jsb_wrap_native_value<cocos2d::Ref>(cx, sender));
    });
  };
}

}  // namespace

JsbMenuRelay js_cocos2dx_MenuItem_initWithCallback_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  return senderRelay(cx, owner, fn);
}

JsbMenuRelay js_cocos2dx_MenuItem_setCallback_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  return senderRelay(cx, owner, fn);
}

JsbMenuRelay js_cocos2dx_MenuItemLabel_initWithLabel_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  return senderRelay(cx, owner, fn);
}

JsbMenuRelay js_cocos2dx_MenuItemAtlasFont_initWithString_relay(JSContext* cx, JS::HandleObject owner,
                                                                 JS::HandleValue fn) {
  return senderRelay(cx, owner, fn);
}

JsbMenuRelay js_cocos2dx_MenuItemFont_initWithString_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  return senderRelay(cx, owner, fn);
}

JsbMenuRelay js_cocos2dx_MenuItemSprite_initWithNormalSprite_relay(JSContext* cx, JS::HandleObject owner,
                                                                    JS::HandleValue fn) {
  return senderRelay(cx, owner, fn);
}

JsbMenuRelay js_cocos2dx_MenuItemImage_initWithNormalImage_relay(JSContext* cx, JS::HandleObject owner,
                                                                  JS::HandleValue fn) {
  return senderRelay(cx, owner, fn);
}
