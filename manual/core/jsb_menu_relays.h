#pragma once
// Relays of the menu-item bindings: the engine callback (void(Ref*)) that
// the generated natives taking a menu callback make from a script function.
//
// Each maker returns an empty callback for anything but a function. The
// relay owns its function through a shared JSFunctionWrapper whose
// this-object and owner are the native's `this` (the item's script object);
// the engine calls it with the sender, which reaches script as its script
// object (or null).
#include <jsapi.h>

#include <functional>

namespace cocos2d {
class Ref;
}

using JsbMenuRelay = std::function<void(cocos2d::Ref*)>;

JsbMenuRelay js_cocos2dx_MenuItem_initWithCallback_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn);
JsbMenuRelay js_cocos2dx_MenuItem_setCallback_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn);
JsbMenuRelay js_cocos2dx_MenuItemLabel_initWithLabel_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn);
JsbMenuRelay js_cocos2dx_MenuItemAtlasFont_initWithString_relay(JSContext* cx, JS::HandleObject owner,
                                                                 JS::HandleValue fn);
JsbMenuRelay js_cocos2dx_MenuItemFont_initWithString_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn);
JsbMenuRelay js_cocos2dx_MenuItemSprite_initWithNormalSprite_relay(JSContext* cx, JS::HandleObject owner,
                                                                    JS::HandleValue fn);
JsbMenuRelay js_cocos2dx_MenuItemImage_initWithNormalImage_relay(JSContext* cx, JS::HandleObject owner,
                                                                  JS::HandleValue fn);
