#include "base/CCEventDispatcher.h"

#include <algorithm>

#include "base/CCEngineRoots.h"
#include "2d/CCNode.h"
#include "2d/CCProtectedNode.h"
#include "2d/CCScene.h"
#include "base/CCDirector.h"
#include "base/CCScriptSupport.h"
#include "base/CCTouch.h"
#include "base/CCExceptionText.h"

NS_CC_BEGIN

// The dispatcher keeps a registered scene-graph listener for its node, for
// as long as the node is there.
Ref* EventListener::structuralHolder() const { return isRegistered() ? getAssociatedNode() : nullptr; }

namespace {

// Every dispatcher alive, so that a dying node can be forgotten by all.
std::vector<EventDispatcher*>& liveDispatchers() {
  static std::vector<EventDispatcher*> list;
  return list;
}

// Custom listeners are keyed apart from the kinds' own ids, so no event name
// can reach the listeners of another kind.
const char kCustomKeyPrefix = '#';

// Counts a dispatch (or a batch of removals) in progress; balanced even when
// a callback throws.
struct DepthGuard {
  explicit DepthGuard(int& depth) : _depth(depth) { ++_depth; }
  ~DepthGuard() { --_depth; }
  int& _depth;
};

// Holds a reference to each touch of a dispatch for its duration (holds
// of one call: they make no suspects of loops of holds).
struct TouchHold {
  explicit TouchHold(const std::vector<Touch*>& touches) : list(touches) {
    for (Touch* touch : list)
      if (touch) touch->retain();
  }
  ~TouchHold() {
    for (Touch* touch : list)
      if (touch) touch->endCallHold();
  }
  std::vector<Touch*> list;
};

// The drawing order of siblings: local z order, then order of arrival.
bool drawnBefore(const Node* a, const Node* b) {
  return a->getLocalZOrder() < b->getLocalZOrder() ||
         (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
}

const std::string* listenerIdOfType(EventListener::Type type) {
  switch (type) {
    case EventListener::Type::TOUCH_ONE_BY_ONE:
      return &EventListenerTouchOneByOne::LISTENER_ID;
    case EventListener::Type::TOUCH_ALL_AT_ONCE:
      return &EventListenerTouchAllAtOnce::LISTENER_ID;
    case EventListener::Type::KEYBOARD:
      return &EventListenerKeyboard::LISTENER_ID;
    case EventListener::Type::MOUSE:
      return &EventListenerMouse::LISTENER_ID;
    case EventListener::Type::ACCELERATION:
      return &EventListenerAcceleration::LISTENER_ID;
    case EventListener::Type::FOCUS:
      return &EventListenerFocus::LISTENER_ID;
    default:
      return nullptr;
  }
}

// While a listener is added, the script side keeps its script object (which
// carries the handlers of listeners made by scripts) alive: with the script
// object of a scene-graph listener's node, so that it goes with the node's
// tree; as a root for a fixed-priority listener, which the dispatcher calls
// until it is removed whatever becomes of the dispatcher's own script object.
void linkScriptObject(EventListener* listener, bool link) {
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  if (!engine) return;
  if (Node* node = listener->getAssociatedNode()) {
    if (link) {
      engine->linkNativeRef(node, listener);
    } else {
      engine->unlinkNativeRef(node, listener);
    }
  } else if (link) {
    engine->linkNativeRefToRoot(listener);
  } else {
    engine->unlinkNativeRefFromRoot(listener);
  }
}

}  // namespace

EventDispatcher::EventDispatcher() { liveDispatchers().push_back(this); }

EventDispatcher::~EventDispatcher() {
  auto& live = liveDispatchers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  std::vector<EventListener*> held;
  for (auto& entry : _listenerMap) {
    held.insert(held.end(), entry.second.fixed.begin(), entry.second.fixed.end());
    held.insert(held.end(), entry.second.sceneGraph.begin(), entry.second.sceneGraph.end());
  }
  held.insert(held.end(), _toAddedListeners.begin(), _toAddedListeners.end());
  _listenerMap.clear();
  _toAddedListeners.clear();
  _nodeListenersMap.clear();
  _sceneOrderValid = false;
  for (EventListener* listener : held) {
    if (listener->_isRegistered) linkScriptObject(listener, false);
    listener->_isRegistered = false;
    listener->_dispatcher = nullptr;
    listener->_node = nullptr;
    listener->_moved = false;
  }
  for (EventListener* listener : held) rootRelease(EngineRoot::kEventDispatcher, listener);
}

EventDispatcher::Key EventDispatcher::keyOf(const EventListener* listener) {
  if (listener->_type == EventListener::Type::CUSTOM) return kCustomKeyPrefix + listener->_listenerID;
  return listener->_listenerID;
}

// --- adding --------------------------------------------------------------------------

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (!listener || !node || listener->_isRegistered) return;
  if (listener->_dispatcher && listener->_dispatcher != this) return;
  if (!listener->checkAvailable()) return;
  listener->_node = node;
  listener->_fixedPriority = 0;
  addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
  // Priority 0 belongs to the scene-graph listeners.
  if (!listener || fixedPriority == 0 || listener->_isRegistered) return;
  if (listener->_dispatcher && listener->_dispatcher != this) return;
  if (!listener->checkAvailable()) return;
  listener->_node = nullptr;
  listener->_fixedPriority = fixedPriority;
  addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
  EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
  addEventListenerWithFixedPriority(listener, 1);
  return listener;
}

