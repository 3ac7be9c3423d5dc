// Scroll view and scroll bar (declared in ui/UIScrollView.h).
#include "ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "base/CCRefHolder.h"
#include "base/CCTouch.h"

// Scrolls content larger than its view by moving one inner container that holds the children. The
// container's position runs from getMinContainerPosition(), which shows the top right, up to (0,
// 0), which shows the bottom left. Touches on the view, or passed on from a child, go through
// press, move and release logic; a release may start inertia or a bounce back, which update()
// carries out frame by frame, like the timed scroll functions. Drags and automatic scrolls both
// pass through moveInnerContainer(), which sends the events and tells the bars, and the bars read
// the view's sizes and position to place themselves.
NS_CC_BEGIN
namespace ui {

namespace {
// A drag beyond an edge moves the container by this part of the finger's move.
constexpr float kOutOfBoundaryDamping = 0.5f;
// Seconds a bounce back takes, whatever its distance.
constexpr float kBounceBackTime = 0.4f;
// Distance (points) a press must move before a child under it loses it.
constexpr float kChildFocusCancelOffset = 5.0f;
// The release speed comes from at most this many latest moves, so a slow start of a drag does not
// hold it down.
constexpr size_t kRecordedMoves = 5;
// Tolerance in points for the edge tests: a container that rounding leaves 0.00005 outside still
// counts as inside and starts no bounce.
constexpr float kEpsilon = 1e-4f;

// Needs lo <= hi. The callers here keep to that, as the lowest container position is never above
// 0.
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Moves add to the current position, so one NaN or infinite coordinate let through would carry
// over into later positions.
bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

// Everything is made here, not in init(): scripts construct views with
// `new`, which calls no init().
ScrollView::ScrollView() {
  // Held by the view too: a script may remove its protected children.
  _innerContainer = Layout::create();
  if (_innerContainer) {
    // With the anchor at zero the container's position is its lower left corner in the view, which
    // the edge calculations rely on.
    _innerContainer->setAnchorPoint(Vec2::ZERO);
    addProtectedChild(_innerContainer, 1);
  }
  _clippingEnabled = true;
  setTouchEnabled(true);
  // Comes after the container is made, because a new bar asks the view for the container's size
  // and position while it is set up.
  makeScrollBars();
}

ScrollView::~ScrollView() {
  // Bars that a script still holds must not reach this view any more.
  if (_verticalBar) _verticalBar->_parentScroll = nullptr;
  if (_horizontalBar) _horizontalBar->_parentScroll = nullptr;
  _verticalBar.reset();
  _horizontalBar.reset();
}

// Fails when the constructor could not make the container.
bool ScrollView::init() { return Layout::init() && _innerContainer; }

// --- children live in the inner container ---------------------------------------------------

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
  if (_innerContainer) _innerContainer->addChild(child, localZOrder, tag);
  else Layout::addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
  if (_innerContainer) _innerContainer->addChild(child, localZOrder, name);
  else Layout::addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
  // Nodes added through addChild() have the container as parent, so the parent tells which of the
  // two nodes must remove the child.
  if (_innerContainer && child && child->getParent() == _innerContainer) _innerContainer->removeChild(child, cleanup);
  else Layout::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
  if (_innerContainer) _innerContainer->removeAllChildrenWithCleanup(cleanup);
  Layout::removeAllChildrenWithCleanup(cleanup);
}

void ScrollView::setLayoutType(Type type) {
  if (_innerContainer) _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const { return _innerContainer ? _innerContainer->getLayoutType() : _layoutType; }

void ScrollView::doLayout() {
  // The flag is this view's own, but the container does the arranging, since the children to lay
  // out are in it.
  _doLayoutDirty = false;
  if (_innerContainer) _innerContainer->doLayout();
}

Vector<Node*>& ScrollView::getLayoutElements() {
  return _innerContainer ? _innerContainer->getChildren() : _children;
}

Size ScrollView::getLayoutContentSize() const {
  return _innerContainer ? _innerContainer->getContentSize() : _contentSize;
}

// --- sizes and positions --------------------------------------------------------------------

void ScrollView::setDirection(Direction direction) {
  _direction = direction;
  // Swaps the bars where needed: going from VERTICAL to HORIZONTAL removes one bar and makes the
  // other.
  makeScrollBars();
}

const Size& ScrollView::getInnerContainerSize() const {
  return _innerContainer ? _innerContainer->getContentSize() : _contentSize;
}

const Vec2& ScrollView::getInnerContainerPosition() const {
  return _innerContainer ? _innerContainer->getPosition() : Vec2::ZERO;
}

void ScrollView::setInnerContainerSize(const Size& size) {
  if (!_innerContainer) return;
  // The container is never smaller than the view: a height of 50 asked for in a view 100 high
  // becomes 100.
  Size inner(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height));
  if (!std::isfinite(inner.width) || !std::isfinite(inner.height)) return;
  const Size old = _innerContainer->getContentSize();
  // Read together with the old size. With y at -200, growing the height from 300 to 400 gives y
  // -300, so the top edge stays at 100.
  Vec2 pos = _innerContainer->getPosition();
  _innerContainer->setContentSize(inner);
  // Keep the container's top edge where it was.
  pos.y += old.height - inner.height;
  setContainerPosition(clampToBoundary(pos));
  updateScrollBars(Vec2::ZERO);
}

// Takes positions beyond the edges as they are, and sends CONTAINER_MOVED without SCROLLING or
// edge events. An unchanged position sends nothing.
void ScrollView::setInnerContainerPosition(const Vec2& position) {
  if (!_innerContainer || !finite(position)) return;
  if (position.equals(_innerContainer->getPosition())) return;
  setContainerPosition(position);
  dispatchEvent(EventType::CONTAINER_MOVED);
  updateScrollBars(outOfBoundary(getInnerContainerPosition()));
}

void ScrollView::setContainerPosition(const Vec2& position) {
  if (_innerContainer) _innerContainer->setPosition(position);
}

// A larger view may need a larger container: when a view 100 high grows to 400, a container 300
// high at y -200 grows to 400, y becomes -300 to keep the top edge, and the clamp then brings it
// to 0, the one position left.
void ScrollView::onSizeChanged() {
  Layout::onSizeChanged();
  if (!_innerContainer) return;
  const Size inner = _innerContainer->getContentSize();
  Size grown(std::max(inner.width, _contentSize.width), std::max(inner.height, _contentSize.height));
  Vec2 pos = _innerContainer->getPosition();
  if (!grown.equals(inner)) {
    _innerContainer->setContentSize(grown);
    pos.y += inner.height - grown.height;
  }
  setContainerPosition(clampToBoundary(pos));
  updateScrollBars(Vec2::ZERO);
}

// The lower end of the range of positions. A container 300 high in a view 100 high gives a y of
// -200; one that just fills the view gives 0 and cannot scroll.
Vec2 ScrollView::getMinContainerPosition() const {
  const Size& inner = getInnerContainerSize();
  return Vec2(std::min(0.0f, _contentSize.width - inner.width), std::min(0.0f, _contentSize.height - inner.height));
}

Vec2 ScrollView::clampToBoundary(const Vec2& position) const {
  Vec2 lo = getMinContainerPosition();
  // (+ 0 turns a -0 edge into 0)
  return Vec2(clampf(position.x, lo.x, 0.0f) + 0.0f, clampf(position.y, lo.y, 0.0f) + 0.0f);
}

// How far beyond its edges the container is (signed: the way back in).
Vec2 ScrollView::outOfBoundary(const Vec2& position) const { return clampToBoundary(position) - position; }

bool ScrollView::isOutOfBoundary() const {
  Vec2 out = outOfBoundary(getInnerContainerPosition());
  return std::fabs(out.x) > kEpsilon || std::fabs(out.y) > kEpsilon;
}

// Drops movement along an axis the view does not scroll, for drags and inertia alike. NONE gives
// zero, which handleMoveLogic() ignores.
Vec2 ScrollView::constrained(const Vec2& delta) const {
  switch (_direction) {
    case Direction::VERTICAL: return Vec2(0, delta.y);
    case Direction::HORIZONTAL: return Vec2(delta.x, 0);
    case Direction::BOTH: return delta;
    case Direction::NONE: break;
  }
  return Vec2::ZERO;
}

// --- moving and reporting -------------------------------------------------------------------

void ScrollView::dispatchEvent(EventType type) {
  // Runs a copy, so a callback that replaces or clears _eventCallback does not destroy the
  // function being run. The retain() keeps the view alive if the callback lets go of it.
  if (auto callback = _eventCallback) {
    retain();
    callback(this, type);
    endCallHold();
  }
}

// An edge event is sent only by the move that reaches the edge. With a lowest y of -200, going
// from -190 to -200 sends SCROLL_TO_TOP, and going on to -205 does not send it again.
void ScrollView::moveInnerContainer(const Vec2& delta, bool fromDrag) {
  if (!_innerContainer) return;
  const Vec2 before = _innerContainer->getPosition();
  Vec2 step = delta;
  if (fromDrag && _bounceEnabled) {
    // Beyond an edge the container follows the finger more slowly.
    Vec2 out = outOfBoundary(before + delta);
    // The whole step is damped when its undamped end lies outside: from y -2 a drag of 10 would
    // end at 8, so it moves by 5 instead, to 3.
    if (std::fabs(out.x) > kEpsilon) step.x *= kOutOfBoundaryDamping;
    if (std::fabs(out.y) > kEpsilon) step.y *= kOutOfBoundaryDamping;
  }
  Vec2 target = before + step;
  // Without bouncing the edge is a hard stop. Pushing against it gives no change, so the next line
  // returns before any event.
  if (!_bounceEnabled) target = clampToBoundary(target);
  if (!finite(target) || target.equals(before)) return;
  retain();
  setContainerPosition(target);
  // The tests below compare this value with target and before, so they describe this move even
  // when a SCROLLING callback moves or resizes the container.
  const Vec2 lo = getMinContainerPosition();
  dispatchEvent(EventType::SCROLLING);
  if (target.y <= lo.y + kEpsilon && before.y > lo.y + kEpsilon) dispatchEvent(EventType::SCROLL_TO_TOP);
  if (target.y >= -kEpsilon && before.y < -kEpsilon) dispatchEvent(EventType::SCROLL_TO_BOTTOM);
  if (target.x >= -kEpsilon && before.x < -kEpsilon) dispatchEvent(EventType::SCROLL_TO_LEFT);
  if (target.x <= lo.x + kEpsilon && before.x > lo.x + kEpsilon) dispatchEvent(EventType::SCROLL_TO_RIGHT);
  dispatchEvent(EventType::CONTAINER_MOVED);
  // Reads the position again, as the callbacks may have changed it.
  updateScrollBars(outOfBoundary(getInnerContainerPosition()));
  endCallHold();
}

// --- touches --------------------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
  bool hit = Layout::onTouchBegan(touch, event);
  if (hit) handlePressLogic(touch);
  return hit;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
  Layout::onTouchMoved(touch, event);
  handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
  Layout::onTouchEnded(touch, event);
  handleReleaseLogic(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
  Layout::onTouchCancelled(touch, event);
  // A cancelled touch ends a drag just as a lift does, so the view can still bounce back or go on
  // by inertia.
  handleReleaseLogic(touch);
}

// A press on a child scrolls the view too: once it has moved far enough the
// child is no longer highlighted (it will not be clicked).
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
  if (!_touchEnabled) {
    Layout::interceptTouchEvent(event, sender, touch);
    return;
  }
  switch (event) {
    case TouchEventType::BEGAN:
      handlePressLogic(touch);
      break;
    case TouchEventType::MOVED:
      // Nearer than this the view stays still, and those points are not made up later: a press
      // that moves 4 points and then 3 more scrolls by the last 3 only.
      if (sender && touch && sender->getTouchBeganPosition().distance(touch->getLocation()) > kChildFocusCancelOffset) {
        sender->setHighlighted(false);
        handleMoveLogic(touch);
      }
      break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
      handleReleaseLogic(touch);
      break;
  }
}

