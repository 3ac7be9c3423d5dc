// List view (declared in ui/UIScrollView.h): items in order along the
// view's direction, selection and magnetic stops.
#include "ui/UIScrollView.h"

#include <cmath>
#include <limits>

#include "../2d/ccSideWalks.h"
#include "base/CCRefHolder.h"
#include "base/CCTouch.h"
#include "ui/UILayoutParameter.h"

// Keeps an ordered list of widgets, _items, beside the children of the inner container and places
// them along one axis. Changes to the items, margin, gravity or size ask for a layout; doLayout()
// then sizes the container, positions the items and drops those that have left the container. The
// selected index is corrected as items come and go. Searches compare points in the view's
// coordinates, and jumps and scrolls run a pending layout first because they read the items'
// positions. When scrolling stops, a magnetic list may start one more move.
NS_CC_BEGIN
namespace ui {

namespace {
constexpr float kMagneticTime = 0.2f;
constexpr float kScrollToItemTime = 1.0f;
}  // namespace

ListView::ListView() { setDirection(Direction::VERTICAL); }

ListView::~ListView() { sidewalk::letGoPart(this, _model); }

bool ListView::init() { return ScrollView::init(); }

void ListView::setDirection(Direction direction) {
  // A list runs one way: vertical unless horizontal is asked for.
  if (direction != Direction::HORIZONTAL) direction = Direction::VERTICAL;
  ScrollView::setDirection(direction);
  // A gravity of the other axis has no meaning here and gives way to the centre: TOP becomes
  // CENTER_HORIZONTAL when the list turns vertical, while LEFT would stay.
  if (direction == Direction::VERTICAL && _gravity != Gravity::LEFT && _gravity != Gravity::RIGHT &&
      _gravity != Gravity::CENTER_HORIZONTAL)
    _gravity = Gravity::CENTER_HORIZONTAL;
  if (direction == Direction::HORIZONTAL && _gravity != Gravity::TOP && _gravity != Gravity::BOTTOM &&
      _gravity != Gravity::CENTER_VERTICAL)
    _gravity = Gravity::CENTER_VERTICAL;
  requestDoLayout();
}

// --- items ----------------------------------------------------------------------------------

// The view itself, or a widget that holds it (through child lists, stencils
// or parts), is refused as its item model: the view would keep itself.
void ListView::setItemModel(Widget* model) {
  sidewalk::replacePart<Widget>(
      this, _model, model, "ListView::setItemModel: a list view cannot have itself or a node that holds it as its item model");
}

void ListView::pushBackDefaultItem() {
  if (!_model) return;
  if (Widget* item = _model->clone()) pushBackCustomItem(item);
}

void ListView::insertDefaultItem(ssize_t index) {
  if (!_model || index < 0 || index > static_cast<ssize_t>(_items.size())) return;
  if (Widget* item = _model->clone()) insertCustomItem(item, index);
}

void ListView::pushBackCustomItem(Widget* item) { insertCustomItem(item, static_cast<ssize_t>(_items.size())); }

// An item is a child of the inner container; a widget that has a parent
// (or is this view or holds it) is refused like any child would be.
void ListView::insertCustomItem(Widget* item, ssize_t index) {
  // An index equal to the number of items is valid and appends; a larger or negative one does
  // nothing.
  if (!item || index < 0 || index > static_cast<ssize_t>(_items.size())) return;
  if (item->getParent() || !_innerContainer) return;
  // The container is called directly, because this view's own addChild() would also append the
  // widget to the end of _items. The parent is checked afterwards: a widget the container did not
  // take must not be listed.
  _innerContainer->addChild(item);
  if (item->getParent() != _innerContainer) return;
  _items.insert(index, item);
  // The selection follows its item: with item 2 selected, inserting at 2 or before makes it 3. No
  // selection is -1 and stays so, as index is at least 0.
  if (_curSelectedIndex >= index) ++_curSelectedIndex;
  requestDoLayout();
}

// In an empty list this asks for index -1, which removeItem() turns away.
void ListView::removeLastItem() { removeItem(static_cast<ssize_t>(_items.size()) - 1); }

void ListView::removeItem(ssize_t index) {
  if (index < 0 || index >= static_cast<ssize_t>(_items.size())) return;
  Widget* item = _items.at(index);
  // Held until the end, because the list and the container may own the last references and the
  // item is still used after the erase.
  item->retain();
  _items.erase(index);
  // Removing the selected item clears the selection; removing item 1 while 3 is selected makes it
  // 2, still the same widget.
  if (_curSelectedIndex == index) _curSelectedIndex = -1;
  else if (_curSelectedIndex > index) --_curSelectedIndex;
  if (_innerContainer && item->getParent() == _innerContainer) _innerContainer->removeChild(item, true);
  item->release();
  requestDoLayout();
}

void ListView::removeAllItems() {
  // The copy keeps the items alive and countable after _items is cleared, which happens before the
  // children are removed.
  Vector<Widget*> items = _items.snapshot();
  _items.clear();
  _curSelectedIndex = -1;
  for (Widget* item : items)
    if (_innerContainer && item->getParent() == _innerContainer) _innerContainer->removeChild(item, true);
  requestDoLayout();
}

Widget* ListView::getItem(ssize_t index) const {
  if (index < 0 || index >= static_cast<ssize_t>(_items.size())) return nullptr;
  return _items.at(index);
}

ssize_t ListView::getIndex(Widget* item) const { return item ? _items.getIndex(item) : -1; }

// Children added or removed directly are items too.
void ListView::addChild(Node* child, int localZOrder, int tag) {
  ScrollView::addChild(child, localZOrder, tag);
  // Only a widget that really arrived in the container becomes an item, and contains() keeps an
  // existing item from being listed twice. Other nodes are not placed by the layout.
  if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->getParent() == _innerContainer &&
                                                    !_items.contains(widget)) {
    _items.pushBack(widget);
    requestDoLayout();
  }
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
  ScrollView::addChild(child, localZOrder, name);
  if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->getParent() == _innerContainer &&
                                                    !_items.contains(widget)) {
    _items.pushBack(widget);
    requestDoLayout();
  }
}

