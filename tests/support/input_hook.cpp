// `engineInput`: the test scripts' way to give the engine user input. Every
// call goes the engine's own road (InputDispatch, the director's event
// dispatcher), as a window's input does in the game.
//
//   engineInput.touchesBegin([[id, x, y], ...])   also touchesMove, touchesEnd,
//                                                  touchesCancel; view points
//   engineInput.cancelAllTouches()                 engineInput.touchesDown() -> n
//   engineInput.mouseDown(button, x, y)            mouseUp, mouseMove(button, x, y)
//   engineInput.scroll(scrollX, scrollY, x, y)
//   engineInput.key(keyCode, pressed)
//   engineInput.text(string)                       typed text for the attached input field;
//   engineInput.character(codePoint)               one typed character (as a window gives it)
//   engineInput.deleteBackward()                   the backspace of a text input
//   engineInput.acceleration(x, y, z, timestamp)
//   engineInput.focus(losingWidget | null, gainingWidget | null)
//   engineInput.listenerCount()                    listeners of the director's dispatcher
//   engineInput.delegateCount()                    touch delegates alive
#include <js/Array.h>
#include <js/CharacterEncoding.h>

#include <vector>

#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "jsb_proxy.h"
#include "jsb_touch_delegate.h"
#include "platform/CCInputDispatch.h"
#include "test_host.h"
#include "ui/UIWidget.h"

using namespace cocos2d;

namespace {

// Reads argument i by JavaScript's own conversion: the string "12" gives 12, and a missing
// argument, read as undefined, gives NaN. False means that the conversion threw, and the native
// must return false too so that the exception reaches the script.
bool number(JSContext* cx, const JS::CallArgs& args, unsigned i, float* out) {
  double d = 0;
  if (!JS::ToNumber(cx, args.get(i), &d)) return false;
  *out = static_cast<float>(d);
  return true;
}

// [[id, x, y], ...] into the platform's arrays.
bool readPoints(JSContext* cx, JS::HandleValue value, std::vector<intptr_t>& ids, std::vector<float>& xs,
                std::vector<float>& ys) {
  bool isArray = false;
  if (!value.isObject() || !JS::IsArrayObject(cx, value, &isArray) || !isArray) {
    JS_ReportErrorUTF8(cx, "engineInput: expected an array of [id, x, y]");
    return false;
  }
  JS::RootedObject array(cx, &value.toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length)) return false;
  JS::RootedValue entry(cx), part(cx);
  // [[1, 10, 20], [2, 30, 40]] becomes ids {1, 2}, xs {10, 30}, ys {20, 40}. The three vectors
  // grow together, after all parts of an entry are converted, so one index names one touch in all
  // of them.
  for (uint32_t i = 0; i < length; ++i) {
    if (!JS_GetElement(cx, array, i, &entry) || !entry.isObject()) {
      JS_ReportErrorUTF8(cx, "engineInput: expected [id, x, y]");
      return false;
    }
    JS::RootedObject point(cx, &entry.toObject());
    double d[3];
    for (uint32_t k = 0; k < 3; ++k)
      if (!JS_GetElement(cx, point, k, &part) || !JS::ToNumber(cx, part, &d[k])) return false;
    ids.push_back(static_cast<intptr_t>(d[0]));
    xs.push_back(static_cast<float>(d[1]));
    ys.push_back(static_cast<float>(d[2]));
  }
  return true;
}