// Takes one press at a time; another is ignored until the release. A running automatic scroll
// halts where it is, but _scrolling stays set, so a drag that catches a view still moving from an
// earlier drag sends no second SCROLLING_BEGAN.
void ScrollView::handlePressLogic(Touch* touch) {
  if (_pressed) return;
  stopAutoScroll();
  _pressed = true;
  _dragged = false;
  _moves.clear();
  _lastMoveTime = _clock;
  _pressPoint = touch ? touch->getLocation() : Vec2::ZERO;
  // Brings auto-hiding bars into sight as soon as the view is touched.
  updateScrollBars(outOfBoundary(getInnerContainerPosition()));
}

void ScrollView::handleMoveLogic(Touch* touch) {
  if (!_pressed || !touch) return;
  // Both points are converted first, so the difference is in the view's own units: at a scale of
  // 2, a move of 10 on the screen gives 5 here.
  Vec2 delta = constrained(convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation()));
  if (!finite(delta) || delta.isZero()) return;
  retain();
  if (!_scrolling) {
    _scrolling = true;
    dispatchEvent(EventType::SCROLLING_BEGAN);
  }
  _dragged = true;
  // Records the undamped move with the time since the one before it, or since the press for the
  // first.
  _moves.emplace_back(delta, _clock - _lastMoveTime);
  if (_moves.size() > kRecordedMoves) _moves.erase(_moves.begin());
  _lastMoveTime = _clock;
  moveInnerContainer(delta, true);
  endCallHold();
}

