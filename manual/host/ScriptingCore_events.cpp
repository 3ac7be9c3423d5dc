// Script events of engine objects: node, component, touch and action events.
//
// The engine reports the life of its objects here; each event becomes a call
// of the matching method of the object's script object, only where the
// script defines it (for nodes and actions: where the script's method is not
// the host's own native of that name). Around the calls the node's (or
// component's) script schedules are resumed after enter, paused after exit
// and cleared before cleanup.
#include <cmath>

#include "2d/CCAction.h"
#include "2d/CCScene.h"
#include "ScriptingCore.h"
#include "base/CCEvent.h"
#include "base/CCTouch.h"
#include "jsb_collector.h"
#include "jsb_method_lookup.h"
#include "jsb_native_guard.h"
#include "jsb_node_natives.h"
#include "jsb_proxy.h"
#include "jsb_schedule_wrapper.h"
#include "jsb_script_entry.h"

// The generated native of cc.Action.prototype.update: an action whose script
// "update" is this very function has not overridden it. (The node natives
// below are hand-written: their tables hold them behind the guard.)
bool js_cocos2dx_Action_update(JSContext* cx, unsigned argc, JS::Value* vp);

namespace {

struct NodeEvent {
  const char* method;
  JSNative hostNative;
};

const NodeEvent kNodeEvents[] = {
    {"onEnter", jsb_guarded<js_cocos2dx_Node_onEnter>},
    {"onExit", jsb_guarded<js_cocos2dx_Node_onExit>},
    {"onEnterTransitionDidFinish", jsb_guarded<js_cocos2dx_Node_onEnterTransitionDidFinish>},
    {"onExitTransitionDidStart", jsb_guarded<js_cocos2dx_Node_onExitTransitionDidStart>},
    {"cleanup", jsb_guarded<js_cocos2dx_Node_cleanup>},
};

const char* const kComponentMethods[] = {"onEnter", "onExit", "onAdd", "onRemove", "update"};

void reportAndClear(JSContext* cx) {
  if (JS_IsExceptionPending(cx)) ScriptingCore::reportPendingException(cx);
}

// The object's method `name` when it is a function, else null. A value that
// is not a function counts as no method.
bool readMethod(JSContext* cx, JS::HandleObject obj, const char* name, JS::MutableHandleValue out) {
  JSAutoRealm realm(cx, obj);
  if (!JS_GetProperty(cx, obj, name, out)) {
    reportAndClear(cx);
    return false;
  }
  return out.isObject() && JS::IsCallable(&out.toObject());
}

// Whether the object's `name` is a function other than the host's native
// (given in `method`).
bool isOverriddenInScript(JSContext* cx, JS::HandleObject obj, const char* name, JSNative native,
                          JS::MutableHandleValue method) {
  if (!readMethod(cx, obj, name, method)) return false;
  return !(native && JS_IsNativeFunction(&method.toObject(), native));
}

// Calls the handler `method` (obj's `name`) on obj with (arg); 1 when the
// call succeeded. A failure is reported and cleared: an exception (a
// handler deep in a tree that used up the script stack has "too much
// recursion" pending) or a script stopped without one.
int callHandler(JSContext* cx, JS::HandleObject obj, JS::HandleValue method, const char* name,
                JS::HandleValue arg) {
  JSAutoRealm realm(cx, obj);
  JS::RootedValue argv(cx, arg);
  JS::RootedValue rval(cx);
  if (jsb_call_script(cx, obj, method, JS::HandleValueArray(argv), &rval)) return 1;
  ScriptingCore::reportFailedCall(cx, name);
  return 0;
}

int forwardNodeEvent(JSContext* cx, void* data) {
  auto* event = static_cast<cocos2d::BasicScriptData*>(data);
  if (!event || !event->nativeObject || !event->value) return 0;
  int code = *static_cast<int*>(event->value);
  if (code < cocos2d::kNodeOnEnter || code > cocos2d::kNodeOnCleanup) return 0;
  JSObject* found = jsb_find_jsobject_of_native(event->nativeObject);
  if (!found) return 0;
  JS::RootedObject obj(cx, found);
  const NodeEvent& kind = kNodeEvents[code];

  if (code == cocos2d::kNodeOnCleanup) {
    JSScheduleWrapper::clearSchedulesOf(obj);
    // A scene is cleaned up when it leaves the stage for good: its tree is
    // garbage once script lets go of it.
    auto* node = static_cast<cocos2d::Node*>(event->nativeObject);
    if (dynamic_cast<cocos2d::Scene*>(node)) jsb_collector_scene_left(node);
  }
  int result = 0;
  JS::RootedValue method(cx);
  if (isOverriddenInScript(cx, obj, kind.method, kind.hostNative, &method)) {
    JS::RootedValue one(cx, JS::Int32Value(1));
    result = callHandler(cx, obj, method, kind.method, one);
  }
  if (code == cocos2d::kNodeOnEnter) JSScheduleWrapper::resumeSchedulesOf(obj);
  if (code == cocos2d::kNodeOnExit) JSScheduleWrapper::pauseSchedulesOf(obj);
  return result;
}

int forwardComponentEvent(JSContext* cx, void* data) {
  auto* event = static_cast<cocos2d::BasicScriptData*>(data);
  if (!event || !event->nativeObject || !event->value) return 0;
  int code = *static_cast<int*>(event->value);
  if (code < cocos2d::kComponentOnEnter || code > cocos2d::kComponentOnUpdate) return 0;
  JSObject* found = jsb_find_jsobject_of_native(event->nativeObject);
  if (!found) return 0;
  JS::RootedObject obj(cx, found);
  const char* method = kComponentMethods[code];

  int result = 0;
  JS::RootedValue value(cx);
  if (readMethod(cx, obj, method, &value)) {
    JS::RootedValue one(cx, JS::Int32Value(1));
    result = callHandler(cx, obj, value, method, one);
  }
  // The schedules of a component's script object go through the
  // schedulers that made them.
  if (code == cocos2d::kComponentOnEnter) JSScheduleWrapper::resumeSchedulesOf(obj);
  if (code == cocos2d::kComponentOnExit) JSScheduleWrapper::pauseSchedulesOf(obj);
  return result;
}

const char kUpdate[] = "update";

// Where the "update" of running actions comes from, by their shapes.
JsbMethodLookup g_actionUpdate;

// Whether an action's "update" is a script function (not the host's native).
// The answer for the last function asked is kept until the next collection:
// whether an object is callable and which native a function runs never
// change, and only a collection can give its address to another object.
bool overridesUpdate(const JS::Value& method) {
  if (!method.isObject()) return false;
  static JSObject* lastFunction = nullptr;
  static uint64_t lastCollections = 0;
  static bool lastAnswer = false;
  JSObject* fn = &method.toObject();
  if (fn == lastFunction && lastCollections == jsb_collection_count()) return lastAnswer;
  bool answer = JS::IsCallable(fn) && !JS_IsNativeFunction(fn, js_cocos2dx_Action_update);
  lastFunction = fn;
  lastCollections = jsb_collection_count();
  lastAnswer = answer;
  return answer;
}

// `obj` is the action's script object (the caller entered its realm). Every
// running action made by script asks each frame: its "update" is read by a
// key pinned once, not by name, through the remembered prototype chains.
int forwardActionEvent(JSContext* cx, JS::HandleObject obj, float dt) {
  JS::RootedValue method(cx);
  {
    JS::PropertyKey id = ScriptingCore::handlerKey(cx, kUpdate);
    if (id.isVoid()) return 0;
    JS::HandleId key = JS::HandleId::fromMarkedLocation(&id);
    if (!g_actionUpdate.get(cx, obj, key, &method)) {
      reportAndClear(cx);
      return 0;
    }
    if (!overridesUpdate(method)) return 0;
  }
  JS::RootedValue elapsed(cx, std::isnan(dt) ? JS::NaNValue() : JS::DoubleValue(dt));
  return callHandler(cx, obj, method, kUpdate, elapsed);
}

}  // namespace

