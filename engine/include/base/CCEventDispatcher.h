#pragma once
// Delivers events to listeners.
//
// Listeners are added with a fixed priority (any value but 0; lower values
// are called first) or with scene-graph priority (tied to a node; a node
// drawn above another is called first, and only while the node is running).
// An event goes to the listeners of its kind (custom events to the
// listeners of their name) in this order: fixed priorities below 0, the
// scene-graph listeners, fixed priorities above 0; stopPropagation ends it.
//
// Touches: one-by-one listeners get each touch in turn; a listener that
// claims a touch when it begins receives its moves, end and cancellation,
// and a claimed touch of a swallowing listener reaches no later listener.
// All-at-once listeners then get the touches that were not swallowed.
//
// Listeners may be added, removed, paused or reprioritised while an event is
// being dispatched: removed listeners receive nothing more, added ones take
// part from the next dispatch on.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/CCEvent.h"
#include "base/CCEventListener.h"
#include "base/CCRef.h"

NS_CC_BEGIN

class EventDispatcher : public Ref {
 public:
  EventDispatcher();
  ~EventDispatcher() override;

  // Adds a listener tied to `node`; refused for a null listener or node, a
  // listener that is not available or is already added.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // Adds a listener with a fixed priority; refused for priority 0 (reserved
  // for scene-graph listeners) and as above.
  void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
  // A custom listener for `eventName` added with fixed priority 1 (the
  // dispatcher holds it; the caller does not own it).
  EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                              const std::function<void(EventCustom*)>& callback);

  void removeEventListener(EventListener* listener);
  // Every listener of a kind (not CUSTOM: use removeCustomEventListeners).
  void removeEventListenersForType(EventListener::Type listenerType);
  // The scene-graph listeners of `target` (and its descendants).
  void removeEventListenersForTarget(Node* target, bool recursive = false);
  void removeCustomEventListeners(const std::string& customEventName);
  void removeAllEventListeners();

  void pauseEventListenersForTarget(Node* target, bool recursive = false);
  void resumeEventListenersForTarget(Node* target, bool recursive = false);

  // Changes the priority of a listener added with a fixed priority.
  void setPriority(EventListener* listener, int fixedPriority);

  void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
  bool isEnabled() const { return _isEnabled; }

  void dispatchEvent(Event* event);
  void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

  // Whether a listener of the kind's id (or of a custom event name) is added.
  bool hasEventListener(const EventListener::ListenerID& listenerID) const;
  // Number of added listeners (pending additions included).
  size_t getListenerCount() const;

  // Called by a node's destructor: every dispatcher forgets the node's
  // listeners, so none is left with a dangling node.
  static void nodeDestroyed(Node* node);
  // How many event dispatches (of any dispatcher) are running, nested in
  // one another. Whenever one is over, the script engine is told
  // (ScriptEngineProtocol::eventDispatchFinished).
  static int dispatchDepth() { return s_dispatchDepth; }

 protected:
  struct ListenerVector {
    std::vector<EventListener*> fixed;       // sorted by priority when clean
    std::vector<EventListener*> sceneGraph;  // sorted by scene order when clean
    bool fixedDirty = false;
    bool sceneGraphDirty = false;   // a listener joined since the last sort
    unsigned sceneGraphSortedAt = 0;  // the scene order stamp of the last sort
  };
  using Key = std::string;

  static Key keyOf(const EventListener* listener);
  void addListener(EventListener* listener);
  void insertListener(EventListener* listener);
  void unregister(EventListener* listener);
  void removeListenersWhere(const std::function<bool(EventListener*)>& match);
  void purgeRemoved();
  void sortFixed(ListenerVector& listeners);
  void sortSceneGraph(ListenerVector& listeners);
  void computeSceneOrder();
  struct DrawnNode {
    float globalZ;
    std::vector<EventListener*>* listeners;
  };
  void visitTarget(Node* node);
  bool dispatchToListeners(ListenerVector* listeners, const std::function<bool(EventListener*)>& onEvent);
  void dispatchTouchEvent(EventTouch* event);
  ListenerVector* findListeners(const Key& key);

  static int s_dispatchDepth;

  std::unordered_map<Key, ListenerVector> _listenerMap;
  std::unordered_map<Node*, std::vector<EventListener*>> _nodeListenersMap;
  std::vector<EventListener*> _toAddedListeners;
  bool _hasRemoved = false;
  bool _isEnabled = true;
  int _inDispatch = 0;
  // The scene order of the listeners' nodes, recomputed only when the scene
  // graph (Node::sceneGraphVersion) or the set of nodes with listeners
  // changed; listeners whose stamp is older are not on stage.
  std::vector<DrawnNode> _drawnNodes;
  unsigned _sceneOrderStamp = 0;
  bool _sceneOrderValid = false;
  uint64_t _sceneOrderVersion = 0;
  const Node* _sceneOrderRoot = nullptr;  // the running scene it was computed for (compared only)
};

NS_CC_END