void EventDispatcher::addListener(EventListener* listener) {
  listener->_isRegistered = true;
  listener->_paused = false;
  if (listener->_type == EventListener::Type::TOUCH_ONE_BY_ONE)
    static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
  if (listener->_node) {
    _nodeListenersMap[listener->_node].push_back(listener);
    _sceneOrderValid = false;
  }
  linkScriptObject(listener, true);
  if (listener->_dispatcher == this) {
    // Removed during this dispatch and added again: it still has its old
    // place, and moves to its new one once the dispatch is over.
    listener->_moved = true;
    _hasRemoved = true;
    if (_inDispatch == 0) purgeRemoved();
    return;
  }
  listener->_dispatcher = this;
  rootRetain(EngineRoot::kEventDispatcher, listener);
  if (_inDispatch > 0) {
    _toAddedListeners.push_back(listener);
  } else {
    insertListener(listener);
  }
}

void EventDispatcher::insertListener(EventListener* listener) {
  ListenerVector& listeners = _listenerMap[keyOf(listener)];
  if (listener->_node) {
    listeners.sceneGraph.push_back(listener);
    listeners.sceneGraphDirty = true;
  } else {
    listeners.fixed.push_back(listener);
    listeners.fixedDirty = true;
  }
}

// --- removing ------------------------------------------------------------------------

void EventDispatcher::unregister(EventListener* listener) {
  listener->_isRegistered = false;
  listener->_moved = false;
  linkScriptObject(listener, false);
  if (Node* node = listener->_node) {
    auto found = _nodeListenersMap.find(node);
    if (found != _nodeListenersMap.end()) {
      auto& list = found->second;
      list.erase(std::remove(list.begin(), list.end(), listener), list.end());
      if (list.empty()) _nodeListenersMap.erase(found);
    }
    listener->_node = nullptr;
    _sceneOrderValid = false;
  }
  _hasRemoved = true;
  // Outside a dispatch the listener leaves at once; during one it keeps its
  // place (receiving nothing) until the dispatch is over.
  if (_inDispatch == 0) purgeRemoved();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (!listener || listener->_dispatcher != this || !listener->_isRegistered) return;
  unregister(listener);
}

