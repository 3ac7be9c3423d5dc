#pragma once
// The builder reader: node-graph documents (JSON) with named timelines.
//
//   {"controller": "Ctl", "root": NODE, "sequences": [{"id": 0, "name": "intro", "duration": 0.3,
//     "autoPlay": true, "next": 1,
//     "tracks": [{"node": "logo", "property": "position", "keyframes": [{"time": 0, "value": [10, 20]}]}],
//     "callbacks": [{"time": 0.15, "target": "root", "selector": "onHalf"}],
//     "sounds": [{"time": 0.1, "file": "a.wav"}]}]}
//   NODE: {"class": "Sprite", "name": "logo", "tag": 5, "position": [x, y], "size": [w, h],
//     "opacity": 255, "color": [r, g, b], "visible": true, "scale": [sx, sy], "rotation": r,
//     "image": "a.png", "outlet": {"target": "root|owner", "name": "logo"},
//     "callback": {"target": "root|owner", "selector": "onPlay:", "events": 1}, "children": [NODE]}
//
// Track properties: position, scale, rotation, opacity, color, visible.
// A node's class names the loader of the node-loader library that makes it.
// A graph nests at most CCBReader::kMaxNodeDepth nodes below its root; a
// deeper document is refused as a malformed one is.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/ccJson.h"

#include "2d/CCActionInstant.h"
#include "2d/CCActionInterval.h"
#include "2d/CCMenu.h"
#include "2d/CCNode.h"
#include "2d/CCScene.h"
#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/CCValue.h"
#include "base/CCVector.h"

namespace cocosbuilder {

class CCBReader;
class CCBAnimationManager;
class NodeLoader;

// A control's callback: (sender, control event type).
typedef std::function<void(cocos2d::Ref*, int)> ccbControlCallback;

// Turns selector names of a document into callbacks.
class CCBSelectorResolver {
 public:
  virtual ~CCBSelectorResolver() = default;
  virtual cocos2d::ccMenuCallback resolveMenuItemSelector(cocos2d::Ref* target, const char* selectorName) = 0;
  virtual std::function<void(cocos2d::Node*)> onResolveCCBCCCallFuncSelector(cocos2d::Ref* target,
                                                                            const char* selectorName) {
    return nullptr;
  }
  virtual ccbControlCallback resolveControlSelector(cocos2d::Ref* target, const char* selectorName) = 0;
};

// Receives the outlets of a document.
class CCBMemberVariableAssigner {
 public:
  virtual ~CCBMemberVariableAssigner() = default;
  virtual bool acceptMemberVariable(cocos2d::Ref* target, const char* memberName, cocos2d::Node* node) = 0;
  virtual bool onAssignCCBCustomProperty(cocos2d::Ref* target, const char* memberName, const cocos2d::Value& value) {
    return false;
  }
};

// Told of every node a reader has made and filled in.
class NodeLoaderListener {
 public:
  virtual ~NodeLoaderListener() = default;
  virtual void onNodeLoaded(cocos2d::Node* node, NodeLoader* loader) = 0;
};

class CCBAnimationManagerDelegate {
 public:
  virtual ~CCBAnimationManagerDelegate() = default;
  virtual void completedAnimationSequenceNamed(const char* name) = 0;
};

// One key of a channel: a time and its value (track values as up to three
// numbers or a flag; a callback's selector and target; a sound's file).
class CCBKeyframe : public cocos2d::Ref {
 public:
  enum Target { kNoTarget = 0, kRoot = 1, kOwner = 2 };
  float time = 0;
  float v[3] = {0, 0, 0};
  bool flag = false;
  std::string text;  // selector or sound file
  int target = kNoTarget;
  // The callback resolved when the document was read (may be empty).
  std::function<void(cocos2d::Node*)> resolved;
};

// A channel of a sequence: a node's property track, or the callback or
// sound channel. Holds its node.
class CCBSequenceProperty : public cocos2d::Ref {
 public:
  // Tracks in the order of cocos2d::keyed::Property, then the two channels.
  enum Property { kPosition, kScale, kRotation, kOpacity, kColor, kVisible, kCallbacks, kSounds };
  static CCBSequenceProperty* create();
  ~CCBSequenceProperty() override;

