#pragma once
// Relays of the scene-graph bindings: the engine callbacks that the
// generated natives of cc.Node's four lifecycle-callback setters, of
// enumerateChildren and of cc.TextureCache's addImageAsync make from a
// script function.
//
// Each maker returns an empty callback for anything but a function. A relay
// owns its function through a shared JSFunctionWrapper (this-object and
// owner: the native's `this`, the node's script object); when the engine
// calls it, it enters the main global's realm, calls the function and
// reports and clears a failure.
#include <jsapi.h>

#include <functional>

namespace cocos2d {
class Node;
class Texture2D;
}

std::function<void()> js_cocos2dx_Node_setOnEnterCallback_relay(JSContext* cx, JS::HandleObject owner,
                                                                JS::HandleValue fn);
std::function<void()> js_cocos2dx_Node_setOnExitCallback_relay(JSContext* cx, JS::HandleObject owner,
                                                               JS::HandleValue fn);
std::function<void()> js_cocos2dx_Node_setonEnterTransitionDidFinishCallback_relay(JSContext* cx,
                                                                                   JS::HandleObject owner,
                                                                                   JS::HandleValue fn);
std::function<void()> js_cocos2dx_Node_setonExitTransitionDidStartCallback_relay(JSContext* cx,
                                                                                 JS::HandleObject owner,
                                                                                 JS::HandleValue fn);
// Called with the visited child's script object (or null); its result is
// the function's result under the script ToBoolean rules, false when the
// call failed.
std::function<bool(cocos2d::Node*)> js_cocos2dx_Node_enumerateChildren_relay(JSContext* cx, JS::HandleObject owner,
                                                                            JS::HandleValue fn);
// Called with the loaded texture's script object, or null when the load
// failed; `this` is the cache's script object.
std::function<void(cocos2d::Texture2D*)> js_cocos2dx_TextureCache_addImageAsync_relay(JSContext* cx,
                                                                                     JS::HandleObject owner,
                                                                                     JS::HandleValue fn);
