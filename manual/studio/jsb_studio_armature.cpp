// Hand-written natives of the armature classes: the animation's event
// callbacks, asynchronous armature files, collider vertices, the data
// manager's destroyInstance, a timeline frame's easing parameters and the
// field accessors of the armature data records.
#include "jsb_studio_armature.h"

#include <functional>
#include <new>

#include <mozilla/Maybe.h>

#include "ScriptingCore.h"
#include "cocostudio/CocoStudio.h"
#include "deprecated/CCDictionary.h"
#include "jsb_cocos2dx_studio_auto.h"
#include "jsb_generated_support.h"
#include "jsb_relay.h"
#include "jsb_report.h"
#include "jsb_utf8.h"
#include "jsb_script_entry.h"
#include "jsb_native_guard.h"

using cocostudio::AnimationData;
using cocostudio::ArmatureAnimation;
using cocostudio::ArmatureDataManager;
using cocostudio::BaseData;
using cocostudio::ContourData;
using cocostudio::MovementData;
using cocostudio::TextureData;

namespace {

// Script can enumerate these properties but can't delete or reconfigure them. They aren't
// read-only, so a plain assignment still replaces a function. The same flags go on the x and y of
// the points that getCalculatedVertexList returns.
constexpr unsigned kAttrs = JSPROP_ENUMERATE | JSPROP_PERMANENT;

// Calls the wrapper's function (when set) on its this-object. A failure is
// reported and cleared: the engine goes on.
void callBack(JSArmatureWrapper* wrapper, JSContext* cx, const JS::HandleValueArray& argv) {
  // A rooted copy, so the function being called stays alive even if it registers another callback
  // on this wrapper while it runs.
  JS::RootedValue fn(cx, wrapper->callbackFunction());
  if (fn.isNullOrUndefined()) return;
  // The this-object when one is kept, else null.
  JS::RootedValue thisValue(cx, wrapper->callbackThis());
  // A primitive or missing this-object becomes null, so the call gets either an object or null.
  if (!thisValue.isObject()) thisValue.setNull();
  JS::RootedValue rval(cx);
  // The function's return value lands in rval and is dropped; the engine's events take no answer.
  if (!jsb_call_script(cx, thisValue, fn, argv, &rval)) ScriptingCore::reportPendingException(cx);
}

// Where the engine's calls run script: the main global's realm (entered
// unless it is the current one already). Null context when no script may
// run (no runtime, or a collection under way). The wrapper lives through its
// own call (the function may replace it).
class ScriptEntry {
 public:
  // The retain comes before the early returns, so the endCallHold of the destructor has its match
  // even when no context is given out.
  explicit ScriptEntry(cocos2d::Ref* wrapper) : _wrapper(wrapper) {
    _wrapper->retain();
    ScriptingCore* core = ScriptingCore::shared();
    JSContext* cx = core->getGlobalContext();
    // The callers make strings and wrapper objects, which allocate on the script heap; that isn't
    // allowed while a collection runs.
    if (!cx || JS::RuntimeHeapIsBusy()) return;
    JSObject* global = core->getGlobalObject();
    if (!global) return;
    _cx = cx;
    // Entering is put off until the checks have passed, hence the Maybe: a plain JSAutoRealm
    // member would have to be built with the object.
    if (JS::GetCurrentRealmOrNull(cx) != JS::GetObjectRealmOrNull(global)) _realm.emplace(cx, global);
  }
  ~ScriptEntry() {
    // The realm is left by hand first. Members are destroyed only after the destructor's body, so
    // without this line the wrapper's hold would end while the realm was still entered.
    _realm.reset();
    _wrapper->endCallHold();
  }
  // A copy would call endCallHold a second time for a single retain.
  ScriptEntry(const ScriptEntry&) = delete;
  ScriptEntry& operator=(const ScriptEntry&) = delete;
  JSContext* context() const { return _cx; }

 private:
  // Must not be null: the constructor and the destructor both use it unchecked.
  cocos2d::Ref* _wrapper;
  // Stays null unless every check in the constructor passed, so a handler has to test context()
  // before it makes any script value.
  JSContext* _cx = nullptr;
  // Empty when no script may run, or when the main global's realm was already the current one.
  mozilla::Maybe<JSAutoRealm> _realm;
};

// The script object of a native: its existing one (the usual case: one
// lookup), else a new wrapper.
template <class T>
JS::Value scriptObjectOf(JSContext* cx, T* native) {
  // A null native skips the lookup and goes on to jsb_wrap_native_value, which decides what script
  // gets for it.
  if (JSObject* existing = native ? jsb_find_jsobject_of_native(native) : nullptr) return JS::ObjectValue(*existing);
  return jsb_wrap_native_value<T>(cx, native);
}

}  // namespace

// --- JSArmatureWrapper ---------------------------------------------------------------------

