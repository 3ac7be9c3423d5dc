// Hand-written natives of the action classes: the decorating helpers of
// cc.ActionInterval (repeat, repeatForever, _speed, easing), the list
// factories of cc.Sequence and cc.Spawn, the call-function actions with a
// script callback, cc.ActionFloat.create and cc.Repeat.create, the relays of
// cc.ActionFloat, and the retain / release stubs; and the report of the
// composites' nesting limit (jsb_action_nesting.h). The description
// (auto/cocos2dx.bind) puts them into the class tables.
#include <cmath>
#include <memory>

#include "2d/CCActionEase.h"
#include "2d/CCActionInstant.h"
#include "2d/CCActionInterval.h"
#include "2d/CCNode.h"
#include "ScriptingCore.h"
#include "jsb_action_nesting.h"
#include "jsb_action_relays.h"
#include "jsb_callback_wrapper.h"
#include "jsb_function_wrapper.h"
#include "jsb_generated_support.h"
#include "jsb_report.h"
#include "jsb_script_entry.h"

using namespace cocos2d;

// Declared by the generated header; defined here.
bool jsb_manual_Ref_retain(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_Ref_release(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_ActionInterval_repeat(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_ActionInterval_repeatForever(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_ActionInterval_speed(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_ActionInterval_easing(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCSequence_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCSpawn_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_callFunc(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CallFunc_initWithFunction(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_ActionFloat_create(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_Repeat_create(JSContext* cx, unsigned argc, JS::Value* vp);

namespace {

// Whether script may run now (a live runtime, not inside a collection).
JSContext* scriptContext() {
  // The callbacks ask for the context on each run instead of keeping one, because an action can
  // outlive the runtime that made its callback. Null makes them return without calling script.
  ScriptingCore* core = ScriptingCore::shared();
  JSContext* cx = core->getGlobalContext();
  if (!cx || !core->getGlobalObject() || JS::RuntimeHeapIsBusy()) return nullptr;
  return cx;
}

// --- the decorating helpers -------------------------------------------------

// Points the receiver's script object at `decorated` (which holds its own
// reference to the receiver's action): the object gives its reference to the
// old action back, takes over the new action's first reference and gets the
// prototype of the new action's class, so it runs the natives of what it
// now stands for.
void standFor(JSContext* cx, JS::HandleObject obj, ProxyRecord* record, Ref* old, Action* decorated,
              const char* name) {
  // Relinking comes first, so the object already stands for the new action when its prototype
  // changes. If the prototype cannot be set, for example on a non-extensible object, the exception
  // is dropped and the object keeps its old prototype while it stands for the new action.
  jsb_relink_wrapper(cx, obj, record, old, decorated, name);
  NativeTypeRecord* type = jsb_find_type_record<Action>(decorated);
  if (type && type->prototype) {
    JS::RootedObject proto(cx, type->prototype);
    if (!JS_SetPrototype(cx, obj, proto)) JS_ClearPendingException(cx);
  }
}

// The record and action found at the start of a call. Both are compared later because a nested
// call can relink the same record to another action, which comparing records alone would miss.
struct Receiver {
  ProxyRecord* record = nullptr;
  ActionInterval* action = nullptr;
  bool operator==(const Receiver& o) const { return record == o.record && action == o.action; }
};

// The receiver's record and action; the action is held for the call.
Receiver receiverOf(const JS::CallArgs& args, JsbCallHolds* holds = nullptr) {
  // The action stays null when `this` is not an object, has no proxy record or native, or stands
  // for something other than an ActionInterval; the natives test it before they go on. Without
  // `holds` the lookup takes no reference, which is enough for the comparison in receiverStill.
  Receiver r;
  if (!args.thisv().isObject()) return r;
  r.record = jsb_find_proxy_by_jsobject(&args.thisv().toObject());
  r.action = r.record && r.record->ref() ? dynamic_cast<ActionInterval*>(r.record->ref()) : nullptr;
  if (holds) holds->hold(r.action);
  return r;
}

// After script ran (a conversion, a getter): whether the receiver still
// stands for the action the call started with.
bool receiverStill(const JS::CallArgs& args, const Receiver& r) { return receiverOf(args) == r; }

// Shared end of repeat, repeatForever and _speed: checks the nesting limit, builds a T around the
// receiver's action through `init`, then points the receiver's script object at it and returns
// that same object. So a.repeat(3) gives back `a`, now standing for a Repeat around its former
// action. Until standFor runs, a failure releases the new action and leaves the receiver as it
// was.
template <class T, class Init>
bool decorate(JSContext* cx, const JS::CallArgs& args, const Receiver& r, const char* native, const char* name,
              Init init) {
  if (!jsb_action_parts_fit(cx, JSB_GEN_SITE(native), r.action)) return false;
  T* decorated = new (std::nothrow) T();
  if (!decorated) return jsb_gen_out_of_memory(cx);
  if (!init(decorated)) {
    decorated->release();
    jsb_report_plain(cx, "Invalid action");
    return false;
  }
  // The caller's argument conversion may have run script, such as a valueOf that calls repeat on
  // the same object. The new action would then wrap an action the object no longer stands for, so
  // the call fails instead of overwriting the newer link.
  if (!receiverStill(args, r)) {
    decorated->release();
    return jsb_gen_invalid_this(cx, JSB_GEN_SITE(native));
  }
  JS::RootedObject obj(cx, &args.thisv().toObject());
  // The script object takes over the reference from `new`, so the success path has no release.
  standFor(cx, obj, r.record, r.action, decorated, name);
  args.rval().setObject(*obj);
  return true;
}

// --- eases ------------------------------------------------------------------

constexpr int kEaseTagCount = 34;
// Must match the EaseBezierAction case in makeEase: easing() casts the ease of this tag to that
// type.
constexpr int kTagBezier = 18;

// Returns an ease that carries the creation reference, which the caller must release or hand on;
// null when allocation or initWithAction fails. The unnamed float is ignored.
template <class T>
ActionEase* plainEase(ActionInterval* action, float) {
  T* ease = new (std::nothrow) T();
  if (ease && !ease->initWithAction(action)) {
    ease->release();
    return nullptr;
  }
  return ease;
}

// As plainEase, but hands the parameter to initWithAction: the rate for tags 0 to 2, the period
// for the elastic tags 9 to 11.
template <class T>
ActionEase* paramEase(ActionInterval* action, float param) {
  T* ease = new (std::nothrow) T();
  if (ease && !ease->initWithAction(action, param)) {
    ease->release();
    return nullptr;
  }
  return ease;
}

// The ease of each tag (see easing()): rate eases 0-2, elastic 9-11,
// Bezier 18, the rest without parameter.
ActionEase* makeEase(int tag, ActionInterval* action, float param) {
  // The cases run from 0 to kEaseTagCount - 1, here 33, and easing() lets no other tag through. A
  // new ease needs both a case here and a higher count, or its descriptor is skipped.
  switch (tag) {
    case 0: return paramEase<EaseIn>(action, param);
    case 1: return paramEase<EaseOut>(action, param);
    case 2: return paramEase<EaseInOut>(action, param);
    case 3: return plainEase<EaseExponentialIn>(action, 0);
    case 4: return plainEase<EaseExponentialOut>(action, 0);
    case 5: return plainEase<EaseExponentialInOut>(action, 0);
    case 6: return plainEase<EaseSineIn>(action, 0);
    case 7: return plainEase<EaseSineOut>(action, 0);
    case 8: return plainEase<EaseSineInOut>(action, 0);
    case 9: return paramEase<EaseElasticIn>(action, param);
    case 10: return paramEase<EaseElasticOut>(action, param);
    case 11: return paramEase<EaseElasticInOut>(action, param);
    case 12: return plainEase<EaseBounceIn>(action, 0);
    case 13: return plainEase<EaseBounceOut>(action, 0);
    case 14: return plainEase<EaseBounceInOut>(action, 0);
    case 15: return plainEase<EaseBackIn>(action, 0);
    case 16: return plainEase<EaseBackOut>(action, 0);
    case 17: return plainEase<EaseBackInOut>(action, 0);
    case 18: return plainEase<EaseBezierAction>(action, 0);
    case 19: return plainEase<EaseQuadraticActionIn>(action, 0);
    case 20: return plainEase<EaseQuadraticActionOut>(action, 0);
    case 21: return plainEase<EaseQuadraticActionInOut>(action, 0);
    case 22: return plainEase<EaseQuarticActionIn>(action, 0);
    case 23: return plainEase<EaseQuarticActionOut>(action, 0);
    case 24: return plainEase<EaseQuarticActionInOut>(action, 0);
    case 25: return plainEase<EaseQuinticActionIn>(action, 0);
    case 26: return plainEase<EaseQuinticActionOut>(action, 0);
    case 27: return plainEase<EaseQuinticActionInOut>(action, 0);
    case 28: return plainEase<EaseCircleActionIn>(action, 0);
    case 29: return plainEase<EaseCircleActionOut>(action, 0);
    case 30: return plainEase<EaseCircleActionInOut>(action, 0);
    case 31: return plainEase<EaseCubicActionIn>(action, 0);
    case 32: return plainEase<EaseCubicActionOut>(action, 0);
    case 33: return plainEase<EaseCubicActionInOut>(action, 0);
    default: return nullptr;
  }
}

// A number property of a descriptor: false when reading or converting it
// throws (the exception is cleared); a missing property reads as NaN.
bool readNumber(JSContext* cx, JS::HandleObject obj, const char* name, double* out) {
  // Both the property read and the conversion can run script, through a getter or a valueOf, so
  // the receiver may have been relinked once this returns; easing() checks for that after its
  // loop.
  JS::RootedValue v(cx);
  if (!JS_GetProperty(cx, obj, name, &v) || !JS::ToNumber(cx, v, out)) {
    JS_ClearPendingException(cx);
    return false;
  }
  return true;
}

// --- lists of actions -------------------------------------------------------

// The actions of a list factory: one array argument, else every argument
// one action. False (reported) when an argument is not an action.
bool readActionList(JSContext* cx, const JS::CallArgs& args, Vector<FiniteTimeAction*>& list) {
  // A single argument is first tried as an array. If that does not succeed, the loop below takes
  // it as an action, so both create([a, b]) and create(a) are accepted.
  if (args.length() == 1 && jsb_js_array_to_vector<FiniteTimeAction>(cx, args[0], &list)) return true;
  for (unsigned i = 0; i < args.length(); ++i) {
    FiniteTimeAction* action = args[i].isObject() ? jsb_gen_native_as<FiniteTimeAction>(&args[i].toObject()) : nullptr;
    if (!action) return jsb_gen_invalid_plain(cx);
    list.pushBack(action);
  }
  return true;
}

// The body of Sequence.create and Spawn.create: reads the parts, checks the nesting limit, then
// builds a T from the list and wraps it. The limit is checked before the allocation, so a refused
// list leaves nothing to release.
template <class T>
bool createFromList(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, const char* name) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc == 0) return jsb_gen_no_match_plain(cx);
  // (the parts read are held for the length of the call)
  Vector<FiniteTimeAction*> list;
  JsbVectorHold hold_list(list);
  if (!readActionList(cx, args, list)) return false;
  if (!jsb_action_parts_fit(cx, JSB_GEN_SITE(native), list)) return false;
  T* action = new (std::nothrow) T();
  if (!action) return jsb_gen_out_of_memory(cx);
  if (!action->init(list)) {
    action->release();
    return jsb_gen_no_match_plain(cx);
  }
  // The wrapper takes over the reference from `new`; only when no wrapper was made does that
  // reference have to be released here.
  JSObject* obj = jsb_new_owning_wrapper(cx, action, jsb_find_type_record<T>(action), name);
  if (!obj) action->release();
  jsb_gen_set_object(args.rval(), obj);
  return true;
}

// --- call-function actions --------------------------------------------------

using CallbackPtr = std::shared_ptr<JSCallbackWrapper>;

// Stores the script arguments in order: function, this-object, extra value. args[0] is read
// unchecked, so a caller must have made sure of at least one argument; both callers accept 1 to 3.
// The deleter calls release() because the wrapper is reference counted: its reference goes when
// the last copy of the action's lambda goes.
CallbackPtr callbackWrapper(JSContext* cx, JS::HandleObject owner, const JS::CallArgs& args) {
  JS::RootedValue ownerValue(cx, JS::ObjectValue(*owner));
  CallbackPtr wrapper(new JSCallbackWrapper(ownerValue), [](JSCallbackWrapper* w) { w->release(); });
  wrapper->storeCallbackFunction(args[0]);
  if (args.length() > 1) wrapper->storeCallbackThis(args[1]);
  if (args.length() > 2) wrapper->storeExtraValue(args[2]);
  return wrapper;
}

// Calls the stored function with the stored this-object and (node, data).
// A failure is cleared without a report; the action goes on.
void callStored(const JSCallbackWrapper& wrapper, Node* node) {
  JSContext* cx = scriptContext();
  if (!cx) return;
  JS::RootedObject global(cx, ScriptingCore::shared()->getGlobalObject());
  JSAutoRealm realm(cx, global);
  JS::RootedValue fn(cx, wrapper.callbackFunction());
  // The stored value was not checked when the action was made, so a non-function is only noticed
  // here and the action then does nothing.
  if (!fn.isObject() || !JS::IsCallable(&fn.toObject())) return;
  JS::RootedValue self(cx, wrapper.callbackThis());
  JS::RootedObject thisObj(cx, self.isObject() ? &self.toObject() : nullptr);
  JS::RootedValueArray<2> argv(cx);
  argv[0].set(jsb_wrap_native_value<Node>(cx, node));
  // Read only after the node has been wrapped: wrapping can allocate and so collect, and `extra`
  // is a bare value that no root protects. It goes into the rooted array at once.
  JS::Value extra = wrapper.extraValue();
  argv[1].set(extra.isUndefined() ? JS::NullValue() : extra);
  JS::RootedValue rval(cx);
  if (!jsb_call_script(cx, thisObj, fn, argv, &rval)) JS_ClearPendingException(cx);
}

// --- ActionFloat relays -----------------------------------------------------

std::function<void(float)> floatRelay(JSContext* cx, JS::HandleObject thisObject, JS::HandleObject owner,
                                      JS::HandleValue fn) {
  // Anything but a function gives an empty std::function instead of an error, so the action is
  // made without a callback.
  if (!cx || JS_TypeOfValue(cx, fn) != JSTYPE_FUNCTION) return {};
  JS::RootedValue ownerValue(cx, owner ? JS::ObjectValue(*owner) : JS::NullValue());
  // std::function copies its target, so the wrapper is shared: the copies of the relay use one
  // stored function, and it goes with the last of them.
  auto wrapper = std::make_shared<JSFunctionWrapper>(cx, thisObject, fn, ownerValue);
  return [wrapper](float value) {
    JSContext* cx = scriptContext();
    // A relay made under an earlier context must not run in a new one, since its stored values
    // belong to the old runtime. Unlike callStored, this relay reports a failing call.
    if (!cx || cx != wrapper->context()) return;
    JS::RootedObject global(cx, ScriptingCore::shared()->getGlobalObject());
    JSAutoRealm realm(cx, global);
    JS::RootedValueArray<1> argv(cx);
    argv[0].set(jsb_make_double(value));
    JS::RootedValue rval(cx);
    if (!wrapper->callWithThis(argv, &rval)) ScriptingCore::reportPendingException(cx);
  };
}

}  // namespace

// Here the action's script object is both the owner of the callback and its `this`; the create
// relay below takes the two separately, because create is called on something other than the new
// action.
std::function<void(float)> js_cocos2dx_ActionFloat_initWithDuration_relay(JSContext* cx, JS::HandleObject owner,
                                                                          JS::HandleValue fn) {
  return floatRelay(cx, owner, owner, fn);
}

std::function<void(float)> js_cocos2dx_ActionFloat_create_relay(JSContext* cx, JS::HandleObject thisObject,
                                                                JS::HandleObject owner, JS::HandleValue fn) {
  return floatRelay(cx, thisObject, owner, fn);
}

// ---------------------------------------------------------------------------
// The nesting limit's report

bool jsb_report_action_nesting(JSContext* cx, const JsbGenSite& site) {
  // Returns false so that a caller can pass the result straight on as the native's failure.
  jsb_report_logged(cx, site.file, site.line, site.native, "%s : composite actions nest at most %u deep", site.native,
                    Action::kMaxNesting);
  return false;
}

// ---------------------------------------------------------------------------
// retain and release: lifetimes are governed by the finalize hooks alone.

bool jsb_manual_Ref_retain(JSContext*, unsigned argc, JS::Value* vp) {
  // A script's retain() leaves the native count unchanged, as does release() below; a release that
  // did lower it could free an object its wrapper still refers to. The result is set because the
  // slot holds the callee until it is written.
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

bool jsb_manual_Ref_release(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}

// ---------------------------------------------------------------------------
// repeat, repeatForever, _speed, easing

bool js_cocos2dx_ActionInterval_repeat(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_cocos2dx_ActionInterval_repeat";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  // The hold keeps the receiver's action alive for the whole call, even if converting the argument
  // runs script that relinks the object and gives up its reference.
  Receiver r = receiverOf(args, &holds);
  if (!r.action) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kName));
  if (!jsb_gen_argc(cx, argc, 1, 1, kName)) return false;
  double times = 0;
  if (!JS::ToNumber(cx, args[0], &times)) return false;
  times = std::trunc(times);
  // The count is truncated first, so 2.9 repeats twice and 0.5 becomes 0 and is refused. The test
  // is written as a negated range because NaN fails both comparisons and is refused too. The upper
  // bound also keeps the cast to unsigned int defined.
  if (!(times >= 1 && times <= 2147483647.0)) {
    jsb_report_plain(cx, "%s : Repeat times must be greater than 0", kName);
    return false;
  }
  return decorate<Repeat>(cx, args, r, kName, "cocos2d::Repeat", [&](Repeat* repeat) {
    return repeat->initWithAction(r.action, static_cast<unsigned int>(times));
  });
}

bool js_cocos2dx_ActionInterval_repeatForever(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_cocos2dx_ActionInterval_repeatForever";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Receiver r = receiverOf(args, &holds);
  if (!r.action) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kName));
  if (!jsb_gen_argc(cx, argc, 0, 0, kName)) return false;
  // No argument is converted here, so no script runs between reading the receiver and decorating
  // it.
  return decorate<RepeatForever>(cx, args, r, kName, "cocos2d::RepeatForever",
                                 [&](RepeatForever* forever) { return forever->initWithAction(r.action); });
}

bool js_cocos2dx_ActionInterval_speed(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_cocos2dx_ActionInterval_speed";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Receiver r = receiverOf(args, &holds);
  if (!r.action) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kName));
  if (!jsb_gen_argc(cx, argc, 1, 1, kName)) return false;
  double speed = 0;
  if (!JS::ToNumber(cx, args[0], &speed)) return false;
  // Zero is accepted; a negative speed is refused before any action is built.
  if (speed < 0) {
    jsb_report_plain(cx, "%s : Speed must not be negative", kName);
    return false;
  }
  return decorate<Speed>(cx, args, r, kName, "cocos2d::Speed",
                         [&](Speed* decorated) { return decorated->initWithAction(r.action, static_cast<float>(speed)); });
}

bool js_cocos2dx_ActionInterval_easing(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_cocos2dx_ActionInterval_easing";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Receiver r = receiverOf(args, &holds);
  if (!r.action) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kName));

  // Every ease wraps the receiver's own action; the last one built is kept.
  ActionEase* kept = nullptr;
  // The eases do not nest. With easing({tag: 3}, {tag: 0, param: 2}) the loop builds an
  // EaseExponentialIn, then an EaseIn with rate 2, and releases the first; the receiver ends up as
  // the EaseIn around its original action. Unusable descriptors are skipped, while a missing rate
  // or a failed build ends the call with the receiver unchanged.
  for (unsigned i = 0; i < argc; ++i) {
    if (!args[i].isObject()) continue;
    JS::RootedObject desc(cx, &args[i].toObject());
    double tag = 0, param = NAN;
    if (!readNumber(cx, desc, "tag", &tag)) continue;
    // A param that is missing and one that throws both end up as NaN, which hasParam reads as "not
    // given".
    if (!readNumber(cx, desc, "param", &param)) param = NAN;
    bool hasParam = !std::isnan(param);
    // Rejects NaN, negatives, 34 and above, and fractions such as 2.5. It stands before the cast
    // because converting an out-of-range double to int is undefined.
    if (!(tag >= 0 && tag < kEaseTagCount) || tag != std::floor(tag)) continue;
    int which = static_cast<int>(tag);
    double bezier[3] = {0, 0, 0};
    // The rate eases have no default, unlike the elastic ones, whose period falls back to 0.3. The
    // ease kept from an earlier descriptor still has its creation reference and must be released
    // on this way out.
    if (which <= 2 && !hasParam) {
      CC_SAFE_RELEASE(kept);
      jsb_report_plain(cx, "%s : Invalid action: At least one action was expecting parameter", kName);
      return false;
    }
    if (which >= 9 && which <= 11 && !hasParam) param = 0.3;
    // A Bezier ease takes four numbers: param, then param2 to param4, which go into bezier[0] to
    // bezier[2]. If reading one of these three throws, the descriptor is skipped and an ease kept
    // earlier stays.
    if (which == kTagBezier && !(readNumber(cx, desc, "param2", &bezier[0]) &&
                                 readNumber(cx, desc, "param3", &bezier[1]) &&
                                 readNumber(cx, desc, "param4", &bezier[2])))
      continue;
    // Checked only once a descriptor has proved usable, so a call without any usable one returns
    // the receiver without meeting the nesting limit.
    if (!jsb_action_parts_fit(cx, JSB_GEN_SITE(kName), r.action)) {
      CC_SAFE_RELEASE(kept);
      return false;
    }
    ActionEase* ease = makeEase(which, r.action, static_cast<float>(param));
    if (!ease) {
      CC_SAFE_RELEASE(kept);
      jsb_report_plain(cx, "%s : Invalid action: At least one action was expecting parameter", kName);
      return false;
    }
    if (which == kTagBezier)
      static_cast<EaseBezierAction*>(ease)->setBezierParamer(static_cast<float>(param), static_cast<float>(bezier[0]),
                                                             static_cast<float>(bezier[1]),
                                                             static_cast<float>(bezier[2]));
    // The earlier ease goes only after the new one is built. The receiver's action survives this,
    // as the object and the call hold still refer to it.
    CC_SAFE_RELEASE(kept);
    kept = ease;
  }
  if (kept && !receiverStill(args, r)) {  // a descriptor's getter relinked it
    kept->release();
    return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kName));
  }
  // `this` is known to be an object here: receiverOf gives an action only for one.
  JS::RootedObject obj(cx, &args.thisv().toObject());
  // No usable descriptor: the receiver keeps its action.
  if (kept) standFor(cx, obj, r.record, r.action, kept, "cocos2d::EaseAction");
  args.rval().setObject(*obj);
  return true;
}