void ListView::removeChild(Node* child, bool cleanup) {
  // An item leaves through removeItem(), which keeps the list, the selection and the layout in
  // step.
  if (auto* widget = dynamic_cast<Widget*>(child)) {
    ssize_t index = _items.getIndex(widget);
    if (index >= 0) {
      removeItem(index);
      return;
    }
  }
  ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
  _items.clear();
  _curSelectedIndex = -1;
  ScrollView::removeAllChildrenWithCleanup(cleanup);
  requestDoLayout();
}

// --- arrangement ----------------------------------------------------------------------------

void ListView::setGravity(Gravity gravity) {
  _gravity = gravity;
  requestDoLayout();
}

void ListView::setItemsMargin(float margin) {
  _itemsMargin = margin;
  requestDoLayout();
}

void ListView::onSizeChanged() {
  ScrollView::onSizeChanged();
  requestDoLayout();
}

// The items one after the other from the top (left), `margin` apart, across
// the view by the gravity; the container grows to hold them.
void ListView::doLayout() {
  if (!_innerContainer) return;
  // Held until endCallHold() below, in case something called during the layout releases the view.
  retain();
  // Items taken out of the container by other means are no longer items.
  for (ssize_t i = static_cast<ssize_t>(_items.size()) - 1; i >= 0; --i)
    if (_items.at(i)->getParent() != _innerContainer) {
      // The walk goes from the back, so an erase shifts only indices that were already checked.
      _items.erase(i);
      if (_curSelectedIndex == i) _curSelectedIndex = -1;
      else if (_curSelectedIndex > i) --_curSelectedIndex;
    }
  const bool vertical = _direction != Direction::HORIZONTAL;
  // An infinite or NaN margin would spoil the positions, so it counts as 0.
  const float margin = std::isfinite(_itemsMargin) ? _itemsMargin : 0.0f;
  float length = 0;
  for (Widget* item : _items) length += vertical ? item->getContentSize().height : item->getContentSize().width;
  // There is one gap fewer than items: three items 40 high with a margin of 10 need 120 + 20 =
  // 140.
  if (!_items.empty()) length += margin * static_cast<float>(_items.size() - 1);
  Size inner = vertical ? Size(_contentSize.width, length) : Size(length, _contentSize.height);
  setInnerContainerSize(inner);
  // Positions go by the size the container reports, which need not be the one asked for.
  inner = getInnerContainerSize();
  // y grows upwards, so a vertical list starts at the container's top edge and counts down; a
  // horizontal one starts at 0 and counts up.
  float cursor = vertical ? inner.height : 0;
  Vector<Widget*> items = _items.snapshot();
  for (Widget* item : items) {
    const Size cs = item->getContentSize();
    const Vec2 ap = item->getAnchorPoint();
    Vec2 pos;
    if (vertical) {
      // The cursor is the item's top edge. In a container 140 high, items 40 high with anchor 0.5
      // and margin 10 get y = 120, 70 and 20, while the cursor goes 140, 90, 40.
      pos.y = cursor - (1 - ap.y) * cs.height;
      cursor -= cs.height + margin;
      switch (_gravity) {
        case Gravity::LEFT: pos.x = ap.x * cs.width; break;
        case Gravity::RIGHT: pos.x = inner.width - (1 - ap.x) * cs.width; break;
        // Centred whatever the anchor: an item 60 wide in a container 200 wide gets x = 100 with
        // anchor 0.5 and x = 70 with anchor 0, covering 70 to 130 both times. A gravity of the
        // other axis ends up here too.
        default: pos.x = inner.width / 2 - (0.5f - ap.x) * cs.width; break;
      }
    } else {
      pos.x = cursor + ap.x * cs.width;
      cursor += cs.width + margin;
      switch (_gravity) {
        case Gravity::TOP: pos.y = inner.height - (1 - ap.y) * cs.height; break;
        case Gravity::BOTTOM: pos.y = ap.y * cs.height; break;
        default: pos.y = inner.height / 2 - (0.5f - ap.y) * cs.height; break;
      }
    }
    if (LayoutParameter* param = item->getLayoutParameter()) {
      // The item's own margin only shifts it: left 10 and right 4 move it 6 to the right. It
      // enters neither the length nor the cursor, so the neighbours stay where they are.
      const Margin& m = param->getMargin();
      pos += Vec2(m.left - m.right, m.bottom - m.top);
    }
    item->setPosition(pos);
  }
  // Last: growing the container above asks for another layout.
  _doLayoutDirty = false;
  endCallHold();
}