// After a drag: back inside the edges when it ended beyond them, else on by
// inertia (at the speed of the last few moves, when the finger did not rest
// before lifting), else at rest.
void ScrollView::handleReleaseLogic(Touch* touch) {
  if (!_pressed) return;
  // Cleared before a bounce or inertia starts, because update() moves nothing while a press is on.
  _pressed = false;
  retain();
  if (!startBounceBackIfNeeded()) {
    Vec2 displacement;
    float time = 0;
    // Five moves of 8 points, each 1/60 second after the last, add up to 40 points in 1/12 second,
    // a speed of 480 points a second.
    for (const auto& [d, t] : _moves) {
      displacement += d;
      time += t;
    }
    const bool rested = _clock - _lastMoveTime > _touchTotalTimeThreshold;
    if (_inertiaScrollEnabled && _dragged && !rested && !displacement.isZero()) {
      // Moves within one frame count as one frame.
      startInertiaScroll(displacement / std::max(time, 1.0f / 60));
    } else {
      finishScrolling();
    }
  }
  _moves.clear();
  endCallHold();
}

// SCROLLING_ENDED is sent only to close an earlier SCROLLING_BEGAN, while onScrollStopped() is
// called either way. The callers hold a reference, so the view outlives the callback.
void ScrollView::finishScrolling() {
  if (_scrolling) {
    _scrolling = false;
    dispatchEvent(EventType::SCROLLING_ENDED);
  }
  onScrollStopped();
}