  // The node is held unless `hold` is false (a track of the document's root,
  // which holds the manager that holds the track).
  void setNode(cocos2d::Node* node, bool hold = true);
  cocos2d::Node* getNode() const { return _node; }
  bool holdsNode() const { return _heldNode.get() != nullptr; }
  void setName(const std::string& name) { _name = name; }
  const std::string& getName() const { return _name; }
  int getType() const { return _type; }
  void setType(int type) { _type = type; }
  cocos2d::HeldVector<CCBKeyframe>& getKeyframes() { return _keyframes; }
  // Sets the node's property to its value at `time` (tracks only).
  void apply(float time) const;
  // The track's value at `time` (three numbers or the flag); false for a
  // channel or a track without keys.
  bool sample(float time, float* v, bool* flag) const;

 private:
  cocos2d::Node* _node = nullptr;
  cocos2d::Held<cocos2d::Node> _heldNode{this, "heldNode"};  // the node, when held
  std::string _name;
  int _type = kPosition;
  cocos2d::HeldVector<CCBKeyframe> _keyframes{this};  // by time
};

class CCBSequence : public cocos2d::Ref {
 public:
  static CCBSequence* create();
  ~CCBSequence() override;

  float getDuration() const { return _duration; }
  void setDuration(float duration) { _duration = duration; }
  const char* getName() const { return _name.c_str(); }
  void setName(const char* name) { _name = name ? name : ""; }
  int getSequenceId() const { return _sequenceId; }
  void setSequenceId(int id) { _sequenceId = id; }
  int getChainedSequenceId() const { return _chainedSequenceId; }
  void setChainedSequenceId(int id) { _chainedSequenceId = id; }
  CCBSequenceProperty* getCallbackChannel() const { return _callbackChannel; }
  void setCallbackChannel(CCBSequenceProperty* channel);
  CCBSequenceProperty* getSoundChannel() const { return _soundChannel; }
  void setSoundChannel(CCBSequenceProperty* channel);
  cocos2d::HeldVector<CCBSequenceProperty>& getTracks() { return _tracks; }

 private:
  float _duration = 0;
  std::string _name;
  int _sequenceId = 0;
  int _chainedSequenceId = -1;
  cocos2d::Held<CCBSequenceProperty> _callbackChannel{this};
  cocos2d::Held<CCBSequenceProperty> _soundChannel{this};
  cocos2d::HeldVector<CCBSequenceProperty> _tracks{this};
};

// Plays the sequences of one document over the director's frames. The root
// node keeps its manager; the manager forgets the root when the root goes.
class CCBAnimationManager : public cocos2d::Ref {
 public:
  // Its structural holder (base/CCRefHolder.h).
  cocos2d::Ref* structuralHolder() const override;
  CCBAnimationManager();
  ~CCBAnimationManager() override;
  bool init() { return true; }

  cocos2d::HeldVector<CCBSequence>& getSequences() { return _sequences; }
  void setSequences(const cocos2d::Vector<CCBSequence*>& sequences);
  int getAutoPlaySequenceId() const { return _autoPlaySequenceId; }
  void setAutoPlaySequenceId(int id) { _autoPlaySequenceId = id; }
  cocos2d::Node* getRootNode() const { return _rootNode; }
  // The root while it keeps this manager (its user object holds it), else null.
  cocos2d::Node* getHoldingRoot() const { return _rootKeeper ? _rootNode : nullptr; }
  // Makes `node` the root; the node keeps this manager from then on.
  void setRootNode(cocos2d::Node* node);
  const cocos2d::Size& getRootContainerSize() const { return _rootContainerSize; }
  void setRootContainerSize(const cocos2d::Size& size) { _rootContainerSize = size; }
  cocos2d::Size getContainerSize(cocos2d::Node* node) const;

  void setDocumentControllerName(const std::string& name) { _documentControllerName = name; }
  std::string getDocumentControllerName() const { return _documentControllerName; }
  // The document's callback and outlet nodes are held, except the root:
  // the root holds this manager, so the lists only point at it, and lose it
  // when it goes.
  void addDocumentCallbackNode(cocos2d::Node* node) { _documentCallbackNodes.add(node, node != _rootNode); }
  void addDocumentCallbackName(const std::string& name) { _documentCallbackNames.push_back(cocos2d::Value(name)); }
  void addDocumentCallbackControlEvents(int events) { _documentCallbackControlEvents.push_back(cocos2d::Value(events)); }
  void addDocumentOutletNode(cocos2d::Node* node) { _documentOutletNodes.add(node, node != _rootNode); }
  void addDocumentOutletName(const std::string& name) { _documentOutletNames.push_back(cocos2d::Value(name)); }
  cocos2d::ValueVector& getDocumentCallbackNames() { return _documentCallbackNames; }
  // A vector of its own, holding the nodes while it lives.
  cocos2d::Vector<cocos2d::Node*> getDocumentCallbackNodes() const { return _documentCallbackNodes.nodes(); }
  cocos2d::ValueVector& getDocumentCallbackControlEvents() { return _documentCallbackControlEvents; }
  cocos2d::ValueVector& getDocumentOutletNames() { return _documentOutletNames; }
  cocos2d::Vector<cocos2d::Node*> getDocumentOutletNodes() const { return _documentOutletNodes.nodes(); }
  // The selectors of the callback keyframes, in document order.
  cocos2d::ValueVector& getKeyframeCallbacks() { return _keyframeCallbacks; }
  void addKeyframeCallback(const std::string& selector) { _keyframeCallbacks.push_back(cocos2d::Value(selector)); }
  std::string getLastCompletedSequenceName() const { return _lastCompletedSequenceName; }
  // Null when no sequence runs.
  const char* getRunningSequenceName() const;