void EventDispatcher::removeListenersWhere(const std::function<bool(EventListener*)>& match) {
  std::vector<EventListener*> matching;
  auto collect = [&](const std::vector<EventListener*>& list) {
    for (EventListener* listener : list)
      if (listener->_isRegistered && match(listener)) matching.push_back(listener);
  };
  for (auto& entry : _listenerMap) {
    collect(entry.second.fixed);
    collect(entry.second.sceneGraph);
  }
  collect(_toAddedListeners);
  if (matching.empty()) return;
  {
    DepthGuard batch(_inDispatch);  // one purge for the whole batch
    for (EventListener* listener : matching)
      if (listener->_isRegistered) unregister(listener);
  }
  if (_inDispatch == 0) purgeRemoved();
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType) {
  if (!listenerIdOfType(listenerType)) return;
  removeListenersWhere([listenerType](EventListener* listener) { return listener->_type == listenerType; });
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  std::vector<EventListener*> matching;
  std::function<void(Node*)> collect = [&](Node* node) {
    auto found = _nodeListenersMap.find(node);
    if (found != _nodeListenersMap.end()) matching.insert(matching.end(), found->second.begin(), found->second.end());
    if (recursive)
      for (Node* child : node->getChildren()) collect(child);
  };
  collect(target);
  if (matching.empty()) return;
  {
    DepthGuard batch(_inDispatch);
    for (EventListener* listener : matching)
      if (listener->_isRegistered && listener->_dispatcher == this) unregister(listener);
  }
  if (_inDispatch == 0) purgeRemoved();
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
  removeListenersWhere([&customEventName](EventListener* listener) {
    return listener->_type == EventListener::Type::CUSTOM && listener->_listenerID == customEventName;
  });
}

void EventDispatcher::removeAllEventListeners() {
  removeListenersWhere([](EventListener*) { return true; });
}

void EventDispatcher::purgeRemoved() {
  if (!_hasRemoved && _toAddedListeners.empty()) return;
  _hasRemoved = false;
  std::vector<EventListener*> toRelease;
  std::vector<EventListener*> toInsert;
  auto sweep = [&](std::vector<EventListener*>& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](EventListener* listener) {
                                if (!listener->_isRegistered) {
                                  toRelease.push_back(listener);
                                  return true;
                                }
                                if (listener->_moved) {
                                  toInsert.push_back(listener);
                                  return true;
                                }
                                return false;
                              }),
               list.end());
  };
  for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
    sweep(it->second.fixed);
    sweep(it->second.sceneGraph);
    if (it->second.fixed.empty() && it->second.sceneGraph.empty()) {
      it = _listenerMap.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<EventListener*> pending;
  pending.swap(_toAddedListeners);
  for (EventListener* listener : pending) (listener->_isRegistered ? toInsert : toRelease).push_back(listener);
  for (EventListener* listener : toInsert) {
    listener->_moved = false;
    insertListener(listener);
  }
  for (EventListener* listener : toRelease) listener->_dispatcher = nullptr;
  // Last: a listener's destruction may call back into the dispatcher.
  for (EventListener* listener : toRelease) rootRelease(EngineRoot::kEventDispatcher, listener);
}

// Called for every node destroyed, so it allocates nothing. The list is read
// in place: a dispatcher made meanwhile is looked at too, and when one before
// the current place goes meanwhile (the current one moves down) the walk
// starts again, finding none of the node's listeners in those it has been
// through.
void EventDispatcher::nodeDestroyed(Node* node) {
  if (!node) return;
  auto& live = liveDispatchers();
  for (size_t i = 0; i < live.size(); ++i) {
    EventDispatcher* dispatcher = live[i];
    if (!dispatcher->_nodeListenersMap.count(node)) continue;
    dispatcher->removeEventListenersForTarget(node, false);
    if (i >= live.size() || live[i] != dispatcher) i = static_cast<size_t>(-1);
  }
}

// --- pausing and priorities ------------------------------------------------------------

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  auto found = _nodeListenersMap.find(target);
  if (found != _nodeListenersMap.end())
    for (EventListener* listener : found->second) listener->_paused = true;
  if (recursive)
    for (Node* child : target->getChildren()) pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  auto found = _nodeListenersMap.find(target);
  if (found != _nodeListenersMap.end())
    for (EventListener* listener : found->second) listener->_paused = false;
  if (recursive)
    for (Node* child : target->getChildren()) resumeEventListenersForTarget(child, true);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
  if (!listener || listener->_dispatcher != this || !listener->_isRegistered || listener->_node) return;
  if (listener->_fixedPriority == fixedPriority) return;
  listener->_fixedPriority = fixedPriority;
  if (ListenerVector* listeners = findListeners(keyOf(listener))) listeners->fixedDirty = true;
}

// --- queries -------------------------------------------------------------------------

