#pragma once
// Actions: the base action, finite-time actions, speed and follow.
#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/CCScriptSupport.h"
#include "base/ccSmallBlockPool.h"
#include "math/CCGeometry.h"

NS_CC_BEGIN

class Node;
class ActionInterval;

// The base action: a target, an original target, a tag and flags. It is done
// at once; the action manager steps it every frame while it runs on a
// target.
//
// Targets are not retained (the action manager holds the node while the
// action runs), but they are weak: when a node dies, every action that
// still names it as target or original target forgets it.
class Action : public Ref {
 public:
  // Its structural holder (base/CCRefHolder.h).
  Ref* structuralHolder() const override;
  bool mayHaveStructuralParts() const override { return part(0) != nullptr; }
  // A composite's slots are declared: none besides.
  unsigned structuralReferences() const override { return 0; }
  void forEachStructuralPart(void (*visit)(void* context, Ref* part), void* context) const override;
  static const int INVALID_TAG = -1;

  // Actions are made in numbers and stepped together every frame: they come
  // from the small-block pool, so that those made one after another lie side
  // by side.
  CC_SMALL_BLOCK_POOLED

  Action() = default;
  ~Action() override;

  // A new action of the same kind and settings (autoreleased), or null when
  // the kind cannot be copied.
  virtual Action* clone() const;
  // A new action doing the opposite (autoreleased), or null.
  virtual Action* reverse() const;

  virtual bool isDone() const { return true; }
  virtual void startWithTarget(Node* target);
  virtual void stop();
  virtual void step(float dt);
  virtual void update(float time) {}
  // Hands an update to the action's script object when its script overrides
  // "update": true when the script ran it, and the engine's own update is
  // skipped. Every step asks this first.
  bool sendUpdateEventToScript(float time) {
    return ScriptEngineManager::sendActionEventToJS(this, kActionUpdate, &time);
  }

  Node* getTarget() const { return _target; }
  void setTarget(Node* target);
  Node* getOriginalTarget() const { return _originalTarget; }
  void setOriginalTarget(Node* originalTarget);
  int getTag() const { return _tag; }
  void setTag(int tag) { _tag = tag; }
  unsigned int getFlags() const { return _flags; }
  void setFlags(unsigned int flags) { _flags = flags; }

  // Called by a node's destructor: every action pointing at the node drops
  // it.
  static void nodeDestroyed(Node* node);

  // Whether `action` is inside this one (an inner action, at any depth).
  // Composites refuse an inner action that holds them: a cycle would
  // recurse for ever. Found up the holders of `action`, however the parts
  // below this one are shared.
  bool holds(const Action* action) const { return action && action != this && action->isHeldBy(this); }
  // How deeply actions are nested inside this one (0 for a plain action).
  unsigned int nestingDepth() const { return _nesting; }
  // Composites are nested at most this deep, counted from the outermost
  // composite that holds them, whichever way they were put together: every
  // step, update, clone, reverse and release goes down the nesting.
  static const unsigned int kMaxNesting = 1000;
  // How many composites hold this action above it, along the longest chain
  // of holders (0 for an action no composite keeps).
  unsigned int nestingAbove() const;
  // Whether an action `depth` deep may go `levels` below `outer` (a part is
  // one level below its composite; null `outer` is a composite being made,
  // which nothing holds yet): neither `outer` nor any composite holding it
  // would then nest deeper than kMaxNesting.
  static bool fitsIn(const Action* outer, unsigned int depth, unsigned int levels = 1) {
    if (depth >= kMaxNesting || levels > kMaxNesting - depth) return false;
    return !outer || !outer->hasDeclaredHolders() || outer->nestingAbove() <= kMaxNesting - depth - levels;
  }
  // How many levels below a sequence or spawn of a list of `count` actions
  // the one at `index` lies (the list is folded into balanced pairs).
  static unsigned int listLevel(size_t count, size_t index) {
    unsigned int levels = 1;  // the halves are the composite's parts
    while (count > 2) {
      size_t middle = count / 2;
      if (index < middle) {
        count = middle;
      } else {
        index -= middle;
        count -= middle;
      }
      if (count > 1) ++levels;  // a half of several actions is a pair of its own
    }
    return levels;
  }
  // Whether `inner` may go into `outer`: no cycle (`inner` is not `outer`
  // nor one of the composites holding it), not too deep.
  static bool canHold(const Action* outer, const Action* inner, unsigned int levels = 1) {
    return inner && inner != outer && fitsIn(outer, inner->_nesting, levels) && !inner->holds(outer);
  }
  // The inner actions of a composite, from 0 (null past the last).
  virtual Action* part(unsigned int index) const { return nullptr; }
  // The composite that keeps this action as a part: the first that took it,
  // while it keeps it, then the next that still does (CCRefHolder.h); null
  // for an action no composite keeps.
  Action* getHoldingAction() const { return _holdingAction; }

