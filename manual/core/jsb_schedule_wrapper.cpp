// Script schedules: the schedule wrapper, its two tables and the scheduling
// natives of cc.Node and cc.Scheduler.
#include "jsb_schedule_wrapper.h"

#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/GCAPI.h>
#include <js/RootingAPI.h>
#include <mozilla/HashTable.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "2d/CCNode.h"
#include "ScriptingCore.h"
#include "base/CCScheduler.h"
#include "js_manual_conversions.h"
#include "jsb_cocos2dx_auto.h"
#include "jsb_function_wrapper.h"
#include "jsb_generated_support.h"
#include "jsb_proxy.h"
#include "jsb_report.h"
#include "platform/CCCommon.h"
#include "jsb_script_entry.h"

using cocos2d::__Array;
using cocos2d::Node;
using cocos2d::Ref;
using cocos2d::Scheduler;

namespace {

// =============================================================================
// Tables keyed by script objects.
//
// Keys are hashed by the collector's stable cell ids, so an object that
// moves keeps its entry; keys are weak: after each collection a dead key's
// value is handed over (see sweep) and disposed of outside the collection.

template <class V>
class WeakObjectTable {
 public:
  using Key = JS::Heap<JSObject*>;
  using Map = mozilla::HashMap<Key, V, js::MovableCellHasher<Key>, js::SystemAllocPolicy>;

  // The result points into the map's storage, so it is good only until the next add or remove. obj
  // may be null: see keyOf.
  V* find(JSObject* obj) {
    if (map_.empty()) return nullptr;
    auto p = map_.lookup(obj);
    return p ? &p->value() : nullptr;
  }
  // Null when the entry cannot be made (out of memory).
  V* findOrAdd(JSObject* obj, V init) {
    // An entry that is already there keeps its value and init is ignored. Callers pass null as
    // init and create the value themselves when they find null in the slot.
    auto p = map_.lookupForAdd(obj);
    if (!p && !map_.add(p, Key(obj), init)) return nullptr;
    return &p->value();
  }
  // Drops the entry only. The reference or token held in the value stays the caller's to release,
  // so the value must be copied out first.
  bool remove(JSObject* obj) {
    if (map_.empty()) return false;
    auto p = map_.lookup(obj);
    if (!p) return false;
    map_.remove(p);
    return true;
  }
  // f(key object, value&) -> true to remove the entry. `f` must not touch
  // the table.
  template <class F>
  void removeIf(F f) {
    // The modifying iterator allows an entry to be removed while the walk stands on it. Keys are
    // read without a barrier, because merely passing by an entry must not keep its object alive.
    for (auto e = map_.modIter(); !e.done(); e.next()) {
      if (f(e.get().key().unbarrieredGet(), e.get().value())) e.remove();
    }
  }
  template <class F>
  void forEach(F f) {
    for (auto e = map_.iter(); !e.done(); e.next()) f(e.get().key().unbarrieredGet(), e.get().value());
  }
  // During a collection: keys follow their objects; entries whose object
  // dies leave the table and their values go to `dead`.
  void sweep(JSTracer* trc, std::vector<V>& dead) {
    for (auto e = map_.modIter(); !e.done(); e.next()) {
      Key& key = e.get().mutableKey();
      // A null key stands for schedules without a function object. It has nothing to follow or
      // lose and must not be taken for a dead one.
      if (!key.unbarrieredGet()) continue;
      // Rewrites the key when its object has moved and answers false when the object is dying.
      // This is the only place where an entry leaves because of the collector.
      if (!JS_UpdateWeakPointerAfterGC(trc, &key)) {
        // The value is only moved to a list here. Releasing it could run destructors and script,
        // which is not allowed during a collection.
        dead.push_back(e.get().value());
        e.remove();
      }
    }
  }
  // Empties the table, handing every value to `out`.
  void drain(std::vector<V>& out) {
    // Values are copied out before the map is cleared, so whatever runs when they are released
    // already finds an empty table.
    for (auto e = map_.iter(); !e.done(); e.next()) out.push_back(e.get().value());
    map_.clearAndCompact();
  }
  size_t count() const { return map_.count(); }

 private:
  Map map_;
};

// The engine's opaque target for a script object that cc.Scheduler's keyed
// schedule uses: one per object, stable while the object lives, remembering
// the schedulers it was scheduled on.
struct ScriptTargetToken {
  std::vector<Scheduler*> schedulers;
  // Each scheduler is listed and retained once, however many schedules are made on it, so the
  // destructor's single release matches.
  void remember(Scheduler* scheduler) {
    if (std::find(schedulers.begin(), schedulers.end(), scheduler) != schedulers.end()) return;
    scheduler->retain();
    schedulers.push_back(scheduler);
  }
  // The schedulers know this token only by its address. All schedules have to end before the
  // memory is freed, or a later token at the same address would be taken for this target.
  ~ScriptTargetToken() {
    for (Scheduler* scheduler : schedulers) {
      scheduler->unscheduleAllForTarget(this);
      scheduler->release();
    }
  }
};

// Each wrapper is recorded in two lists, one under its target and one under its function. The
// table holds one reference to each list, and each list holds one to each of its wrappers.
struct Tables {
  WeakObjectTable<__Array*> byTarget;
  WeakObjectTable<__Array*> byCallback;
  WeakObjectTable<ScriptTargetToken*> tokens;
  // Values of keys that died in a collection, disposed of later.
  std::vector<__Array*> deadTargets;
  std::vector<__Array*> deadCallbacks;
  std::vector<ScriptTargetToken*> deadTokens;
  // The context whose collections sweep the tables.
  JSContext* cx = nullptr;
};

Tables& tables() {
  static Tables* t = new Tables();  // never destroyed: keys must not outlive their runtime
  return *t;
}

void disposeDead();

// A scheduler that the wrappers of a dead key were scheduled on (null: none).
Scheduler* schedulerOfDead(const Tables& t) {
  // Any one scheduler will do, because the queued disposal works through all dead lists, not only
  // those of this scheduler. Only native data is read, as this runs during a collection.
  for (const std::vector<__Array*>* lists : {&t.deadTargets, &t.deadCallbacks}) {
    for (__Array* list : *lists) {
      for (ssize_t i = 0; i < list->count(); ++i) {
        const auto& schedulers = static_cast<JSScheduleWrapper*>(list->getObjectAtIndex(i))->schedulers();
        if (!schedulers.empty()) return schedulers.front();
      }
    }
  }
  for (ScriptTargetToken* token : t.deadTokens)
    if (!token->schedulers.empty()) return token->schedulers.front();
  return nullptr;
}

// Called by the collector after each collection. It moves dead values aside and at most queues a
// function; the disposal itself waits until script may run again.
void sweepTables(JSTracer* trc, void*) {
  Tables& t = tables();
  // Taken before the sweeps: if values were already waiting, an earlier sweep has dealt with the
  // queuing, and the disposal takes whatever has been added since.
  const bool wasEmpty = t.deadTargets.empty() && t.deadCallbacks.empty() && t.deadTokens.empty();
  t.byTarget.sweep(trc, t.deadTargets);
  t.byCallback.sweep(trc, t.deadCallbacks);
  t.tokens.sweep(trc, t.deadTokens);
  if (!wasEmpty || (t.deadTargets.empty() && t.deadCallbacks.empty() && t.deadTokens.empty())) return;
  // The schedules of the dead keys end at the scheduler's next update, also
  // when none of them ticks before (a paused node's, a far timer's) and no
  // script touches a schedule meanwhile: what they kept goes then.
  if (Scheduler* scheduler = schedulerOfDead(t)) {
    try {
      // Queued functions run during the scheduler's next update, outside the collection. An
      // exception must not leave this callback, as it would travel through the collector.
      scheduler->performFunctionInCocosThread([] { disposeDead(); });
    } catch (...) {
      // (no memory: they end at the next tick or table operation)
    }
  }
}

}  // namespace

