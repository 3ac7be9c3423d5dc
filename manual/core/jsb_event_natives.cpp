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
#include "jsb_generated_support.h"
#include "jsb_templates.h"
#include "jsb_touch_delegate.h"
#include "jsb_native_guard.h"

using namespace cocos2d;

namespace {

// Neither the receiver nor the arguments are looked at, so the answer is true even when the
// property is read on the prototype itself.
bool trueGetter(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setBoolean(true);
  return true;
}

JsbPrototypeGlobal jsb_proto_cc_EventKeyboard;

// Null covers two cases: no record under that name, and a record whose prototype is not set yet.
// The pointer comes back unrooted, so the caller has to root it before anything that may collect
// garbage.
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
  // Without a global object the script is not asked at all: `result` stays undefined and the read
  // below decides what becomes of it.
  if (JSObject* globalObj = core->getGlobalObject()) {
    JS::RootedValue global(cx, JS::ObjectValue(*globalObj));
    JS::RootedValueVector argv(cx);
    for (unsigned i = 0; i < argc; ++i)
      if (!argv.append(args[i])) return false;
    core->callOwnerMethodForResult(global, "parseKeyCode", argv, &result);
  }
  int32_t keyCode = 0;
  // The read returns a status, not a success flag: nonzero means the value was refused.
  if (jsb_gen_read(cx, result, keyCode))
    return jsb_gen_bad_args(cx, JSB_GEN_SITE("js_cocos2dx_EventKeyboard_constructor"));
  // get(1) gives undefined for a missing argument, where args[1] would be out of range. A
  // constructor called with one argument therefore makes an event with pressed = false.
  bool pressed = JS::ToBoolean(args.get(1));
  auto* event = new (std::nothrow) EventKeyboard(static_cast<EventKeyboard::KeyCode>(keyCode), pressed);
  return jsb_gen_finish_owned(cx, args, event, "cocos2d::EventKeyboard");
}

void jsb_define_class_cc_EventKeyboard(JSContext* cx, JS::HandleObject cc) {
  // The accessor has no setter and is permanent, so script can neither assign it nor delete it;
  // being enumerable, it shows up in a for-in loop.
  static const JSPropertySpec properties[] = {
      JS_PSG("__nativeObj", jsb_guarded<trueGetter>, JSPROP_ENUMERATE | JSPROP_PERMANENT),
      JS_PS_END,
  };
  static const JSFunctionSpec methods[] = {JS_FS_END};
  JsbClassDef def;
  def.name = "EventKeyboard";
  def.namespacePath = "cc";
  def.constructor = jsb_guarded<js_cocos2dx_EventKeyboard_constructor>;
  def.properties = properties;
  def.methods = methods;
  def.markPrototype = false;
  // The parent is found by the native type name of Event, so Event has to be registered before
  // this runs; otherwise the class is registered with a null parent.
  JS::RootedObject parent(cx, prototypeOf(jsb_native_type_name<Event>()));
  jsb_register_class<EventKeyboard>(cx, cc, def, parent, &jsb_proto_cc_EventKeyboard);
}

// --- cc.EventTouch's touch list ----------------------------------------------------------

bool js_cocos2dx_EventTouch_getTouches(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  const char* native = "js_cocos2dx_EventTouch_getTouches";
  JsbCallHolds holds;
  EventTouch* cobj = jsb_gen_this<EventTouch>(args, holds);
  // The receiver is judged before the argument count, so a call wrong in both ways reports the
  // receiver.
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc != 0) return jsb_gen_argc_report(cx, argc, 0, native);
  JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
  if (!array) return false;
  // The loop walks a copy of the pointers, so a change to the event's own list while touches are
  // being wrapped cannot invalidate the iteration. The script's array is separate too: editing it
  // changes nothing in the event until it is given to setTouches.
  std::vector<Touch*> touches = cobj->getTouches();
  JS::RootedValue element(cx);
  uint32_t index = 0;
  for (Touch* touch : touches) {
    element = jsb_wrap_native_value<Touch>(cx, touch);
    // A failed store is not passed on to the script: the exception is cleared and the shorter
    // array is returned as a success. With five touches and a failure at index 2, the script gets
    // the first two.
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
  const char* native = "js_cocos2dx_EventTouch_setTouches";
  // One holder serves both the receiver and the list elements, and it is destroyed only on return,
  // after the engine call.
  JsbCallHolds holds;
  EventTouch* cobj = jsb_gen_this<EventTouch>(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  if (argc != 1) return jsb_gen_argc_report(cx, argc, 1, native);
  // Anything but an array fails without a message. Only touches are taken:
  // any other engine object in the list is skipped.
  std::vector<Touch*> touches;
  if (!jsb_gen_object_elements<Touch>(cx, args[0], touches, holds)) return false;
  // A list without a single touch in it, empty or not, arrives here as an empty vector and is set
  // like any other.
  cobj->setTouches(touches);
  args.rval().setUndefined();
  return true;
}
