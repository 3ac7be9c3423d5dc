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
// is the one given to the load that made the proxy; it stays alive while a
// proxy or one of its callbacks does. Without an owner nothing is called.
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
// The owner value given to the load that runs now (null outside loads).
const JS::Value* jsb_builder_load_owner();