void jsb_schedule_tables_attach(JSContext* cx) {
  Tables& t = tables();
  // Attaching the same context again or passing null changes nothing, so the sweep is never
  // registered twice for one context.
  if (t.cx == cx || !cx) return;
  // The tables follow one context at a time, so the old registration has to go before the new one
  // is made.
  if (t.cx) JS_RemoveWeakPointerZonesCallback(t.cx, sweepTables);
  t.cx = cx;
  JS_AddWeakPointerZonesCallback(cx, sweepTables, nullptr);
}

namespace {

// Called before anything is recorded, so that no weak key sits in a table that collections do not
// sweep.
void ensureAttached() {
  if (!tables().cx) jsb_schedule_tables_attach(ScriptingCore::shared()->getGlobalContext());
}

// A number value for an elapsed time (NaN in canonical form).
JS::Value timeValue(double dt) { return std::isnan(dt) ? JS::NaNValue() : JS::NumberValue(dt); }

// Anything but an object gives the null key. An update schedule for an object without an update
// property stores undefined as its function and is therefore recorded in byCallback under null.
JSObject* keyOf(JS::HandleValue v) { return v.isObject() ? &v.toObject() : nullptr; }

// The cast is unchecked and relies on recordIn, the one place that fills these lists, adding
// nothing but schedule wrappers.
JSScheduleWrapper* wrapperAt(__Array* list, ssize_t i) {
  return static_cast<JSScheduleWrapper*>(list->getObjectAtIndex(i));
}

// Removes the wrapper from its function's list (found through its function
// when that still lives, else by walking the table).
void removeFromCallbackTable(JSScheduleWrapper* wrapper) {
  Tables& t = tables();
  JS::Value fn = wrapper->callbackFunction();
  JSObject* key = fn.isObject() ? &fn.toObject() : nullptr;
  // The key is null when the function has been collected or was never set, so the list found may
  // belong to other wrappers; the containment test decides.
  if (__Array** found = t.byCallback.find(key)) {
    if ((*found)->containsObject(wrapper)) {
      __Array* list = *found;
      // Our own reference keeps the list usable while the table's is given up. For an emptied list
      // the count goes from 1 to 2 here, then to 1 with the table's release and to 0 with the last
      // one.
      list->retain();
      list->removeObject(wrapper);
      if (list->count() == 0) {
        t.byCallback.remove(key);
        list->release();
      }
      list->release();
      return;
    }
  }
  // The wrapper was not under its own key, so every list is searched. An emptied list is only
  // noted in the walk and released after it, because a release may run code that touches the
  // table.
  __Array* emptied = nullptr;
  t.byCallback.removeIf([&](JSObject*, __Array*& list) {
    if (emptied || !list->containsObject(wrapper)) return false;
    list->retain();
    list->removeObject(wrapper);
    if (list->count() == 0) {
      emptied = list;
      return true;
    }
    list->release();
    return false;
  });
  if (emptied) {
    emptied->release();  // the table's reference
    emptied->release();  // ours
  }
}

// Disposes of the values of keys that died in a collection.
void disposeDead() {
  Tables& t = tables();
  // This runs at every tick and before most table operations, so the usual case of nothing waiting
  // has to cost next to nothing.
  if (t.deadTargets.empty() && t.deadCallbacks.empty() && t.deadTokens.empty()) return;
  std::vector<__Array*> targets, callbacks;
  std::vector<ScriptTargetToken*> tokens;
  // The lists are swapped into locals first. Unscheduling and releasing can lead back into this
  // function, and the inner call then finds nothing to do.
  targets.swap(t.deadTargets);
  callbacks.swap(t.deadCallbacks);
  tokens.swap(t.deadTokens);
  // Wrappers of a dead target stop and leave the function table first;
  // the lists' releases may then destroy them.
  for (__Array* list : targets) {
    for (ssize_t i = 0; i < list->count(); ++i) {
      JSScheduleWrapper* wrapper = wrapperAt(list, i);
      // The lists from dead targets still hold the wrappers here, so neither call can destroy the
      // one being worked on.
      wrapper->unscheduleAll();
      removeFromCallbackTable(wrapper);
    }
  }
  // A wrapper whose function died but whose target lives loses only this reference. It stays in
  // its target's list, and its tick returns early because the function is gone.
  for (__Array* list : callbacks) list->release();
  for (__Array* list : targets) list->release();
  // Deleting a token ends the keyed schedules of its object, on every scheduler it was used with.
  for (ScriptTargetToken* token : tokens) delete token;
}

}  // namespace

// Unschedules every recorded wrapper, empties the tables and frees the
// tokens; before the context is destroyed.
void jsb_schedule_tables_tear_down(JSContext* cx) {
  Tables& t = tables();
  std::vector<__Array*> targets, callbacks;
  std::vector<ScriptTargetToken*> tokens;
  // Everything is moved into locals, including what earlier collections left waiting, so the
  // tables are already empty when the releases below start destroying wrappers.
  t.byTarget.drain(targets);
  t.byCallback.drain(callbacks);
  t.tokens.drain(tokens);
  targets.insert(targets.end(), t.deadTargets.begin(), t.deadTargets.end());
  callbacks.insert(callbacks.end(), t.deadCallbacks.begin(), t.deadCallbacks.end());
  tokens.insert(tokens.end(), t.deadTokens.begin(), t.deadTokens.end());
  t.deadTargets.clear();
  t.deadCallbacks.clear();
  t.deadTokens.clear();
  // All wrappers are stopped before any list is released. One that sits in both kinds of list is
  // stopped twice; the second call finds nothing left to end.
  for (__Array* list : targets)
    for (ssize_t i = 0; i < list->count(); ++i) wrapperAt(list, i)->unscheduleAll();
  for (__Array* list : callbacks)
    for (ssize_t i = 0; i < list->count(); ++i) wrapperAt(list, i)->unscheduleAll();
  for (__Array* list : callbacks) list->release();
  for (__Array* list : targets) list->release();
  for (ScriptTargetToken* token : tokens) delete token;
  if (t.cx) JS_RemoveWeakPointerZonesCallback(t.cx, sweepTables);
  // With no context set, a wrapper that still ticks returns early, since its context no longer
  // equals this one. The tables can then be attached to a new context.
  t.cx = nullptr;
}

