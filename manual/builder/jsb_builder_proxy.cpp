/*
 * Binds the selectors of a builder document to methods of a script object. The owner of a load is
 * wrapped in one holder, which JSLayerLoader passes to the proxies it makes and which their
 * resolved callbacks capture, so a callback needs the holder but not the proxy. Once the load has
 * a root, jsb_builder_keep_owner_with registers the owner with it, at most once per holder, and
 * the holder's destructor withdraws that registration.
 */
#include "jsb_builder_proxy.h"

#include <algorithm>
#include <new>

#include "ScriptingCore.h"

namespace {

// Calls owner[name]() when the owner is an object with such a method; a
// throwing method is reported and cleared.
void callOwner(const std::shared_ptr<JSBKeptValues>& holder, const std::string& name) {
  if (!holder || !holder->attached()) return;
  JSContext* cx = holder->context();
  JS::RootedValue owner(cx, holder->get(0));
  if (!owner.isObject()) return;
  ScriptingCore* core = ScriptingCore::shared();
  // A false return with no exception pending is passed over. A throw is reported inside a realm,
  // the owner's own when there is no global.
  if (!core->callOwnerMethod(owner, name.c_str(), JS::HandleValueArray::empty()) && JS_IsExceptionPending(cx)) {
    JS::RootedObject global(cx, core->getGlobalObject());
    JSAutoRealm realm(cx, global ? global.get() : &owner.toObject());
    ScriptingCore::reportPendingException(cx);
  }
}

// The owner of one load. Its value is registered with the root's script
// object once the load is done, and withdrawn when the last proxy or
// callback sharing it goes.
class LoadOwner : public JSBKeptValues {
 public:
  ~LoadOwner() {
    JSContext* cx = context();
    if (!registered || !cx) return;
    JS::RootedValue root(cx, owner()), value(cx, get(0));
    // A root or owner already collected has nothing left to withdraw.
    if (root.isObject() && value.isObject()) jsb_unregister_native_ref(root, value);
  }
  bool registered = false;
};

}  // namespace

std::shared_ptr<JSBKeptValues> jsb_builder_new_owner_holder(const JS::Value& owner) {
  if (!owner.isObject()) return nullptr;
  auto holder = std::make_shared<LoadOwner>();
  holder->set(0, owner);
  return holder;
}

void jsb_builder_keep_owner_with(const std::shared_ptr<JSBKeptValues>& holder, JS::HandleValue root) {
  // The cast is unchecked, so the holder must come from jsb_builder_new_owner_holder; the one
  // storeOwnerValue makes is a plain JSBKeptValues. A null holder stays null through the cast and
  // is caught by the next test.
  auto* load = static_cast<LoadOwner*>(holder.get());
  if (!load || load->registered || !load->context() || !root.isObject()) return;
  JS::RootedValue value(load->context(), load->get(0));
  if (!value.isObject()) return;
  jsb_register_native_ref(root, value);
  // Set only after the registration, so the destructor does not withdraw a reference that was
  // never made.
  load->registered = true;
  load->setOwner(root);
}

// For example, "onPress:" becomes "onPress" and "a:b:" becomes "ab".
void jsb_strip_selector_colons(std::string& name) { name.erase(std::remove(name.begin(), name.end(), ':'), name.end()); }

// A fresh holder replaces the shared one instead of changing it: callbacks resolved earlier go on
// calling the previous owner.
void CCBScriptCallbackProxy::storeOwnerValue(const JS::Value& value) {
  auto holder = std::make_shared<JSBKeptValues>();
  holder->set(0, value);
  _owner = std::move(holder);
}

JS::Value CCBScriptCallbackProxy::ownerValue() const { return _owner ? _owner->get(0) : JS::UndefinedValue(); }

cocos2d::ccMenuCallback CCBScriptCallbackProxy::resolveMenuItemSelector(cocos2d::Ref*, const char* selectorName) {
  _callbackName = selectorName ? selectorName : "";
  jsb_strip_selector_colons(_callbackName);
  // The lambda captures copies and not this, so a later resolve cannot change the name it calls,
  // and it can run after the proxy is gone.
  std::shared_ptr<JSBKeptValues> owner = _owner;
  std::string name = _callbackName;
  return [owner, name](cocos2d::Ref*) { callOwner(owner, name); };
}

cocosbuilder::ccbControlCallback CCBScriptCallbackProxy::resolveControlSelector(cocos2d::Ref*,
                                                                                const char* selectorName) {
  _callbackName = selectorName ? selectorName : "";
  jsb_strip_selector_colons(_callbackName);
  std::shared_ptr<JSBKeptValues> owner = _owner;
  std::string name = _callbackName;
  return [owner, name](cocos2d::Ref*, int) { callOwner(owner, name); };
}

bool CCBScriptCallbackProxy::acceptMemberVariable(cocos2d::Ref*, const char*, cocos2d::Node*) { return true; }

void CCBScriptCallbackProxy::onMenuItemSelected(cocos2d::Ref*) { callOwner(_owner, _callbackName); }

void CCBScriptCallbackProxy::onControlEvent(cocos2d::Ref*, int) { callOwner(_owner, _callbackName); }

// The clone shares the holder but not the method name, which stays empty until the clone resolves
// a selector itself.
cocosbuilder::CCBSelectorResolver* CCBScriptCallbackProxy::cloneResolver() {
  auto* proxy = new (std::nothrow) CCBScriptCallbackProxy();
  if (!proxy) return nullptr;
  proxy->_owner = _owner;
  return proxy;
}

cocos2d::Node* JSLayerLoader::makeProxyNode(cocos2d::Node*, cocosbuilder::CCBReader*) {
  cocos2d::Node* node = jsb_new_callback_proxy();
  if (!node) return nullptr;
  if (std::shared_ptr<JSBKeptValues> owner = jsb_builder_load_owner())
    static_cast<CCBScriptCallbackProxy*>(node)->shareOwner(owner);
  return node;
}

JSLayerLoader* jsb_new_layer_loader() {
  auto* loader = new (std::nothrow) JSLayerLoader();
  if (loader) loader->autorelease();
  return loader;
}

cocos2d::Node* jsb_new_callback_proxy() {
  auto* proxy = new (std::nothrow) CCBScriptCallbackProxy();
  if (!proxy) return nullptr;
  if (!proxy->init()) {
    delete proxy;
    return nullptr;
  }
  proxy->autorelease();
  return proxy;
}