// ---------------------------------------------------------------------------
// Sequence.create, Spawn.create

bool js_cocos2dx_CCSequence_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  return createFromList<Sequence>(cx, argc, vp, "js_cocos2dx_CCSequence_create", "cocos2d::Sequence");
}

bool js_cocos2dx_CCSpawn_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  return createFromList<Spawn>(cx, argc, vp, "js_cocos2dx_CCSpawn_create", "cocos2d::Spawn");
}

// ---------------------------------------------------------------------------
// CallFunc.create, CallFunc.prototype.initWithFunction

bool js_callFunc(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc < 1 || argc > 3) {
    jsb_report_plain(cx, "js_callFunc: Invalid number of arguments");
    return false;
  }
  CallFuncN* action = new (std::nothrow) CallFuncN();
  if (!action) return jsb_gen_out_of_memory(cx);
  // The script object is made before the callback is stored because it is the callback's owner.
  // From here on it also owns the action, so the later paths have no release.
  JS::RootedObject obj(cx, jsb_new_owning_wrapper(cx, action, jsb_find_type_record<CallFuncN>(action),
                                                  "cocos2d::CallFuncN"));
  if (!obj) {
    action->release();
    return jsb_gen_out_of_memory(cx);
  }
  CallbackPtr wrapper = callbackWrapper(cx, obj, args);
  // The action owns the relay: it is alive whenever the relay runs.
  bool ok = action->initWithFunction(
      [wrapper, action](Node* node) { callStored(*wrapper, node ? node : action->getTarget()); });
  if (ok) args.rval().setObject(*obj);
  else args.rval().setNull();
  return true;
}

