#pragma once
// Event-listener factories: the static `create` of cc.EventListenerTouchOneByOne,
// cc.EventListenerTouchAllAtOnce, cc.EventListenerMouse, cc.EventListenerKeyboard
// and cc.EventListenerFocus. Each makes the engine listener and fills its
// callbacks with relays that hand the input to the script host's forwarders,
// which call the handler methods ("onTouchBegan", "onMouseDown",
// "_onKeyPressed", "onFocusChanged" and their kin) of the listener's own
// script object. The relays hold the listener's pointer only (no reference,
// no script value).
//
// `clone` (every listener class) makes the copy's callbacks its own: the
// engine's copy shares the original's callbacks, so a copy that outlived its
// original would call a function kept with a collected object (or forward
// to a freed listener). A callback given as a function is kept with the
// copy's script object; a copy of a listener of the factories above calls
// the handlers of its own script object, which gets the original's own ones.
//
// Also the registration of the hand-written event natives.
#include <jsapi.h>

#include <vector>

#include "base/CCEventListener.h"

// --- relays (one per callback member) -------------------------------------------
// Claims the touch only when the handler ran and returned the boolean true.
bool jsb_listener_forward_touch_began(cocos2d::EventListener* listener, cocos2d::Touch* touch,
                                      cocos2d::Event* event);
void jsb_listener_forward_touch_moved(cocos2d::EventListener* listener, cocos2d::Touch* touch,
                                      cocos2d::Event* event);
void jsb_listener_forward_touch_ended(cocos2d::EventListener* listener, cocos2d::Touch* touch,
                                      cocos2d::Event* event);
void jsb_listener_forward_touch_cancelled(cocos2d::EventListener* listener, cocos2d::Touch* touch,
                                          cocos2d::Event* event);
void jsb_listener_forward_touches_began(cocos2d::EventListener* listener, const std::vector<cocos2d::Touch*>& touches,
                                        cocos2d::Event* event);
void jsb_listener_forward_touches_moved(cocos2d::EventListener* listener, const std::vector<cocos2d::Touch*>& touches,
                                        cocos2d::Event* event);
void jsb_listener_forward_touches_ended(cocos2d::EventListener* listener, const std::vector<cocos2d::Touch*>& touches,
                                        cocos2d::Event* event);
void jsb_listener_forward_touches_cancelled(cocos2d::EventListener* listener,
                                            const std::vector<cocos2d::Touch*>& touches, cocos2d::Event* event);
void jsb_listener_forward_mouse_down(cocos2d::EventListener* listener, cocos2d::EventMouse* event);
void jsb_listener_forward_mouse_up(cocos2d::EventListener* listener, cocos2d::EventMouse* event);
void jsb_listener_forward_mouse_move(cocos2d::EventListener* listener, cocos2d::EventMouse* event);
void jsb_listener_forward_mouse_scroll(cocos2d::EventListener* listener, cocos2d::EventMouse* event);
void jsb_listener_forward_key_pressed(cocos2d::EventListener* listener, cocos2d::EventKeyboard::KeyCode code,
                                      cocos2d::Event* event);
void jsb_listener_forward_key_released(cocos2d::EventListener* listener, cocos2d::EventKeyboard::KeyCode code,
                                       cocos2d::Event* event);
void jsb_listener_forward_focus_changed(cocos2d::EventListener* listener, cocos2d::ui::Widget* losing,
                                        cocos2d::ui::Widget* gaining);

// --- the factories (declared count 0; any argument is refused) ------------------
bool jsb_manual_EventListenerTouchOneByOne_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_EventListenerTouchAllAtOnce_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_EventListenerMouse_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_EventListenerKeyboard_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_EventListenerFocus_create(JSContext* cx, unsigned argc, JS::Value* vp);

bool js_cocos2dx_EventListener_clone(JSContext* cx, unsigned argc, JS::Value* vp);

// --- hand-written event natives (jsb_event_natives.cpp) ------------------------
bool js_cocos2dx_EventKeyboard_constructor(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_EventTouch_getTouches(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_EventTouch_setTouches(JSContext* cx, unsigned argc, JS::Value* vp);

// Defines `cc.EventKeyboard` on `cc` (parent: the cc.Event prototype).
void jsb_define_class_cc_EventKeyboard(JSContext* cx, JS::HandleObject cc);