void JSArmatureWrapper::onMovementEvent(cocostudio::Armature* armature, cocostudio::MovementEventType type,
                                        const std::string& id) {
  // Declared before the rooted values in each handler, so they are destroyed first and the realm
  // is left and the hold ended last.
  ScriptEntry entry(this);
  JSContext* cx = entry.context();
  if (!cx) return;
  // Rooted as a whole because each conversion below may allocate and start a collection, which
  // could otherwise take or move the values already placed.
  JS::RootedValueArray<3> argv(cx);
  argv[0].set(scriptObjectOf<cocostudio::Armature>(cx, armature));
  // Script receives the event type as its plain enum number, so the order of the C++ enum's values
  // is part of what scripts see.
  argv[1].setInt32(static_cast<int32_t>(type));
  argv[2].set(jsb_make_std_string(cx, id));
  callBack(this, cx, argv);
}

// Takes the same path as onMovementEvent, with four arguments; both frame indexes go over as
// integers.
void JSArmatureWrapper::onFrameEvent(cocostudio::Bone* bone, const std::string& evt, int originFrameIndex,
                                     int currentFrameIndex) {
  ScriptEntry entry(this);
  JSContext* cx = entry.context();
  if (!cx) return;
  JS::RootedValueArray<4> argv(cx);
  argv[0].set(scriptObjectOf<cocostudio::Bone>(cx, bone));
  argv[1].set(jsb_make_std_string(cx, evt));
  argv[2].setInt32(originFrameIndex);
  argv[3].setInt32(currentFrameIndex);
  callBack(this, cx, argv);
}

// Bound through a SEL_SCHEDULE pointer, so it must keep exactly one float parameter. The value is
// a fraction: 3 files done of 4 reaches script as 0.75, not 75.
void JSArmatureWrapper::onAsyncLoadProgress(float percent) {
  ScriptEntry entry(this);
  JSContext* cx = entry.context();
  if (!cx) return;
  JS::RootedValueArray<1> argv(cx);
  argv[0].set(jsb_make_double(percent));
  callBack(this, cx, argv);
}

// --- event callbacks -----------------------------------------------------------------------

namespace {

// Selects two things that must agree in setEventCallFunc: the dictionary key that keeps the
// wrapper and the engine setter that receives the bound call.
enum class ArmatureEvent { kMovement, kFrame };

// Both event setters end here. The script function goes into a new JSArmatureWrapper, the
// animation's user object keeps that wrapper, and the engine gets a bound call to it.
bool setEventCallFunc(JSContext* cx, unsigned argc, JS::Value* vp, ArmatureEvent which, const char* native) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  ArmatureAnimation* animation = jsb_gen_this<ArmatureAnimation>(args, holds);
  if (!animation) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
  if (argc == 0) {
    jsb_report_plain(cx, "Invalid number of arguments");
    return false;
  }
  // Tested before the upper argument count, so (null, a, b) clears the callback although three
  // arguments are otherwise refused. An undefined first argument isn't caught here: it is stored,
  // and callBack skips it when the event comes.
  if (args[0].isNull()) {
    // Clears the engine's callback; the held wrapper stays.
    if (which == ArmatureEvent::kMovement)
      animation->setMovementEventCallFunc(nullptr);
    else
      animation->setFrameEventCallFunc(nullptr);
    return true;
  }
  if (argc != 1 && argc != 2) {
    jsb_report_plain(cx, "Invalid number of arguments");
    return false;
  }
  // Kept with the armature: its script object is kept with its parent's,
  // and whether the engine holds it follows the armature's place in a tree
  // (a scene let go takes the callback with it, closing over the scene or not).
  JS::RootedValue owner(cx, args.thisv());
  // An animation without an armature, or an armature whose script object can't be had, falls back
  // to the animation's own script object, so the wrapper has an owner either way.
  if (cocostudio::Armature* armature = animation->getArmature()) {
    owner.set(scriptObjectOf<cocostudio::Armature>(cx, armature));
    if (!owner.isObject()) owner.set(args.thisv());
  }
  auto* wrapper = new (std::nothrow) JSArmatureWrapper(owner);
  if (!wrapper) return false;
  // Gives up the creating reference at the next drain of the pool. By then the dictionary below
  // holds its own, so the wrapper has to be stored there within this call.
  wrapper->autorelease();
  // The animation's user object doubles as the keeper of both wrappers. A user object of another
  // type counts as none and is replaced by a new dictionary, so other code can't use that slot
  // alongside these callbacks.
  auto* dict = dynamic_cast<cocos2d::__Dictionary*>(animation->getUserObject());
  if (!dict) {
    dict = cocos2d::__Dictionary::create();
    animation->setUserObject(dict);
  }
  // One key per event: a second movement callback replaces the first wrapper and leaves the one
  // under "frameEvent" alone.
  dict->setObject(wrapper, which == ArmatureEvent::kMovement ? "moveEvent" : "frameEvent");
  wrapper->storeCallbackFunction(args[0]);
  // With one argument no this-object is stored here; callBack passes null whenever the wrapper has
  // no object to give.
  if (argc == 2) wrapper->storeCallbackThis(args[1]);
  using namespace std::placeholders;
  // The bound call carries the wrapper as a bare pointer and takes no reference. What keeps that
  // pointer valid is the dictionary entry, so the entry has to stay for as long as the engine
  // keeps the function.
  if (which == ArmatureEvent::kMovement)
    animation->setMovementEventCallFunc(std::bind(&JSArmatureWrapper::onMovementEvent, wrapper, _1, _2, _3));
  else
    animation->setFrameEventCallFunc(std::bind(&JSArmatureWrapper::onFrameEvent, wrapper, _1, _2, _3, _4));
  return true;
}