// --- automatic scrolls ----------------------------------------------------------------------

void ScrollView::startAutoScroll(const Vec2& delta, float time, bool attenuated, int kind) {
  // Rejected values leave a running scroll as it was. Accepted ones replace it, starting from the
  // present position.
  if (!finite(delta) || !std::isfinite(time)) return;
  _autoScrolling = true;
  _autoKind = kind;
  _autoStart = getInnerContainerPosition();
  _autoDelta = delta;
  _autoTime = std::max(0.0f, time);
  _autoElapsed = 0;
  _autoAttenuated = attenuated;
  // A time of 0 is done within this call, unless a press is on: update() takes the progress as 1,
  // moves the whole way and sends the end events before it returns.
  if (_autoTime == 0) update(0);
}

void ScrollView::startAutoScrollTo(const Vec2& destination, float time, bool attenuated) {
  // Clamped before the distance is measured, so that without bouncing the time is spread over the
  // way really travelled.
  Vec2 target = _bounceEnabled ? destination : clampToBoundary(destination);
  startAutoScroll(target - getInnerContainerPosition(), time, attenuated, kAutoPlain);
}

bool ScrollView::startBounceBackIfNeeded() {
  if (!_bounceEnabled || !isOutOfBoundary()) return false;
  const Vec2 out = outOfBoundary(getInnerContainerPosition());
  retain();
  // The sign tells the side. With a lowest y of -200, a container at -230 gives 30, beyond the
  // top, and one at 20 gives -20, beyond the bottom. The events go out before the way back begins.
  if (out.y > kEpsilon) dispatchEvent(EventType::BOUNCE_TOP);
  if (out.y < -kEpsilon) dispatchEvent(EventType::BOUNCE_BOTTOM);
  if (out.x < -kEpsilon) dispatchEvent(EventType::BOUNCE_LEFT);
  if (out.x > kEpsilon) dispatchEvent(EventType::BOUNCE_RIGHT);
  startAutoScroll(out, kBounceBackTime, true, kAutoBounce);
  endCallHold();
  return true;
}

