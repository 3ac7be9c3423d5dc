#pragma once
// Touch delegates: any script object can receive touches without a listener
// object of its own. cc.registerStandardDelegate(object[, priority]) (all
// touches at once) and cc.registerTargetedDelegate(priority, swallow, object)
// (one touch at a time, with claiming and swallowing) make a JSTouchDelegate,
// which adds an engine touch listener with a fixed priority to the
// director's dispatcher and forwards each touch to the object's handlers
// ("onTouchBegan", "onTouchesMoved", ...); cc.unregisterTouchDelegate(object)
// removes it. The delegate keeps its object alive (a root native reference)
// while it is registered.
#include <jsapi.h>

#include <vector>

#include "base/CCEventDispatcher.h"
#include "base/CCEventListener.h"
#include "base/CCRef.h"

class JSTouchDelegate : public cocos2d::Ref {
 public:
  JSTouchDelegate() = default;
  ~JSTouchDelegate() override;

  // Installs a listener (replacing the delegate's current one of that kind).
  void listenAllAtOnce(int priority);
  void listenOneByOne(int priority, bool swallow);
  void bindScriptObject(JS::HandleObject object);
  // Removes both listeners and releases the delegate (which destroys it).
  void stopListening();

  JSObject* scriptObject() const;
  // Forgets the script object without telling the script side (teardown).
  void dropScriptObject();

  // Handlers bound into the listeners (the event is not passed on).
  bool handleTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
  void handleTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
  void handleTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
  void handleTouchCancelled(cocos2d::Touch* touch, cocos2d::Event* event);
  void handleTouchesBegan(const std::vector<cocos2d::Touch*>& touches, cocos2d::Event* event);
  void handleTouchesMoved(const std::vector<cocos2d::Touch*>& touches, cocos2d::Event* event);
  void handleTouchesEnded(const std::vector<cocos2d::Touch*>& touches, cocos2d::Event* event);
  void handleTouchesCancelled(const std::vector<cocos2d::Touch*>& touches, cocos2d::Event* event);

  // The map from script object to delegate; a second delegate of an object
  // that already has one is not remembered.
  static void rememberForObject(JS::HandleObject object, JSTouchDelegate* delegate);
  static JSTouchDelegate* findForObject(JS::HandleObject object);
  static void forgetForObject(JS::HandleObject object);
  // Number of delegates alive (tests).
  static size_t liveCount();
  // The script runtime the delegates' objects belong to is going away:
  // every delegate stops (its object is dropped without calling script).
  static void stopAll();

 private:
  void forwardOne(int code, cocos2d::Touch* touch);
  void forwardAll(int code, const std::vector<cocos2d::Touch*>& touches);

  // The dispatcher the listeners were added to (the director's at the time),
  // held so that they can always be taken out of it again.
  cocos2d::EventDispatcher* dispatcherForListening();
  cocos2d::EventDispatcher* _dispatcher = nullptr;
  JS::PersistentRootedObject* _scriptObject = nullptr;
  cocos2d::EventListenerTouchOneByOne* _touchListenerOneByOne = nullptr;
  cocos2d::EventListenerTouchAllAtOnce* _touchListenerAllAtOnce = nullptr;
};

bool jsb_manual_registerStandardDelegate(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_registerTargetedDelegate(JSContext* cx, unsigned argc, JS::Value* vp);
bool jsb_manual_unregisterTouchDelegate(JSContext* cx, unsigned argc, JS::Value* vp);