bool js_cocos2dx_ArmatureAnimation_setMovementEventCallFunc(JSContext* cx, unsigned argc, JS::Value* vp) {
  return setEventCallFunc(cx, argc, vp, ArmatureEvent::kMovement,
                          "js_cocos2dx_ArmatureAnimation_setMovementEventCallFunc");
}

bool js_cocos2dx_ArmatureAnimation_setFrameEventCallFunc(JSContext* cx, unsigned argc, JS::Value* vp) {
  return setEventCallFunc(cx, argc, vp, ArmatureEvent::kFrame, "js_cocos2dx_ArmatureAnimation_setFrameEventCallFunc");
}

// --- asynchronous loading ----------------------------------------------------------------------

// (config, function, this) or (image, plist, config, function, this).
bool jsb_Animation_addArmatureFileInfoAsyncCallFunc(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "jsb_Animation_addArmatureFileInfoAsyncCallFunc";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  ArmatureDataManager* manager = jsb_gen_this<ArmatureDataManager>(args, holds);
  if (!manager) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
  if (argc != 3 && argc != 5) {
    jsb_report_plain(cx, "Invalid number of arguments");
    return false;
  }
  // The last two arguments are the function and its this-object, the ones before them are paths.
  // With argc 3 there is 1 path and the function is args[1]; with argc 5 there are 3 paths and the
  // function is args[3].
  unsigned files = argc - 2;
  std::string paths[3];
  for (unsigned i = 0; i < files; ++i) {
    // A result of true from jsb_gen_read means the read failed. The string test comes first, so a
    // number or an object is refused and not turned into a path.
    if (!args[i].isString() || jsb_gen_read(cx, args[i], paths[i])) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(native));
  }
  // Owned by the manager's script object, the receiver of this call. Unlike the event wrappers it
  // goes into no dictionary.
  auto* wrapper = new (std::nothrow) JSArmatureWrapper(args.thisv());
  if (!wrapper) return false;
  wrapper->autorelease();
  // Function and this-object are stored before the load is handed over, so a progress call made
  // from within addArmatureFileInfoAsync would already find them.
  wrapper->storeCallbackFunction(args[files]);
  wrapper->storeCallbackThis(args[files + 1]);
  // SEL_SCHEDULE is a member pointer on cocos2d::Ref, so the cast relies on the wrapper being a
  // Ref and on the handler taking a float.
  auto selector = static_cast<cocos2d::SEL_SCHEDULE>(&JSArmatureWrapper::onAsyncLoadProgress);
  if (files == 1)
    manager->addArmatureFileInfoAsync(paths[0], wrapper, selector);
  else
    manager->addArmatureFileInfoAsync(paths[0], paths[1], paths[2], wrapper, selector);
  return true;
}

// --- collider bodies ---------------------------------------------------------------------

bool js_cocos2dx_studio_ColliderBody_getCalculatedVertexList(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_studio_ColliderBody_getCalculatedVertexList";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* body = jsb_gen_this<cocostudio::ColliderBody>(args, holds);
  if (!body) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
  if (argc != 0) return jsb_gen_argc_plain(cx, argc, 0);
  JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
  if (!array) {
    args.rval().setNull();
    return true;
  }
  // A copy, so a change to the body's own list while the script objects are made can't upset the
  // loop.
  const std::vector<cocos2d::Vec2> points = body->getCalculatedVertexList();
  JS::RootedObject point(cx);
  JS::RootedValue v(cx);
  uint32_t index = 0;
  // The loop ends at the first failure and the array goes back with what it has: a failure on the
  // third point gives an array of 2.
  for (const cocos2d::Vec2& p : points) {
    point = JS_NewPlainObject(cx);
    if (!point) break;
    v.setDouble(p.x);
    if (!JS_DefineProperty(cx, point, "x", v, kAttrs)) break;
    v.setDouble(p.y);
    if (!JS_DefineProperty(cx, point, "y", v, kAttrs)) break;
    v.setObject(*point);
    if (!JS_SetElement(cx, array, index++, v)) break;
  }
  // A break above may leave an exception pending, and a native that returns true must not leave
  // one behind.
  JS_ClearPendingException(cx);
  args.rval().setObject(*array);
  return true;
}

// --- easing parameters of timeline frames -------------------------------------------------