namespace {

ScriptTargetToken* tokenFor(JSObject* obj, bool create) {
  Tables& t = tables();
  // Lookups for unscheduling must not create a token: an object without one has no keyed schedules
  // to end.
  if (!create) {
    ScriptTargetToken** found = t.tokens.find(obj);
    return found ? *found : nullptr;
  }
  ensureAttached();
  // The entry is made with null first and filled after. The token then stays until its object is
  // collected or the tables are torn down, even when all its schedules have ended.
  ScriptTargetToken** slot = t.tokens.findOrAdd(obj, nullptr);
  if (!slot) return nullptr;
  if (!*slot) *slot = new ScriptTargetToken();
  return *slot;
}

// Reports (silently) and clears what a failed call into script left pending.
void reportFailedCall(JSContext* cx) {
  // Does nothing when no exception is pending, so callers can use it after any failure without
  // asking first.
  if (!cx || !JS_IsExceptionPending(cx)) return;
  JSObject* global = ScriptingCore::shared()->getGlobalObject();
  if (!global) {
    // Reporting needs a realm to run in. Without a global the exception is dropped, so that it
    // does not surface in some later call.
    JS_ClearPendingException(cx);
    return;
  }
  JS::RootedObject g(cx, global);
  JSAutoRealm realm(cx, g);
  ScriptingCore::reportPendingException(cx);
}

}  // namespace

// =============================================================================
// JSScheduleWrapper

JSScheduleWrapper::JSScheduleWrapper(JS::HandleValue owner) : JSCallbackWrapper(owner) {}
JSScheduleWrapper::JSScheduleWrapper() : JSCallbackWrapper() {}

// Schedules end before each scheduler is released. The update schedule's lambda holds a bare
// pointer to this object and must not be called once it is gone.
JSScheduleWrapper::~JSScheduleWrapper() {
  for (Scheduler* scheduler : _schedulers) {
    scheduler->unscheduleAllForTarget(schedulerTarget());
    scheduler->release();
  }
}

// A scheduler stays listed, with one reference, until the wrapper dies, even after its schedules
// have ended. Unscheduling, pausing and resuming go through this list and so reach every scheduler
// ever used.
void JSScheduleWrapper::rememberScheduler(Scheduler* scheduler) {
  if (std::find(_schedulers.begin(), _schedulers.end(), scheduler) != _schedulers.end()) return;
  scheduler->retain();
  _schedulers.push_back(scheduler);
}

void JSScheduleWrapper::scheduleTick(Scheduler* scheduler, float interval, unsigned int repeat, float delay,
                                     bool paused) {
  if (!scheduler) return;
  rememberScheduler(scheduler);
  // The timer is identified by the selector and this object, so scheduling a reused wrapper again
  // finds its running timer instead of adding a second one.
  scheduler->schedule(static_cast<cocos2d::SEL_SCHEDULE>(&JSScheduleWrapper::onTick), this, interval, repeat,
                      delay, paused);
}

void JSScheduleWrapper::scheduleUpdate(Scheduler* scheduler, int priority, bool paused) {
  if (!scheduler) return;
  rememberScheduler(scheduler);
  // The lambda does not retain the wrapper. It is held by the tables, and its destructor ends this
  // schedule.
  scheduler->scheduleUpdate(schedulerTarget(), priority, paused, [this](float dt) { update(dt); });
}

// Ends the timed calls only; an update schedule of the same wrapper goes on. unscheduleUpdate is
// the counterpart and unscheduleAll ends both.
void JSScheduleWrapper::unscheduleTick() {
  for (Scheduler* scheduler : _schedulers)
    scheduler->unschedule(static_cast<cocos2d::SEL_SCHEDULE>(&JSScheduleWrapper::onTick), this);
}

void JSScheduleWrapper::unscheduleUpdate() {
  for (Scheduler* scheduler : _schedulers) scheduler->unscheduleUpdate(schedulerTarget());
}

void JSScheduleWrapper::unscheduleAll() {
  for (Scheduler* scheduler : _schedulers) scheduler->unscheduleAllForTarget(schedulerTarget());
}

void JSScheduleWrapper::pause() {
  for (Scheduler* scheduler : _schedulers) scheduler->pauseTarget(schedulerTarget());
}

void JSScheduleWrapper::resume() {
  for (Scheduler* scheduler : _schedulers) scheduler->resumeTarget(schedulerTarget());
}

// A node whose native went while its script object lived (its group went:
// jsb_object_lost_native) has no schedules any more: they end, unrecorded,
// and nothing is called on it.
bool JSScheduleWrapper::endIfTargetLostNative(JS::HandleValue thisv) {
  if (!thisv.isObject() || !jsb_object_lost_native(&thisv.toObject())) return false;
  JSObject* target = &thisv.toObject();
  // This wrapper is stopped by itself first, because the step after it reaches only wrappers still
  // recorded for the target.
  unscheduleAll();
  // May drop both tables' references to this object, so the caller has to hold one of its own, as
  // onTick and update do.
  clearSchedulesOf(target);
  return true;
}

void JSScheduleWrapper::onTick(float dt) {
  // Disposing of what died in the last collection may drop the tables'
  // references to this very wrapper, and the call may unschedule and
  // forget it: it stays alive until the tick is over (a hold of the call).
  retain();
  tick(dt);
  endCallHold();
}

void JSScheduleWrapper::tick(float dt) {
  // Comes first so that wrappers of collected targets are stopped before anything is called. This
  // very wrapper may be among them, and the checks below then end the tick.
  disposeDead();
  ScriptingCore* core = ScriptingCore::shared();
  JSContext* cx = core->getGlobalContext();
  // The last comparison fails after the tables have been torn down or moved to another context,
  // and the stored values must not be used then.
  if (!cx || !core->getGlobalObject() || cx != tables().cx) return;
  JS::RootedValue fn(cx, callbackFunction());
  if (fn.isNullOrUndefined()) return;
  JS::RootedValue thisv(cx, callbackThis());
  if (thisv.isUndefined()) return;  // the object it was called on has been collected
  if (targetLostNative(thisv)) return;
  JS::RootedObject global(cx, core->getGlobalObject());
  JSAutoRealm realm(cx, global);
  // A this-value that is neither undefined nor an object is passed to the function as a null
  // this-object.
  JS::RootedObject thisObj(cx, thisv.isObject() ? &thisv.toObject() : nullptr);
  JS::RootedValue arg(cx, timeValue(dt));
  JS::RootedValue rval(cx);
  // (the target was asked above whether it lost its native: asked once a call)
  bool ok;
  {
    // The entry covers the call alone. Its scope closes before a failure is reported.
    JsbScriptEntry entry;
    ok = JS::Call(cx, thisObj, fn, JS::HandleValueArray(arg), &rval);
  }
  if (!ok) reportFailedCall(cx);
}

void JSScheduleWrapper::update(float dt) {
  // As onTick: alive until the update is over.
  retain();
  updateNow(dt);
  endCallHold();
}

