// The extension scroll view (declared in extensions/GUI/CCScrollView.h).
#include "extensions/GUI/CCScrollView.h"

#include <algorithm>
#include <cmath>

#include "2d/CCActionInstant.h"
#include "2d/CCActionInterval.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "base/CCEventListener.h"
#include "base/CCRefHolder.h"
#include "base/CCTouch.h"
#include "base/ccAutoreleaseIf.h"
#include "base/ccRefHold.h"
#include "renderer/CCScissorStack.h"
#include "ExtensionTouch.h"

// Shows part of a larger container node through a fixed view rectangle, with drag scrolling,
// coasting after release, pinch zoom and clipping. The container's position is the scroll offset
// and its scale is the zoom, so the scroll limits follow from both sizes, the scale and the
// anchor. A tracked touch drags or pinches, which moves the container through setContentOffset and
// tells the delegate; releasing a moved drag schedules a per-frame coast that ends by easing back
// inside the limits. Delegate calls may change the view, so several methods hold a reference to it
// and test _container again afterwards.
NS_CC_BEGIN
namespace extension {

namespace {
// A drag scrolls once the touch has moved this far (points).
constexpr float kMoveThreshold = 7.0f;
// Each frame after release the scroll speed keeps this share of itself,
// until it is below kDeaccelerateDistance.
constexpr float kDeaccelerateRate = 0.95f;
// Compared with each axis in points per frame. A release at 20 points per frame gets under it
// after 59 frames, about one second at 60 frames per second.
constexpr float kDeaccelerateDistance = 1.0f;
// How long an animated offset or zoom takes (seconds).
constexpr float kBounceDuration = 0.15f;
// How far past an edge a released drag may coast, as a share of the view.
constexpr float kInsetRatio = 0.2f;
// The keys tell the two scheduled callbacks apart, so that one can be unscheduled while the other
// goes on.
const char* const kDeaccelerateKey = "scroll_view_deaccelerate";
const char* const kAnimatedScrollKey = "scroll_view_animated_scroll";
}  // namespace

ScrollView* ScrollView::create() {
  auto* view = new (std::nothrow) ScrollView();
  return autoreleaseIf(view, view && view->init());
}

ScrollView* ScrollView::create(Size size, Node* container) {
  auto* view = new (std::nothrow) ScrollView();
  return autoreleaseIf(view, view && view->initWithViewSize(size, container));
}

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
  // The listener was made for this view and registered with the dispatcher, so it has to be taken
  // out before the view is gone.
  if (_touchListener) {
    _eventDispatcher->removeEventListener(_touchListener);
    _touchListener.reset();
  }
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(Size size, Node* container) {
  if (!Layer::init()) return false;
  // A refused container leaves the one in place; a view without one gets
  // a fresh one, as it does when none is given.
  if (!container || !takeContainer(container, "ScrollView::initWithViewSize")) {
    // With no container given a fresh layer is always made; with a refused one, only if the view
    // has none yet.
    if (!container || !_container) {
      Node* fresh = Layer::create();
      if (!fresh) return false;
      takeContainer(fresh, "ScrollView::initWithViewSize");
    }
  }
  if (_container) {
    _container->ignoreAnchorPointForPosition(false);
    // With the anchor at zero, the container's position is its lower left corner, and the largest
    // offset is (0, 0).
    _container->setAnchorPoint(Vec2::ZERO);
    _container->setPosition(Vec2::ZERO);
  }
  // takeContainer already laid out with the previous _viewSize; this call applies the requested
  // size and works out the insets for it.
  setViewSize(size);
  setTouchEnabled(true);
  _bounceable = true;
  _clippingToBounds = true;
  _direction = Direction::BOTH;
  // Equal limits pin the zoom at 1, because setZoomScale clamps to them until the range is
  // widened.
  _minScale = _maxScale = 1.0f;
  return true;
}

void ScrollView::setContainer(Node* container) { takeContainer(container, "ScrollView::setContainer"); }

// Returns true when the container ends up as both the member and a child of the view. The text in
// what names the calling method in the log.
bool ScrollView::takeContainer(Node* container, const char* what) {
  if (!container) return false;
  // Already in place: nothing is detached, added again or laid out.
  if (container == _container && container->getParent() == this) return true;
  // The view itself or one of its ancestors cannot be its container.
  if (container->isAtOrAbove(this)) {
    log("%s: a node cannot be added to itself or to one of its descendants", what);
    return false;
  }
  // One that would make the tree too deep stays where it is, and so does
  // the container in place.
  if (!hasRoomFor(container)) {
    logTooDeep(what, container);
    return false;
  }
  // The new container is the view's (member and child) before anything
  // runs script: the old one's handlers may run a frame, drain the
  // autorelease pool or set yet another container.
  RefHold keep(container);
  Node* old = _container;
  RefHold keepOld(old);
  _container = container;
  // Tested again after steps that can run handlers. If a nested call has set another container,
  // that one wins and this call backs out without touching it.
  if (_container != container) return false;
  container->ignoreAnchorPointForPosition(false);
  container->setAnchorPoint(Vec2::ZERO);
  if (!takeChild(container, container->getLocalZOrder(), false)) {
    // Refused, or moved elsewhere by a handler: the view keeps what it had.
    if (_container == container) _container = old && old->getParent() == this ? old : nullptr;
    return false;
  }
  if (_container != container) return false;  // a handler set another
  // The old container goes last, once the new one is surely in, so that a refusal above can still
  // fall back to it.
  if (old && old != container && old->getParent() == this) Layer::removeChild(old, true);
  // The view size stays the same, but the insets depend on the size, scale and anchor of the new
  // container.
  setViewSize(_viewSize);
  return true;
}

void ScrollView::setDelegate(ScrollViewDelegate* delegate) {
  // The view may be its own delegate (a table): no reference to itself.
  Ref* ref = dynamic_cast<Ref*>(delegate);
  if (ref == this) ref = nullptr;
  // A delegate that is not a Ref leaves this null: only the plain pointer is kept, so its owner
  // must clear it here before destroying the delegate.
  _delegateRef = ref;
  _delegate = delegate;
}

// --- geometry ---------------------------------------------------------------------------

void ScrollView::setViewSize(Size size) {
  _viewSize = size;
  // Called on Node by name, since this class's own setContentSize would resize the container
  // instead of the view.
  Node::setContentSize(size);
  updateInset();
}

// To callers the content size is the container's size; the view's own size is set by setViewSize.
void ScrollView::setContentSize(const Size& size) {
  if (!_container) {
    Node::setContentSize(size);
    return;
  }
  _container->setContentSize(size);
  updateInset();
}

const Size& ScrollView::getContentSize() const {
  if (!_container) return Node::getContentSize();
  // The result is a reference, so the size is copied into a member first. A later call overwrites
  // it: copy the value to compare old with new.
  _containerSize = _container->getContentSize();
  return _containerSize;
}

// The offset at which the container's left and bottom edges meet those of the view. An anchor of
// 0.5 on a container 400 wide at scale 1 gives x = 200.
Vec2 ScrollView::maxContainerOffset() {
  if (!_container) return Vec2::ZERO;
  Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
  Size size = _container->getContentSize();
  return Vec2(anchor.x * size.width * _container->getScaleX(), anchor.y * size.height * _container->getScaleY());
}

// The offset at which the container's right and top edges meet those of the view. For a view 200
// wide, content 500 wide and a zero anchor this is -300 at scale 1 and -800 at scale 2. Content
// narrower than the view gives a minimum above the maximum.
Vec2 ScrollView::minContainerOffset() {
  if (!_container) return Vec2::ZERO;
  Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
  Size size = _container->getContentSize();
  float width = size.width * _container->getScaleX(), height = size.height * _container->getScaleY();
  return Vec2(_viewSize.width - (1 - anchor.x) * width, _viewSize.height - (1 - anchor.y) * height);
}

void ScrollView::updateInset() {
  if (!_container) return;
  // For a view 200 wide the margin is 40, so content 500 wide with a zero anchor may coast between
  // -340 and 40 instead of -300 and 0.
  Vec2 margin(_viewSize.width * kInsetRatio, _viewSize.height * kInsetRatio);
  _maxInset = maxContainerOffset() + margin;
  _minInset = minContainerOffset() - margin;
}

// The view rectangle in world space, as touch locations are compared with it. Only scales are
// gathered from the parents, so the result is always aligned to the axes.
Rect ScrollView::getViewRect() {
  Vec2 origin = convertToWorldSpace(Vec2::ZERO);
  float scaleX = getScaleX(), scaleY = getScaleY();
  for (Node* p = _parent; p; p = p->getParent()) {
    scaleX *= p->getScaleX();
    scaleY *= p->getScaleY();
  }
  // A negative scale flips the rectangle: keep its origin at the low corner.
  if (scaleX < 0) {
    // With origin 300, width 200 and scale -1 the view covers 100 to 300, so the origin moves to
    // 100 and the scale becomes 1.
    origin.x += _viewSize.width * scaleX;
    scaleX = -scaleX;
  }
  if (scaleY < 0) {
    origin.y += _viewSize.height * scaleY;
    scaleY = -scaleY;
  }
  return Rect(origin.x, origin.y, _viewSize.width * scaleX, _viewSize.height * scaleY);
}

// Looks at the ancestors only; callers test the view's own visibility separately.
bool ScrollView::hasVisibleParents() const {
  for (Node* p = _parent; p; p = p->getParent())
    if (!p->isVisible()) return false;
  return true;
}

// The node must be a direct child of the container, because its bounding box is in its parent's
// space and is compared there.
bool ScrollView::isNodeVisible(Node* node) {
  if (!node || !_container) return false;
  const Vec2 offset = getContentOffset();
  const float scale = getZoomScale();
  if (scale == 0) return false;
  // The view rectangle seen from inside the container: with offset -100, scale 2 and width 200 it
  // runs from 50 to 150.
  Rect viewRect(-offset.x / scale, -offset.y / scale, _viewSize.width / scale, _viewSize.height / scale);
  return viewRect.intersectsRect(node->getBoundingBox());
}

// --- offsets ----------------------------------------------------------------------------

Vec2 ScrollView::clampedOffset(Vec2 offset) const {
  // The limit methods are not const but only read, so casting const away changes nothing here.
  auto* self = const_cast<ScrollView*>(this);
  Vec2 lo = self->minContainerOffset(), hi = self->maxContainerOffset();
  // The outer max makes the lower limit win when the content is smaller than the view and the
  // limits cross.
  offset.x = std::max(lo.x, std::min(hi.x, offset.x));
  offset.y = std::max(lo.y, std::min(hi.y, offset.y));
  return offset;
}

void ScrollView::scrolled() {
  if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
  if (!_container) return;
  if (animated) {
    setContentOffsetInDuration(offset, kBounceDuration);
    return;
  }
  // A bounceable view keeps the offset as given, which lets a drag pull the content past an edge.
  // This clamp applies to direct moves; an animated one has already returned.
  if (!_bounceable) offset = clampedOffset(offset);
  _container->setPosition(offset);
  scrolled();
}

Vec2 ScrollView::getContentOffset() { return _container ? _container->getPosition() : Vec2::ZERO; }

void ScrollView::setContentOffsetInDuration(Vec2 offset, float duration) {
  if (!_container) return;
  // An earlier animation is stopped first, so that two move actions never pull the container
  // towards different offsets.
  stopAnimatedContentOffset();
  RefHold hold(this);
  FiniteTimeAction* move = MoveTo::create(std::max(0.0f, duration), offset);
  FiniteTimeAction* done = CallFuncN::create([this](Node*) { stoppedAnimatedScroll(nullptr); });
  Action* sequence = Sequence::createWithTwoActions(move, done);
  if (!sequence) return;
  _animatedScroll = sequence;
  _container->runAction(sequence);
  // The action moves the container without passing through setContentOffset, so this callback, run
  // each frame, is what reports the movement to the delegate.
  schedule([this](float dt) { performedAnimatedScroll(dt); }, 0.0f, kAnimatedScrollKey);
}

void ScrollView::stopAnimatedContentOffset() {
  if (_animatedScroll) {
    // The member gives up its reference here and is empty from now on; this method releases the
    // action once the container has stopped it.
    Action* action = _animatedScroll.yield();
    if (_container) _container->stopAction(action);
    action->release();
  }
  unschedule(kAnimatedScrollKey);
}

void ScrollView::performedAnimatedScroll(float) {
  // While a finger drags, setContentOffset reports each move itself, so the per-frame report ends.
  if (_dragging) {
    unschedule(kAnimatedScrollKey);
    return;
  }
  scrolled();
}

void ScrollView::stoppedAnimatedScroll(Node*) {
  unschedule(kAnimatedScrollKey);
  if (_animatedScroll) {
    // The action ends inside its own step: let it go after that.
    _animatedScroll.yield()->autorelease();
  }
  // Told last, with the member already empty: a delegate that starts a new animation from here
  // does not have it cleared by this method.
  scrolled();
}

// Brings the container back inside the limits, on the axes the direction allows. With limits -300
// and 0, an x of 30 becomes 0 and -320 becomes -300; an offset already inside causes no move and
// no delegate call.
void ScrollView::relocateContainer(bool animated) {
  if (!_container) return;
  Vec2 old = _container->getPosition();
  Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
  float x = old.x, y = old.y;
  // Here the outer min makes the upper limit win when the limits cross.
  if (_direction == Direction::BOTH || _direction == Direction::HORIZONTAL) x = std::min(hi.x, std::max(lo.x, x));
  if (_direction == Direction::BOTH || _direction == Direction::VERTICAL) y = std::min(hi.y, std::max(lo.y, y));
  if (x != old.x || y != old.y) setContentOffset(Vec2(x, y), animated);
}

void ScrollView::deaccelerateScrolling(float) {
  // A new drag takes over from the coast, which must not move the container under the finger.
  if (_dragging || !_container) {
    unschedule(kDeaccelerateKey);
    return;
  }
  RefHold hold(this);
  // One step of the coast: move by the last distance, clamp the result, then shrink the distance.
  // Starting at 10 points the steps are 10, 9.5, 9.025 and so on.
  _container->setPosition(_container->getPosition() + _scrollDistance);
  // A bounceable view may run on into the inset margin; otherwise the coast stops at the edge
  // itself.
  Vec2 hi = _bounceable ? _maxInset : maxContainerOffset();
  Vec2 lo = _bounceable ? _minInset : minContainerOffset();
  Vec2 pos = _container->getPosition();
  float x = std::max(lo.x, std::min(hi.x, pos.x));
  float y = std::max(lo.y, std::min(hi.y, pos.y));
  _scrollDistance *= kDeaccelerateRate;
  setContentOffset(Vec2(x, y));
  // The delegate ran inside setContentOffset and may have taken the container away.
  if (!_container) return;
  // Ends when both axes are slow enough, or as soon as either axis touches a limit.
  if ((std::fabs(_scrollDistance.x) <= kDeaccelerateDistance && std::fabs(_scrollDistance.y) <= kDeaccelerateDistance) ||
      y >= hi.y || y <= lo.y || x >= hi.x || x <= lo.x) {
    unschedule(kDeaccelerateKey);
    // Eases an overshoot back: content that coasted to 40 with an upper limit of 0 slides back to
    // 0.
    relocateContainer(true);
  }
}

// --- zoom -------------------------------------------------------------------------------

float ScrollView::getZoomScale() { return _container ? _container->getScale() : 1.0f; }

// Keeps one world point still while scaling. The container's local point under it is noted, the
// scale is set, and the container is shifted by as much as that point moved. With the container at
// 0 and the centre at 100, going from 1 to 2 puts the point at 200, so the shift is -100.
void ScrollView::setZoomScale(float scale) {
  if (!_container || _container->getScale() == scale) return;
  Vec2 center;
  // A zero _touchLength means no pinch is under way, so the middle of the view stays still;
  // otherwise the midpoint of the two touches does.
  if (_touchLength == 0.0f) {
    center = convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f));
  } else {
    center = convertToWorldSpace(_touchPoint);
  }
  Vec2 oldCenter = _container->convertToNodeSpace(center);
  // Sorted first, so the clamp also holds when the two limits are set in reverse.
  float lo = std::min(_minScale, _maxScale), hi = std::max(_minScale, _maxScale);
  _container->setScale(std::max(lo, std::min(hi, scale)));
  Vec2 newCenter = _container->convertToWorldSpace(oldCenter);
  Vec2 shift = center - newCenter;
  RefHold hold(this);
  if (_delegate) _delegate->scrollViewDidZoom(this);
  if (!_container) return;
  // Going through setContentOffset applies the edge clamp and also sends a scroll notice after the
  // zoom notice.
  setContentOffset(_container->getPosition() + shift);
}