bool js_cocos2dx_studio_Frame_getEasingParams(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_studio_Frame_getEasingParams";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* frame = jsb_gen_this<cocostudio::timeline::Frame>(args, holds);
  if (!frame) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
  if (argc != 0) return jsb_gen_argc_plain(cx, argc, 0);
  // Copied before any script object is made, so the size and the elements used below belong to the
  // same list.
  const std::vector<float> params = frame->getEasingParams();
  JS::RootedObject array(cx, JS::NewArrayObject(cx, params.size()));
  if (!array) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  bool ok = true;
  JS::RootedValue v(cx);
  for (size_t i = 0; i < params.size(); ++i) {
    v.set(jsb_make_double(params[i]));
    // The store stands before "&& ok", so the later elements are still written after a failure.
    // One failure is enough to fail the call: unlike the vertex list, no partial array is
    // returned.
    ok = JS_SetElement(cx, array, static_cast<uint32_t>(i), v) && ok;
  }
  if (!ok) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  args.rval().setObject(*array);
  return true;
}

bool js_cocos2dx_studio_Frame_setEasingParams(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_studio_Frame_setEasingParams";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* frame = jsb_gen_this<cocostudio::timeline::Frame>(args, holds);
  if (!frame) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  bool isArray = false;
  if (!args[0].isObject() || !JS::IsArrayObject(cx, args[0], &isArray) || !isArray) return false;
  JS::RootedObject array(cx, &args[0].toObject());
  uint32_t length = 0;
  // Every element is read (holes count as 0): the length is bounded.
  bool ok = JS::GetArrayLength(cx, array, &length) && length <= kJsbMaxSequenceLength;
  // Filled completely before the frame is touched, so a failed read leaves the old parameters in
  // place. For example [1, "a", 0.5] becomes 1, 0, 0.5: the wrong element keeps its position as a
  // 0.
  std::vector<float> params;
  JS::RootedValue element(cx);
  // An oversized length has already made ok false, so the loop reads nothing and the call fails
  // below.
  for (uint32_t i = 0; ok && i < length; ++i) {
    if (!JS_GetElement(cx, array, i, &element)) {
      ok = false;
      break;
    }
    // Numbers are expected; anything else counts as 0.
    double d = element.isNumber() ? element.toNumber() : 0;
    params.push_back(static_cast<float>(d));
  }
  if (!ok) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  frame->setEasingParams(params);
  args.rval().setUndefined();
  return true;
}

// --- field accessors of the data records -------------------------------------------------

// The record behind the receiver, or the accessor's own failure (raised
// without log lines).
template <class C>
C* recordOf(JSContext* cx, const JS::CallArgs& args, JsbCallHolds& holds, const char* native) {
  // The holds object belongs to the caller, so what jsb_gen_this places in it lasts for the whole
  // accessor and not just for this lookup. On null the error is already raised and the caller only
  // has to return false.
  C* record = jsb_gen_this<C>(args, holds);
  if (!record) jsb_report_plain(cx, "%s : Invalid native object.", native);
  return record;
}

// A logged failure of a setter with its own message text.
bool setterFailed(JSContext* cx, const char* native, const char* message) {
  // The message goes in as an argument of "%s", so a percent sign in it isn't read as a format.
  // The result is false so that setters can return this call directly.
  jsb_report_logged(cx, __FILE__, __LINE__, native, "%s", message);
  return false;
}

// Common body of the simple getters. The field's type comes from the member pointer, and make
// turns the field into a script value. A null value counts as failure, so a maker must not use
// null for a legitimate field content.
template <class C, class T, class Make>
bool getField(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, T C::*field, Make make) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  C* record = recordOf<C>(cx, args, holds, native);
  if (!record) return false;
  JS::RootedValue v(cx, make(cx, record->*field));
  if (v.isNull()) return false;  // no value could be made
  args.rval().set(v);
  return true;
}

// The three makers take a context they don't need, so that getField can call them the same way as
// jsb_make_std_string.
JS::Value makeFloat(JSContext*, float f) { return jsb_make_double(f); }
JS::Value makeInt(JSContext*, int i) { return JS::Int32Value(i); }
JS::Value makeBool(JSContext*, bool b) { return JS::BooleanValue(b); }

// Numbers in either representation; other values leave the field as it is.
template <class C>
bool setFloat(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, float C::*field) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  C* record = recordOf<C>(cx, args, holds, native);
  if (!record) return false;
  // The field has only float precision: a script that stores 0.1 reads back about 0.10000000149.
  if (argc > 0 && args[0].isNumber()) record->*field = static_cast<float>(args[0].toNumber());
  args.rval().setUndefined();
  return true;
}

// Follows setFloat's rule for values that aren't numbers. The engine may hold a whole number as an
// int32 or as a double, so both forms are taken. Doubles go through jsb_truncate_to_int32 because
// a plain C++ cast is undefined for values outside the int range.
template <class C>
bool setInt(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, int C::*field) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  C* record = recordOf<C>(cx, args, holds, native);
  if (!record) return false;
  if (argc > 0 && args[0].isNumber())
    record->*field = args[0].isInt32() ? args[0].toInt32() : jsb_truncate_to_int32(args[0].toDouble());
  args.rval().setUndefined();
  return true;
}

