#include "jsb_event_listeners.h"

#include "ScriptingCore.h"
#include "jsb_generated_support.h"
#include "jsb_templates.h"

using namespace cocos2d;

// --- relays ----------------------------------------------------------------------------

bool jsb_listener_forward_touch_began(EventListener* listener, Touch* touch, Event* event) {
  ScriptingCore* core = ScriptingCore::shared();
  JSContext* cx = core->getGlobalContext();
  if (!cx) return false;
  JS::RootedValue result(cx);
  bool ok = core->forwardTouch(listener, ScriptingCore::kTouchBegan, touch, event, &result);
  return ok && result.isBoolean() && result.toBoolean();
}

void jsb_listener_forward_touch_moved(EventListener* listener, Touch* touch, Event* event) {
  ScriptingCore::shared()->forwardTouchNoResult(listener, ScriptingCore::kTouchMoved, touch, event);
}

void jsb_listener_forward_touch_ended(EventListener* listener, Touch* touch, Event* event) {
  ScriptingCore::shared()->forwardTouchNoResult(listener, ScriptingCore::kTouchEnded, touch, event);
}

void jsb_listener_forward_touch_cancelled(EventListener* listener, Touch* touch, Event* event) {
  ScriptingCore::shared()->forwardTouchNoResult(listener, ScriptingCore::kTouchCancelled, touch, event);
}

void jsb_listener_forward_touches_began(EventListener* listener, const std::vector<Touch*>& touches, Event* event) {
  ScriptingCore::shared()->forwardTouchesNoResult(listener, ScriptingCore::kTouchBegan, touches, event);
}

void jsb_listener_forward_touches_moved(EventListener* listener, const std::vector<Touch*>& touches, Event* event) {
  ScriptingCore::shared()->forwardTouchesNoResult(listener, ScriptingCore::kTouchMoved, touches, event);
}

void jsb_listener_forward_touches_ended(EventListener* listener, const std::vector<Touch*>& touches, Event* event) {
  ScriptingCore::shared()->forwardTouchesNoResult(listener, ScriptingCore::kTouchEnded, touches, event);
}

void jsb_listener_forward_touches_cancelled(EventListener* listener, const std::vector<Touch*>& touches,
                                            Event* event) {
  ScriptingCore::shared()->forwardTouchesNoResult(listener, ScriptingCore::kTouchCancelled, touches, event);
}

void jsb_listener_forward_mouse_down(EventListener* listener, EventMouse* event) {
  ScriptingCore::shared()->forwardMouseNoResult(listener, ScriptingCore::kMouseDown, event);
}

void jsb_listener_forward_mouse_up(EventListener* listener, EventMouse* event) {
  ScriptingCore::shared()->forwardMouseNoResult(listener, ScriptingCore::kMouseUp, event);
}

void jsb_listener_forward_mouse_move(EventListener* listener, EventMouse* event) {
  ScriptingCore::shared()->forwardMouseNoResult(listener, ScriptingCore::kMouseMove, event);
}

void jsb_listener_forward_mouse_scroll(EventListener* listener, EventMouse* event) {
  ScriptingCore::shared()->forwardMouseNoResult(listener, ScriptingCore::kMouseScroll, event);
}

void jsb_listener_forward_key_pressed(EventListener* listener, EventKeyboard::KeyCode code, Event* event) {
  ScriptingCore::shared()->forwardKeyboard(listener, static_cast<int>(code), true, event);
}

void jsb_listener_forward_key_released(EventListener* listener, EventKeyboard::KeyCode code, Event* event) {
  ScriptingCore::shared()->forwardKeyboard(listener, static_cast<int>(code), false, event);
}

void jsb_listener_forward_focus_changed(EventListener* listener, ui::Widget* losing, ui::Widget* gaining) {
  ScriptingCore::shared()->forwardFocus(listener, losing, gaining);
}

// --- factories ---------------------------------------------------------------------------

namespace {

// True, after the count message, when arguments were given.
bool refuseArguments(JSContext* cx, unsigned argc) {
  if (argc == 0) return false;
  jsb_gen_argc_plain(cx, argc, 0);
  return true;
}

template <class T>
bool giveListener(JSContext* cx, const JS::CallArgs& args, T* listener) {
  args.rval().set(jsb_wrap_native_value<T>(cx, listener));
  return true;
}

}  // namespace

bool jsb_manual_EventListenerTouchOneByOne_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (refuseArguments(cx, argc)) return false;
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [listener](Touch* t, Event* e) { return jsb_listener_forward_touch_began(listener, t, e); };
  listener->onTouchMoved = [listener](Touch* t, Event* e) { jsb_listener_forward_touch_moved(listener, t, e); };
  listener->onTouchEnded = [listener](Touch* t, Event* e) { jsb_listener_forward_touch_ended(listener, t, e); };
  listener->onTouchCancelled = [listener](Touch* t, Event* e) {
    jsb_listener_forward_touch_cancelled(listener, t, e);
  };
  return giveListener(cx, args, listener);
}

bool jsb_manual_EventListenerTouchAllAtOnce_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (refuseArguments(cx, argc)) return false;
  auto* listener = EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [listener](const std::vector<Touch*>& t, Event* e) {
    jsb_listener_forward_touches_began(listener, t, e);
  };
  listener->onTouchesMoved = [listener](const std::vector<Touch*>& t, Event* e) {
    jsb_listener_forward_touches_moved(listener, t, e);
  };
  listener->onTouchesEnded = [listener](const std::vector<Touch*>& t, Event* e) {
    jsb_listener_forward_touches_ended(listener, t, e);
  };
  listener->onTouchesCancelled = [listener](const std::vector<Touch*>& t, Event* e) {
    jsb_listener_forward_touches_cancelled(listener, t, e);
  };
  return giveListener(cx, args, listener);
}

bool jsb_manual_EventListenerMouse_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (refuseArguments(cx, argc)) return false;
  auto* listener = EventListenerMouse::create();
  listener->onMouseDown = [listener](EventMouse* e) { jsb_listener_forward_mouse_down(listener, e); };
  listener->onMouseUp = [listener](EventMouse* e) { jsb_listener_forward_mouse_up(listener, e); };
  listener->onMouseMove = [listener](EventMouse* e) { jsb_listener_forward_mouse_move(listener, e); };
  listener->onMouseScroll = [listener](EventMouse* e) { jsb_listener_forward_mouse_scroll(listener, e); };
  return giveListener(cx, args, listener);
}

bool jsb_manual_EventListenerKeyboard_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (refuseArguments(cx, argc)) return false;
  auto* listener = EventListenerKeyboard::create();
  listener->onKeyPressed = [listener](EventKeyboard::KeyCode code, Event* e) {
    jsb_listener_forward_key_pressed(listener, code, e);
  };
  listener->onKeyReleased = [listener](EventKeyboard::KeyCode code, Event* e) {
    jsb_listener_forward_key_released(listener, code, e);
  };
  return giveListener(cx, args, listener);
}

bool jsb_manual_EventListenerFocus_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (refuseArguments(cx, argc)) return false;
  auto* listener = EventListenerFocus::create();
  listener->onFocusChanged = [listener](ui::Widget* losing, ui::Widget* gaining) {
    jsb_listener_forward_focus_changed(listener, losing, gaining);
  };
  return giveListener(cx, args, listener);
}