void ListView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // An item whose size changed marked the container.
  if (_innerContainer && _innerContainer->isLayoutDirty()) {
    // The mark is passed on to the view, since it is the view's doLayout() that puts the items in
    // order.
    _innerContainer->doLayout();
    _doLayoutDirty = true;
  }
  ScrollView::visit(renderer, parentTransform, parentFlags);
}

// --- finding items --------------------------------------------------------------------------

Widget* ListView::getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) const {
  Widget* closest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  // Item boundaries are in the container's coordinates; adding its position gives view
  // coordinates, those of the target. With the container at y = -100, a point at 140 is seen at
  // 40.
  const Vec2 offset = getInnerContainerPosition();
  for (Widget* item : _items) {
    const Size cs = item->getContentSize();
    Vec2 point(item->getLeftBoundary() + itemAnchorPoint.x * cs.width,
               item->getBottomBoundary() + itemAnchorPoint.y * cs.height);
    float distance = (point + offset).distance(targetPosition);
    // The strict comparison lets the earlier item win a tie; an empty list gives null.
    if (distance < best) {
      best = distance;
      closest = item;
    }
  }
  return closest;
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                        const Vec2& itemAnchorPoint) const {
  Vec2 target(positionRatioInView.x * _contentSize.width, positionRatioInView.y * _contentSize.height);
  return getClosestItemToPosition(target, itemAnchorPoint);
}

