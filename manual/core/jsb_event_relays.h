#pragma once
// Relays of the event bindings: the engine callbacks that the generated
// natives of cc.EventDispatcher.addCustomListener, cc.EventListenerCustom.create
// and cc.EventListenerAcceleration.create / init make from a script function.
//
// Each maker returns an empty callback for anything but a function. A relay
// owns its function through a shared JSFunctionWrapper (this-object and owner:
// the native's `this`); when the engine calls it, it enters the main
// global's realm, converts the engine's arguments (the event through its
// script object, the acceleration as a fresh {x, y, z, timestamp} record),
// calls the function and reports and clears a failure.
#include <jsapi.h>

#include <functional>

#include "base/CCEvent.h"

std::function<void(cocos2d::EventCustom*)> js_cocos2dx_EventDispatcher_addCustomEventListener_relay(
    JSContext* cx, JS::HandleObject owner, JS::HandleValue fn);
std::function<void(cocos2d::EventCustom*)> js_cocos2dx_EventListenerCustom_create_relay(JSContext* cx,
                                                                                        JS::HandleObject owner,
                                                                                        JS::HandleValue fn);
std::function<void(cocos2d::Acceleration*, cocos2d::Event*)> js_cocos2dx_EventListenerAcceleration_create_relay(
    JSContext* cx, JS::HandleObject owner, JS::HandleValue fn);
std::function<void(cocos2d::Acceleration*, cocos2d::Event*)> js_cocos2dx_EventListenerAcceleration_init_relay(
    JSContext* cx, JS::HandleObject owner, JS::HandleValue fn);
