#pragma once
// Relays of the action bindings: the engine callbacks that cc.ActionFloat's
// natives make from a script function.
//
// The maker returns an empty callback for anything but a function. The
// relay owns its function through a shared JSFunctionWrapper (this-object
// and owner: the native's `this`, the action's own script object); each
// value the engine hands it is passed to the function in the main global's
// realm, and a failed call is reported and cleared (the action goes on).
#include <jsapi.h>

#include <functional>

std::function<void(float)> js_cocos2dx_ActionFloat_initWithDuration_relay(JSContext* cx, JS::HandleObject owner,
                                                                          JS::HandleValue fn);
// The same with a this-object other than the owner.
std::function<void(float)> js_cocos2dx_ActionFloat_create_relay(JSContext* cx, JS::HandleObject thisObject,
                                                                JS::HandleObject owner, JS::HandleValue fn);
