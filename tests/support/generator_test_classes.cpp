/*
 * Supplies the native objects and functions that the generated `gentest` bindings are exercised
 * with. Base objects follow cocos2d's reference counting, while the C counters are made and freed
 * by explicit calls that keep a live count. A script function becomes a std::function through a
 * shared wrapper, and a static registrar sets up the namespace for each new global.
 */
#include "generator_test_classes.h"

#include <memory>
#include <new>

#include "ScriptingCore.h"
#include "jsb_function_wrapper.h"
#include "jsb_gentest_auto.h"
#include "test_host.h"

namespace gentest {

Base* Base::create() {
  auto* base = new (std::nothrow) Base();
  // The pool holds the only reference, so a caller that keeps the object must retain it.
  if (base) base->autorelease();
  return base;
}

Base* Base::shared() {
  // Not autoreleased: the static pointer keeps the first reference until the process ends.
  static Base* instance = new Base();
  return instance;
}

Base* Base::createWith(int value, const std::string& name) {
  Base* base = create();
  // Both arguments show in the result: 5 with the name "abc" gives 8.
  base->_value = value + static_cast<int>(name.size());
  return base;
}

Base* Base::createRenamed() { return create(); }

int Base::total(const cocos2d::Vector<Base*>& items) const {
  int sum = 0;
  for (Base* item : items) sum += item->getValue();
  return sum;
}

void Base::setPeer(Base* peer) {
  // Retained before the old peer is released, because the two may be the same object and the
  // release could otherwise destroy it.
  CC_SAFE_RETAIN(peer);
  CC_SAFE_RELEASE(_peer);
  _peer = peer;
}

std::string Base::describe(Base* peer) const { return peer ? "peer:" + std::to_string(peer->getValue()) : "peer:null"; }

Base::~Base() { CC_SAFE_RELEASE(_peer); }

Plain* Plain::get() {
  static Plain* instance = new Plain();
  return instance;
}

}  // namespace gentest

namespace {
int g_liveCounters = 0;
}

gentest_Counter* gentest_CounterNew(int value, int step) {
  ++g_liveCounters;
  return new gentest_Counter{value, step, nullptr};
}
void gentest_CounterFree(gentest_Counter* counter) {
  --g_liveCounters;
  delete counter;
}
int gentest_CounterGetValue(const gentest_Counter* counter) { return counter->value; }
void gentest_CounterTick(gentest_Counter* counter) { counter->value += counter->step; }
// Only the pointer is stored: freeing a counter leaves its peer alone, and the peer must stay
// alive while it is used.
void gentest_CounterSetPeer(gentest_Counter* counter, gentest_Counter* peer) { counter->peer = peer; }
gentest_Counter* gentest_CounterGetPeer(const gentest_Counter* counter) { return counter->peer; }
gentest_Counter* gentest_DownCounterNew(int value) { return gentest_CounterNew(value, -1); }
gentest_Counter* gentest_CounterShared() {
  // Never freed here, so from the first call on it counts as one in gentest_CounterLive.
  static gentest_Counter* shared = gentest_CounterNew(100, 10);
  return shared;
}
int gentest_CounterLive() { return g_liveCounters; }

int gentest_add(int a, int b) { return a + b; }
cocos2d::Vec2 gentest_scale(const cocos2d::Vec2& v, float factor) { return v * factor; }
const char* gentest_name(int which) { return which == 0 ? "zero" : "other"; }

std::function<void(int)> gentest_int_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  // Anything that is not callable gives an empty std::function, which the receiver has to test
  // before calling.
  if (!fn.isObject() || !JS::IsCallable(&fn.toObject())) return {};
  JS::RootedValue ownerValue(cx, owner ? JS::ObjectValue(*owner) : JS::NullValue());
  // std::function must be copyable, so its copies share one wrapper, which lives until the last
  // copy goes.
  auto wrapper = std::make_shared<JSFunctionWrapper>(cx, owner, fn, ownerValue);
  return [wrapper](int value) {
    JSContext* cx = wrapper->context();
    // Without a context there is nothing to call into, so the value is dropped.
    if (!cx) return;
    JS::RootedValueArray<1> argv(cx);
    argv[0].setInt32(value);
    JS::RootedValue rval(cx);
    // The native caller gets no result, so a script exception is reported here instead of staying
    // pending.
    if (!wrapper->callWithThis(argv, &rval)) ScriptingCore::reportPendingException(cx);
  };
}

namespace {
void registerGentest(JSContext* cx, JS::HandleObject global) {
  // A fresh namespace on every launch.
  JS::RootedObject ns(cx, JS_NewPlainObject(cx));
  if (!ns || !JS_DefineProperty(cx, global, "gentest", ns, JSPROP_ENUMERATE)) return;
  jsb_gentest_module_init(cx, global);
}
testhost::RegistrarAdder addGentest(&registerGentest);
}  // namespace
