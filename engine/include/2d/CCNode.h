#pragma once
// The scene-graph node: ordered children (local z order, then order of
// arrival), parent link, lookup by tag and name, running state with enter and
// exit propagated to children, geometry and transforms, colour and opacity
// with cascading, camera mask, components, and the action manager, scheduler
// and event dispatcher the node works with.
//
// Every method is safe with the null arguments that scripts can pass (a null
// child, action, component or touch): it does nothing, or logs and refuses.
// A node is never linked into its own subtree: addChild and setParent refuse
// a node that already has a parent (addChild), and a node that is the target
// itself or one of its ancestors.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/CCScriptSupport.h"
#include "base/CCVector.h"
#include "base/ccTypes.h"
#include "math/CCAffineTransform.h"
#include "math/CCGeometry.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

NS_CC_BEGIN

class Scheduler;
class EventDispatcher;
class ActionManager;
class Action;
class Component;
class ComponentContainer;
class Scene;
class Touch;
class GLProgram;
class GLProgramState;
class PhysicsBody;
class Renderer;

// A depth-first walk's places in child lists (CCNode.cpp).
class NodeWalkStack;

class Node : public Ref {
 public:
  // Its structural holder (base/CCRefHolder.h).
  Ref* structuralHolder() const override;
  Node* asNode() override { return this; }
  bool mayHaveStructuralParts() const override;
  void forEachStructuralPart(void (*visit)(void* context, Ref* part), void* context) const override;
  static const int INVALID_TAG = -1;

  // Flags handed down by visit().
  enum { FLAGS_TRANSFORM_DIRTY = 1 << 0, FLAGS_CONTENT_SIZE_DIRTY = 1 << 1 };

  // The most ancestors a node may have. Walks of a tree (enter, exit,
  // cleanup, drawing, cascades, destruction) go one call deeper per level;
  // at this depth they take a small part of the native stack (see
  // docs/object_model.md), whatever the nodes' classes.
  static constexpr int kMaxTreeDepth = 2048;

  static Node* create();
  virtual bool init() { return true; }
  virtual std::string getDescription() const;

  // --- hierarchy ---------------------------------------------------------------
  // addChild(child) keeps the child's own local z order and name;
  // (child, z) sets the z order; (child, z, tag) also the tag; (child, z,
  // name) also the name. Refused (logged, nothing changes) for a null child,
  // a child that already has a parent, the node itself or an ancestor, a
  // child that holds this node through a clipping node's stencil, a node
  // grid's target or a part held aside (a multiplex's layer, a toggle's
  // sub-item, an item model, a custom node, a progress timer's sprite:
  // src/2d/ccSideWalks.h), and a child whose subtree would end deeper than
  // kMaxTreeDepth below the root.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  virtual void removeChild(Node* child, bool cleanup = true);
  virtual void removeChildByTag(int tag, bool cleanup = true);
  virtual void removeChildByName(const std::string& name, bool cleanup = true);
  virtual void removeFromParent() { removeFromParentAndCleanup(true); }
  virtual void removeFromParentAndCleanup(bool cleanup);
  virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  virtual void reorderChild(Node* child, int localZOrder);
  // Sorts the children by local z order, then order of arrival (only when
  // something changed since the last sort).
  virtual void sortAllChildren();
  virtual Node* getChildByTag(int tag) const;
  virtual Node* getChildByName(const std::string& name) const;
  template <class T>
  T getChildByName(const std::string& name) const { return static_cast<T>(getChildByName(name)); }
  // Calls `callback` for the nodes that `name` selects until it returns true.
  // The name is a pattern (ECMAScript regular expression, matched against
  // whole child names; an invalid pattern matches literally) or a path of
  // them separated by "/"; a leading "//" searches the whole subtree, a
  // trailing "/.." starts from the parent.
  virtual void enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const;
  Vector<Node*>& getChildren() { return _children; }
  const Vector<Node*>& getChildren() const { return _children; }
  ssize_t getChildrenCount() const { return static_cast<ssize_t>(_children.size()); }
  // Whether `child` (a node with or without a parent) would fit under this
  // node without making the tree deeper than kMaxTreeDepth: code that moves
  // a node asks before taking it from where it is.
  bool hasRoomFor(const Node* child) const;
  // Makes `child` a child of this node with z order `localZOrder`, taking it
  // from its parent first (with or without cleanup). A move that would be
  // refused (the node itself or an ancestor, a node that holds this one
  // through a stencil or target, or a tree too deep) is refused before the
  // child leaves its parent: logged, and the child stays where it is. True
  // when the child is this node's child after the call.
  bool takeChild(Node* child, int localZOrder, bool cleanup);
  Node* getParent() const { return _parent; }
  // Whether this node is `node` or one of the nodes above it (through its
  // parents and the child lists that hold it). A node that keeps one of
  // these would keep itself.
  bool isAtOrAbove(const Node* node) const;
  // Sets the parent link only (addChild and removeChild use it). Refused for
  // the node itself and its descendants; a parent that does not hold the
  // node as a child is forgotten when it is destroyed.
  virtual void setParent(Node* parent);
  // The scene at the root of this node's tree, or null (also for a scene).
  Scene* getScene() const;