void JSScheduleWrapper::updateNow(float dt) {
  disposeDead();
  ScriptingCore* core = ScriptingCore::shared();
  JSContext* cx = core->getGlobalContext();
  if (!cx || !core->getGlobalObject() || cx != tables().cx) return;
  JS::RootedValue thisv(cx, callbackThis());
  // Stricter than tick: update is called as a method of the object, so without an object there is
  // nothing to call.
  if (!thisv.isObject() || targetLostNative(thisv)) return;
  JS::RootedObject obj(cx, &thisv.toObject());
  // The method is looked up every frame and not taken from the stored function. A script that
  // replaces its update property gets the new one called without scheduling again.
  JS::RootedValue method(cx);
  {
    JSAutoRealm realm(cx, obj);
    bool found = false;
    if (!JS_HasProperty(cx, obj, "update", &found) || !found || !JS_GetProperty(cx, obj, "update", &method)) {
      // Serves a lookup that threw and a property that does not exist alike; in the second case
      // nothing is pending and nothing is reported.
      reportFailedCall(cx);
      return;
    }
  }
  // A value that is not a function counts as no method.
  if (!method.isObject() || !JS::IsCallable(&method.toObject())) return;
  JS::RootedValue arg(cx, timeValue(dt));
  // The method is called by name on the object, with the elapsed time as its one argument.
  if (!core->callOwnerMethodArgv(thisv, "update", 1, arg.address())) reportFailedCall(cx);
}

// --- tables ------------------------------------------------------------------------

__Array* JSScheduleWrapper::wrappersForTargetObject(JSObject* target) {
  // Dead entries go first, because disposing of them changes the tables and could invalidate a
  // list found before. The list returned still belongs to the table: a caller that may change the
  // tables while walking it must retain it or stop.
  disposeDead();
  __Array** found = tables().byTarget.find(target);
  return found ? *found : nullptr;
}

__Array* JSScheduleWrapper::wrappersForCallback(JS::HandleValue function) {
  disposeDead();
  // Something other than an object is looked up under the null key and gives the schedules
  // recorded without a function.
  __Array** found = tables().byCallback.find(keyOf(function));
  return found ? *found : nullptr;
}

static void recordIn(WeakObjectTable<__Array*>& table, JSObject* key, JSScheduleWrapper* wrapper) {
  ensureAttached();
  // The slot is null for a new key. The list created below starts with one reference, which is the
  // table's, and the list itself retains the wrapper.
  __Array** slot = table.findOrAdd(key, nullptr);
  if (!slot) {
    // The tables cannot grow: nothing sound is left to do.
    cocos2d::log("JSScheduleWrapper: out of memory in the wrapper tables");
    exit(-1);
  }
  if (!*slot) {
    *slot = new __Array();
    (*slot)->init();
  }
  (*slot)->addObject(wrapper);
}

void JSScheduleWrapper::recordForTargetObject(JSObject* target, JSScheduleWrapper* wrapper) {
  disposeDead();
  recordIn(tables().byTarget, target, wrapper);
}

void JSScheduleWrapper::recordForCallback(JS::HandleValue function, JSScheduleWrapper* wrapper) {
  disposeDead();
  recordIn(tables().byCallback, keyOf(function), wrapper);
}

// Only the records are dropped here. Callers unschedule first, as the wrapper may be destroyed on
// return when the tables held its last references.
void JSScheduleWrapper::forgetWrapper(JSObject* target, JSScheduleWrapper* wrapper) {
  disposeDead();
  Tables& t = tables();
  // Keep the wrapper until both tables are done with it.
  wrapper->retain();
  if (__Array** found = t.byTarget.find(target)) {
    __Array* list = *found;
    // The caller may be in the middle of a loop over this list. Once it is empty it is released
    // and may be freed, so such loops have to stop after this call.
    list->removeObject(wrapper);
    if (list->count() == 0) {
      t.byTarget.remove(target);
      list->release();
    }
  }
  removeFromCallbackTable(wrapper);
  wrapper->release();
}

void JSScheduleWrapper::forgetTargetObject(JSObject* target) {
  disposeDead();
  Tables& t = tables();
  __Array** found = t.byTarget.find(target);
  if (!found) return;
  __Array* list = *found;
  // The entry goes first, while the local pointer keeps the table's reference. The list still
  // holds every wrapper during the walk, so removal from the function table cannot destroy one.
  t.byTarget.remove(target);
  for (ssize_t i = 0; i < list->count(); ++i) removeFromCallbackTable(wrapperAt(list, i));
  // Emptying the list explicitly matters when someone else has retained it: that holder then sees
  // no wrappers instead of forgotten ones.
  list->removeAllObjects();
  list->release();
}

void JSScheduleWrapper::forgetFromMinPriority(int minPriority) {
  disposeDead();
  Tables& t = tables();
  // Only update schedules have a priority that can save them. With a minimum of 10, an update of
  // priority 5 stays and one of 10 goes, while a plain timed callback goes whatever the number is.
  auto keeps = [minPriority](JSScheduleWrapper* w) { return w->isUpdateSchedule() && w->getPriority() < minPriority; };
  // Lists are emptied here but released after both walks, so no wrapper
  // dies (and calls script) while a table is being walked.
  std::vector<__Array*> dropped;
  std::vector<Ref*> forgotten;
  auto walk = [&](JSObject*, __Array*& list) {
    // Walked from the end, so that removing index i does not shift the entries still to be
    // visited.
    for (ssize_t i = list->count() - 1; i >= 0; --i) {
      JSScheduleWrapper* w = wrapperAt(list, i);
      if (keeps(w)) continue;
      // A wrapper is met once in each table and so retained twice. It is listed once per retain,
      // and the final loop releases it as many times.
      w->retain();
      forgotten.push_back(w);
      list->removeObjectAtIndex(i);
    }
    if (list->count() == 0) {
      dropped.push_back(list);
      return true;
    }
    return false;
  };
  t.byCallback.removeIf(walk);
  t.byTarget.removeIf(walk);
  for (__Array* list : dropped) list->release();
  for (Ref* w : forgotten) w->release();
}

void JSScheduleWrapper::forgetAll() {
  disposeDead();
  Tables& t = tables();
  std::vector<__Array*> lists;
  // Both tables are emptied before the first wrapper can die, so code that runs from a destructor
  // finds no half-cleared table.
  t.byCallback.drain(lists);
  t.byTarget.drain(lists);
  for (__Array* list : lists) {
    list->removeAllObjects();
    list->release();
  }
}

size_t JSScheduleWrapper::recordedCount() {
  size_t count = 0;
  // Counting one table is enough: every recorded wrapper is also in a target's list, so adding the
  // function lists would count it twice.
  tables().byTarget.forEach([&](JSObject*, __Array*& list) { count += list->count(); });
  return count;
}

// --- a target's schedules -------------------------------------------------------------

static void forEachWrapperOf(JSObject* target, void (JSScheduleWrapper::*op)()) {
  __Array* list = JSScheduleWrapper::wrappersForTargetObject(target);
  if (!list) return;
  // The operation could lead to the list being dropped from the table, so the walk holds a
  // reference of its own.
  list->retain();
  for (ssize_t i = 0; i < list->count(); ++i) (wrapperAt(list, i)->*op)();
  list->release();
}

void JSScheduleWrapper::resumeSchedulesOf(JSObject* target) { forEachWrapperOf(target, &JSScheduleWrapper::resume); }
void JSScheduleWrapper::pauseSchedulesOf(JSObject* target) { forEachWrapperOf(target, &JSScheduleWrapper::pause); }

