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
  if (base) base->autorelease();
  return base;
}

Base* Base::shared() {
  static Base* instance = new Base();
  return instance;
}

Base* Base::createWith(int value, const std::string& name) {
  Base* base = create();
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

std::function<void(int)> gentest_int_relay(JSContext* cx, JS::HandleObject owner, JS::HandleValue fn) {
  if (!fn.isObject() || !JS::IsCallable(&fn.toObject())) return {};
  JS::RootedValue ownerValue(cx, owner ? JS::ObjectValue(*owner) : JS::NullValue());
  auto wrapper = std::make_shared<JSFunctionWrapper>(cx, owner, fn, ownerValue);
  return [wrapper](int value) {
    JSContext* cx = wrapper->context();
    if (!cx) return;
    JS::RootedValueArray<1> argv(cx);
    argv[0].setInt32(value);
    JS::RootedValue rval(cx);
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