void ScrollView::setZoomScale(float scale, bool animated) {
  if (animated) {
    setZoomScaleInDuration(scale, kBounceDuration);
  } else {
    setZoomScale(scale);
  }
}

void ScrollView::setZoomScaleInDuration(float scale, float duration) {
  if (!_container) return;
  if (duration > 0) {
    // The tween feeds its values to updateTweenAction under this key, so the two strings must
    // match. No action is run if the scale is already right.
    if (_container->getScale() != scale) runAction(ActionTween::create(duration, "zoomScale", _container->getScale(), scale));
  } else {
    setZoomScale(scale);
  }
}

void ScrollView::updateTweenAction(float value, const std::string& key) {
  if (key == "zoomScale") setZoomScale(value);
}

// --- pause and resume -------------------------------------------------------------------

void ScrollView::pause(Ref*) {
  if (!_container) return;
  _container->pause();
  // Reaches the container and its direct children, one level down; the argument is not used.
  for (Node* child : _container->getChildren()) child->pause();
}

void ScrollView::resume(Ref*) {
  if (!_container) return;
  for (Node* child : _container->getChildren()) child->resume();
  _container->resume();
}

// --- children go into the container -----------------------------------------------------

void ScrollView::addChild(Node* child) { addChild(child, child ? child->getLocalZOrder() : 0); }