  int getSequenceId(const char* name) const;  // -1 when unknown
  float getSequenceDuration(const char* name) const;
  // A run starts by moving, over the tween duration (seconds), each property
  // the sequence animates from its current value to its first key's value,
  // and each property with a base value that it does not animate back to
  // that value (visibility, which cannot move gradually, changes at the
  // end); the sequence then plays from its start. With no tween duration the
  // values are set at once.
  void runAnimationsForSequenceNamed(const char* name);
  void runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration);
  void runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration);

  // The action of a callback or sound channel (null for none).
  cocos2d::Sequence* actionForCallbackChannel(CCBSequenceProperty* channel);
  cocos2d::Sequence* actionForSoundChannel(CCBSequenceProperty* channel);

  // A property's value outside the sequences that animate it, kept by
  // (node, property): the property names of the tracks ("position", "scale",
  // "rotation", "opacity", "color", "visible"), the value a number, a flag,
  // or an array or map of numbers ({x, y}, {r, g, b}); other names and
  // values are kept and never applied. The node is held, except the root
  // (which holds this manager).
  void setBaseValue(const cocos2d::Value& value, cocos2d::Node* node, const std::string& propName);
  // Kept by (node, property); nodes are not held (the keys are only
  // compared and moved). The object is held, except the root (which holds
  // this manager).
  void setObject(cocos2d::Ref* obj, cocos2d::Node* node, const std::string& propName);
  // Moves every track and base value of `from` to `to`.
  void moveAnimationsFromNode(cocos2d::Node* from, cocos2d::Node* to);

  void setDelegate(CCBAnimationManagerDelegate* delegate) { _delegate = delegate; }
  CCBAnimationManagerDelegate* getDelegate() const { return _delegate; }
  // The function a callback keyframe with this selector runs (held).
  void setCallFunc(cocos2d::CallFunc* callFunc, const std::string& callbackName);
  // The manager that keeps `callFunc` given to setCallFunc last, or null.
  static CCBAnimationManager* holderOfCallFunc(const cocos2d::Ref* callFunc);
  // Called once at the end of each sequence; the target is held until replaced.
  void setAnimationCompletedCallback(cocos2d::Ref* target, const std::function<void()>& callback);
  void debug();

  // One frame's step (the director calls it while a sequence runs).
  void update(float dt);
  // The root has gone: stop and forget it.
  void rootGone();

 private:
  CCBSequence* sequenceById(int id) const;
  void forgetCallFunc(cocos2d::CallFunc* callFunc);
  void fireCallback(CCBKeyframe* key);
  void fireSound(CCBKeyframe* key);
  void applyAt(float time);
  void fireUpTo(float time);
  void complete();
  void stopRunning();
  // The moves of a run's start (see runAnimationsForSequenceIdTweenDuration).
  void beginTween(float duration);
  void stepTween(float k);
  void endTween();
  void holdNode(cocos2d::Node* node, bool* held);

  // Nodes in order, each held unless told otherwise.
  class NodeList {
   public:
    // The entries held are held on `owner`'s behalf.
    explicit NodeList(cocos2d::Ref* owner) : _owner(owner) {}
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    ~NodeList();
    void add(cocos2d::Node* node, bool hold);
    cocos2d::Vector<cocos2d::Node*> nodes() const;
    // Holds every entry of `node`, or lets each go (the node stays listed).
    void setHeld(cocos2d::Node* node, bool hold);
    // Removes the entries of `node` that are not held.
    void dropUnheld(cocos2d::Node* node);

   private:
    struct Entry {
      cocos2d::Node* node;
      bool held;
    };
    cocos2d::Ref* _owner;
    std::vector<Entry> _entries;
  };

  cocos2d::HeldVector<CCBSequence> _sequences{this};
  int _autoPlaySequenceId = -1;
  cocos2d::Node* _rootNode = nullptr;  // not held: the root holds this manager
  cocos2d::Ref* _rootKeeper = nullptr;
  cocos2d::Size _rootContainerSize;
  std::string _documentControllerName;
  cocos2d::ValueVector _documentCallbackNames, _documentCallbackControlEvents, _documentOutletNames;
  NodeList _documentCallbackNodes{this}, _documentOutletNodes{this};  // the root is not held
  cocos2d::ValueVector _keyframeCallbacks;
  std::string _lastCompletedSequenceName;
  std::map<std::string, cocos2d::CallFunc*> _callFuncs;
  CCBAnimationManagerDelegate* _delegate = nullptr;
  cocos2d::Held<cocos2d::Ref> _completedTarget{this};
  std::function<void()> _completedCallback;
  struct BaseValue {
    cocos2d::Value value;
    bool held = false;  // the node is held
  };
  std::map<std::pair<cocos2d::Node*, std::string>, BaseValue> _baseValues;
  // One property moving at the start of a run (its node held unless it is
  // the root).
  struct TweenedProperty {
    cocos2d::Node* node;
    bool held;
    int type;
    float from[3], to[3];
    bool flag;
  };
  std::vector<TweenedProperty> _tweened;
  float _tweenDuration = 0, _tweenElapsed = 0;
  bool _tweening = false;  // the run's start is under way
  struct ObjectValue {
    cocos2d::Ref* obj;
    bool held;
  };
  std::map<std::pair<cocos2d::Node*, std::string>, ObjectValue> _objects;

  CCBSequence* _running = nullptr;  // held while it runs
  float _elapsed = 0;
  size_t _nextCallback = 0, _nextSound = 0;
  unsigned _runCount = 0;  // changes whenever a run starts or stops
  bool _scheduled = false;
};