// An attenuated scroll starting at the release speed: over time T it
// covers speed * T / 5 (the slope of the attenuation at its start is 5).
void ScrollView::startInertiaScroll(const Vec2& velocity) {
  const float speed = velocity.length();
  // Faster releases run longer, up to 2 seconds. A speed of 1000 gives 0.25 + 0.5 = 0.75 seconds
  // and a distance of 1000 * 0.75 / 5 = 150 points.
  const float time = std::min(2.0f, 0.25f + speed / 2000.0f);
  Vec2 delta = constrained(velocity * (time / 5.0f));
  // At an edge this can leave no way to go, and the scroll then ends at once below.
  if (!_bounceEnabled) delta = clampToBoundary(getInnerContainerPosition() + delta) - getInnerContainerPosition();
  if (delta.isZero()) {
    finishScrolling();
    return;
  }
  startAutoScroll(delta, time, true, kAutoInertia);
}

// Halts the container where it is and sends no event, neither AUTOSCROLL_ENDED nor
// SCROLLING_ENDED.
void ScrollView::stopAutoScroll() {
  if (!_autoScrolling) return;
  _autoScrolling = false;
  _autoElapsed = _autoTime = 0;
}

void ScrollView::update(float dt) {
  // The clock also runs during a press and with no scroll going on, since drags and releases
  // measure their times by it.
  if (std::isfinite(dt) && dt > 0) _clock += dt;
  if (!_autoScrolling || _pressed) return;
  retain();
  _autoElapsed += std::max(0.0f, dt);
  float progress = _autoTime > 0 ? std::min(1.0f, _autoElapsed / _autoTime) : 1.0f;
  // Fast at first, then slowing: half the time covers 1 - 0.5^5, about 97 percent of the way.
  if (_autoAttenuated) progress = 1 - std::pow(1 - progress, 5.0f);
  // Worked out from the start on each frame instead of adding up steps, so rounding errors do not
  // build up.
  const Vec2 target = _autoStart + _autoDelta * progress;
  const int kind = _autoKind;
  moveInnerContainer(target - getInnerContainerPosition(), false);
  bool done = progress >= 1.0f;
  // Inertia that carries the container beyond an edge turns back there.
  if (!done && kind == kAutoInertia && _bounceEnabled && isOutOfBoundary()) done = true;
  // A callback during the move may have stopped this scroll or begun one of another kind, which
  // must not be ended here.
  if (done && _autoScrolling && _autoKind == kind) {
    _autoScrolling = false;
    dispatchEvent(EventType::AUTOSCROLL_ENDED);
    onAutoScrollFinished();
    // Left alone when a callback has begun a new scroll. A scroll that ends beyond an edge bounces
    // first, so SCROLLING_ENDED waits until the container is back; the finished bounce passes
    // through here too.
    if (!_autoScrolling && !_pressed && !startBounceBackIfNeeded()) finishScrolling();
  }
  endCallHold();
}

void ScrollView::onEnter() {
  Layout::onEnter();
  scheduleUpdate();
}

void ScrollView::onExit() {
  unscheduleUpdate();
  // A press left set would keep update() from scrolling and handlePressLogic() from taking a new
  // press once the view is entered again.
  _pressed = false;
  Layout::onExit();
}

// --- scroll functions -----------------------------------------------------------------------

void ScrollView::scrollToTop(float time, bool attenuated) {
  // The top is the lowest y: the container has to move down for its top edge to meet the view's.
  startAutoScrollTo(Vec2(getInnerContainerPosition().x, getMinContainerPosition().y), time, attenuated);
}
void ScrollView::scrollToBottom(float time, bool attenuated) {
  startAutoScrollTo(Vec2(getInnerContainerPosition().x, 0), time, attenuated);
}
void ScrollView::scrollToLeft(float time, bool attenuated) {
  startAutoScrollTo(Vec2(0, getInnerContainerPosition().y), time, attenuated);
}
void ScrollView::scrollToRight(float time, bool attenuated) {
  startAutoScrollTo(Vec2(getMinContainerPosition().x, getInnerContainerPosition().y), time, attenuated);
}
void ScrollView::scrollToTopLeft(float time, bool attenuated) {
  startAutoScrollTo(Vec2(0, getMinContainerPosition().y), time, attenuated);
}
void ScrollView::scrollToTopRight(float time, bool attenuated) {
  startAutoScrollTo(getMinContainerPosition(), time, attenuated);
}
void ScrollView::scrollToBottomLeft(float time, bool attenuated) { startAutoScrollTo(Vec2::ZERO, time, attenuated); }
void ScrollView::scrollToBottomRight(float time, bool attenuated) {
  startAutoScrollTo(Vec2(getMinContainerPosition().x, 0), time, attenuated);
}
void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
  startAutoScrollTo(Vec2(getMinContainerPosition().x * percent / 100, getInnerContainerPosition().y), time, attenuated);
}
void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
  // Percent counts from the top while y counts from the bottom. With a lowest y of -200, 0 percent
  // gives -200, 25 gives -150 and 100 gives 0.
  startAutoScrollTo(Vec2(getInnerContainerPosition().x, getMinContainerPosition().y * (1 - percent / 100)), time,
                    attenuated);
}
void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated) {
  Vec2 lo = getMinContainerPosition();
  startAutoScrollTo(Vec2(lo.x * percent.x / 100, lo.y * (1 - percent.y / 100)), time, attenuated);
}