// Children go into the container so that they scroll and zoom with it. The container itself is the
// exception: it has to be added to the view, or it would become its own child.
void ScrollView::addChild(Node* child, int localZOrder) {
  if (child && child != _container && _container) {
    _container->addChild(child, localZOrder);
  } else {
    Layer::addChild(child, localZOrder);
  }
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
  if (child && child != _container && _container) {
    _container->addChild(child, localZOrder, tag);
  } else {
    Layer::addChild(child, localZOrder, tag);
  }
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
  if (child && child != _container && _container) {
    _container->addChild(child, localZOrder, name);
  } else {
    Layer::addChild(child, localZOrder, name);
  }
}

void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
  if (_container) {
    // Empties the container but leaves it in the view, ready for new children.
    _container->removeAllChildrenWithCleanup(cleanup);
  } else {
    Layer::removeAllChildrenWithCleanup(cleanup);
  }
}

void ScrollView::removeChild(Node* child, bool cleanup) {
  // The child's actual parent decides, so the container and nodes attached directly to the view
  // are still removed from the view.
  if (_container && child != _container && child && child->getParent() == _container) {
    _container->removeChild(child, cleanup);
  } else {
    Layer::removeChild(child, cleanup);
  }
}

// --- drawing ----------------------------------------------------------------------------

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!_visible) return;
  if (!_clippingToBounds || !renderer) {
    Layer::visit(renderer, parentTransform, parentFlags);
    return;
  }
  // The view rectangle (not the container's content size) clips.
  Rect box = scissor::worldBox(parentTransform * getNodeToParentTransform(), _viewSize);
  // Push and pop enclose the draw commands queued by the visit between them. Each push needs its
  // pop, or nodes drawn later would be clipped too.
  scissor::queuePush(renderer, box, this);
  Layer::visit(renderer, parentTransform, parentFlags);
  scissor::queuePop(renderer, this);
}