Widget* ListView::getCenterItemInCurrentView() const {
  return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

// The item's middle is measured against the middle of the view's edge, so an item partly outside
// can win: in a view starting at 0, an item from -30 to 10 (middle -10) beats one from 10 to 50
// (middle 30). The getters for the other edges work the same way, and each gives null in a list of
// the wrong direction.
Widget* ListView::getLeftmostItemInCurrentView() const {
  if (_direction != Direction::HORIZONTAL) return nullptr;
  return getClosestItemToPositionInCurrentView(Vec2(0, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getRightmostItemInCurrentView() const {
  if (_direction != Direction::HORIZONTAL) return nullptr;
  return getClosestItemToPositionInCurrentView(Vec2(1, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getTopmostItemInCurrentView() const {
  if (_direction != Direction::VERTICAL) return nullptr;
  return getClosestItemToPositionInCurrentView(Vec2(0.5f, 1), Vec2(0.5f, 0.5f));
}

Widget* ListView::getBottommostItemInCurrentView() const {
  if (_direction != Direction::VERTICAL) return nullptr;
  return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0), Vec2(0.5f, 0.5f));
}

// --- moving to items ------------------------------------------------------------------------

Vec2 ListView::destinationForItem(Widget* item, const Vec2& ratio, const Vec2& anchor) const {
  // Finds the container position that brings the item's anchor point to the given ratio of the
  // view. In a view 300 high with both at 0.5, an item 50 high with its bottom at 400 has its
  // point at 425, so y = 150 - 425 = -275.
  const Size cs = item->getContentSize();
  Vec2 point(item->getLeftBoundary() + anchor.x * cs.width, item->getBottomBoundary() + anchor.y * cs.height);
  Vec2 destination(ratio.x * _contentSize.width - point.x, ratio.y * _contentSize.height - point.y);
  // Across the list the container keeps its place.
  if (_direction == Direction::VERTICAL) destination.x = getInnerContainerPosition().x;
  if (_direction == Direction::HORIZONTAL) destination.y = getInnerContainerPosition().y;
  return destination;
}

void ListView::jumpToItem(ssize_t index, const Vec2& ratio, const Vec2& anchor) {
  Widget* item = getItem(index);
  if (!item) return;
  // Without the pending layout the item's boundaries could be out of date. A running automatic
  // scroll is then stopped, as it would carry the container away from the new position.
  if (_doLayoutDirty) doLayout();
  stopAutoScroll();
  setInnerContainerPosition(clampToBoundary(destinationForItem(item, ratio, anchor)));
}

void ListView::scrollToItem(ssize_t index, const Vec2& ratio, const Vec2& anchor) {
  scrollToItem(index, ratio, anchor, kScrollToItemTime);
}

void ListView::scrollToItem(ssize_t index, const Vec2& ratio, const Vec2& anchor, float time) {
  Widget* item = getItem(index);
  if (!item) return;
  if (_doLayoutDirty) doLayout();
  startAutoScrollTo(clampToBoundary(destinationForItem(item, ratio, anchor)), time, true);
}

// At rest, a magnetic list moves the item nearest to its magnetic point
// there.
void ListView::onScrollStopped() {
  // _magnetizing is set while the magnetic move is being started below, so a stop reported from
  // within that call does not start another.
  if (_magneticType == MagneticType::NONE || _items.empty() || _magnetizing) return;
  Vec2 ratio(0.5f, 0.5f);
  switch (_magneticType) {
    case MagneticType::LEFT: ratio = Vec2(0, 0.5f); break;
    case MagneticType::RIGHT: ratio = Vec2(1, 0.5f); break;
    case MagneticType::TOP: ratio = Vec2(0.5f, 1); break;
    case MagneticType::BOTTOM: ratio = Vec2(0.5f, 0); break;
    case MagneticType::BOTH_END: {
      // The nearer end of the list.
      Vec2 lo = getMinContainerPosition(), pos = getInnerContainerPosition();
      // lo is the container's lowest position, where the right or top end of the content shows.
      // With lo.x = -200 and pos.x = -150 the quotient is 0.75, so the right end is nearer.
      // Content no longer than the view fails the test for a negative lo, which also prevents a
      // division by zero.
      if (_direction == Direction::HORIZONTAL) ratio = (lo.x < 0 && pos.x / lo.x > 0.5f) ? Vec2(1, 0.5f) : Vec2(0, 0.5f);
      else ratio = (lo.y < 0 && pos.y / lo.y > 0.5f) ? Vec2(0.5f, 1) : Vec2(0.5f, 0);
      break;
    }
    default: break;
  }
  // The same ratio serves for view and item, so edges meet edges: RIGHT brings an item's right
  // edge to the view's right edge.
  Widget* item = getClosestItemToPositionInCurrentView(ratio, ratio);
  if (!item) return;
  Vec2 destination = destinationForItem(item, ratio, ratio);
  if (!_magneticAllowedOutOfBoundary) destination = clampToBoundary(destination);
  // An item already in place ends the matter; otherwise each stop there would start the same move
  // again.
  if (destination.equals(getInnerContainerPosition())) return;
  _magnetizing = true;
  bool bounce = _bounceEnabled;
  _bounceEnabled = true;  // the destination is taken as it is
  startAutoScrollTo(destination, kMagneticTime, true);
  _bounceEnabled = bounce;
  _magnetizing = false;
}

// --- selection ------------------------------------------------------------------------------

void ListView::selectedItemEvent(EventType type) {
  // A copy of the callback is called, so a listener may replace itself while it runs; the view is
  // held for the same time.
  if (auto callback = _listViewEventListener) {
    retain();
    callback(this, type);
    endCallHold();
  }
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
  ScrollView::interceptTouchEvent(event, sender, touch);
  if (!_touchEnabled || event == TouchEventType::MOVED || event == TouchEventType::CANCELED) return;
  // The item that holds the sender.
  Node* node = sender;
  while (node && node->getParent() != _innerContainer) node = node->getParent();
  // Here node is the sender or its ancestor directly under the container, or null when the sender
  // is not inside it; null ends in index -1.
  auto* item = dynamic_cast<Widget*>(node);
  ssize_t index = item ? _items.getIndex(item) : -1;
  if (index < 0) return;
  if (event == TouchEventType::BEGAN) {
    _curSelectedIndex = index;
    selectedItemEvent(EventType::ON_SELECTED_ITEM_START);
  } else if (sender->isHighlighted() || !_dragged) {
    // A release selects if the sender is still highlighted or nothing was dragged. After other
    // drags the index set at BEGAN stays and no end event is sent.
    _curSelectedIndex = index;
    selectedItemEvent(EventType::ON_SELECTED_ITEM_END);
  }
}

// --- cloning --------------------------------------------------------------------------------

void ListView::copySpecialProperties(Widget* model) {
  ScrollView::copySpecialProperties(model);
  auto* list = dynamic_cast<ListView*>(model);
  if (!list) return;
  // The item model is shared with the source, not cloned.
  setItemModel(list->_model);
  setItemsMargin(list->_itemsMargin);
  setGravity(list->_gravity);
  _magneticType = list->_magneticType;
  _magneticAllowedOutOfBoundary = list->_magneticAllowedOutOfBoundary;
  _listViewEventListener = list->_listViewEventListener;
}

void ListView::copyClonedWidgetChildren(Widget* model) {
  auto* list = dynamic_cast<ListView*>(model);
  if (!list) {
    ScrollView::copyClonedWidgetChildren(model);
    return;
  }
  // Going through pushBackCustomItem() makes each copy both a child and an item, in the same
  // order.
  for (Widget* item : list->_items)
    if (Widget* copy = item->clone()) pushBackCustomItem(copy);
}

}  // namespace ui
NS_CC_END