bool js_cocos2dx_CallFunc_initWithFunction(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc < 1 || argc > 3) {
    jsb_report_plain(cx, "Invalid number of arguments");
    return false;
  }
  JsbCallHolds holds;  // storing the callback runs script (jsb.registerNativeRef)
  CallFuncN* action = jsb_gen_this<CallFuncN>(args, holds);
  if (!action) return jsb_gen_invalid_object(cx, JSB_GEN_SITE("js_cocos2dx_CallFunc_initWithFunction"));
  JS::RootedObject obj(cx, &args.thisv().toObject());
  // The action is already held at this point, so script run while the callback is stored cannot
  // free it before initWithFunction is called.
  CallbackPtr wrapper = callbackWrapper(cx, obj, args);
  action->initWithFunction([wrapper](Node* node) { callStored(*wrapper, node); });
  args.rval().setUndefined();  // not the callee, which the result slot holds until written
  return true;
}

// ---------------------------------------------------------------------------
// ActionFloat.create: the callback belongs to the new action's script
// object (its this-object is still the call's `this`).

bool js_cocos2dx_ActionFloat_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_cocos2dx_ActionFloat_create";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 4, 4, kName)) return false;
  int st = 0;
  float duration = 0, from = 0, to = 0;
  // The statuses are collected with |=, so all three numbers are read before one report covers any
  // failure. The fourth argument is not checked here; floatRelay decides what to do with it.
  st |= jsb_gen_read<float>(cx, args[0], duration);
  st |= jsb_gen_read<float>(cx, args[1], from);
  st |= jsb_gen_read<float>(cx, args[2], to);
  if (st) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kName));
  // The action is first made without a callback, because the relay needs the script object as its
  // owner and that object needs the action. Once both exist, initWithDuration runs again with the
  // same numbers and the relay.
  ActionFloat* action = ActionFloat::create(duration, from, to, nullptr);
  if (!action) return jsb_gen_out_of_memory(cx);
  // create() returns an autoreleased action, so the wrapper takes a reference of its own; the
  // actions made with `new` in this file use the owning wrapper, which takes over the existing
  // one.
  JS::RootedObject obj(cx, jsb_new_retaining_wrapper(cx, action, jsb_find_type_record<ActionFloat>(action), kName));
  if (obj) {
    JS::RootedObject self(cx, args.thisv().isObject() ? &args.thisv().toObject() : nullptr);
    action->initWithDuration(duration, from, to, js_cocos2dx_ActionFloat_create_relay(cx, self, obj, args[3]));
  }
  jsb_gen_set_object(args.rval(), obj);
  return true;
}