void ScrollView::onEnter() { Layer::onEnter(); }

void ScrollView::onExit() {
  Layer::onExit();
  // Touches do not outlast the view's stay in the scene, so the next one counts as a first touch
  // again.
  _touches.clear();
  _dragging = false;
  _touchMoved = false;
}

// --- touches ----------------------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
  // Removing the old listener first keeps repeated calls from registering two for the same view.
  if (_touchListener) {
    _eventDispatcher->removeEventListener(_touchListener);
    _touchListener.reset();
  }
  if (enabled) {
    _touchListener = addTouchListener(this, _eventDispatcher);
  } else {
    _dragging = false;
    _touchMoved = false;
    _touches.clear();
  }
}

// Measured in container space, so the value shrinks as the container is scaled up; the pinch code
// relies on that. Zero when there is no pair to measure.
float ScrollView::touchDistance() const {
  if (_touches.size() < 2 || !_container) return 0.0f;
  Vec2 a = _container->convertTouchToNodeSpace(_touches[0]);
  Vec2 b = _container->convertTouchToNodeSpace(_touches[1]);
  return a.distance(b);
}

// The caller must make sure that two touches are tracked, as both are read without a check.
Vec2 ScrollView::touchMidpointIn(Node* node) const {
  Vec2 a = node->convertTouchToNodeSpace(_touches[0]);
  Vec2 b = node->convertTouchToNodeSpace(_touches[1]);
  return (a + b) * 0.5f;
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
  if (!touch || !_container || !isVisible() || !hasVisibleParents()) return false;
  Rect frame = getViewRect();
  // Once a drag has passed the threshold, further touches are turned down, so a pinch has to begin
  // before that.
  if (_touches.size() > 2 || _touchMoved || !frame.containsPoint(touch->getLocation())) return false;
  if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) {
    _touches.pushBack(touch);
  }
  if (_touches.size() == 1) {
    _touchPoint = convertTouchToNodeSpace(touch);
    _touchMoved = false;
    _dragging = true;
    // Drops the speed left from an earlier drag; the zero length below marks that no pinch is
    // active.
    _scrollDistance = Vec2::ZERO;
    _touchLength = 0.0f;
  } else if (_touches.size() == 2) {
    // A second touch turns the drag into a pinch: its midpoint is the point that stays still, and
    // the starting distance is the base for the zoom.
    _touchPoint = touchMidpointIn(this);
    _touchLength = touchDistance();
    _dragging = false;
  }
  return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
  if (!_container || !isVisible()) return;
  if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) return;
  if (_touches.size() == 1 && _dragging) {
    Rect frame = getViewRect();
    Vec2 newPoint = convertTouchToNodeSpace(touch);
    Vec2 moveDistance = newPoint - _touchPoint;
    float distance = 0.0f;
    // Only movement along the scroll direction counts towards the threshold. In a vertical view a
    // move of 20 sideways and 5 up measures 5 and does not start a drag.
    switch (_direction) {
      case Direction::VERTICAL: distance = moveDistance.y; break;
      case Direction::HORIZONTAL: distance = moveDistance.x; break;
      default: distance = moveDistance.length(); break;
    }
    if (!_touchMoved && std::fabs(distance) < kMoveThreshold) return;
    // The first move past the threshold only starts the drag.
    if (!_touchMoved) moveDistance = Vec2::ZERO;
    // Updated even when the finger is outside the view, so the content does not jump when it comes
    // back in.
    _touchPoint = newPoint;
    _touchMoved = true;
    if (frame.containsPoint(touch->getLocation())) {
      switch (_direction) {
        case Direction::VERTICAL: moveDistance.x = 0; break;
        case Direction::HORIZONTAL: moveDistance.y = 0; break;
        case Direction::NONE: moveDistance = Vec2::ZERO; break;
        default: break;
      }
      Vec2 pos = _container->getPosition();
      // The latest step is kept as the speed at which the coast begins after release.
      _scrollDistance = moveDistance;
      setContentOffset(Vec2(pos.x + moveDistance.x, pos.y + moveDistance.y));
    }
  } else if (_touches.size() == 2 && !_dragging && _touchLength > 0.0f) {
    float length = touchDistance();
    // Both lengths are in container space, so the result does not build up over repeated events.
    // From scale 1, fingers going from 100 to 150 apart give 1.5; at that scale the same spread
    // measures 100 again, and 1.5 * 100 / 100 stays 1.5.
    setZoomScale(getZoomScale() * length / _touchLength);
  }
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
  auto found = std::find(_touches.begin(), _touches.end(), touch);
  if (found == _touches.end()) return;
  if (_touches.size() == 1 && _touchMoved && isVisible()) {
    // Scheduled before forgetTouch clears _touchMoved. The first step runs later, when _dragging
    // is already false, and so is not stopped at once.
    schedule([this](float dt) { deaccelerateScrolling(dt); }, 0.0f, kDeaccelerateKey);
  }
  forgetTouch(found);
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
  auto found = std::find(_touches.begin(), _touches.end(), touch);
  if (found == _touches.end()) return;
  // A cancelled drag does not coast; the content just settles back inside the limits once no touch
  // is left.
  if (forgetTouch(found)) relocateContainer(true);
}

// Returns true when the last touch is gone, and resets the gesture only then. After a pinch the
// finger still down does not drag, since _dragging stays false.
bool ScrollView::forgetTouch(std::vector<Touch*>::const_iterator found) {
  _touches.erase(static_cast<size_t>(found - _touches.begin()));
  if (!_touches.empty()) return false;
  _dragging = false;
  _touchMoved = false;
  _touchLength = 0.0f;
  return true;
}

}  // namespace extension
NS_CC_END
