// Hand-written event natives: the class cc.EventKeyboard and the touch list
// of cc.EventTouch (the rows of auto/cocos2dx_manual.bind define them).
#include <js/Array.h>

#include <new>

#include "ScriptingCore.h"
#include "base/CCEventDispatcher.h"
#include "base/CCTouch.h"
#include "cocos2d_specifics.h"
#include "js_manual_conversions.h"
#include "jsb_class.h"
#include "jsb_event_listeners.h"
#include "jsb_report.h"
#include "jsb_templates.h"
#include "jsb_touch_delegate.h"

using namespace cocos2d;

namespace {

// The native of `this` as T (checked against its class), or null.
template <class T>
T* nativeThis(const JS::CallArgs& args) {
  if (!args.thisv().isObject()) return nullptr;
  ProxyRecord* record = jsb_find_proxy_by_jsobject(&args.thisv().toObject());
  return record && record->ref() ? dynamic_cast<T*>(record->ref()) : nullptr;
}

bool trueGetter(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setBoolean(true);
  return true;
}

JsbPrototypeGlobal jsb_proto_cc_EventKeyboard;

JSObject* prototypeOf(const char* typeName) {
  NativeTypeRecord* record = jsb_find_type_record_by_name(typeName);
  return record && record->prototype.initialized() ? record->prototype.get() : nullptr;
}

}  // namespace

// --- cc.EventKeyboard ---------------------------------------------------------------

bool js_cocos2dx_EventKeyboard_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  ScriptingCore* core = ScriptingCore::shared();
  // The key comes from the script's own parseKeyCode, given every argument.
  JS::RootedValue result(cx);
  if (JSObject* globalObj = core->getGlobalObject()) {
    JS::RootedValue global(cx, JS::ObjectValue(*globalObj));
    JS::RootedValueVector argv(cx);
    for (unsigned i = 0; i < argc; ++i)
      if (!argv.append(args[i])) return false;
    core->callOwnerMethodForResult(global, "parseKeyCode", argv, &result);
  }
  int32_t keyCode = 0;
  JSB_PRECONDITION2(jsb_read_int32(cx, result, &keyCode), cx, false,
                    "js_cocos2dx_EventKeyboard_constructor : Error processing arguments");
  bool pressed = JS::ToBoolean(args.get(1));
  auto* event = new (std::nothrow) EventKeyboard(static_cast<EventKeyboard::KeyCode>(keyCode), pressed);
  if (!event) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
  JSObject* obj = jsb_new_owning_wrapper(cx, event, jsb_find_type_record<EventKeyboard>(event), "cocos2d::EventKeyboard");
  if (!obj) {
    event->release();
    return false;
  }
  args.rval().setObject(*obj);
  return true;
}

void jsb_define_class_cc_EventKeyboard(JSContext* cx, JS::HandleObject cc) {
  static const JSPropertySpec properties[] = {
      JS_PSG("__nativeObj", trueGetter, JSPROP_ENUMERATE | JSPROP_PERMANENT),
      JS_PS_END,
  };
  static const JSFunctionSpec methods[] = {JS_FS_END};
  JsbClassDef def;
  def.name = "EventKeyboard";
  def.namespacePath = "cc";
  def.constructor = js_cocos2dx_EventKeyboard_constructor;
  def.properties = properties;
  def.methods = methods;
  def.markPrototype = false;
  JS::RootedObject parent(cx, prototypeOf(jsb_native_type_name<Event>()));
  jsb_register_class<EventKeyboard>(cx, cc, def, parent, &jsb_proto_cc_EventKeyboard);
}

// --- cc.EventTouch's touch list ----------------------------------------------------------

bool js_cocos2dx_EventTouch_getTouches(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  EventTouch* cobj = nativeThis<EventTouch>(args);
  JSB_PRECONDITION2(cobj, cx, false, "js_cocos2dx_EventTouch_getTouches : Invalid Native Object");
  if (argc != 0) {
    jsb_report_plain(cx, "js_cocos2dx_EventTouch_getTouches : wrong number of arguments: %d, was expecting %d",
                     static_cast<int>(argc), 0);
    return false;
  }
  JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
  if (!array) return false;
  std::vector<Touch*> touches = cobj->getTouches();
  JS::RootedValue element(cx);
  uint32_t index = 0;
  for (Touch* touch : touches) {
    element = jsb_wrap_native_value<Touch>(cx, touch);
    if (!JS_SetElement(cx, array, index++, element)) {
      JS_ClearPendingException(cx);
      break;
    }
  }
  args.rval().setObject(*array);
  return true;
}

bool js_cocos2dx_EventTouch_setTouches(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  EventTouch* cobj = nativeThis<EventTouch>(args);
  JSB_PRECONDITION2(cobj, cx, false, "js_cocos2dx_EventTouch_setTouches : Invalid Native Object");
  if (argc != 1) {
    jsb_report_plain(cx, "js_cocos2dx_EventTouch_setTouches : wrong number of arguments: %d, was expecting %d",
                     static_cast<int>(argc), 1);
    return false;
  }
  // Anything but an array fails without a message.
  bool isArray = false;
  if (!args[0].isObject() || !JS::IsArrayObject(cx, args[0], &isArray) || !isArray) return false;
  JS::RootedObject array(cx, &args[0].toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length) || length > kJsbMaxSequenceLength) return false;
  std::vector<Touch*> touches;
  JS::RootedValue element(cx);
  for (uint32_t i = 0; i < length; ++i) {
    if (!JS_GetElement(cx, array, i, &element)) return false;
    if (!element.isObject()) continue;
    // Only touches are taken: any other engine object is skipped.
    ProxyRecord* record = jsb_find_proxy_by_jsobject(&element.toObject());
    if (Touch* touch = record && record->ref() ? dynamic_cast<Touch*>(record->ref()) : nullptr)
      touches.push_back(touch);
  }
  cobj->setTouches(touches);
  args.rval().setUndefined();
  return true;
}