// Only real booleans count, with no conversion: assigning 1 to a movement's loop succeeds but
// leaves the field as it was.
template <class C>
bool setBool(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, bool C::*field) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  C* record = recordOf<C>(cx, args, holds, native);
  if (!record) return false;
  if (argc > 0 && args[0].isBoolean()) record->*field = args[0].toBoolean();
  args.rval().setUndefined();
  return true;
}

// Stricter than the number and boolean setters: a missing or unreadable value fails the call. The
// text is read into a local first, so the field keeps its old content on failure.
template <class C>
bool setText(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, std::string C::*field) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  C* record = recordOf<C>(cx, args, holds, native);
  if (!record) return false;
  std::string text;
  if (argc == 0 || jsb_gen_read(cx, args[0], text)) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
  record->*field = text;
  args.rval().setUndefined();
  return true;
}

// Makes the getter and setter of one field. JSB_INT_FIELD(BaseData, zOrder) gives
// js_get_BaseData_zOrder, which uses makeInt, and js_set_BaseData_zOrder, which calls setInt.
// JSB_ACCESSOR builds the same names, so the two patterns must change together.
#define JSB_FIELD(Class, field, Kind, make)                                                           \
  bool js_get_##Class##_##field(JSContext* cx, unsigned argc, JS::Value* vp) {                        \
    return getField(cx, argc, vp, "js_get_" #Class "_" #field, &cocostudio::Class::field, make);      \
  }                                                                                                   \
  bool js_set_##Class##_##field(JSContext* cx, unsigned argc, JS::Value* vp) {                        \
    return set##Kind<cocostudio::Class>(cx, argc, vp, "js_set_" #Class "_" #field, &cocostudio::Class::field); \
  }
// The kind must match the member's C++ type: setFloat takes a float member pointer, so naming an
// int member here doesn't compile.
#define JSB_FLOAT_FIELD(Class, field) JSB_FIELD(Class, field, Float, makeFloat)
#define JSB_INT_FIELD(Class, field) JSB_FIELD(Class, field, Int, makeInt)
#define JSB_BOOL_FIELD(Class, field) JSB_FIELD(Class, field, Bool, makeBool)
// The getter uses jsb_make_std_string directly, as it already has the form getField expects of a
// maker.
#define JSB_TEXT_FIELD(Class, field) JSB_FIELD(Class, field, Text, jsb_make_std_string)

// These rows only make the natives. Script sees a field once it also has a JSB_ACCESSOR row in
// jsb_studio_armature_define_accessors, so a new field needs both.
JSB_FLOAT_FIELD(BaseData, x)
JSB_FLOAT_FIELD(BaseData, y)
JSB_INT_FIELD(BaseData, zOrder)
JSB_FLOAT_FIELD(BaseData, skewX)
JSB_FLOAT_FIELD(BaseData, skewY)
JSB_FLOAT_FIELD(BaseData, scaleX)
JSB_FLOAT_FIELD(BaseData, scaleY)
JSB_FLOAT_FIELD(BaseData, tweenRotate)
JSB_BOOL_FIELD(BaseData, isUseColorInfo)
JSB_INT_FIELD(BaseData, a)
JSB_INT_FIELD(BaseData, r)
JSB_INT_FIELD(BaseData, g)
JSB_INT_FIELD(BaseData, b)
JSB_TEXT_FIELD(AnimationData, name)
JSB_TEXT_FIELD(MovementData, name)
JSB_INT_FIELD(MovementData, duration)
JSB_FLOAT_FIELD(MovementData, scale)
JSB_INT_FIELD(MovementData, durationTo)
JSB_INT_FIELD(MovementData, durationTween)
JSB_BOOL_FIELD(MovementData, loop)
JSB_INT_FIELD(MovementData, tweenEasing)
JSB_TEXT_FIELD(TextureData, name)
JSB_FLOAT_FIELD(TextureData, width)
JSB_FLOAT_FIELD(TextureData, height)
JSB_FLOAT_FIELD(TextureData, pivotX)
JSB_FLOAT_FIELD(TextureData, pivotY)

// movementNames: a list of texts.
bool js_get_AnimationData_movementNames(JSContext* cx, unsigned argc, JS::Value* vp) {
  // The list goes through the same getField as the single values; only the maker differs.
  return getField(cx, argc, vp, "js_get_AnimationData_movementNames", &AnimationData::movementNames,
                  jsb_make_std_string_vector);
}

bool js_set_AnimationData_movementNames(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_set_AnimationData_movementNames";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  AnimationData* record = recordOf<AnimationData>(cx, args, holds, native);
  if (!record) return false;
  std::vector<std::string> names;
  // The whole list is read into a local before the record is touched, so a missing or unreadable
  // argument leaves the old names in place.
  if (argc == 0 || !jsb_read_std_string_vector(cx, args[0], &names))
    return setterFailed(cx, native, "js_set_AnimationData_movementNames : Error processing arguments.");
  record->movementNames = std::move(names);
  args.rval().setUndefined();
  return true;
}