  virtual int getTag() const { return _tag; }
  virtual void setTag(int tag) { _tag = tag; }
  virtual const std::string& getName() const { return _name; }
  virtual void setName(const std::string& name) { _name = name; }
  virtual void* getUserData() { return _userData; }
  virtual void setUserData(void* userData) { _userData = userData; }
  virtual Ref* getUserObject() { return _userObject; }
  // Retained while set.
  virtual void setUserObject(Ref* userObject);

  // --- running state ------------------------------------------------------------
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Stops the node's actions and schedules, and its children's.
  virtual void cleanup();
  virtual bool isRunning() const { return _running; }

  void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
  const std::function<void()>& getOnEnterCallback() const { return _onEnterCallback; }
  void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
  const std::function<void()>& getOnExitCallback() const { return _onExitCallback; }
  void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
    _onEnterTransitionDidFinishCallback = callback;
  }
  const std::function<void()>& getonEnterTransitionDidFinishCallback() const {
    return _onEnterTransitionDidFinishCallback;
  }
  void setonExitTransitionDidStartCallback(const std::function<void()>& callback) {
    _onExitTransitionDidStartCallback = callback;
  }
  const std::function<void()>& getonExitTransitionDidStartCallback() const {
    return _onExitTransitionDidStartCallback;
  }

  // --- geometry -----------------------------------------------------------------
  virtual void setPosition(const Vec2& position);
  virtual void setPosition(float x, float y);
  virtual const Vec2& getPosition() const;
  virtual void getPosition(float* x, float* y) const;
  virtual void setPositionX(float x);
  virtual float getPositionX() const;
  virtual void setPositionY(float y);
  virtual float getPositionY() const;
  virtual void setPosition3D(const Vec3& position);
  virtual Vec3 getPosition3D() const;
  virtual void setPositionZ(float z);
  virtual float getPositionZ() const { return _positionZ; }
  // A position relative to the parent's content size (0..1 spans it); the
  // node's position follows the parent's size while this is in use.
  virtual void setNormalizedPosition(const Vec2& position);
  virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }

  virtual void setAnchorPoint(const Vec2& anchorPoint);
  virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
  virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
  virtual void setContentSize(const Size& contentSize);
  virtual const Size& getContentSize() const { return _contentSize; }
  virtual void ignoreAnchorPointForPosition(bool ignore);
  virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
  virtual Rect getBoundingBox() const;

  // Degrees, clockwise. setRotation sets both skew rotations.
  virtual void setRotation(float rotation);
  virtual float getRotation() const { return _rotationZ_X; }
  virtual void setRotationSkewX(float rotationX);
  virtual float getRotationSkewX() const { return _rotationZ_X; }
  virtual void setRotationSkewY(float rotationY);
  virtual float getRotationSkewY() const { return _rotationZ_Y; }
  virtual void setRotation3D(const Vec3& rotation);
  virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }
  virtual void setRotationQuat(const Quaternion& quat);
  virtual Quaternion getRotationQuat() const { return _rotationQuat; }

  virtual void setScale(float scale);
  virtual void setScale(float scaleX, float scaleY);
  virtual float getScale() const { return _scaleX; }
  virtual void setScaleX(float scaleX);
  virtual float getScaleX() const { return _scaleX; }
  virtual void setScaleY(float scaleY);
  virtual float getScaleY() const { return _scaleY; }
  virtual void setScaleZ(float scaleZ);
  virtual float getScaleZ() const { return _scaleZ; }
  virtual void setSkewX(float skewX);
  virtual float getSkewX() const { return _skewX; }
  virtual void setSkewY(float skewY);
  virtual float getSkewY() const { return _skewY; }

  // --- drawing order and visibility -----------------------------------------------
  virtual void setLocalZOrder(int localZOrder);
  virtual int getLocalZOrder() const { return _localZOrder; }
  virtual void setGlobalZOrder(float globalZOrder);
  virtual float getGlobalZOrder() const { return _globalZOrder; }
  virtual void setOrderOfArrival(int orderOfArrival) {
    _orderOfArrival = orderOfArrival;
    sceneGraphChanged();
  }
  virtual int getOrderOfArrival() const { return _orderOfArrival; }
  void updateOrderOfArrival() {
    _orderOfArrival = s_globalOrderOfArrival++;
    sceneGraphChanged();
  }
  // A number that changes whenever the drawing order of any nodes may have
  // changed (children added or removed, z orders, arrival orders, the
  // running scene): who caches an order compares it.
  static uint64_t sceneGraphVersion() { return s_sceneGraphVersion; }
  static void sceneGraphChanged() { ++s_sceneGraphVersion; }
  virtual void setVisible(bool visible) { _visible = visible; }
  virtual bool isVisible() const { return _visible; }

  // --- transforms -------------------------------------------------------------------
  // The node's transform into its parent's space: translation, rotation,
  // skew rotation, scale, skew and anchor, then any additional transform.
  virtual const Mat4& getNodeToParentTransform() const;
  // The product of the transforms up to (not including) `ancestor`; a null
  // ancestor (or one that is not an ancestor) gives the node-to-world one.
  virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
  virtual AffineTransform getNodeToParentAffineTransform() const;
  virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
  // Replaces the computed transform until a geometry setter runs again.
  virtual void setNodeToParentTransform(const Mat4& transform);
  virtual const Mat4& getParentToNodeTransform() const;
  virtual AffineTransform getParentToNodeAffineTransform() const;
  virtual Mat4 getNodeToWorldTransform() const;
  virtual AffineTransform getNodeToWorldAffineTransform() const;
  virtual Mat4 getWorldToNodeTransform() const;
  virtual AffineTransform getWorldToNodeAffineTransform() const;
  // Applied after the node's own transform; null removes it.
  virtual void setAdditionalTransform(const Mat4* additionalTransform);
  virtual void setAdditionalTransform(const AffineTransform& additionalTransform);
  virtual void updateTransform();

  // Stamps of the clock below: a node takes a new one whenever its transform
  // to its parent or its parent link changes. Whoever keeps something
  // derived from a world transform notes transformClock() when it computes
  // it, and it still holds while worldTransformUnchangedSince(that) is true
  // (no node from this one up to the root took a later stamp, and none of
  // them recomputes its transform on every call).
  static uint64_t transformClock() { return s_transformClock; }
  bool worldTransformUnchangedSince(uint64_t clock) const;

  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // The same, relative to the anchor point.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  // A touch's location in node space (zero for a null touch).
  Vec2 convertTouchToNodeSpace(Touch* touch) const;
  Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;

  // --- colour and opacity -------------------------------------------------------------
  virtual GLubyte getOpacity() const { return _realOpacity; }
  virtual GLubyte getDisplayedOpacity() const { return _displayedOpacity; }
  virtual void setOpacity(GLubyte opacity);
  virtual void updateDisplayedOpacity(GLubyte parentOpacity);
  virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
  virtual void setCascadeOpacityEnabled(bool enabled);
  virtual const Color3B& getColor() const { return _realColor; }
  virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
  virtual void setColor(const Color3B& color);
  virtual void updateDisplayedColor(const Color3B& parentColor);
  virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
  virtual void setCascadeColorEnabled(bool enabled);
  virtual void setOpacityModifyRGB(bool value) { _opacityModifyRGB = value; }
  virtual bool isOpacityModifyRGB() const { return _opacityModifyRGB; }
  virtual void updateCascadeOpacity();
  virtual void disableCascadeOpacity();
  virtual void updateCascadeColor();
  virtual void disableCascadeColor();

  // --- camera mask ----------------------------------------------------------------------
  unsigned short getCameraMask() const { return _cameraMask; }
  virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
  // Whether the camera whose pass is being visited draws this node (true
  // outside a camera's pass).
  bool isVisitableByVisitingCamera() const;

  // --- actions ------------------------------------------------------------------------
  // The action manager, scheduler and event dispatcher come from the
  // director; setting one to null is refused (the node keeps its own).
  virtual void setActionManager(ActionManager* actionManager);
  virtual ActionManager* getActionManager() { return _actionManager; }
  virtual const ActionManager* getActionManager() const { return _actionManager; }
  // Null does nothing and gives null.
  virtual Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  void stopActionsByFlags(unsigned int flags);
  Action* getActionByTag(int tag);
  ssize_t getNumberOfRunningActions() const;

  // --- scheduling -----------------------------------------------------------------------
  virtual void setScheduler(Scheduler* scheduler);
  virtual Scheduler* getScheduler() { return _scheduler; }
  virtual const Scheduler* getScheduler() const { return _scheduler; }
  bool isScheduled(const std::string& key) const;
  bool isScheduled(SEL_SCHEDULE selector) const;
  void scheduleUpdate() { scheduleUpdateWithPriority(0); }
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                const std::string& key);
  void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
  void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();
  // Pauses and resumes the node's schedules, actions and event listeners.
  virtual void pause();
  virtual void resume();
  // The per-frame update: runs the node's components.
  virtual void update(float delta);

  // --- events -------------------------------------------------------------------------
  virtual void setEventDispatcher(EventDispatcher* dispatcher);
  virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

  // --- components ---------------------------------------------------------------------
  Component* getComponent(const std::string& name);
  // Fails for null, a component that has an owner and a name already used.
  virtual bool addComponent(Component* component);
  virtual bool removeComponent(const std::string& name);
  virtual bool removeComponent(Component* component);
  virtual void removeAllComponents();

  // --- rendering state ----------------------------------------------------------------
  GLProgram* getGLProgram() const { return _glProgram; }
  virtual void setGLProgram(GLProgram* program);
  GLProgramState* getGLProgramState() const { return _glProgramState; }
  virtual void setGLProgramState(GLProgramState* state);
  PhysicsBody* getPhysicsBody() const { return _physicsBody; }
  virtual void setPhysicsBody(PhysicsBody* body);
  // Draws the node itself (nothing for a plain node).
  virtual void draw() {}
  virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {}
  // Draws the node and its visible subtree in order: children with a
  // negative local z order, the node, the other children. Without
  // arguments: into the director's renderer, under the director's
  // model-view matrix. During a camera's pass, a node whose camera mask the
  // camera does not draw skips its own draw (its children still visit).
  virtual void visit();
  virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);

  // --- scripting ------------------------------------------------------------------------
  ccScriptType getScriptType() const { return _scriptType; }
  void setScriptType(ccScriptType type) { _scriptType = type; }

 public:
  // Public for the script constructors, which make nodes with `new`.
  Node();

 protected:
  ~Node() override;

  // True when the script side handled the node event itself (the node's
  // script object overrides the handler and the call did not come from it).
  bool sendNodeEventToScript(int event);
  // The engine's own work of the node events, after the script's turn.
  void enterNode();
  void enterTransitionDidFinishNode();
  void exitTransitionDidStartNode();
  void exitNode();
  void cleanupNode();

  void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
  // The common end of adding a child to any of the node's child lists:
  // parent link, order of arrival, enter when running, cascades.
  void finishAdopting(Node* child);
  // Whether `child` may be linked under this node (logs the refusal).
  bool canAdopt(Node* child, const char* what) const;
  void logTooDeep(const char* what, const Node* child) const;
  // The node's second list of children (a protected node's), if any.
  virtual const Vector<Node*>* secondChildList() const { return nullptr; }
  // Whether the node holds no child in any list.
  bool holdsNoChild() const {
    const Vector<Node*>* second = secondChildList();
    return _children.empty() && (!second || second->empty());
  }
  // The levels of `root`'s subtree below it (0 when it holds no child),
  // found without recursion; limit + 1 once it is known to exceed `limit`.
  static int heightBelow(const Node* root, int limit);
  // The levels above this node in the child lists that hold it, counted up
  // to kMaxTreeDepth + 1 at most.
  int levelsAbove() const;
  // Whether `child`'s subtree fits in `room` levels below a parent: its kept
  // height first, its measured height when that is too much.
  static bool fitsIn(const Node* child, int room);
  // A child just linked into one of this node's lists: the kept heights of
  // this node and its holders take it in.
  void childLinked(const Node* child);
  // `child` left this node's child lists (after the fact): a child this
  // node still keeps in a member is noted as held aside, so that the loop
  // of this node going under it is refused.
  void childLeft(Node* child);
  void forgetOutOfListHolds();
  virtual void insertChild(Node* child, int z);
  void detachChild(Node* child, ssize_t index, bool doCleanup);
  void sortChildren() { sortAllChildren(); }
  // Rotation, scale or skew changed: the whole transform is made again.
  void markTransformDirty() {
    _transformDirty = _linearDirty = _inverseDirty = _transformUpdated = true;
    touchTransform();
  }
  // Only the translation changed (position, anchor, parent): the rotation,
  // scale and skew part is kept.
  void markTranslationDirty() {
    _transformDirty = _inverseDirty = _transformUpdated = true;
    touchTransform();
  }
  void touchTransform() const { _transformStamp = ++s_transformClock; }
  // The start of a visit: the node's world transform (the parent's times
  // the node's own, kept in _modelViewTransform) is computed again only when
  // the node's own transform changed, `parentFlags` says the parent's did,
  // or `parentTransform` is not the one the kept transform was made with.
  // Returns the flags for the children (FLAGS_TRANSFORM_DIRTY when the
  // world transform was made again).
  uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
  // The same, inlined into the walk.
  uint32_t updateWorldTransform(const Mat4& parentTransform, uint32_t parentFlags);
  // The node's own transform (with the additional one), made again if dirty.
  const Mat4& localTransform() const;
  // The last column of the node's own transform (x, y, z; the fourth
  // float as it is) from its position and anchor point and the rest of the
  // transform, into `column`.
  void translation(float* column) const;
  // A walk of the children goes through the list as it was when the walk
  // began: a change of the children while a walk is under way (a child's
  // visit running code that adds or removes its siblings) first sets the
  // walked list aside, with a reference on each of its children, until the
  // last walk ends; the change is made to a copy.
  void childrenWillChange() {
    if (_childWalks > 0) keepChildrenForWalks();
  }
  void keepChildrenForWalks();
  void releaseChildrenKeptForWalks();
  void updateRotationQuat();
  void updateRotation3D();
  void syncNormalizedPosition() const;
  void visitChildren(Renderer* renderer, const Mat4& transform, uint32_t flags);
  // Parts of visit: the world transform brought up to date the general way,
  // then the rest; the node drawn (without children) or its children walked.
  void visitWithWorldTransformUpdate(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
  void drawAndVisitChildren(Renderer* renderer, uint32_t flags);
  // Script-side ownership of a node's children and user object.
  static void linkScriptRef(Ref* owner, Ref* target);
  static void unlinkScriptRef(Ref* owner, Ref* target);

  // What a frame's walk reads of every node, together (a few cache lines).
  Vector<Node*> _children;
  Node* _parent = nullptr;
  bool _visible = true;
  bool _reorderChildDirty = false;
  bool _usingNormalizedPosition = false;
  bool _ignoreAnchorPointForPosition = false;
  mutable bool _transformDirty = true;
  mutable bool _linearDirty = true;  // the rotation, scale and skew part of _transform
  mutable bool _inverseDirty = true;
  mutable bool _transformUpdated = true;
  bool _visitParentIsIdentity = false;
  bool _modelViewStale = true;
  // Set by nodes whose transform to their parent is computed afresh on every
  // call (it follows something outside the node): nothing derived from a
  // world transform through them is kept. Only such nodes may override
  // getNodeToParentTransform(): the walk calls it for them alone.
  bool _transformAlwaysFresh = false;
  int _localZOrder = 0;
  mutable Vec2 _position;
  float _positionZ = 0.0f;
  Vec2 _anchorPointInPoints;
  std::unique_ptr<Mat4> _additionalTransform;
  // Of the last visit: the world transform, stamped with a number no other
  // world transform made in the process has, and the parent transform it
  // was made with (_visitParentTransform, below), with the parent's stamp
  // when it was the parent's own world transform (see processParentFlags).
  uint64_t _visitParentStamp = 0;
  uint64_t _modelViewStamp = 0;
  mutable Mat4 _transform;  // the node's own transform
  Mat4 _modelViewTransform;
  Held<GLProgramState> _glProgramState{this};

  int _tag = INVALID_TAG;
  std::string _name;
  void* _userData = nullptr;
  Held<Ref> _userObject{this};

  Vec2 _normalizedPosition;
  Vec2 _anchorPoint;
  Size _contentSize;
  float _rotationX = 0.0f, _rotationY = 0.0f;
  float _rotationZ_X = 0.0f, _rotationZ_Y = 0.0f;
  Quaternion _rotationQuat;
  float _scaleX = 1.0f, _scaleY = 1.0f, _scaleZ = 1.0f;
  float _skewX = 0.0f, _skewY = 0.0f;

  float _globalZOrder = 0.0f;
  int _orderOfArrival = 0;

  mutable Mat4 _fullTransform;  // with the additional transform
  mutable Mat4 _inverse;
  Mat4 _visitParentTransform;
  mutable uint64_t _transformStamp = ++s_transformClock;
  // Walks of the children in progress, and the lists they walk that were
  // replaced while they did (see childrenWillChange).
  int _childWalks = 0;
  std::unique_ptr<std::vector<Vector<Node*>>> _childrenKeptForWalks;

  GLubyte _realOpacity = 255;
  GLubyte _displayedOpacity = 255;
  Color3B _realColor = Color3B(255, 255, 255);
  Color3B _displayedColor = Color3B(255, 255, 255);
  bool _cascadeColorEnabled = false;
  bool _cascadeOpacityEnabled = false;
  bool _opacityModifyRGB = false;
  unsigned short _cameraMask = 1;

  bool _running = false;
  bool _isTransitionFinished = false;
  std::function<void()> _onEnterCallback;
  std::function<void()> _onExitCallback;
  std::function<void()> _onEnterTransitionDidFinishCallback;
  std::function<void()> _onExitTransitionDidStartCallback;

  // The node's services, shared by every node that uses them: kept as part
  // of what their own engine roots keep (rootRetain), declaring no holder.
  Scheduler* _scheduler = nullptr;
  ActionManager* _actionManager = nullptr;
  EventDispatcher* _eventDispatcher = nullptr;
  ComponentContainer* _componentContainer = nullptr;
  Held<GLProgram> _glProgram{this};
  Held<PhysicsBody> _physicsBody{this};
  ccScriptType _scriptType = kScriptTypeNone;

  // The node whose child list holds this one (its parent, unless setParent
  // linked another node), and whether setParent made a link outside a child
  // list (see setParent).
  Node* _heldBy = nullptr;
  bool _strayParentLink = false;
  bool _hasStrayChildren = false;
  // At least the levels of the subtree below this node (0 for a node that
  // never held a child): raised as children are linked, never lowered, so
  // that a move checks its height without a walk of the subtree; a subtree
  // that seems too tall is measured before it is refused.
  mutable int _heightBound = 0;
  friend class ProtectedNode;
  friend class NodeWalkStack;
  friend bool memberMayTakeNode(Ref* owner, Node* part, const char* member);

  static int s_globalOrderOfArrival;
  static uint64_t s_sceneGraphVersion;
  static uint64_t s_transformClock;
};

// A node's world transform (and its inverse) kept between calls while
// neither the node nor an ancestor moves: queries that come many times a
// frame check a few stamps instead of walking and multiplying the matrices.
class NodeWorldTransformCache {
 public:
  // Brings the copy up to date for `node` (always the same node).
  void update(const Node& node) {
    if (!_valid || !node.worldTransformUnchangedSince(_clock)) refresh(node);
  }
  const Mat4& world() const { return _world; }
  const Mat4& inverse() {
    if (!_inverseValid) {
      _inverse = _world.getInversed();
      _inverseValid = true;
    }
    return _inverse;
  }
  // The clock reading of the last refresh.
  uint64_t clock() const { return _clock; }

 private:
  void refresh(const Node& node);
  Mat4 _world;
  Mat4 _inverse;
  uint64_t _clock = 0;
  bool _valid = false;
  bool _inverseValid = false;
};

NS_CC_END