void JSScheduleWrapper::clearSchedulesOf(JSObject* target) {
  // The order matters: once the target is forgotten its list can no longer be found, and there
  // would be nothing left to unschedule through.
  forEachWrapperOf(target, &JSScheduleWrapper::unscheduleAll);
  forgetTargetObject(target);
}

// =============================================================================
// Natives

namespace {

// Any callable object counts, bound functions and callable proxies included.
bool isFunction(JS::HandleValue v) { return v.isObject() && JS::IsCallable(&v.toObject()); }

// The "update" property of an object: false (with nothing pending) when
// asking for it failed; undefined when there is none.
bool readUpdateProperty(JSContext* cx, JS::HandleObject obj, JS::MutableHandleValue out) {
  out.setUndefined();
  bool found = false;
  // Asking can run script when the object is a proxy, and reading can run a getter. An exception
  // from either is reported here, so callers simply stop without raising another.
  if (!JS_HasProperty(cx, obj, "update", &found)) {
    reportFailedCall(cx);
    return false;
  }
  if (found && !JS_GetProperty(cx, obj, "update", out)) {
    reportFailedCall(cx);
    return false;
  }
  return true;
}

bool sameCallback(const JS::Value& stored, const JS::Value& fn, bool unsetMatches) {
  // Compares identity, not source text: two closures made by the same line of script are different
  // callbacks, and each gets its own wrapper.
  if (stored == fn) return true;
  // Lets an update schedule of an object without an update method be found again, as null and
  // undefined then count as the same function.
  return unsetMatches && stored.isNullOrUndefined() && fn.isNullOrUndefined();
}

JSScheduleWrapper* findWrapper(JSObject* target, JS::HandleValue fn, bool updateOnly = false) {
  __Array* list = JSScheduleWrapper::wrappersForTargetObject(target);
  if (!list) return nullptr;
  for (ssize_t i = 0; i < list->count(); ++i) {
    JSScheduleWrapper* w = wrapperAt(list, i);
    // Without updateOnly an update wrapper holding the same function matches as well, so one
    // wrapper can carry both a timed callback and an update.
    if (updateOnly && !w->isUpdateSchedule()) continue;
    if (sameCallback(w->callbackFunction(), fn, updateOnly)) return w;
  }
  return nullptr;
}

// Holds handles, not values, so a request is usable only while the caller's rooted variables are
// alive.
struct NewWrapper {
  JS::HandleObject target;
  JS::HandleValue function;
  bool rootOwner;         // else the target owns the values
  // The node for the cc.Node natives and null for those of cc.Scheduler. js_CCNode_unschedule
  // compares it to pick the right wrapper when several nodes share one function.
  Ref* nativeTarget;
  bool update = false;
  // Set when the target is a plain script object, one for which no native proxy is found.
  bool pure = false;
};

JSScheduleWrapper* makeWrapper(JSContext* cx, const NewWrapper& request) {
  JS::RootedValue targetValue(cx, JS::ObjectValue(*request.target));
  // Storing the values runs script (the native references), which may run
  // frames: the wrapper is held by this reference until the tables hold it.
  JSScheduleWrapper* wrapper = request.rootOwner ? new JSScheduleWrapper() : new JSScheduleWrapper(targetValue);
  // The this-value and function are stored before the wrapper is recorded, because the function
  // table is later searched through the stored function.
  wrapper->storeCallbackThis(targetValue);
  wrapper->storeCallbackFunction(request.function);
  // The script side of the native references failed: its error is its own.
  if (JS_IsExceptionPending(cx)) reportFailedCall(cx);
  wrapper->setTarget(request.nativeTarget);
  wrapper->setUpdateSchedule(request.update);
  wrapper->setPureScriptTarget(request.pure);
  JSScheduleWrapper::recordForCallback(request.function, wrapper);
  JSScheduleWrapper::recordForTargetObject(request.target, wrapper);
  // Gives up the creating reference at the end of the frame: the count goes from 1 to 3 through
  // the two records and back to 2. Until then the caller can use the result even if it is
  // forgotten at once.
  wrapper->autorelease();
  return wrapper;
}

JSScheduleWrapper* findOrMake(JSContext* cx, const NewWrapper& request) {
  // A wrapper that is found is returned as it is. The request's native target, owner choice and
  // purity apply only to a new one.
  if (JSScheduleWrapper* found = findWrapper(request.target, request.function, request.update)) return found;
  return makeWrapper(cx, request);
}

}  // namespace

// --- cc.Node ------------------------------------------------------------------------

// Shared by schedule and scheduleOnce.
static bool nodeSchedule(JSContext* cx, unsigned argc, JS::Value* vp, const char* name, bool once) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  if (argc == 0) return jsb_gen_no_match_plain(cx);
  Node* node = jsb_gen_this<Node>(args, holds);
  if (!node) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  // The failures are gathered with &=, so every argument given is converted before the single
  // report below.
  bool ok = isFunction(args[0]);
  double interval = 0, repeat = 0, delay = 0;
  if (once) {
    // For a single call the second argument is the delay, not an interval as in schedule.
    if (argc >= 2) ok &= !jsb_gen_double_nan(cx, args[1], delay);
  } else {
    if (argc >= 2) ok &= !jsb_gen_double_nan(cx, args[1], interval);
    if (argc >= 3) ok &= !jsb_gen_double_nan(cx, args[2], repeat);
    if (argc >= 4) ok &= !jsb_gen_double_nan(cx, args[3], delay);
  }
  if (!ok) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));

  JS::RootedObject thisObj(cx, &args.thisv().toObject());
  // Scheduling the same function on the same node again reuses its wrapper. The false says that
  // the target owns the stored values.
  JSScheduleWrapper* wrapper = findOrMake(cx, {thisObj, args[0], false, node});
  // A node that is not in a running scene starts its schedule paused, so its callback does not run
  // before the node is resumed.
  bool paused = !node->isRunning();
  Scheduler* scheduler = node->getScheduler();
  if (once) {
    // A repeat count of 0 means the callback runs once, after the delay.
    wrapper->scheduleTick(scheduler, 0.0f, 0, static_cast<float>(delay), paused);
  } else {
    switch (argc) {
      case 1:
        // An interval of 0 means a call on every frame.
        wrapper->scheduleTick(scheduler, 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, paused);
        break;
      case 2:
        wrapper->scheduleTick(scheduler, static_cast<float>(interval), Scheduler::REPEAT_FOREVER, 0.0f, paused);
        break;
      case 3:
        // The engine counts repeats after the first call, so 2 gives three calls. The conversion
        // follows the script rules: fractions are cut, NaN becomes 0 and larger numbers wrap at 2
        // to the power of 32.
        wrapper->scheduleTick(scheduler, static_cast<float>(interval), JS::ToUint32(repeat), 0.0f, paused);
        break;
      case 4:
        wrapper->scheduleTick(scheduler, static_cast<float>(interval), JS::ToUint32(repeat),
                              static_cast<float>(delay), paused);
        break;
      default:
        break;  // nothing is scheduled; the wrapper stays recorded
    }
  }
  args.rval().setUndefined();
  return true;
}