// movementDataDic: movements by name.
bool js_get_AnimationData_movementDataDic(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  AnimationData* record = recordOf<AnimationData>(cx, args, holds, "js_get_AnimationData_movementDataDic");
  if (!record) return false;
  // Each read builds a new object. Adding or deleting a property on it doesn't change the record;
  // script has to assign an object back for that.
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return false;
  cocostudio::RefMap<MovementData*> entries = record->movementDataDic;  // a script getter may change it
  JS::RootedValue v(cx);
  for (const auto& entry : entries) {
    if (!entry.second) return false;
    v.set(jsb_wrap_native_value<MovementData>(cx, entry.second));
    // An entry with an empty name is left out of the object.
    if (!entry.first.empty()) jsb_set_string_property(cx, obj, entry.first, v);
  }
  args.rval().setObject(*obj);
  return true;
}

bool js_set_AnimationData_movementDataDic(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_set_AnimationData_movementDataDic";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  AnimationData* record = recordOf<AnimationData>(cx, args, holds, native);
  if (!record) return false;
  // Set early because the null or undefined case below already returns with success.
  args.rval().setUndefined();
  JS::RootedValue value(cx, argc > 0 ? args[0] : JS::UndefinedValue());
  // Null, undefined or no argument leaves the map as it is and does not empty it. Assigning {}
  // empties it, since no keys are found and the empty map replaces the old one.
  if (value.isNullOrUndefined()) return true;
  if (!value.isObject())
    return setterFailed(cx, native, "js_set_AnimationData_movementDataDic: the js value is not an object.");
  JS::RootedObject obj(cx, &value.toObject());
  // The ids are rooted because the property reads in the loop can run script getters and start a
  // collection.
  JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
  if (!JS_Enumerate(cx, obj, &ids)) return false;
  // The new map is built apart from the record. With {a: movement, b: 5} the call fails at b, and
  // a isn't stored either.
  cocostudio::RefMap<MovementData*> fresh;
  JS::RootedId id(cx);
  JS::RootedValue element(cx);
  for (size_t i = 0; i < ids.length(); ++i) {
    id = ids[i];
    std::string key;
    // A key that can't be turned into text is skipped without failing the call.
    if (!jsb_property_key(cx, id, &key)) continue;
    if (!JS_GetPropertyById(cx, obj, id, &element)) return false;
    if (!element.isObject())
      return setterFailed(cx, native, "js_set_AnimationData_movementDataDic : Error processing arguments.");
    MovementData* movement = jsb_gen_native_as<MovementData>(&element.toObject());
    if (!movement)
      return setterFailed(cx, native, "js_set_AnimationData_movementDataDic : Invalid Native Object.");
    fresh.insert(key, movement);
  }
  record->movementDataDic = fresh;
  return true;
}

// vertextList (field vertexList): points.
bool js_get_ContourData_vertexList(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  ContourData* record = recordOf<ContourData>(cx, args, holds, "js_get_ContourData_vertexList");
  if (!record) return false;
  JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
  if (!array) return false;
  // Converted from a copy, so the loop doesn't depend on the record's list staying unchanged while
  // the points are made.
  const std::vector<cocos2d::Vec2> points = record->vertexList;
  JS::RootedValue v(cx);
  for (size_t i = 0; i < points.size(); ++i) {
    v.set(jsb_make_vec2(cx, points[i]));
    if (!JS_SetElement(cx, array, static_cast<uint32_t>(i), v)) break;
  }
  // As with the collider's vertices, a failure cuts the array short and is then forgotten; script
  // can't tell a cut list from a full one.
  JS_ClearPendingException(cx);
  args.rval().setObject(*array);
  return true;
}

// An array argument of at most kJsbMaxSequenceLength elements, or null (no
// script error): a huge sparse length would take its setter through billions
// of holes.
bool arrayArgument(JSContext* cx, const JS::CallArgs& args, JS::MutableHandleObject out, uint32_t* length) {
  bool isArray = false;
  if (args.length() == 0 || !args[0].isObject() || !JS::IsArrayObject(cx, args[0], &isArray) || !isArray) return false;
  out.set(&args[0].toObject());
  // Both outputs may already be written when this gives false, for instance with a length above
  // the limit, so callers use them only on true.
  return JS::GetArrayLength(cx, out, length) && *length <= kJsbMaxSequenceLength;
}

bool js_set_ContourData_vertexList(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  ContourData* record = recordOf<ContourData>(cx, args, holds, "js_set_ContourData_vertexList");
  if (!record) return false;
  JS::RootedObject array(cx);
  uint32_t length = 0;
  if (!arrayArgument(cx, args, &array, &length)) return false;
  std::vector<cocos2d::Vec2> points;
  JS::RootedValue element(cx);
  // An element that can't be read is dropped and leaves no gap: of three elements with a bad one
  // in the middle, two points remain and the last moves to index 1.
  for (uint32_t i = 0; i < length; ++i) {
    cocos2d::Vec2 p;
    if (!JS_GetElement(cx, array, i, &element) || !jsb_read_vec2(cx, element, &p)) {
      // Cleared at once, so the next element is read with no exception pending and the setter can
      // still return true.
      JS_ClearPendingException(cx);
      continue;
    }
    points.push_back(p);
  }
  // Replaced only after the loop, because reading the elements can run script that looks at this
  // same record. An empty array empties the list.
  record->vertexList = std::move(points);
  args.rval().setUndefined();
  return true;
}

