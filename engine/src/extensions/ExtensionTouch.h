#pragma once
// The touch listener of the extension views and controls: one by one,
// swallowing what it claims, forwarding to the object's four handlers.
#include "base/CCEventDispatcher.h"
#include "base/CCEventListener.h"

NS_CC_BEGIN
namespace extension {

// Adds the listener for `target` with scene-graph priority and gives it
// (for the caller to hold), or null when none could be made.
template <class T>
EventListenerTouchOneByOne* addTouchListener(T* target, EventDispatcher* dispatcher) {
  auto* listener = EventListenerTouchOneByOne::create();
  if (!listener || !dispatcher) return nullptr;
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [target](Touch* t, Event* e) { return target->onTouchBegan(t, e); };
  listener->onTouchMoved = [target](Touch* t, Event* e) { target->onTouchMoved(t, e); };
  listener->onTouchEnded = [target](Touch* t, Event* e) { target->onTouchEnded(t, e); };
  listener->onTouchCancelled = [target](Touch* t, Event* e) { target->onTouchCancelled(t, e); };
  dispatcher->addEventListenerWithSceneGraphPriority(listener, target);
  return listener;
}

}  // namespace extension
NS_CC_END