EventDispatcher::ListenerVector* EventDispatcher::findListeners(const Key& key) {
  auto found = _listenerMap.find(key);
  return found == _listenerMap.end() ? nullptr : &found->second;
}

bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const {
  auto registeredIn = [](const std::vector<EventListener*>& list) {
    return std::any_of(list.begin(), list.end(), [](EventListener* l) { return l->_isRegistered; });
  };
  for (const Key& key : {listenerID, Key(1, kCustomKeyPrefix) + listenerID}) {
    auto found = _listenerMap.find(key);
    if (found != _listenerMap.end() && (registeredIn(found->second.fixed) || registeredIn(found->second.sceneGraph)))
      return true;
    for (EventListener* listener : _toAddedListeners)
      if (listener->_isRegistered && keyOf(listener) == key) return true;
  }
  return false;
}

size_t EventDispatcher::getListenerCount() const {
  size_t count = 0;
  auto add = [&count](const std::vector<EventListener*>& list) {
    for (EventListener* listener : list)
      if (listener->_isRegistered) ++count;
  };
  for (const auto& entry : _listenerMap) {
    add(entry.second.fixed);
    add(entry.second.sceneGraph);
  }
  add(_toAddedListeners);
  return count;
}

// --- ordering --------------------------------------------------------------------------

void EventDispatcher::sortFixed(ListenerVector& listeners) {
  if (!listeners.fixedDirty) return;
  std::stable_sort(listeners.fixed.begin(), listeners.fixed.end(), [](EventListener* a, EventListener* b) {
    return a->_fixedPriority < b->_fixedPriority;
  });
  listeners.fixedDirty = false;
}

void EventDispatcher::computeSceneOrder() {
  Scene* runningScene = Director::getInstance()->getRunningScene();
  if (_sceneOrderValid && _sceneOrderVersion == Node::sceneGraphVersion() && _sceneOrderRoot == runningScene) return;
  _sceneOrderValid = true;
  _sceneOrderVersion = Node::sceneGraphVersion();
  _sceneOrderRoot = runningScene;
  ++_sceneOrderStamp;
  _drawnNodes.clear();
  if (!runningScene) return;
  visitTarget(runningScene);
  // Nodes of a higher global z order come after those of a lower one.
  std::stable_sort(_drawnNodes.begin(), _drawnNodes.end(),
                   [](const DrawnNode& a, const DrawnNode& b) { return a.globalZ < b.globalZ; });
  int index = 0;
  for (const DrawnNode& drawn : _drawnNodes) {
    ++index;
    for (EventListener* listener : *drawn.listeners) {
      listener->_sceneOrder = index;
      listener->_sceneOrderStamp = _sceneOrderStamp;
    }
  }
}

// Nodes in drawing order: children below their parent (negative z) first,
// then the parent, then the other children; a protected node's protected
// children below it come before all of that and the others after it.
void EventDispatcher::visitTarget(Node* node) {
  auto inDrawingOrder = [](const Vector<Node*>& list, std::vector<Node*>& sorted) {
    sorted.assign(list.begin(), list.end());
    if (!std::is_sorted(sorted.begin(), sorted.end(), drawnBefore))
      std::stable_sort(sorted.begin(), sorted.end(), drawnBefore);
  };
  std::vector<Node*> guarded;
  auto* protectedNode = dynamic_cast<ProtectedNode*>(node);
  if (protectedNode) inDrawingOrder(protectedNode->getProtectedChildren(), guarded);
  auto g = guarded.cbegin();
  for (; g != guarded.cend() && (*g)->getLocalZOrder() < 0; ++g) visitTarget(*g);
  std::vector<Node*> sorted;
  inDrawingOrder(node->getChildren(), sorted);
  auto it = sorted.cbegin();
  for (; it != sorted.cend() && (*it)->getLocalZOrder() < 0; ++it) visitTarget(*it);
  auto found = _nodeListenersMap.find(node);
  if (found != _nodeListenersMap.end()) _drawnNodes.push_back(DrawnNode{node->getGlobalZOrder(), &found->second});
  for (; it != sorted.cend(); ++it) visitTarget(*it);
  for (; g != guarded.cend(); ++g) visitTarget(*g);
}