void ScrollView::jumpToTop() { jumpToPercentVertical(0); }
void ScrollView::jumpToBottom() { jumpToPercentVertical(100); }
void ScrollView::jumpToLeft() { jumpToPercentHorizontal(0); }
void ScrollView::jumpToRight() { jumpToPercentHorizontal(100); }
void ScrollView::jumpToTopLeft() { jumpToPercentBothDirection(Vec2(0, 0)); }
void ScrollView::jumpToTopRight() { jumpToPercentBothDirection(Vec2(100, 0)); }
void ScrollView::jumpToBottomLeft() { jumpToPercentBothDirection(Vec2(0, 100)); }
void ScrollView::jumpToBottomRight() { jumpToPercentBothDirection(Vec2(100, 100)); }

void ScrollView::jumpToPercentHorizontal(float percent) {
  // Otherwise the next frame of a running scroll would pull the container back to its own path.
  // Unlike the scroll functions, jumps are clamped even when bouncing is on.
  stopAutoScroll();
  setInnerContainerPosition(
      clampToBoundary(Vec2(getMinContainerPosition().x * percent / 100, getInnerContainerPosition().y)));
}

void ScrollView::jumpToPercentVertical(float percent) {
  stopAutoScroll();
  setInnerContainerPosition(
      clampToBoundary(Vec2(getInnerContainerPosition().x, getMinContainerPosition().y * (1 - percent / 100))));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
  stopAutoScroll();
  Vec2 lo = getMinContainerPosition();
  setInnerContainerPosition(clampToBoundary(Vec2(lo.x * percent.x / 100, lo.y * (1 - percent.y / 100))));
}

// --- scroll bars ----------------------------------------------------------------------------

void ScrollView::makeScrollBars() {
  const bool wantVertical = _scrollBarEnabled && (_direction == Direction::VERTICAL || _direction == Direction::BOTH);
  const bool wantHorizontal =
      _scrollBarEnabled && (_direction == Direction::HORIZONTAL || _direction == Direction::BOTH);
  auto make = [this](Held<ScrollViewBar>& bar, bool want, Direction direction, const Vec2& corner) {
    if (want && !bar) {
      auto* made = new (std::nothrow) ScrollViewBar(this, direction);
      if (!made) return;
      // The view holds its bars: a bar that held the view too would keep
      // both alive for ever, so the reference it took is given back first.
      made->_parentHold.reset();
      bar = made;
      // Gives back the reference from `new`. Doing this before the assignment above would destroy
      // the bar at once.
      made->release();
      // init() resets the shown width and opacity, so the stored settings must follow it. Placing
      // the bar also shows it, and setAutoHideEnabled() after that hides an auto-hiding bar again.
      bar->init();
      bar->setPositionFromCorner(corner);
      bar->setWidth(_barWidth);
      bar->setColor(_barColor);
      bar->setOpacity(_barOpacity);
      bar->setAutoHideEnabled(_barAutoHide);
      bar->setAutoHideTime(_barAutoHideTime);
      // Held by the view too: a script may remove the view's protected
      // children.
      addProtectedChild(bar, 2);
    } else if (!want && bar) {
      // A script may still hold the removed bar; with no parent set, its onScrolled() returns
      // before it reads the view.
      bar->_parentScroll = nullptr;
      removeProtectedChild(bar);
      bar.reset();
    }
  };
  make(_verticalBar, wantVertical, Direction::VERTICAL, _verticalCorner);
  make(_horizontalBar, wantHorizontal, Direction::HORIZONTAL, _horizontalCorner);
}

void ScrollView::updateScrollBars(const Vec2& out) {
  if (_verticalBar) _verticalBar->onScrolled(out);
  if (_horizontalBar) _horizontalBar->onScrolled(out);
}