// contourDataList: contours.
bool js_get_TextureData_contourDataList(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  TextureData* record = recordOf<TextureData>(cx, args, holds, "js_get_TextureData_contourDataList");
  if (!record) return false;
  JS::RootedObject array(cx, JS::NewArrayObject(cx, 0));
  if (!array) return false;
  // The loop walks a snapshot and not the record's list, so a change to that list while the
  // contours are wrapped can't shift the indexes.
  cocos2d::Vector<ContourData*> contours = record->contourDataList.snapshot();
  JsbVectorHold hold_contours(contours);
  JS::RootedValue v(cx);
  for (size_t i = 0; i < contours.size(); ++i) {
    v.set(jsb_wrap_native_value<ContourData>(cx, contours.at(i)));
    if (!JS_SetElement(cx, array, static_cast<uint32_t>(i), v)) break;
  }
  // A failed store ends the loop early; the contours placed so far are returned and the exception
  // is dropped.
  JS_ClearPendingException(cx);
  args.rval().setObject(*array);
  return true;
}

bool js_set_TextureData_contourDataList(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_set_TextureData_contourDataList";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  TextureData* record = recordOf<TextureData>(cx, args, holds, native);
  if (!record) return false;
  JS::RootedObject array(cx);
  uint32_t length = 0;
  if (!arrayArgument(cx, args, &array, &length)) return false;
  cocos2d::Vector<ContourData*> contours;
  JsbVectorHold hold_contours(contours);
  JS::RootedValue element(cx);
  for (uint32_t i = 0; i < length; ++i) {
    // Only a read that throws is skipped. A value that isn't an object fails the whole call, and
    // so does a hole, which normally reads as undefined.
    if (!JS_GetElement(cx, array, i, &element)) {
      JS_ClearPendingException(cx);
      continue;
    }
    if (!element.isObject()) return jsb_gen_bad_args(cx, JSB_GEN_SITE(native));
    ContourData* contour = jsb_gen_native_as<ContourData>(&element.toObject());
    if (!contour) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
    contours.pushBack(contour);
  }
  // Reached only when every element kept is a contour, so a refused array leaves the record
  // untouched. The local vector holds a reference to each contour, so clearing the record's list
  // can't free one that is in both, as when a script assigns back the list it has just read.
  record->contourDataList.clear();
  for (ContourData* contour : contours) record->contourDataList.pushBack(contour);
  args.rval().setUndefined();
  return true;
}

// The quoted name is what script uses and may differ from the C++ field, which has to be one that
// has js_get_ and js_set_ natives.
#define JSB_ACCESSOR(name, Class, field) JS_PSGS(name, jsb_guarded<js_get_##Class##_##field>, jsb_guarded<js_set_##Class##_##field>, kAttrs)

// The prototype slot has to be filled before this runs: an empty one is passed over without an
// error. A failed definition is cleared too, so start-up goes on without those properties.
void defineOn(JSContext* cx, JsbPrototypeGlobal& slot, const JSPropertySpec* properties) {
  JS::RootedObject proto(cx, slot);
  if (!proto) return;
  if (!JS_DefineProperties(cx, proto, properties)) JS_ClearPendingException(cx);
}

// The same rules for functions; the element type of the table picks the overload.
void defineOn(JSContext* cx, JsbPrototypeGlobal& slot, const JSFunctionSpec* functions) {
  JS::RootedObject proto(cx, slot);
  if (!proto) return;
  if (!JS_DefineFunctions(cx, proto, functions)) JS_ClearPendingException(cx);
}

}  // namespace

// Each table must end in JS_FS_END, which is where JS_DefineFunctions stops. The numbers are the
// declared argument counts and no limit: the natives check argc themselves, and
// addArmatureFileInfoAsync, declared with 3, also takes 5.
void jsb_studio_armature_define_functions(JSContext* cx) {
  static const JSFunctionSpec body[] = {
      JSB_FN("getCalculatedVertexList", js_cocos2dx_studio_ColliderBody_getCalculatedVertexList, 0, kAttrs),
      JS_FS_END};
  static const JSFunctionSpec animation[] = {
      JSB_FN("setMovementEventCallFunc", js_cocos2dx_ArmatureAnimation_setMovementEventCallFunc, 2, kAttrs),
      JSB_FN("setFrameEventCallFunc", js_cocos2dx_ArmatureAnimation_setFrameEventCallFunc, 2, kAttrs), JS_FS_END};
  static const JSFunctionSpec manager[] = {
      JSB_FN("addArmatureFileInfoAsync", jsb_Animation_addArmatureFileInfoAsyncCallFunc, 3, kAttrs), JS_FS_END};
  defineOn(cx, jsb_proto_ccs_ColliderBody, body);
  defineOn(cx, jsb_proto_ccs_ArmatureAnimation, animation);
  defineOn(cx, jsb_proto_ccs_ArmatureDataManager, manager);
}