bool js_CCNode_schedule(JSContext* cx, unsigned argc, JS::Value* vp) {
  return nodeSchedule(cx, argc, vp, "js_CCNode_schedule", false);
}

bool js_CCNode_scheduleOnce(JSContext* cx, unsigned argc, JS::Value* vp) {
  return nodeSchedule(cx, argc, vp, "js_CCNode_scheduleOnce", true);
}

bool js_CCNode_unschedule(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  args.rval().setUndefined();
  // Any other count is silently accepted and does nothing, and the receiver is not even looked at.
  if (argc != 1) return true;
  Node* node = jsb_gen_this<Node>(args, holds);
  if (!node) return jsb_gen_invalid_object(cx, JSB_GEN_SITE("js_CCNode_unschedule"));
  if (!args[0].isObject()) return true;  // only functions are scheduled
  __Array* list = JSScheduleWrapper::wrappersForCallback(args[0]);
  if (!list) return true;
  for (ssize_t i = 0; i < list->count(); ++i) {
    JSScheduleWrapper* wrapper = wrapperAt(list, i);
    // The list is that of the function, which several nodes may have scheduled; only the wrapper
    // made for this node may end.
    if (wrapper->getTarget() != node) continue;
    wrapper->unscheduleTick();
    JS::RootedObject thisObj(cx, &args.thisv().toObject());
    JSScheduleWrapper::forgetWrapper(thisObj, wrapper);
    // The loop must end here, because forgetting the wrapper may have freed the list. One match is
    // enough, as findOrMake keeps a single wrapper for a function and target.
    break;
  }
  return true;
}

static bool nodeScheduleUpdate(JSContext* cx, unsigned argc, JS::Value* vp, const char* name, bool withPriority) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Node* node = jsb_gen_this<Node>(args, holds);
  if (!node) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  // The count has to match exactly: none for the plain form, one for the form with a priority.
  unsigned expected = withPriority ? 1 : 0;
  if (argc != expected) return jsb_gen_argc_plain(cx, argc, expected);
  int32_t priority = 0;
  if (withPriority && !jsb_read_int32(cx, args[0], &priority)) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));

  args.rval().setUndefined();
  JS::RootedObject thisObj(cx, &args.thisv().toObject());
  JS::RootedValue update(cx);
  // The error has been reported and cleared by then, so the script's call succeeds and nothing is
  // scheduled. An object without the property gives undefined and goes on.
  if (!readUpdateProperty(cx, thisObj, &update)) return true;

  // Looks only at update schedules, so a timed callback that uses the same function is not turned
  // into one.
  JSScheduleWrapper* wrapper = findWrapper(thisObj, update, true);
  if (wrapper) {
    if (withPriority) wrapper->setPriority(priority);
  } else {
    NewWrapper request{thisObj, update, false, node};
    request.update = true;
    wrapper = makeWrapper(cx, request);
    // The priority is also kept in the wrapper, because forgetFromMinPriority has to decide from
    // it without asking the engine.
    if (withPriority) wrapper->setPriority(priority);
  }
  wrapper->scheduleUpdate(node->getScheduler(), priority, !node->isRunning());
  return true;
}

bool js_cocos2dx_CCNode_scheduleUpdate(JSContext* cx, unsigned argc, JS::Value* vp) {
  return nodeScheduleUpdate(cx, argc, vp, "js_cocos2dx_CCNode_scheduleUpdate", false);
}

bool js_cocos2dx_CCNode_scheduleUpdateWithPriority(JSContext* cx, unsigned argc, JS::Value* vp) {
  return nodeScheduleUpdate(cx, argc, vp, "js_cocos2dx_CCNode_scheduleUpdateWithPriority", true);
}

bool jsb_manual_Node_unscheduleUpdate(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Node* node = jsb_gen_this<Node>(args, holds);
  if (!node) return jsb_gen_invalid_plain(cx);
  if (argc != 0) return jsb_gen_argc_plain(cx, argc, 0);
  args.rval().setUndefined();
  // Ends the update that native code scheduled on the node itself. Script updates run under the
  // wrapper's own target and are ended separately below.
  node->unscheduleUpdate();
  JS::RootedObject thisObj(cx, &args.thisv().toObject());
  __Array* list = JSScheduleWrapper::wrappersForTargetObject(thisObj);
  if (!list) return true;
  for (ssize_t i = 0; i < list->count(); ++i) {
    JSScheduleWrapper* wrapper = wrapperAt(list, i);
    if (!wrapper->isUpdateSchedule()) continue;
    wrapper->unscheduleUpdate();
    JSScheduleWrapper::forgetWrapper(thisObj, wrapper);
    // Forgetting the wrapper may have freed the list, so the loop does not go on to the next
    // index.
    break;
  }
  return true;
}

bool jsb_manual_Node_unscheduleAllCallbacks(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Node* node = jsb_gen_this<Node>(args, holds);
  if (!node) return jsb_gen_invalid_plain(cx);
  if (argc != 0) return jsb_gen_argc_plain(cx, argc, 0);
  args.rval().setUndefined();
  node->unscheduleAllCallbacks();
  JS::RootedObject thisObj(cx, &args.thisv().toObject());
  // The native side has been cleared by now. A node that script never scheduled anything on has no
  // list and is done here.
  if (!JSScheduleWrapper::wrappersForTargetObject(thisObj)) return true;
  JSScheduleWrapper::clearSchedulesOf(thisObj);
  return true;
}

static bool nodePauseOrResume(JSContext* cx, unsigned argc, JS::Value* vp, bool pause) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  // Two names are needed: the first identifies the call site, the second is the one handed to the
  // error report as the shown name.
  const char* name = pause ? "js_cocos2dx_CCNode_pause" : "js_cocos2dx_CCNode_resume";
  const char* shown = pause ? "js_cocos2dx_Node_pause" : "js_cocos2dx_Node_resume";
  Node* node = jsb_gen_this<Node>(args, holds);
  if (!node) return jsb_gen_invalid_this_as(cx, JSB_GEN_SITE(name), shown);
  if (argc != 0) return jsb_gen_argc_report(cx, argc, 0, shown);
  JS::RootedObject thisObj(cx, &args.thisv().toObject());
  if (pause) {
    // Script schedules are registered under their wrappers, not under the node, so pausing the
    // node alone would leave them running.
    JSScheduleWrapper::pauseSchedulesOf(thisObj);
    node->pause();
  } else {
    JSScheduleWrapper::resumeSchedulesOf(thisObj);
    node->resume();
  }
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_CCNode_pause(JSContext* cx, unsigned argc, JS::Value* vp) {
  return nodePauseOrResume(cx, argc, vp, true);
}

bool js_cocos2dx_CCNode_resume(JSContext* cx, unsigned argc, JS::Value* vp) {
  return nodePauseOrResume(cx, argc, vp, false);
}

// --- cc.Scheduler ----------------------------------------------------------------------