// Makes the nodes of one document class and sets their properties.
class NodeLoader : public cocos2d::Ref {
 public:
  // The node of an entry before its properties are set (null: the load fails).
  virtual cocos2d::Node* createNode(cocos2d::Node* parent, CCBReader* reader);
  // Sets an entry's properties on its node (name, tag, position, size,
  // opacity, colour, visibility, scale, rotation, image).
  virtual void parseProperties(cocos2d::Node* node, const cocos2d::json::Value& entry, CCBReader* reader);
};

class LayerLoader : public NodeLoader {
 public:
  cocos2d::Node* createNode(cocos2d::Node* parent, CCBReader* reader) override;
};

// The loaders of a reader by class name.
class NodeLoaderLibrary : public cocos2d::Ref {
 public:
  static NodeLoaderLibrary* getInstance();
  static void destroyInstance();
  static NodeLoaderLibrary* newDefaultNodeLoaderLibrary();
  // "Node", "Layer", "LayerColor", "Sprite", "Menu", "MenuItemImage".
  void registerDefaultNodeLoaders();
  // A name already registered gets the new loader (the old one is let go).
  void registerNodeLoader(const char* className, NodeLoader* loader);
  void unregisterNodeLoader(const char* className);
  NodeLoader* getNodeLoader(const char* className) const;
  size_t getLoaderCount() const { return _loaders.size(); }
  ~NodeLoaderLibrary() override;

 private:
  cocos2d::HeldMap<std::string, NodeLoader> _loaders{this};
};

class CCBReader : public cocos2d::Ref {
 public:
  // The most levels of nodes below a document's root (the reader goes a
  // call deeper per level); far fewer than a node tree may have, so a
  // document fits deep into a scene.
  static constexpr int kMaxNodeDepth = 128;
  static_assert(kMaxNodeDepth < cocos2d::Node::kMaxTreeDepth / 2, "a document fits well into a tree");

  CCBReader();
  // Null library: the shared one. The other parts may be null; those that
  // are reference counted are held.
  CCBReader(NodeLoaderLibrary* library, CCBMemberVariableAssigner* assigner = nullptr,
            CCBSelectorResolver* resolver = nullptr, NodeLoaderListener* listener = nullptr);
  // The library, assigner, resolver, listener and root path of another reader.
  explicit CCBReader(CCBReader* other);
  ~CCBReader() override;

