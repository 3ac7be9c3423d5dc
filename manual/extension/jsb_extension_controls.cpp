// Control event targets: cc.Control.prototype.addTargetWithActionForControlEvents
// and removeTargetWithActionForControlEvents, and the native target object
// that calls the script function when the control sends an event.
//
// Each registration is one JSB_ControlButtonTarget, held by the control
// (the control holds its targets while they are registered). The script
// function and target object are kept by the target (traced while the
// engine holds the control) and registered as native references of the
// control's script object; removing the registration withdraws both, for
// any object, unless another registration of the same control still uses
// them.
#include <js/CallAndConstruct.h>
#include <js/Equality.h>

#include <algorithm>
#include <vector>

#include "ScriptingCore.h"
#include "cocos2d_specifics.h"
#include "base/ccRefHold.h"
#include "extensions/cocos-ext.h"
#include "jsb_callback_wrapper.h"
#include "jsb_cocos2dx_extension_auto.h"
#include "jsb_extension_manual.h"
#include "jsb_generated_support.h"
#include "jsb_host_state.h"
#include "jsb_kept_values.h"
#include "jsb_proxy.h"
#include "platform/CCCommon.h"
#include "jsb_script_entry.h"

using cocos2d::extension::Control;

namespace {

class JSB_ControlButtonTarget;
// The live targets (the main thread only; never freed, so that targets
// freed at exit still find it).
std::vector<JSB_ControlButtonTarget*>& liveTargets() {
  static auto* targets = new std::vector<JSB_ControlButtonTarget*>();
  return *targets;
}

class JSB_ControlButtonTarget : public cocos2d::Ref {
 public:
  enum { kCallback = 0, kTarget = 1 };

  JSB_ControlButtonTarget(JSContext* cx, Control* control, JS::HandleValue owner, JS::HandleValue target,
                          JS::HandleValue callback, int events)
      : _kept(cx), _control(control), _events(events) {
    _kept.setOwner(owner);
    _kept.set(kCallback, callback);
    _kept.set(kTarget, target);
    liveTargets().push_back(this);
  }
  ~JSB_ControlButtonTarget() override {
    auto& targets = liveTargets();
    targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
  }

  void handleControlEvent(cocos2d::Ref* sender, int event) {
    JSContext* cx = _kept.context();
    ScriptingCore* core = ScriptingCore::shared();
    if (!cx || !core || core->getGlobalContext() != cx || !jsb_host_global()) return;
    JS::RootedObject global(cx, jsb_host_global());
    JSAutoRealm realm(cx, global);
    JS::RootedObject senderObject(cx, jsb_find_jsobject_of_native(sender));
    if (!senderObject) {
      cocos2d::log("Failed to get proxy for control button %p", static_cast<void*>(sender));
      return;
    }
    JS::RootedValue callback(cx, _kept.get(kCallback));
    JS::RootedValue target(cx, _kept.get(kTarget));
    // A function or target object that was collected is never called.
    if (!callback.isObject() || (_hadTarget && !target.isObject())) return;
    JS::RootedObject self(cx, target.isObject() ? &target.toObject() : nullptr);
    JS::RootedValueArray<2> argv(cx);
    argv[0].setObject(*senderObject);
    argv[1].setInt32(event);
    JS::RootedValue ignored(cx);
    cocos2d::RefHold hold(this);
    if (!jsb_call_script(cx, self, callback, argv, &ignored)) ScriptingCore::reportPendingException(cx);
  }

  Control* control() const { return _control; }
  int events() const { return _events; }
  JS::Value callback() const { return _kept.get(kCallback); }
  JS::Value target() const { return _kept.get(kTarget); }
  void setHadTarget(bool had) { _hadTarget = had; }