bool js_CCScheduler_schedule(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  static const char* name = "js_CCScheduler_schedule";
  if (argc < 2) return jsb_gen_no_match_plain(cx);
  Scheduler* scheduler = jsb_gen_this<Scheduler>(args, holds);
  if (!scheduler) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));

  bool ok = true;
  JS::RootedValue callback(cx), target(cx);
  // The callback and the target may come in either order. When both are functions the first is
  // taken as the callback and the second as the target.
  if (isFunction(args[0])) {
    callback = args[0];
    target = args[1];
  } else if (isFunction(args[1])) {
    target = args[0];
    callback = args[1];
  } else {
    ok = false;
  }
  // If no function was found, target is still undefined and fails this test too, so toObject below
  // is reached only with an object.
  ok &= target.isObject();

  // These defaults stand for missing arguments: with a function, an object and 0.5, the callback
  // runs every half second without end, without delay and not paused.
  double interval = 0, repeat = Scheduler::REPEAT_FOREVER, delay = 0;
  bool paused = false;
  std::string key;
  if (argc >= 3) ok &= !jsb_gen_double_nan(cx, args[2], interval);
  if (argc >= 4) ok &= !jsb_gen_double_nan(cx, args[3], repeat);
  if (argc >= 5) ok &= !jsb_gen_double_nan(cx, args[4], delay);
  if (argc >= 6) paused = JS::ToBoolean(args[5]);
  if (argc >= 7 && !jsb_read_std_string(cx, args[6], &key)) {
    // A key that cannot be read does not refuse the call. What the failed conversion left in the
    // string and any exception are removed, and the schedule is made anyway.
    key.clear();
    if (JS_IsExceptionPending(cx)) JS_ClearPendingException(cx);
  }
  if (!ok) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));

  JS::RootedObject targetObj(cx, &target.toObject());
  ScriptTargetToken* token = tokenFor(targetObj, true);
  if (!token) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));
  // Done before scheduling, so that the token's destructor is sure to know every scheduler that
  // holds its address.
  token->remember(scheduler);
  auto function = std::make_shared<JSFunctionWrapper>(cx, targetObj, callback);
  // The lambda shares ownership of the function wrapper, which therefore lives as long as the
  // engine keeps the schedule. Unlike the other natives, this one makes no JSScheduleWrapper.
  scheduler->schedule(
      [function](float dt) {
        JSContext* cx = function->context();
        if (!cx) return;
        JS::RootedValue arg(cx, timeValue(dt));
        JS::RootedValue rval(cx);
        if (!function->callWithThis(JS::HandleValueArray(arg), &rval)) reportFailedCall(cx);
      },
      token, static_cast<float>(interval), JS::ToUint32(repeat), static_cast<float>(delay), paused, key);
  args.rval().setUndefined();
  return true;
}

bool js_CCScheduler_scheduleCallbackForTarget(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  static const char* name = "js_CCScheduler_scheduleCallbackForTarget";
  if (argc < 2) return jsb_gen_no_match_plain(cx);
  Scheduler* scheduler = jsb_gen_this<Scheduler>(args, holds);
  if (!scheduler) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  // Here the order is fixed: the target comes first, then the callback.
  bool ok = args[0].isObject() && isFunction(args[1]);
  double interval = 0, repeat = Scheduler::REPEAT_FOREVER, delay = 0;
  bool paused = false;
  if (argc >= 3) ok &= !jsb_gen_double_nan(cx, args[2], interval);
  if (argc >= 4) ok &= !jsb_gen_double_nan(cx, args[3], repeat);
  if (argc >= 5) ok &= !jsb_gen_double_nan(cx, args[4], delay);
  if (argc >= 6) paused = JS::ToBoolean(args[5]);
  if (!ok) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));

  JS::RootedObject target(cx, &args[0].toObject());
  // The true asks for the constructor without an owner, unlike the node natives, and there is no
  // native target to compare later.
  NewWrapper request{target, args[1], true, nullptr};
  request.pure = jsb_find_proxy_by_jsobject(target) == nullptr;
  // Calling again with the same target and function gives the same wrapper, so its timer is
  // adjusted and not doubled.
  JSScheduleWrapper* wrapper = findOrMake(cx, request);
  wrapper->scheduleTick(scheduler, static_cast<float>(interval), JS::ToUint32(repeat), static_cast<float>(delay),
                        paused);
  args.rval().setUndefined();
  return true;
}

bool js_CCScheduler_scheduleUpdateForTarget(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  static const char* name = "js_CCScheduler_scheduleUpdateForTarget";
  if (argc == 0) return jsb_gen_no_match_plain(cx);
  Scheduler* scheduler = jsb_gen_this<Scheduler>(args, holds);
  if (!scheduler) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  if (!args[0].isObject()) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));
  args.rval().setUndefined();
  JS::RootedObject target(cx, &args[0].toObject());
  JS::RootedValue update(cx);
  // The property is read before the remaining arguments are converted. If a getter throws, the
  // error is reported and the call answers undefined even when the priority was wrong.
  if (!readUpdateProperty(cx, target, &update)) return true;

  int32_t priority = 0;
  bool paused = false;
  bool ok = true;
  if (argc >= 2) ok &= jsb_read_int32(cx, args[1], &priority);
  if (argc >= 3) paused = JS::ToBoolean(args[2]);
  if (!ok) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));

  NewWrapper request{target, update, true, nullptr};
  request.update = true;
  request.pure = jsb_find_proxy_by_jsobject(target) == nullptr;
  JSScheduleWrapper* wrapper = findOrMake(cx, request);
  // Set on reused wrappers too, so the recorded priority follows the latest call and matches the
  // one passed to the scheduler.
  wrapper->setPriority(priority);
  wrapper->scheduleUpdate(scheduler, priority, paused);
  return true;
}

bool js_CCScheduler_unscheduleCallbackForTarget(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Scheduler* scheduler = jsb_gen_this<Scheduler>(args, holds);
  if (!scheduler) return jsb_gen_invalid_plain(cx);
  if (argc != 2) return jsb_gen_argc_plain(cx, argc, 2);
  args.rval().setUndefined();
  // A string in first place selects the keyed schedules made by js_CCScheduler_schedule, with the
  // target second. Otherwise the arguments are the target and the callback.
  if (args[0].isString()) {
    std::string key;
    if (!jsb_read_std_string(cx, args[0], &key))
      return jsb_gen_logged(cx, JSB_GEN_SITE("js_CCScheduler_unscheduleCallbackForTarget"),
                            "Error processing argument: key");
    if (args[1].isObject()) {
      // Only an existing token is used. Its address was the target when the schedule was made, so
      // the key is searched among that object's schedules alone.
      if (ScriptTargetToken* token = tokenFor(&args[1].toObject(), false)) scheduler->unschedule(key, token);
    }
    return true;
  }
  if (!args[0].isObject()) return true;
  JS::RootedObject target(cx, &args[0].toObject());
  __Array* list = JSScheduleWrapper::wrappersForTargetObject(target);
  if (!list) return true;
  for (ssize_t i = 0; i < list->count(); ++i) {
    JSScheduleWrapper* wrapper = wrapperAt(list, i);
    // Compares identity, so the script has to pass the very function it scheduled; an
    // equal-looking new closure finds nothing.
    if (wrapper->callbackFunction() != args[1].get()) continue;
    wrapper->unscheduleTick();
    JSScheduleWrapper::forgetWrapper(target, wrapper);
    // Stops because the list may have been freed by the call above.
    break;
  }
  return true;
}