void ScrollView::setScrollBarEnabled(bool enabled) {
  _scrollBarEnabled = enabled;
  makeScrollBars();
}

void ScrollView::setScrollBarPositionFromCorner(const Vec2& position) {
  setScrollBarPositionFromCornerForVertical(position);
  setScrollBarPositionFromCornerForHorizontal(position);
}

void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& position) {
  // Stored even with no bar present, for makeScrollBars() to give to one made later. The setters
  // below work the same way.
  _verticalCorner = position;
  if (_verticalBar) _verticalBar->setPositionFromCorner(position);
}

void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& position) {
  _horizontalCorner = position;
  if (_horizontalBar) _horizontalBar->setPositionFromCorner(position);
}

void ScrollView::setScrollBarWidth(float width) {
  _barWidth = width;
  if (_verticalBar) _verticalBar->setWidth(width);
  if (_horizontalBar) _horizontalBar->setWidth(width);
}

void ScrollView::setScrollBarColor(const Color3B& color) {
  _barColor = color;
  if (_verticalBar) _verticalBar->setColor(color);
  if (_horizontalBar) _horizontalBar->setColor(color);
}

void ScrollView::setScrollBarOpacity(GLubyte opacity) {
  _barOpacity = opacity;
  if (_verticalBar) _verticalBar->setOpacity(opacity);
  if (_horizontalBar) _horizontalBar->setOpacity(opacity);
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled) {
  _barAutoHide = enabled;
  if (_verticalBar) _verticalBar->setAutoHideEnabled(enabled);
  if (_horizontalBar) _horizontalBar->setAutoHideEnabled(enabled);
}

void ScrollView::setScrollBarAutoHideTime(float seconds) {
  _barAutoHideTime = seconds;
  if (_verticalBar) _verticalBar->setAutoHideTime(seconds);
  if (_horizontalBar) _horizontalBar->setAutoHideTime(seconds);
}

// --- cloning --------------------------------------------------------------------------------

void ScrollView::copySpecialProperties(Widget* model) {
  Layout::copySpecialProperties(model);
  auto* scroll = dynamic_cast<ScrollView*>(model);
  if (!scroll) return;
  // Size before position, because setting the size moves the container to keep its top edge.
  setInnerContainerSize(scroll->getInnerContainerSize());
  setInnerContainerPosition(scroll->getInnerContainerPosition());
  _direction = scroll->_direction;
  _bounceEnabled = scroll->_bounceEnabled;
  _inertiaScrollEnabled = scroll->_inertiaScrollEnabled;
  _touchTotalTimeThreshold = scroll->_touchTotalTimeThreshold;
  _scrollBarEnabled = scroll->_scrollBarEnabled;
  // Needs the direction and the enabled flag copied above. The setters that follow then reach the
  // new bars as well as the stored values.
  makeScrollBars();
  setScrollBarPositionFromCornerForVertical(scroll->_verticalCorner);
  setScrollBarPositionFromCornerForHorizontal(scroll->_horizontalCorner);
  setScrollBarWidth(scroll->_barWidth);
  setScrollBarColor(scroll->_barColor);
  setScrollBarOpacity(scroll->_barOpacity);
  setScrollBarAutoHideEnabled(scroll->_barAutoHide);
  setScrollBarAutoHideTime(scroll->_barAutoHideTime);
  // Copied last, so the model's callback does not get the CONTAINER_MOVED that copying the
  // position may send.
  _eventCallback = scroll->_eventCallback;
}

// The content: clones of the widgets in the model's inner container.
void ScrollView::copyClonedWidgetChildren(Widget* model) {
  auto* scroll = dynamic_cast<ScrollView*>(model);
  if (!scroll || !scroll->_innerContainer) {
    Layout::copyClonedWidgetChildren(model);
    return;
  }
  // A copy of the list, so changes to the model's children while cloning do not disturb the loop.
  // Nodes that are not widgets are left out.
  Vector<Node*> children = scroll->_innerContainer->getChildren();
  for (Node* child : children)
    if (auto* widget = dynamic_cast<Widget*>(child))
      if (Widget* copy = widget->clone()) addChild(copy);
}

// --- the bar --------------------------------------------------------------------------------

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _parentScroll(parent), _direction(direction) {
  // Keeps the view alive for a bar made with create(). makeScrollBars() gives this reference back
  // for the bars the view itself holds.
  _parentHold = parent;
}