void EventDispatcher::sortSceneGraph(ListenerVector& listeners) {
  if (listeners.sceneGraph.empty()) return;
  computeSceneOrder();
  // Nothing moved and nobody joined since the last sort: the order stands.
  if (!listeners.sceneGraphDirty && listeners.sceneGraphSortedAt == _sceneOrderStamp) return;
  listeners.sceneGraphDirty = false;
  listeners.sceneGraphSortedAt = _sceneOrderStamp;
  for (EventListener* listener : listeners.sceneGraph)
    if (listener->_sceneOrderStamp != _sceneOrderStamp || !listener->_node) listener->_sceneOrder = 0;
  // The node drawn last (on top) comes first.
  auto above = [](EventListener* a, EventListener* b) { return a->_sceneOrder > b->_sceneOrder; };
  if (!std::is_sorted(listeners.sceneGraph.begin(), listeners.sceneGraph.end(), above))
    std::stable_sort(listeners.sceneGraph.begin(), listeners.sceneGraph.end(), above);
}

// --- dispatching -----------------------------------------------------------------------

bool EventDispatcher::dispatchToListeners(ListenerVector* listeners,
                                          const std::function<bool(EventListener*)>& onEvent) {
  if (!listeners) return false;
  sortFixed(*listeners);
  sortSceneGraph(*listeners);
  // Callbacks may add, remove or reorder listeners: walk copies.
  std::vector<EventListener*> fixed = listeners->fixed;
  std::vector<EventListener*> sceneGraph = listeners->sceneGraph;
  auto firstNonNegative = std::partition_point(fixed.begin(), fixed.end(),
                                               [](EventListener* l) { return l->_fixedPriority < 0; });
  auto deliverable = [](EventListener* l) { return l->_isRegistered && !l->_moved && l->_isEnabled && !l->_paused; };
  // A listener whose callback throws is as one that did not stop the event:
  // the others still get it, and the dispatch's bookkeeping stays whole.
  auto deliver = [&onEvent](EventListener* l) {
    try {
      return onEvent(l);
    } catch (...) {
      logCaughtException("EventDispatcher: a listener failed");
      return false;
    }
  };
  for (auto it = fixed.begin(); it != firstNonNegative; ++it)
    if (deliverable(*it) && deliver(*it)) return true;
  for (EventListener* listener : sceneGraph)
    if (deliverable(listener) && listener->_node && listener->_node->isRunning() && deliver(listener)) return true;
  for (auto it = firstNonNegative; it != fixed.end(); ++it)
    if (deliverable(*it) && deliver(*it)) return true;
  return false;
}

int EventDispatcher::s_dispatchDepth = 0;