bool jsb_manual_Scheduler_unscheduleUpdate(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  // The receiver is only checked. The wrapper ends its update on every scheduler it remembers,
  // whichever one the script called this on.
  if (!jsb_gen_this<Scheduler>(args, holds)) return jsb_gen_invalid_plain(cx);
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  args.rval().setUndefined();
  if (!args[0].isObject()) return true;
  JS::RootedObject target(cx, &args[0].toObject());
  __Array* list = JSScheduleWrapper::wrappersForTargetObject(target);
  if (!list) return true;
  for (ssize_t i = 0; i < list->count(); ++i) {
    JSScheduleWrapper* wrapper = wrapperAt(list, i);
    if (!wrapper->isUpdateSchedule()) continue;
    wrapper->unscheduleUpdate();
    JSScheduleWrapper::forgetWrapper(target, wrapper);
    break;
  }
  return true;
}

bool jsb_manual_Scheduler_unscheduleAllForTarget(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  if (!jsb_gen_this<Scheduler>(args, holds)) return jsb_gen_invalid_plain(cx);
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  args.rval().setUndefined();
  if (!args[0].isObject()) return true;
  JS::RootedObject target(cx, &args[0].toObject());
  // A target without recorded wrappers has nothing to end, which counts as success.
  if (!JSScheduleWrapper::wrappersForTargetObject(target)) return true;
  JSScheduleWrapper::clearSchedulesOf(target);
  return true;
}

bool js_cocos2dx_CCScheduler_unscheduleAll(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Scheduler* scheduler = jsb_gen_this<Scheduler>(args, holds);
  if (!scheduler) return jsb_gen_invalid_object(cx, JSB_GEN_SITE("js_cocos2dx_CCScheduler_unscheduleAll"));
  if (argc != 0) return jsb_gen_argc_plain(cx, argc, 0);
  // The engine's schedules end first. The records go after, when dropping the last references may
  // destroy the wrappers.
  scheduler->unscheduleAll();
  JSScheduleWrapper::forgetAll();
  args.rval().setUndefined();
  return true;
}

bool js_cocos2dx_CCScheduler_unscheduleAllCallbacksWithMinPriority(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  static const char* name = "js_cocos2dx_CCScheduler_unscheduleAllCallbacksWithMinPriority";
  Scheduler* scheduler = jsb_gen_this<Scheduler>(args, holds);
  if (!scheduler) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  int32_t minimum = 0;
  if (!jsb_read_int32(cx, args[0], &minimum)) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(name));
  // Both calls get the same minimum, so the wrappers whose schedules the engine ends are also the
  // ones forgotten, and updates of lower priority keep both.
  scheduler->unscheduleAllWithMinPriority(minimum);
  JSScheduleWrapper::forgetFromMinPriority(minimum);
  args.rval().setUndefined();
  return true;
}

static bool schedulerPauseOrResume(JSContext* cx, unsigned argc, JS::Value* vp, bool pause) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  Scheduler* scheduler = jsb_gen_this<Scheduler>(args, holds);
  if (!scheduler)
    return jsb_gen_invalid_object(
        cx, JSB_GEN_SITE(pause ? "jsb_manual_Scheduler_pauseTarget" : "jsb_manual_Scheduler_resumeTarget"));
  args.rval().setUndefined();
  if (!args[0].isObject()) return true;
  JS::RootedObject target(cx, &args[0].toObject());
  __Array* list = JSScheduleWrapper::wrappersForTargetObject(target);
  if (!list) return true;
  for (ssize_t i = 0; i < list->count(); ++i) {
    // Only the receiving scheduler is told here, while JSScheduleWrapper::pause and resume go
    // through every scheduler the wrapper remembers.
    JSScheduleWrapper* wrapper = wrapperAt(list, i);
    if (pause)
      scheduler->pauseTarget(wrapper->schedulerTarget());
    else
      scheduler->resumeTarget(wrapper->schedulerTarget());
  }
  return true;
}

bool jsb_manual_Scheduler_pauseTarget(JSContext* cx, unsigned argc, JS::Value* vp) {
  return schedulerPauseOrResume(cx, argc, vp, true);
}

bool jsb_manual_Scheduler_resumeTarget(JSContext* cx, unsigned argc, JS::Value* vp) {
  return schedulerPauseOrResume(cx, argc, vp, false);
}

bool js_cocos2dx_CCScheduler_isTargetPaused(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Scheduler* scheduler = jsb_gen_this<Scheduler>(args, holds);
  if (!scheduler) return jsb_gen_invalid_object(cx, JSB_GEN_SITE("js_cocos2dx_CCScheduler_isTargetPaused"));
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  bool paused = false;
  if (args[0].isObject()) {
    __Array* list = JSScheduleWrapper::wrappersForTargetObject(&args[0].toObject());
    // The first wrapper answers for all, since pausing and resuming a target treats its wrappers
    // alike. A target without wrappers is reported as not paused.
    if (list && list->count() > 0) paused = scheduler->isTargetPaused(wrapperAt(list, 0)->schedulerTarget());
  }
  args.rval().setBoolean(paused);
  return true;
}

// --- functions for the main thread -----------------------------------------------------------

std::function<void()> js_cocos2dx_Scheduler_performFunctionInCocosThread_relay(JSContext* cx, JS::HandleObject owner,
                                                                               JS::HandleValue fn) {
  // An empty function tells the caller that there is nothing to queue, and it can be tested as a
  // bool.
  if (!cx || !isFunction(fn)) return {};
  JS::RootedValue ownerValue(cx, owner ? JS::ObjectValue(*owner) : JS::NullValue());
  auto function = std::make_shared<JSFunctionWrapper>(cx, owner, fn, ownerValue);
  return [function]() {
    JSContext* cx = function->context();
    ScriptingCore* core = ScriptingCore::shared();
    // The conditions are tested when the function runs, not when it is queued: the context may
    // have been replaced or torn down in between, and script must not start during a collection.
    if (!cx || cx != core->getGlobalContext() || !core->getGlobalObject() || JS::RuntimeHeapIsBusy()) return;
    JS::RootedValue rval(cx);
    // No script caller is waiting for the outcome, so a failure is reported here and its exception
    // cleared.
    if (!function->callWithThis(JS::HandleValueArray::empty(), &rval)) reportFailedCall(cx);
  };
}

bool js_cocos2dx_Scheduler_performFunctionInCocosThread(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  static const char* name = "js_cocos2dx_Scheduler_performFunctionInCocosThread";
  Scheduler* scheduler = jsb_gen_this<Scheduler>(args, holds);
  if (!scheduler) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(name));
  if (argc != 1) return jsb_gen_argc_report(cx, argc, 1, name);
  // Rooted because the scheduler's script object becomes both the owner and the this-object of the
  // queued function.
  JS::RootedObject thisObj(cx, &args.thisv().toObject());
  // Anything but a function queues nothing.
  if (auto relay = js_cocos2dx_Scheduler_performFunctionInCocosThread_relay(cx, thisObj, args[0]))
    scheduler->performFunctionInCocosThread(std::move(relay));
  args.rval().setUndefined();
  return true;
}