// ---------------------------------------------------------------------------
// Repeat.create: as the generated factory, but a count below 1 is refused
// (a negative count would otherwise wrap to four billion repetitions).

bool js_cocos2dx_Repeat_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_cocos2dx_Repeat_create";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_argc_static(cx, argc, 2, 2, kName)) return false;
  int st = 0;
  FiniteTimeAction* action = nullptr;
  JsbCallHolds holds;
  // The status is assigned inside the condition so that its other bits are kept: the stop bit ends
  // the call here with its own report, while any other failure is reported after the count has
  // been read.
  if ((st |= jsb_gen_object(cx, args[0], action, holds)) & JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(kName));
  double times = 0;
  st |= jsb_gen_read<double>(cx, args[1], times);
  if (st) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kName));
  times = std::trunc(times);
  // The upper bound is the largest 32-bit unsigned int, so the cast below cannot wrap: 1.7 becomes
  // 1, while 0.9, -1, NaN and 4294967296 are refused. The repeat() helper stops at 2147483647
  // instead.
  if (!(times >= 1 && times <= 4294967295.0)) {
    jsb_report_plain(cx, "%s : Repeat times must be greater than 0", kName);
    return false;
  }
  if (!jsb_action_parts_fit(cx, JSB_GEN_SITE(kName), action)) return false;
  jsb_gen_ret_new<Repeat>(cx, args.rval(), Repeat::create(action, static_cast<unsigned int>(times)), "cocos2d::Repeat");
  return true;
}