 protected:
  Node* _originalTarget = nullptr;
  Node* _target = nullptr;
  int _tag = INVALID_TAG;
  unsigned int _flags = 0;
  unsigned int _nesting = 0;
  // Sets the nesting depth of a composite around its inner actions, and
  // that of the composites holding it around theirs.
  void nestAround(const Action* a, const Action* b = nullptr) {
    unsigned int da = a ? a->_nesting : 0, db = b ? b->_nesting : 0;
    unsigned int nesting = 1 + (da > db ? da : db);
    if (nesting == _nesting) return;
    _nesting = nesting;
    if (hasDeclaredHolders()) renestHolders();
  }
  // A composite's part slot: takes (retains) `value` and lets go of the old
  // part; an action taken by no other composite has this one as its holder.
  template <class T>
  void holdPart(T*& slot, T* value) {
    if (slot == value) return;
    if (value) takePart(value);
    T* old = slot;
    slot = value;
    if (old) dropPart(old);
  }
  template <class T>
  void releasePart(T*& slot) {
    T* old = slot;
    slot = nullptr;
    if (old) dropPart(old);
  }

 private:
  void point(Node*& slot, Node* node);
  void takePart(Action* part);
  void dropPart(Action* part);
  // Whether `action` is one of the composites holding this one, at any
  // height (found up the holders, however the parts below are shared).
  bool isHeldBy(const Action* action) const;
  void renestHolders();
  Action* _holdingAction = nullptr;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
 public:
  FiniteTimeAction() = default;
  float getDuration() const { return _duration; }
  void setDuration(float duration) { _duration = duration; }
  FiniteTimeAction* clone() const override { return nullptr; }
  FiniteTimeAction* reverse() const override { return nullptr; }
  // A composite's update of this action as its part: the update itself, but
  // an instant action acts only once between its start and its stop, however
  // many of its composite's updates reach it (one that lasts passes on both
  // its first and its last).
  virtual void updateAsPart(float time) { update(time); }

 protected:
  float _duration = 0;
};

// Plays an interval action at a changed rate.
class Speed : public Action {
 public:
  Speed() = default;
  ~Speed() override;
  static Speed* create(ActionInterval* action, float speed);
  bool initWithAction(ActionInterval* action, float speed);

  float getSpeed() const { return _speed; }
  void setSpeed(float speed) { _speed = speed; }
  ActionInterval* getInnerAction() const { return _innerAction; }
  void setInnerAction(ActionInterval* action);

  Speed* clone() const override;
  Speed* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override;
  Action* part(unsigned int index) const override;

 private:
  float _speed = 0;
  ActionInterval* _innerAction = nullptr;
};

// Keeps a followed node in view by moving the target (normally a layer)
// opposite to it, within optional world boundaries. Done when the followed
// node stops running.
class Follow : public Action {
 public:
  Follow() = default;
  ~Follow() override;
  static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);
  bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);

  bool isBoundarySet() const { return _boundarySet; }
  void setBoundarySet(bool value) { _boundarySet = value; }

  Follow* clone() const override;
  Follow* reverse() const override { return clone(); }
  void step(float dt) override;
  bool isDone() const override;
  void stop() override;

 private:
  Held<Node> _followedNode{this, "followedNode"};
  bool _boundarySet = false;
  bool _boundaryFullyCovered = false;
  Vec2 _halfScreenSize;
  Vec2 _fullScreenSize;
  float _leftBoundary = 0, _rightBoundary = 0, _topBoundary = 0, _bottomBoundary = 0;
  Rect _worldRect;
};

NS_CC_END