// Has to run after the record prototypes exist. Each table is defined on its own, so a missing
// prototype costs only its own properties.
void jsb_studio_armature_define_accessors(JSContext* cx) {
  static const JSFunctionSpec frame[] = {
      JSB_FN("setEasingParams", js_cocos2dx_studio_Frame_setEasingParams, 1, kAttrs),
      JSB_FN("getEasingParams", js_cocos2dx_studio_Frame_getEasingParams, 0, kAttrs), JS_FS_END};
  static const JSPropertySpec baseData[] = {
      JSB_ACCESSOR("x", BaseData, x),
      JSB_ACCESSOR("y", BaseData, y),
      JSB_ACCESSOR("zOrder", BaseData, zOrder),
      JSB_ACCESSOR("skewX", BaseData, skewX),
      JSB_ACCESSOR("skewY", BaseData, skewY),
      JSB_ACCESSOR("scaleX", BaseData, scaleX),
      JSB_ACCESSOR("scaleY", BaseData, scaleY),
      JSB_ACCESSOR("tweenRotate", BaseData, tweenRotate),
      JSB_ACCESSOR("isUseColorInfo", BaseData, isUseColorInfo),
      JSB_ACCESSOR("a", BaseData, a),
      JSB_ACCESSOR("r", BaseData, r),
      JSB_ACCESSOR("g", BaseData, g),
      JSB_ACCESSOR("b", BaseData, b),
      JS_PS_END};
  static const JSPropertySpec animationData[] = {
      JSB_ACCESSOR("name", AnimationData, name),
      JSB_ACCESSOR("movementNames", AnimationData, movementNames),
      JSB_ACCESSOR("movementDataDic", AnimationData, movementDataDic),
      JS_PS_END};
  static const JSPropertySpec movementData[] = {
      JSB_ACCESSOR("name", MovementData, name),
      JSB_ACCESSOR("duration", MovementData, duration),
      JSB_ACCESSOR("scale", MovementData, scale),
      JSB_ACCESSOR("durationTo", MovementData, durationTo),
      JSB_ACCESSOR("durationTween", MovementData, durationTween),
      JSB_ACCESSOR("loop", MovementData, loop),
      JSB_ACCESSOR("tweenEasing", MovementData, tweenEasing),
      JS_PS_END};
  // Script has to use this exact spelling, "vertextList"; the C++ field is vertexList.
  static const JSPropertySpec contourData[] = {JSB_ACCESSOR("vertextList", ContourData, vertexList), JS_PS_END};
  static const JSPropertySpec textureData[] = {
      JSB_ACCESSOR("contourDataList", TextureData, contourDataList),
      JSB_ACCESSOR("name", TextureData, name),
      JSB_ACCESSOR("width", TextureData, width),
      JSB_ACCESSOR("height", TextureData, height),
      JSB_ACCESSOR("pivotX", TextureData, pivotX),
      JSB_ACCESSOR("pivotY", TextureData, pivotY),
      JS_PS_END};
  defineOn(cx, jsb_proto_ccs_Frame, frame);
  defineOn(cx, jsb_proto_ccs_BaseData, baseData);
  defineOn(cx, jsb_proto_ccs_AnimationData, animationData);
  defineOn(cx, jsb_proto_ccs_MovementData, movementData);
  defineOn(cx, jsb_proto_ccs_ContourData, contourData);
  defineOn(cx, jsb_proto_ccs_TextureData, textureData);
}

// --- the data manager ----------------------------------------------------------------------

// The manager's script object is unlinked first, giving back the reference it
// held, so the manager and its data go: its natives then report "Invalid
// Native Object" and getInstance gives a new object. Armatures keep the data
// they hold.
bool js_cocos2dx_studio_ArmatureDataManager_destroyInstance(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // The receiver is never read here, as this works on the shared instance; any argument makes the
  // call fail.
  if (!jsb_gen_argc_static(cx, argc, 0, 0, "js_cocos2dx_studio_ArmatureDataManager_destroyInstance")) return false;
  // With no instance there is no script object to unlink, and only the destroyInstance call below
  // remains.
  if (ArmatureDataManager* manager = ArmatureDataManager::peekInstance()) {
    ProxyRecord* record = jsb_find_proxy_by_native(manager);
    JS::RootedObject obj(cx, jsb_find_jsobject_of_native(manager));
    // The lookups go by the manager's address, so they must come before destroyInstance. Relinking
    // needs both the record and the script object; if either is missing, whatever link remains for
    // the address is dropped instead.
    if (record && obj) jsb_relink_wrapper(cx, obj, record, manager, nullptr);
    else jsb_drop_proxy_of_native(cx, manager);
  }
  ArmatureDataManager::destroyInstance();
  args.rval().setUndefined();
  return true;
}

#undef JSB_FIELD
#undef JSB_FLOAT_FIELD
#undef JSB_INT_FIELD
#undef JSB_BOOL_FIELD
#undef JSB_TEXT_FIELD
#undef JSB_ACCESSOR