void EventDispatcher::dispatchEvent(Event* event) {
  if (!event || !_isEnabled) return;
  retain();
  event->retain();
  // The current target is set for each listener's call; the event keeps
  // none past the dispatch (an outer dispatch of the same event gets its
  // own back).
  Node* outerTarget = event->getCurrentTarget();
  if (outerTarget) outerTarget->retain();
  ++s_dispatchDepth;
  {
    DepthGuard depth(_inDispatch);
    Key key;
    bool known = true;
    switch (event->getType()) {
      case Event::Type::TOUCH:
        // An event whose class does not match its type is not delivered.
        if (auto* touch = dynamic_cast<EventTouch*>(event)) dispatchTouchEvent(touch);
        known = false;
        break;
      case Event::Type::CUSTOM:
        if (auto* custom = dynamic_cast<EventCustom*>(event)) {
          key = kCustomKeyPrefix + custom->getEventName();
        } else {
          known = false;
        }
        break;
      case Event::Type::KEYBOARD:
        known = dynamic_cast<EventKeyboard*>(event) != nullptr;
        key = EventListenerKeyboard::LISTENER_ID;
        break;
      case Event::Type::MOUSE:
        known = dynamic_cast<EventMouse*>(event) != nullptr;
        key = EventListenerMouse::LISTENER_ID;
        break;
      case Event::Type::ACCELERATION:
        known = dynamic_cast<EventAcceleration*>(event) != nullptr;
        key = EventListenerAcceleration::LISTENER_ID;
        break;
      case Event::Type::FOCUS:
        known = dynamic_cast<EventFocus*>(event) != nullptr;
        key = EventListenerFocus::LISTENER_ID;
        break;
      default:
        known = false;
        break;
    }
    if (known) {
      dispatchToListeners(findListeners(key), [event](EventListener* listener) {
        event->setCurrentTarget(listener->_node);
        listener->onEvent(event);
        return event->isStopped();
      });
    }
  }
  event->setCurrentTarget(outerTarget);
  if (outerTarget) outerTarget->endCallHold();
  if (_inDispatch == 0) purgeRemoved();
  --s_dispatchDepth;
  if (ScriptEngineProtocol* engine = ScriptEngineManager::currentScriptEngine()) engine->eventDispatchFinished();
  // (the holds of the dispatch end as holds of one call)
  event->endCallHold();
  endCallHold();
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
  ListenerVector* oneByOne = findListeners(EventListenerTouchOneByOne::LISTENER_ID);
  ListenerVector* allAtOnce = findListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
  if (!oneByOne && !allAtOnce) return;
  const bool needsMutableSet = oneByOne && allAtOnce;
  // The event's list may be replaced by a callback: work on a held copy.
  TouchHold original(event->getTouches());
  std::vector<Touch*> mutableTouches = original.list;
  const EventTouch::EventCode code = event->getEventCode();

  if (oneByOne) {
    size_t mutableIndex = 0;
    for (Touch* touch : original.list) {
      if (!touch) {
        ++mutableIndex;
        continue;
      }
      bool isSwallowed = false;
      auto onTouchEvent = [&](EventListener* l) -> bool {
        auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
        event->setCurrentTarget(listener->_node);
        bool isClaimed = false;
        auto& claimed = listener->_claimedTouches;
        if (code == EventTouch::EventCode::BEGAN) {
          if (listener->onTouchBegan) {
            isClaimed = listener->onTouchBegan(touch, event);
            if (isClaimed && listener->_isRegistered) claimed.push_back(touch);
          }
        } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
          isClaimed = true;
          switch (code) {
            case EventTouch::EventCode::MOVED:
              if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
              break;
            case EventTouch::EventCode::ENDED:
              if (listener->onTouchEnded) listener->onTouchEnded(touch, event);
              claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
              break;
            case EventTouch::EventCode::CANCELLED:
              if (listener->onTouchCancelled) listener->onTouchCancelled(touch, event);
              claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
              break;
            default:
              break;
          }
        }
        if (event->isStopped()) return true;
        if (isClaimed && listener->_isRegistered && listener->_needSwallow) {
          if (needsMutableSet && mutableIndex < mutableTouches.size()) {
            mutableTouches.erase(mutableTouches.begin() + mutableIndex);
            isSwallowed = true;
          }
          return true;
        }
        return false;
      };
      dispatchToListeners(oneByOne, onTouchEvent);
      if (event->isStopped()) return;
      if (!isSwallowed) ++mutableIndex;
    }
  }

  if (allAtOnce && !mutableTouches.empty()) {
    auto onTouchesEvent = [&](EventListener* l) -> bool {
      auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
      event->setCurrentTarget(listener->_node);
      switch (code) {
        case EventTouch::EventCode::BEGAN:
          if (listener->onTouchesBegan) listener->onTouchesBegan(mutableTouches, event);
          break;
        case EventTouch::EventCode::MOVED:
          if (listener->onTouchesMoved) listener->onTouchesMoved(mutableTouches, event);
          break;
        case EventTouch::EventCode::ENDED:
          if (listener->onTouchesEnded) listener->onTouchesEnded(mutableTouches, event);
          break;
        case EventTouch::EventCode::CANCELLED:
          if (listener->onTouchesCancelled) listener->onTouchesCancelled(mutableTouches, event);
          break;
        default:
          break;
      }
      return event->isStopped();
    };
    dispatchToListeners(allAtOnce, onTouchesEvent);
  }
}

// The event is made on the heap: a script listener's wrapper may keep a
// reference to it after the dispatch.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
  auto* event = new EventCustom(eventName);
  event->setUserData(optionalUserData);
  dispatchEvent(event);
  event->release();
}

NS_CC_END
