#pragma once
// A layer that shows a part of a larger container node through its view
// rectangle and scrolls it: dragged by one touch (with deceleration after
// release and bounce past the edges), zoomed by two, or moved by code
// (optionally animated). Children added to the view go into the container.
//
// Offsets are the container's position in the view's space: the view shows
// the container between minContainerOffset() (the container's far edge at
// the view's far edge) and maxContainerOffset() (its near edge at the
// view's origin).
#include <string>
#include <vector>

#include "2d/CCActionTween.h"
#include "2d/CCLayer.h"
#include "math/CCGeometry.h"

NS_CC_BEGIN
class EventListenerTouchOneByOne;
class Event;
class Action;

namespace extension {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView* view) {}
  virtual void scrollViewDidZoom(ScrollView* view) {}
};

class ScrollView : public Layer, public ActionTweenDelegate {
 public:
  enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL, BOTH };

  // A 200 x 200 view with a new container.
  static ScrollView* create();
  // A view of that size; a null container makes a new one.
  static ScrollView* create(Size size, Node* container = nullptr);

  // A view without a container: every operation is safe and does nothing
  // until initWithViewSize gives it one.
  ScrollView();
  ~ScrollView() override;

  bool init() override;
  virtual bool initWithViewSize(Size size, Node* container = nullptr);

  // --- offsets ------------------------------------------------------------------
  // Not animated: moved at once (clamped to the limits when the view does
  // not bounce); animated: moved over a short time.
  void setContentOffset(Vec2 offset, bool animated = false);
  Vec2 getContentOffset();
  void setContentOffsetInDuration(Vec2 offset, float duration);
  void stopAnimatedContentOffset();
  Vec2 maxContainerOffset();
  Vec2 minContainerOffset();

  // --- zoom -----------------------------------------------------------------------
  // The container's scale, within [min scale, max scale], keeping the point
  // under the view's centre (or between the two zooming touches) in place.
  void setZoomScale(float scale);
  void setZoomScale(float scale, bool animated);
  float getZoomScale();
  void setZoomScaleInDuration(float scale, float duration);
  void setMinScale(float minScale) { _minScale = minScale; }
  void setMaxScale(float maxScale) { _maxScale = maxScale; }
  float getMinScale() const { return _minScale; }
  float getMaxScale() const { return _maxScale; }

  // Whether the node's bounding box (in the container's space) meets the
  // part of the container the view shows.
  bool isNodeVisible(Node* node);
  // Pauses / resumes the container and its children (the sender is not used).
  void pause(Ref* sender);
  void resume(Ref* sender);
  using Node::pause;
  using Node::resume;

  // --- touches --------------------------------------------------------------------
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return _touchListener != nullptr; }
  bool isDragging() const { return _dragging; }
  bool isTouchMoved() const { return _touchMoved; }
  bool isBounceable() const { return _bounceable; }
  void setBounceable(bool bounceable) { _bounceable = bounceable; }

  Size getViewSize() const { return _viewSize; }
  void setViewSize(Size size);
  Node* getContainer() { return _container; }
  // Replaces the container (a null one is refused).
  void setContainer(Node* container);
  Direction getDirection() const { return _direction; }
  virtual void setDirection(Direction direction) { _direction = direction; }
  ScrollViewDelegate* getDelegate() { return _delegate; }
  // A delegate that is reference counted is held while set.
  void setDelegate(ScrollViewDelegate* delegate);

  // Recomputes the limits past which a bounce starts.
  void updateInset();
  bool isClippingToBounds() const { return _clippingToBounds; }
  void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
  // Whether every ancestor is visible.
  bool hasVisibleParents() const;
  // The view rectangle in world space.
  Rect getViewRect();

  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);

  // The content size is the container's.
  void setContentSize(const Size& size) override;
  const Size& getContentSize() const override;

  void updateTweenAction(float value, const std::string& key) override;

  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeAllChildren() override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void removeChild(Node* child, bool cleanup = true) override;

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  using Node::visit;
  void onEnter() override;
  void onExit() override;

 protected:
  // Makes `container` the view's container (its member and child), the old
  // one removed with cleanup; a refusal is logged as `what` and leaves the
  // container in place. True when `container` is the container.
  bool takeContainer(Node* container, const char* what);
  void relocateContainer(bool animated);
  void deaccelerateScrolling(float dt);
  void performedAnimatedScroll(float dt);
  void stoppedAnimatedScroll(Node* node);
  void scrolled();
  // Drops a touch that ended; true when it was the last one.
  bool forgetTouch(std::vector<Touch*>::const_iterator found);
  float touchDistance() const;
  Vec2 touchMidpointIn(Node* node) const;
  // The container's position with the view's clamping rules.
  Vec2 clampedOffset(Vec2 offset) const;

  ScrollViewDelegate* _delegate = nullptr;
  Held<Ref> _delegateRef{this};  // while the delegate is set
  Direction _direction = Direction::BOTH;
  bool _dragging = false;
  Held<Node> _container{this, "container"};
  bool _touchMoved = false;
  Vec2 _scrollDistance;
  Vec2 _touchPoint;
  float _touchLength = 0.0f;
  HeldVector<Touch> _touches{this};  // each while down
  Size _viewSize;
  float _minScale = 1.0f;
  float _maxScale = 1.0f;
  Vec2 _maxInset;
  Vec2 _minInset;
  bool _bounceable = true;
  bool _clippingToBounds = true;
  Held<EventListenerTouchOneByOne> _touchListener{this};
  Held<Action> _animatedScroll{this};  // while it runs
  mutable Size _containerSize;
};

}  // namespace extension
NS_CC_END
