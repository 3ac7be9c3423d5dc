// Page view (declared in ui/UIScrollView.h): a horizontal list of pages the
// size of the view, turned by drags or by index, with an indicator.
#include "ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "../2d/CCPixelSprite.h"
#include "base/CCTouch.h"

NS_CC_BEGIN
namespace ui {

namespace {
constexpr float kPageTurnTime = 0.3f;
// A drag turns the page when it covers this part of the page ...
constexpr float kTurnDistanceRatio = 0.25f;
// ... or ends faster than this (points per second).
constexpr float kTurnSpeed = 600.0f;
const Vec2 kCenter(0.5f, 0.5f);
// An index node of the indicator: a white disc (tinted by its colour).
constexpr int kDotSize = 10;

Sprite* makeDot() {
  return spriteFromPixels(kDotSize, kDotSize, [](int x, int y) {
    const float radius = kDotSize / 2.0f;
    float d = std::hypot(x + 0.5f - radius, y + 0.5f - radius);
    float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);  // a soft edge one pixel wide
    return Color4B(255, 255, 255, static_cast<GLubyte>(std::lround(cover * 255)));
  });
}
}  // namespace

PageView::PageView() {
  setDirection(Direction::HORIZONTAL);
  setMagneticType(MagneticType::CENTER);
  setInertiaScrollEnabled(false);
  setScrollBarEnabled(false);
}

// The indicator is a protected child, which a script may remove; the view
// holds it too while it is enabled.
PageView::~PageView() = default;

bool PageView::init() { return ListView::init(); }

void PageView::removePage(Widget* page) {
  ssize_t index = getIndex(page);
  if (index >= 0) removeItem(index);
}

// The indicator keeps its place relative to the view's size.
void PageView::onSizeChanged() {
  ListView::onSizeChanged();
  _indicatorPosition = Vec2(_contentSize.width * _indicatorAnchor.x, _contentSize.height * _indicatorAnchor.y);
  refreshIndicator();
}

// Every page takes the view's size.
void PageView::doLayout() {
  if (!_doLayoutDirty) return;
  Vector<Widget*> pages = _items.snapshot();
  for (Widget* page : pages)
    if (!page->getContentSize().equals(_contentSize)) page->setContentSize(_contentSize);
  _itemsMargin = 0;
  ListView::doLayout();
  if (_items.empty()) _currentPageIndex = -1;
  else if (_currentPageIndex < 0) _currentPageIndex = 0;
  else if (_currentPageIndex >= static_cast<ssize_t>(_items.size())) _currentPageIndex = static_cast<ssize_t>(_items.size()) - 1;
  if (_currentPageIndex >= 0) jumpToItem(_currentPageIndex, kCenter, kCenter);
  refreshIndicator();
}

void PageView::setCurrentPageIndex(ssize_t index) {
  if (index < 0 || index >= static_cast<ssize_t>(_items.size())) return;
  if (_doLayoutDirty) doLayout();
  _currentPageIndex = index;
  jumpToItem(index, kCenter, kCenter);
  refreshIndicator();
}

void PageView::scrollToPage(ssize_t index) {
  if (index < 0 || index >= static_cast<ssize_t>(_items.size())) return;
  if (_doLayoutDirty) doLayout();
  _currentPageIndex = index;
  _turning = true;
  ListView::scrollToItem(index, kCenter, kCenter, kPageTurnTime);
  refreshIndicator();
  if (!isAutoScrolling()) pageTurned();
}

// A drag far or fast enough turns one page that way; a shorter one goes
// back to the page it started on.
void PageView::handleReleaseLogic(Touch* touch) {
  if (!_pressed) return;
  _pressed = false;
  Vec2 displacement;
  float time = 0;
  for (const auto& [d, t] : _moves) {
    displacement += d;
    time += t;
  }
  _moves.clear();
  if (_items.empty() || !touch) {
    finishScrolling();
    return;
  }
  retain();
  const float dragged = touch->getLocation().x - _pressPoint.x;
  const float speed = displacement.x / std::max(time, 1.0f / 60);
  ssize_t target = _currentPageIndex;
  if (_dragged && (std::fabs(dragged) >= _contentSize.width * kTurnDistanceRatio || std::fabs(speed) >= kTurnSpeed)) {
    target += dragged < 0 ? 1 : -1;
  }
  if (target < 0) target = 0;
  if (target >= static_cast<ssize_t>(_items.size())) target = static_cast<ssize_t>(_items.size()) - 1;
  if (_dragged) scrollToPage(target);
  else finishScrolling();
  endCallHold();
}

