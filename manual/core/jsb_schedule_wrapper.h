#pragma once
// Script schedules.
//
// The engine's scheduler calls member functions of engine objects, so every
// function a script schedules through cc.Node or cc.Scheduler is carried by
// a JSScheduleWrapper: an engine object holding the script function and the
// object to call it on, whose onTick (timers) or update (per-frame updates)
// the scheduler calls.
//
// Every wrapper is recorded in two process-wide tables, one by the script
// target object and one by the script function, so that unscheduling,
// pausing and the script-event dispatch (which pauses, resumes and clears a
// node's script schedules as it enters and leaves the stage) find the
// wrappers of a target. Each recorded wrapper stands in exactly one list of
// each table; the lists retain their wrappers.
//
// The tables hold their keys weakly and keep them current as the collector
// moves objects. When a target dies its wrappers are unscheduled and
// forgotten (at the next table operation or tick, never during the
// collection). At teardown every recorded wrapper is unscheduled and both
// tables are emptied before the context goes.
//
// A wrapper remembers (and retains) every scheduler it was scheduled on;
// unscheduling, pausing and resuming go through those, and a wrapper never
// outlives its schedules (its destructor unschedules it everywhere).
#include <jsapi.h>

#include <functional>
#include <vector>

#include "base/CCRef.h"
#include "deprecated/CCArray.h"
#include "jsb_callback_wrapper.h"
#include "jsb_proxy.h"

NS_CC_BEGIN
class Scheduler;
NS_CC_END

class JSScheduleWrapper : public JSCallbackWrapper {
 public:
  explicit JSScheduleWrapper(JS::HandleValue owner);
  // The owner is jsb._root.
  JSScheduleWrapper();
  ~JSScheduleWrapper() override;

  // --- the two tables ------------------------------------------------------
  // The list of a target object / of a function (its object; null for a
  // value that is not an object), or null when there is none. Lists are
  // owned by the tables: a caller that calls script while walking one holds
  // a reference of its own.
  static cocos2d::__Array* wrappersForTargetObject(JSObject* target);
  static cocos2d::__Array* wrappersForCallback(JS::HandleValue function);
  static void recordForTargetObject(JSObject* target, JSScheduleWrapper* wrapper);
  static void recordForCallback(JS::HandleValue function, JSScheduleWrapper* wrapper);
  // Removes the wrapper from the target's list and from its function's list.
  static void forgetWrapper(JSObject* target, JSScheduleWrapper* wrapper);
  // Removes the target's list and all its wrappers from the function lists.
  static void forgetTargetObject(JSObject* target);
  // Keeps only the per-frame update wrappers whose priority is below
  // `minPriority`.
  static void forgetFromMinPriority(int minPriority);
  static void forgetAll();
  // Number of wrappers recorded in the target table (tests).
  static size_t recordedCount();

  // --- what the script-event dispatch does with a target's schedules -------
  // Each through the schedulers the wrappers were scheduled on.
  static void resumeSchedulesOf(JSObject* target);
  static void pauseSchedulesOf(JSObject* target);
  // Unschedules every wrapper of the target and forgets the target.
  static void clearSchedulesOf(JSObject* target);

  // --- called by the engine's scheduler ------------------------------------
  void onTick(float dt);
  void update(float dt);

  // --- fields --------------------------------------------------------------
  // The node whose schedule this is (not retained, never dereferenced; only
  // compared); null for wrappers made by the cc.Scheduler natives.
  cocos2d::Ref* getTarget() const { return _nativeTarget; }
  void setTarget(cocos2d::Ref* target) { _nativeTarget = target; }
  // Set when a cc.Scheduler native got a target object that is not bound
  // to an engine object; the object is the wrapper's this-object then.
  bool isPureScriptTarget() const { return _pureScriptTarget; }
  void setPureScriptTarget(bool pure) { _pureScriptTarget = pure; }
  int getPriority() const { return _priority; }
  void setPriority(int priority) { _priority = priority; }
  bool isUpdateSchedule() const { return _updateSchedule; }
  void setUpdateSchedule(bool update) { _updateSchedule = update; }

