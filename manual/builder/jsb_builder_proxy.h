#pragma once
// The script side of builder documents: the layer loader registered under
// the class name "" and the callback proxy layer it makes, which resolves a
// document's selectors into calls of its script owner's methods.
#include <memory>
#include <string>

#include "2d/CCLayer.h"
#include "cocosbuilder/CocosBuilder.h"
#include "jsb_callback_wrapper.h"
#include "jsb_kept_values.h"

// A layer that resolves selectors and accepts outlets for a script owner.
// Every selector resolved through it calls the owner's method of its own
// name, colons removed, with no arguments and the owner as `this`. The owner
// is the one given to the load that made the proxy, kept with the script
// object of the load's root (see jsb_builder_keep_owner_with): strongly
// while the engine holds the graph, through the root's script object
// otherwise, so a graph that script drops goes with an owner whose methods
// close over it. Without an owner nothing is called.
class CCBScriptCallbackProxy : public cocos2d::Layer,
                               public cocosbuilder::CCBSelectorResolver,
                               public cocosbuilder::CCBMemberVariableAssigner {
 public:
  CCBScriptCallbackProxy() = default;

  virtual void nodeLoadedHook(cocos2d::Node* node, cocosbuilder::NodeLoader* loader) {}
  // A new proxy (not initialised, not autoreleased) with this proxy's owner.
  virtual cocosbuilder::CCBSelectorResolver* cloneResolver();

  cocos2d::ccMenuCallback resolveMenuItemSelector(cocos2d::Ref* target, const char* selectorName) override;
  cocosbuilder::ccbControlCallback resolveControlSelector(cocos2d::Ref* target, const char* selectorName) override;
  bool acceptMemberVariable(cocos2d::Ref* target, const char* memberName, cocos2d::Node* node) override;

  // Call the owner's method of the name resolved last.
  void onMenuItemSelected(cocos2d::Ref* sender);
  void onControlEvent(cocos2d::Ref* sender, int controlEvent);

  void storeMethodName(const std::string& name) { _callbackName = name; }
  const std::string& methodName() const { return _callbackName; }
  void storeOwnerValue(const JS::Value& value);
  JS::Value ownerValue() const;
  // Shares the holder of the owner (the load's, kept by its root).
  void shareOwner(const std::shared_ptr<JSBKeptValues>& holder) { _owner = holder; }

 private:
  std::string _callbackName;
  std::shared_ptr<JSBKeptValues> _owner;  // shared with the resolved callbacks
};

class JSLayerLoader : public cocosbuilder::LayerLoader {
 public:
  cocos2d::Node* createNode(cocos2d::Node* parent, cocosbuilder::CCBReader* reader) override {
    return makeProxyNode(parent, reader);
  }
  // A callback proxy owned by the running load's owner.
  cocos2d::Node* makeProxyNode(cocos2d::Node* parent, cocosbuilder::CCBReader* reader);
};

// The completion callback of an animation manager.
class JSCCBAnimationWrapper : public JSCallbackWrapper {
 public:
  explicit JSCCBAnimationWrapper(JS::HandleValue owner);
  // Calls the function with the target as `this` and no arguments, when
  // both are set; a failure of the call is dropped.
  void onSequenceCompleted();
};

// An autoreleased loader, or null.
JSLayerLoader* jsb_new_layer_loader();
// An autoreleased, initialised proxy without owner, or null.
cocos2d::Node* jsb_new_callback_proxy();
// Removes every ':' of the name.
void jsb_strip_selector_colons(std::string& name);
// The holder of the owner given to the load that runs now, shared by the
// proxies that load makes (made on first use; null outside loads or when
// the owner is not an object).
std::shared_ptr<JSBKeptValues> jsb_builder_load_owner();
// A holder of a load's owner for jsb_builder_load_owner (null for an owner
// that is not an object).
std::shared_ptr<JSBKeptValues> jsb_builder_new_owner_holder(const JS::Value& owner);
// Keeps the owner of a finished load with `root`, the script object of its
// root: a native reference of it, held strongly while the engine holds the
// root. The reference is withdrawn when the last proxy or callback that
// shares the holder goes.
void jsb_builder_keep_owner_with(const std::shared_ptr<JSBKeptValues>& holder, JS::HandleValue root);