// One native per phase: the handler is a template argument because a JSNative is a plain function
// pointer with nowhere to carry it. All points are read before the handler runs, so a bad entry
// means that no touch of the call is delivered; an empty array calls the handler with a count of
// 0.
template <void (*Handle)(int, const intptr_t[], const float[], const float[])>
bool touches(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::vector<intptr_t> ids;
  std::vector<float> xs, ys;
  if (!readPoints(cx, args.get(0), ids, xs, ys)) return false;
  Handle(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
  args.rval().setUndefined();
  return true;
}

bool cancelAllTouches(JSContext* cx, unsigned argc, JS::Value* vp) {
  InputDispatch::cancelAllTouches();
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool touchesDown(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setInt32(InputDispatch::touchesDown());
  return true;
}

// mouseDown and mouseUp differ in the Pressed constant alone. The button arrives as a float and is
// truncated, so 1.9 means button 1. All three numbers are converted before the event is sent, so a
// conversion that throws sends nothing.
template <bool Pressed>
bool mouseButton(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  float button, x, y;
  if (!number(cx, args, 0, &button) || !number(cx, args, 1, &x) || !number(cx, args, 2, &y)) return false;
  InputDispatch::handleMouseButton(Pressed, static_cast<int>(button), x, y);
  args.rval().setUndefined();
  return true;
}

bool mouseMove(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  float button, x, y;
  if (!number(cx, args, 0, &button) || !number(cx, args, 1, &x) || !number(cx, args, 2, &y)) return false;
  InputDispatch::handleMouseMove(static_cast<int>(button), x, y);
  args.rval().setUndefined();
  return true;
}

bool scroll(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  float sx, sy, x, y;
  if (!number(cx, args, 0, &sx) || !number(cx, args, 1, &sy) || !number(cx, args, 2, &x) ||
      !number(cx, args, 3, &y))
    return false;
  InputDispatch::handleMouseScroll(sx, sy, x, y);
  args.rval().setUndefined();
  return true;
}

bool key(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  float code;
  if (!number(cx, args, 0, &code)) return false;
  // Passing through float keeps whole key codes exact up to 16777216. `pressed` goes by
  // truthiness, which runs no script and does not throw: a missing second argument counts as
  // false.
  InputDispatch::handleKey(static_cast<EventKeyboard::KeyCode>(static_cast<int>(code)), JS::ToBoolean(args.get(1)));
  args.rval().setUndefined();
  return true;
}

bool text(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedString str(cx, JS::ToString(cx, args.get(0)));
  if (!str) return false;
  // `utf8` owns the converted copy, so the pointer given to handleText is good until this function
  // returns.
  JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, str);
  if (!utf8) return false;
  InputDispatch::handleText(utf8.get());
  args.rval().setUndefined();
  return true;
}

bool character(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  double code = 0;
  if (!JS::ToNumber(cx, args.get(0), &code)) return false;
  // The range is tested on the double because converting a value that does not fit an unsigned
  // integer is undefined. 0x1F600 passes as it is; -1, 4294967296 and NaN, which fails both
  // comparisons, become 0.
  InputDispatch::handleCharacter(code >= 0 && code <= 0xffffffff ? static_cast<unsigned int>(code) : 0);
  args.rval().setUndefined();
  return true;
}

bool deleteBackward(JSContext* cx, unsigned argc, JS::Value* vp) {
  InputDispatch::handleDeleteBackward();
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool acceleration(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Read as doubles and not through number(), whose narrowing to float would round a large
  // timestamp: 16777217 would become 16777216.
  double d[4] = {0, 0, 0, 0};
  for (unsigned i = 0; i < 4; ++i)
    if (!JS::ToNumber(cx, args.get(i), &d[i])) return false;
  Acceleration reading;
  reading.x = d[0];
  reading.y = d[1];
  reading.z = d[2];
  reading.timestamp = d[3];
  InputDispatch::handleAcceleration(reading);
  args.rval().setUndefined();
  return true;
}

// Finds the native widget behind a script value. The answer is null for a value that is not an
// object, for an object without a proxy record, for a record whose ref() is null and for a native
// object of another class; focus passes that null on and raises no error.
ui::Widget* widgetOf(JS::HandleValue v) {
  if (!v.isObject()) return nullptr;
  ProxyRecord* record = jsb_find_proxy_by_jsobject(&v.toObject());
  return record && record->ref() ? dynamic_cast<ui::Widget*>(record->ref()) : nullptr;
}

bool focus(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  InputDispatch::handleFocusChange(widgetOf(args.get(0)), widgetOf(args.get(1)));
  args.rval().setUndefined();
  return true;
}

bool listenerCount(JSContext* cx, unsigned argc, JS::Value* vp) {
  auto count = Director::getInstance()->getEventDispatcher()->getListenerCount();
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(count));
  return true;
}

bool delegateCount(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setNumber(static_cast<double>(JSTouchDelegate::liveCount()));
  return true;
}

// The number after each native is the function's `length` in script, not a minimum the engine
// enforces, which is why the natives read through args.get: it gives undefined past the end.
// JS_FS_END must stay last, as JS_DefineFunctions reads entries until it.
const JSFunctionSpec kInputFunctions[] = {
    JS_FN("touchesBegin", touches<InputDispatch::handleTouchesBegin>, 1, 0),
    JS_FN("touchesMove", touches<InputDispatch::handleTouchesMove>, 1, 0),
    JS_FN("touchesEnd", touches<InputDispatch::handleTouchesEnd>, 1, 0),
    JS_FN("touchesCancel", touches<InputDispatch::handleTouchesCancel>, 1, 0),
    JS_FN("cancelAllTouches", cancelAllTouches, 0, 0),
    JS_FN("touchesDown", touchesDown, 0, 0),
    JS_FN("mouseDown", mouseButton<true>, 3, 0),
    JS_FN("mouseUp", mouseButton<false>, 3, 0),
    JS_FN("mouseMove", mouseMove, 3, 0),
    JS_FN("scroll", scroll, 4, 0),
    JS_FN("key", key, 2, 0),
    JS_FN("text", text, 1, 0),
    JS_FN("character", character, 1, 0),
    JS_FN("deleteBackward", deleteBackward, 0, 0),
    JS_FN("acceleration", acceleration, 4, 0),
    JS_FN("focus", focus, 2, 0),
    JS_FN("listenerCount", listenerCount, 0, 0),
    JS_FN("delegateCount", delegateCount, 0, 0),
    JS_FS_END,
};

// The object is filled before it is put on the global, so scripts do not meet it half built. An
// installer returns nothing, so on failure the exception is dropped and the scripts find no
// engineInput.
void installInputHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kInputFunctions) || !JS_DefineProperty(cx, global, "engineInput", hook, 0))
    JS_ClearPendingException(cx);
}

// Built during static initialization, which hands over the installer without other code having to
// name it.
testhost::RegistrarAdder addInputHook(&installInputHook);

}  // namespace