  // --- scheduling through the wrapper --------------------------------------
  // Each call remembers the scheduler.
  void scheduleTick(cocos2d::Scheduler* scheduler, float interval, unsigned int repeat, float delay,
                    bool paused);
  void scheduleUpdate(cocos2d::Scheduler* scheduler, int priority, bool paused);
  // On every scheduler the wrapper was scheduled on.
  void unscheduleTick();
  void unscheduleUpdate();
  void unscheduleAll();
  void pause();
  void resume();
  const std::vector<cocos2d::Scheduler*>& schedulers() const { return _schedulers; }

  // The scheduler's key of this wrapper.
  void* schedulerTarget() { return static_cast<cocos2d::Ref*>(this); }

 private:
  void rememberScheduler(cocos2d::Scheduler* scheduler);
  // The bodies of onTick and update, run while the wrapper is held.
  void tick(float dt);
  void updateNow(float dt);
  // True (its target's schedules ended) when `thisv` lost its native. Every
  // call asks: while no record has given its native back (the common case)
  // it is one test, inline.
  JSB_HOT_INLINE bool targetLostNative(JS::HandleValue thisv) {
    if (__builtin_expect(jsb_records_gave_back == 0, true)) return false;
    return endIfTargetLostNative(thisv);
  }
  // The rest of the question, out of line.
  bool endIfTargetLostNative(JS::HandleValue thisv);

  cocos2d::Ref* _nativeTarget = nullptr;
  bool _pureScriptTarget = false;
  int _priority = 0;
  bool _updateSchedule = false;
  std::vector<cocos2d::Scheduler*> _schedulers;
};

// The wrapper tables' life on a context: attach sweeps them after each
// collection of `cx`; tear-down unschedules every recorded wrapper and
// empties them before the context is destroyed.
void jsb_schedule_tables_attach(JSContext* cx);
void jsb_schedule_tables_tear_down(JSContext* cx);

// The natives, by the names their failures carry; the rows of
// auto/cocos2dx_manual.bind define them on cc.Node.prototype and
// cc.Scheduler.prototype.
bool js_CCNode_schedule(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_CCNode_scheduleOnce(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_CCNode_unschedule(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCNode_scheduleUpdate(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCNode_scheduleUpdateWithPriority(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_Node_unscheduleUpdate(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_Node_unscheduleAllCallbacks(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCNode_pause(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCNode_resume(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_CCScheduler_schedule(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_CCScheduler_scheduleCallbackForTarget(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_CCScheduler_scheduleUpdateForTarget(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_CCScheduler_unscheduleCallbackForTarget(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_Scheduler_unscheduleUpdate(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_Scheduler_unscheduleAllForTarget(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCScheduler_unscheduleAll(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCScheduler_unscheduleAllCallbacksWithMinPriority(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_Scheduler_pauseTarget(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_Scheduler_resumeTarget(JSContext* cx, unsigned argc, JS::Value* vp);
bool js_cocos2dx_CCScheduler_isTargetPaused(JSContext* cx, unsigned argc, JS::Value* vp);

// cc.Scheduler.prototype.performFunctionInCocosThread (in the generated
// table): queues a script function to run once, with the scheduler object as
// `this`, at the scheduler's next update. The relay owns the function
// through a shared function wrapper whose owner is the scheduler object; it
// reports and clears a failure. Empty for anything but a function.
bool js_cocos2dx_Scheduler_performFunctionInCocosThread(JSContext* cx, unsigned argc, JS::Value* vp);
std::function<void()> js_cocos2dx_Scheduler_performFunctionInCocosThread_relay(JSContext* cx, JS::HandleObject owner,
                                                                               JS::HandleValue fn);