 private:
  JSBKeptValues _kept;
  Control* _control;  // the control that holds this target
  int _events;
  bool _hadTarget = false;
};

bool sameValue(JSContext* cx, const JS::Value& a, JS::HandleValue b) {
  JS::RootedValue first(cx, a);
  bool same = false;
  return JS::SameValue(cx, first, b, &same) && same;
}

// The registration of (target, callback, events) on this control, or null.
JSB_ControlButtonTarget* findRegistration(JSContext* cx, Control* control, JS::HandleValue target,
                                          JS::HandleValue callback, int events) {
  for (JSB_ControlButtonTarget* t : liveTargets()) {
    if (t->control() == control && t->events() == events && sameValue(cx, t->target(), target) &&
        sameValue(cx, t->callback(), callback))
      return t;
  }
  return nullptr;
}


// The checks both natives share: the control, three arguments, the event
// mask, a target object (null or undefined read as null). False once
// reported.
bool readTargetArgs(JSContext* cx, const JS::CallArgs& args, JsbCallHolds& holds, const char* name,
                    Control*& control, int32_t& events, JS::MutableHandleValue target) {
  control = jsb_gen_this<Control>(args, holds);
  if (!control) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  if (args.length() != 3) return jsb_gen_argc_plain(cx, args.length(), 3);
  if (jsb_gen_read<int32_t>(cx, args[2], events)) {
    return jsb_gen_logged(cx, JSB_GEN_SITE(name), "Error processing control event");
  }
  if (args[0].isNullOrUndefined()) {
    target.setNull();
  } else if (args[0].isObject()) {
    target.set(args[0]);
  } else {
    return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));
  }
  if (!jsb_gen_this_still(args, control)) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  return true;
}

const cocos2d::extension::SEL_ControlHandler kHandler =
    cccontrol_selector(JSB_ControlButtonTarget::handleControlEvent);

}  // namespace

namespace {

// The shared start of both natives, then `body(control, events, target)`.
template <class Body>
bool withTargetArgs(JSContext* cx, unsigned argc, JS::Value* vp, const char* name, Body body) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Control* control = nullptr;
  int32_t events = 0;
  JS::RootedValue target(cx);
  if (!readTargetArgs(cx, args, holds, name, control, events, &target)) return false;
  args.rval().setUndefined();
  return body(args, control, events, target);
}

}  // namespace

bool js_cocos2dx_CCControl_addTargetWithActionForControlEvents(JSContext* cx, unsigned argc, JS::Value* vp) {
  return withTargetArgs(cx, argc, vp, "js_cocos2dx_CCControl_addTargetWithActionForControlEvents",
                        [cx](const JS::CallArgs& args, Control* control, int32_t events, JS::HandleValue target) {
    if (findRegistration(cx, control, target, args[1], events)) return true;
    auto* handler = new (std::nothrow) JSB_ControlButtonTarget(cx, control, args.thisv(), target, args[1], events);
    if (!handler) return jsb_gen_out_of_memory(cx);
    handler->setHadTarget(target.isObject());
    jsb_register_native_ref(args.thisv(), args[1]);
    jsb_register_native_ref(args.thisv(), target);
    control->addTargetWithActionForControlEvents(handler, kHandler, events);
    // The control holds the target while it is registered for some event.
    handler->release();
    return true;
  });
}

bool js_cocos2dx_CCControl_removeTargetWithActionForControlEvents(JSContext* cx, unsigned argc, JS::Value* vp) {
  return withTargetArgs(cx, argc, vp, "js_cocos2dx_CCControl_removeTargetWithActionForControlEvents",
                        [cx](const JS::CallArgs& args, Control* control, int32_t events, JS::HandleValue target) {
    JSB_ControlButtonTarget* found = findRegistration(cx, control, target, args[1], events);
    if (!found) return true;  // never added: nothing changes
    cocos2d::RefHold hold(found);
    // Registrations are counted: this one's two go, those of the others stay.
    jsb_unregister_native_ref(args.thisv(), args[1]);
    jsb_unregister_native_ref(args.thisv(), target);
    control->removeTargetWithActionForControlEvents(found, kHandler, events);
    return true;
  });
}