int ScriptingCore::dispatchObjectEvent(cocos2d::ScriptEvent* event) {
  JSContext* cx = _cx;
  if (!cx || !_global || JS::RuntimeHeapIsBusy()) return 0;
  // Every running action asks each frame: one without a script object, or
  // whose remembered "update" is the host's own, is answered before entering
  // a realm; the others in their object's realm.
  if (event->type == cocos2d::kScriptActionEvent) {
    auto* data = static_cast<cocos2d::ActionObjectScriptData*>(event->data);
    if (!data || !data->nativeObject || !data->eventType || !data->param) return 0;
    if (*data->eventType != cocos2d::kActionUpdate) return 0;
    // The engine sends action events for a live action (being stepped).
    ProxyRecord* record = jsb_find_proxy_by_ref(static_cast<cocos2d::Action*>(data->nativeObject));
    if (!record) return 0;
    // Most actions do not override "update": what is remembered for their
    // shapes answers without entering a realm or reading a property.
    JS::Value method;
    if (g_actionUpdate.peek(record->obj.unbarrieredGet(), &method) && !overridesUpdate(method)) return 0;
    JS::RootedObject action(cx, record->obj.get());
    JSAutoRealm realm(cx, action);
    return forwardActionEvent(cx, action, *static_cast<float*>(data->param));
  }
  JS::RootedObject global(cx, *_global);
  JSAutoRealm realm(cx, global);
  switch (event->type) {
    case cocos2d::kNodeEvent:
      return forwardNodeEvent(cx, event->data);
    case cocos2d::kComponentEvent:
      return forwardComponentEvent(cx, event->data);
    case cocos2d::kTouchEvent: {
      auto* data = static_cast<cocos2d::TouchScriptData*>(event->data);
      if (!data || !data->nativeObject) return 0;
      return forwardTouchNoResult(data->nativeObject, data->actionType, static_cast<cocos2d::Touch*>(data->touch),
                                  static_cast<cocos2d::Event*>(data->event))
                 ? 1
                 : 0;
    }
    case cocos2d::kTouchesEvent: {
      auto* data = static_cast<cocos2d::TouchesScriptData*>(event->data);
      if (!data || !data->nativeObject || !data->touches) return 0;
      const auto& touches = *static_cast<const std::vector<cocos2d::Touch*>*>(data->touches);
      return forwardTouchesNoResult(data->nativeObject, data->actionType, touches,
                                    static_cast<cocos2d::Event*>(data->event))
                 ? 1
                 : 0;
    }
    default:
      return 0;
  }
}