  // The readers alive, and the references one keeps to `ref` (its manager,
  // the graphs it read with their managers, the nodes of its owner lists,
  // its held parts): a reader is a co-holder of what it read (CCRefHolder.h).
  static const std::vector<CCBReader*>& liveReaders();
  unsigned referencesTo(const cocos2d::Ref* ref) const;

  static void setResolutionScale(float scale) { _resolutionScale = scale; }
  static float getResolutionScale() { return _resolutionScale; }

  // The document's root node, null (logged with the file and the reason)
  // when the file is missing, malformed or names an unknown class.
  cocos2d::Node* readNodeGraphFromFile(const char* file, cocos2d::Ref* owner = nullptr);
  cocos2d::Node* readNodeGraphFromFile(const char* file, cocos2d::Ref* owner, const cocos2d::Size& parentSize);
  cocos2d::Scene* createSceneWithNodeGraphFromFile(const char* file, cocos2d::Ref* owner = nullptr);
  cocos2d::Scene* createSceneWithNodeGraphFromFile(const char* file, cocos2d::Ref* owner,
                                                   const cocos2d::Size& parentSize);

  CCBAnimationManager* getAnimationManager() const { return _animationManager; }
  void setAnimationManager(CCBAnimationManager* manager);
  cocos2d::Vector<CCBAnimationManager*>& getAnimationManagersForNodes() { return _managersForNodes; }
  cocos2d::Vector<cocos2d::Node*>& getNodesWithAnimationManagers() { return _nodesWithManagers; }
  NodeLoaderLibrary* getNodeLoaderLibrary() const { return _library; }
  cocos2d::Ref* getOwner() const { return _owner; }

  void setCCBRootPath(const char* path) { _rootPath = path ? path : ""; }
  const std::string& getCCBRootPath() const { return _rootPath; }
  void addOwnerOutletName(const std::string& name) { _ownerOutletNames.push_back(cocos2d::Value(name)); }
  void addOwnerOutletNode(cocos2d::Node* node) { if (node) _ownerOutletNodes.pushBack(node); }
  void addOwnerCallbackName(const std::string& name) { _ownerCallbackNames.push_back(cocos2d::Value(name)); }
  void addOwnerCallbackNode(cocos2d::Node* node) { if (node) _ownerCallbackNodes.pushBack(node); }
  void addOwnerCallbackControlEvents(int events) { _ownerCallbackControlEvents.push_back(cocos2d::Value(events)); }
  void addDocumentCallbackControlEvents(int events);
  cocos2d::ValueVector getOwnerOutletNames() const { return _ownerOutletNames; }
  cocos2d::Vector<cocos2d::Node*>& getOwnerOutletNodes() { return _ownerOutletNodes; }
  cocos2d::ValueVector getOwnerCallbackNames() const { return _ownerCallbackNames; }
  cocos2d::Vector<cocos2d::Node*>& getOwnerCallbackNodes() { return _ownerCallbackNodes; }
  cocos2d::ValueVector& getOwnerCallbackControlEvents() { return _ownerCallbackControlEvents; }

  // Binary documents only: a JSON document has no stream to read from, so
  // these read nothing (false, the empty text).
  bool readSoundKeyframesForSeq(CCBSequence* seq) { return false; }
  bool readCallbackKeyframesForSeq(CCBSequence* seq) { return false; }
  std::string readUTF8() { return std::string(); }

 private:
  struct Load;
  cocos2d::Node* readNode(Load& load, const cocos2d::json::Value& entry, cocos2d::Node* parent);
  bool readSequences(Load& load, const cocos2d::json::Value& list);
  cocos2d::Ref* heldPart(void* part, cocos2d::Ref* ref);

  static float _resolutionScale;
  cocos2d::Held<NodeLoaderLibrary> _library{this};
  CCBMemberVariableAssigner* _assigner = nullptr;
  CCBSelectorResolver* _resolver = nullptr;
  NodeLoaderListener* _listener = nullptr;
  cocos2d::Vector<cocos2d::Ref*> _heldParts;  // the parts above that are reference counted
  std::string _rootPath;
  cocos2d::Ref* _owner = nullptr;  // during a load only
  CCBAnimationManager* _animationManager = nullptr;
  cocos2d::Vector<CCBAnimationManager*> _managersForNodes;
  cocos2d::Vector<cocos2d::Node*> _nodesWithManagers;
  cocos2d::ValueVector _ownerOutletNames, _ownerCallbackNames, _ownerCallbackControlEvents;
  cocos2d::Vector<cocos2d::Node*> _ownerOutletNodes, _ownerCallbackNodes;
};

}  // namespace cocosbuilder