void PageView::onAutoScrollFinished() {
  if (_turning) pageTurned();
}

// Pages are turned, never left between two.
void PageView::onScrollStopped() {}

void PageView::pageTurned() {
  _turning = false;
  refreshIndicator();
  if (auto callback = _pageViewEventCallback) {
    retain();
    callback(this, EventType::TURNING);
    endCallHold();
  }
}

// --- indicator ------------------------------------------------------------------------------

void PageView::setIndicatorEnabled(bool enabled) {
  if (enabled == (_indicator != nullptr)) return;
  if (enabled) {
    _indicator = ProtectedNode::create();
    if (_indicator) {
      _indicator->setCascadeColorEnabled(true);
      _indicator->setCascadeOpacityEnabled(true);
      addProtectedChild(_indicator, 10000);
    }
  } else {
    removeProtectedChild(_indicator);
    _indicator.reset();
  }
  refreshIndicator();
}

void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& anchor) {
  _indicatorAnchor = anchor;
  _indicatorPosition = Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
  refreshIndicator();
}

void PageView::setIndicatorPosition(const Vec2& position) {
  _indicatorPosition = position;
  _indicatorAnchor = Vec2(_contentSize.width > 0 ? position.x / _contentSize.width : 0,
                          _contentSize.height > 0 ? position.y / _contentSize.height : 0);
  refreshIndicator();
}

void PageView::setIndicatorSpaceBetweenIndexNodes(float space) {
  _indicatorSpace = space;
  refreshIndicator();
}

void PageView::setIndicatorSelectedIndexColor(const Color3B& color) {
  _indicatorSelectedColor = color;
  refreshIndicator();
}

// One index node per page, `space` apart along the pages' direction and
// centred on the indicator's position; the current page's in the selected
// colour.
void PageView::refreshIndicator() {
  if (!_indicator) return;
  _indicator->setPosition(_indicatorPosition);
  const size_t count = _items.size();
  while (_indicator->getProtectedChildren().size() > count)
    _indicator->removeProtectedChild(_indicator->getProtectedChildren().back());
  while (_indicator->getProtectedChildren().size() < count) {
    // The dots share the first one's texture.
    const auto& dots = _indicator->getProtectedChildren();
    auto* first = dots.empty() ? nullptr : dynamic_cast<Sprite*>(dots.front());
    Sprite* dot = first && first->getTexture() ? Sprite::createWithTexture(first->getTexture()) : makeDot();
    if (!dot) return;
    dot->setAnchorPoint(kCenter);
    _indicator->addProtectedChild(dot);
    if (dot->getParent() != _indicator) return;  // refused: the tree is as deep as it may be
  }
  const float space = std::isfinite(_indicatorSpace) ? _indicatorSpace : 0.0f;
  const float start = -space * static_cast<float>(count > 0 ? count - 1 : 0) / 2;
  for (size_t i = 0; i < count; ++i) {
    Node* dot = _indicator->getProtectedChildren().at(static_cast<ssize_t>(i));
    dot->setPosition(Vec2(start + space * static_cast<float>(i), 0));
    dot->setColor(static_cast<ssize_t>(i) == _currentPageIndex ? _indicatorSelectedColor : Color3B::WHITE);
  }
}

void PageView::copySpecialProperties(Widget* model) {
  ListView::copySpecialProperties(model);
  auto* pages = dynamic_cast<PageView*>(model);
  if (!pages) return;
  setIndicatorEnabled(pages->getIndicatorEnabled());
  _indicatorAnchor = pages->_indicatorAnchor;
  _indicatorPosition = pages->_indicatorPosition;
  _indicatorSpace = pages->_indicatorSpace;
  _indicatorSelectedColor = pages->_indicatorSelectedColor;
  _pageViewEventCallback = pages->_pageViewEventCallback;
  refreshIndicator();
}

}  // namespace ui
NS_CC_END