ScrollViewBar::~ScrollViewBar() = default;

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction) {
  auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
  return autoreleaseIf(bar, bar && bar->init());
}

bool ScrollViewBar::init() {
  if (!ProtectedNode::init()) return false;
  setCascadeOpacityEnabled(true);
  // Anchored at the left or lower end, so the position set in onScrolled() is where the bar begins
  // along its axis.
  if (_direction == ScrollView::Direction::HORIZONTAL) setAnchorPoint(Vec2(0, 0.5f));
  else setAnchorPoint(Vec2(0.5f, 0));
  setWidth(_width);
  // Changes only what is shown; _barOpacity keeps the value the bar returns to.
  if (_autoHideEnabled) Node::setOpacity(0);
  return true;
}

void ScrollViewBar::setPositionFromCorner(const Vec2& position) {
  _marginFromCorner = position;
  onScrolled(Vec2::ZERO);
}

void ScrollViewBar::setWidth(float width) {
  _width = width;
  Size size = getContentSize();
  if (_direction == ScrollView::Direction::HORIZONTAL) size.height = width;
  else size.width = width;
  setContentSize(size);
}

void ScrollViewBar::setAutoHideEnabled(bool enabled) {
  _autoHideEnabled = enabled;
  _autoHideRemaining = 0;
  Node::setOpacity(enabled ? 0 : _barOpacity);
}

void ScrollViewBar::setOpacity(GLubyte opacity) {
  _barOpacity = opacity;
  // A hidden bar just stores the value, and onScrolled() applies it when the bar next appears.
  if (!_autoHideEnabled || _autoHideRemaining > 0) Node::setOpacity(opacity);
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary) {
  if (_autoHideEnabled) {
    _autoHideRemaining = _autoHideTime;
    Node::setOpacity(_barOpacity);
  }
  ScrollView* view = _parentScroll;
  if (!view) return;
  const Size viewSize = view->getContentSize();
  const Size inner = view->getInnerContainerSize();
  const Vec2 pos = view->getInnerContainerPosition();
  const Vec2 lo = view->getMinContainerPosition();
  if (_direction == ScrollView::Direction::HORIZONTAL) {
    float room = std::max(0.0f, viewSize.width - 2 * _marginFromCorner.x);
    float length = inner.width > 0 ? room * viewSize.width / inner.width : room;
    // Beyond an edge the bar shrinks by the distance, but not below twice its width, or the room
    // if that is less.
    length = std::max(std::min(room, length - std::fabs(outOfBoundary.x)), std::min(room, 2 * _width));
    // Clamped, so a bar beyond an edge stays at its end of the track. With nothing to scroll it
    // sits at the left, which also avoids dividing by zero.
    float ratio = lo.x < 0 ? clampf(pos.x / lo.x, 0, 1) : 0;
    setContentSize(Size(length, _width));
    setPosition(Vec2(_marginFromCorner.x + (room - length) * ratio, _marginFromCorner.y));
  } else {
    float room = std::max(0.0f, viewSize.height - 2 * _marginFromCorner.y);
    // A view 200 high with a margin of 10 leaves room for 180. Content 800 high gives a length of
    // 45, and the bar's y runs from 10 at the bottom to 145 at the top.
    float length = inner.height > 0 ? room * viewSize.height / inner.height : room;
    length = std::max(std::min(room, length - std::fabs(outOfBoundary.y)), std::min(room, 2 * _width));
    float ratio = lo.y < 0 ? clampf(pos.y / lo.y, 0, 1) : 1;
    setContentSize(Size(_width, length));
    setPosition(Vec2(viewSize.width - _marginFromCorner.x, _marginFromCorner.y + (room - length) * ratio));
  }
}

void ScrollViewBar::update(float dt) {
  if (!_autoHideEnabled || _autoHideRemaining <= 0 || !std::isfinite(dt)) return;
  // onScrolled() refills this time, so the bar disappears only after _autoHideTime seconds without
  // a reported scroll.
  _autoHideRemaining -= dt;
  if (_autoHideRemaining <= 0) Node::setOpacity(0);
}

void ScrollViewBar::onEnter() {
  ProtectedNode::onEnter();
  scheduleUpdate();
}

void ScrollViewBar::onExit() {
  unscheduleUpdate();
  ProtectedNode::onExit();
}

}  // namespace ui
NS_CC_END
