// Widget (declared in ui/UIWidget.h): states, touches, focus, size and
// position forms, cloning.
#include "ui/UIWidget.h"

#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "base/CCEventListener.h"
#include "base/CCTouch.h"
#include "base/ccAutoreleaseIf.h"
#include "ui/UILayout.h"
#include "ui/UILayoutParameter.h"

// Gives widgets their common behaviour: pressed and disabled looks, touch handling, focus, sizes
// and positions that are absolute or relative to the parent, and cloning. A touch arrives through
// the listener made in setTouchEnabled; the highlight it sets follows the finger and decides at
// the end between a click and a cancel. A size change stores the wish in _customSize, applies it
// or the content's size, and then runs down through the child widgets. Subclasses join in through
// hooks such as onPressStateChangedToNormal, adaptRenderers and copySpecialProperties.
NS_CC_BEGIN
namespace ui {

// At most one widget is recorded here. The pointer holds no reference, so the destructor has to
// clear it.
Widget* Widget::_focusedWidget = nullptr;
static bool s_dpadNavigation = false;

// A widget's colour and opacity reach its renderers and its children, also
// for a widget made by a script's `new` (no init).
Widget::Widget() {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  _cascadeColorEnabled = true;
  _cascadeOpacityEnabled = true;
}

Widget::~Widget() {
  if (_focusedWidget == this) _focusedWidget = nullptr;
  // Removes the touch listener, whose callbacks capture this and must not outlive the widget.
  setTouchEnabled(false);
  _layoutParameter.reset();
}

Widget* Widget::create() {
  auto* widget = new (std::nothrow) Widget();
  return autoreleaseIf(widget, widget && widget->init());
}

bool Widget::init() {
  if (!ProtectedNode::init()) return false;
  // Runs the hook for the normal look on a finished object, so a subclass's version is reached; a
  // call from the constructor would stop at this class.
  setBright(true);
  return true;
}

// --- states -----------------------------------------------------------------------------

void Widget::setEnabled(bool enabled) {
  _enabled = enabled;
  setBright(enabled);
}

void Widget::setBright(bool bright) {
  _bright = bright;
  if (_bright) {
    // Resetting to NONE makes setBrightStyle act even if the style was NORMAL before the widget
    // was disabled; otherwise its early return would leave the disabled look.
    _brightStyle = BrightStyle::NONE;
    setBrightStyle(BrightStyle::NORMAL);
  } else {
    onPressStateChangedToDisabled();
  }
}

void Widget::setBrightStyle(BrightStyle style) {
  if (_brightStyle == style) return;
  _brightStyle = style;
  if (style == BrightStyle::NORMAL) onPressStateChangedToNormal();
  else if (style == BrightStyle::HIGHLIGHT) onPressStateChangedToPressed();
}

void Widget::setHighlighted(bool highlight) {
  if (highlight == _highlight) return;
  _highlight = highlight;
  // The flag is tracked even while the widget is not bright, but the look then stays the disabled
  // one.
  if (_bright) setBrightStyle(highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
  else onPressStateChangedToDisabled();
}

// --- touches ----------------------------------------------------------------------------

void Widget::setTouchEnabled(bool enabled) {
  // The early return keeps it at one listener: enabling twice does not register a second.
  if (enabled == _touchEnabled) return;
  _touchEnabled = enabled;
  if (enabled) {
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(_swallowTouches);
    // The callbacks go through the member functions, so an override such as
    // TextField::onTouchBegan takes part.
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    // Scene graph priority offers touches to widgets drawn on top before those beneath them.
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
  } else if (_touchListener) {
    if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
    _touchListener.reset();
  }
}

void Widget::setSwallowTouches(bool swallow) {
  _swallowTouches = swallow;
  if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return _swallowTouches; }

// The bounds are inclusive: a 100 x 50 widget takes both (0, 0) and (100, 50) in its own space.
// The local point is written to p on a miss too, and p may be null.
bool Widget::hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const {
  Vec2 local = convertToNodeSpace(pt);
  if (p) *p = Vec3(local.x, local.y, 0);
  return local.x >= 0 && local.y >= 0 && local.x <= _contentSize.width && local.y <= _contentSize.height;
}

// Checks the whole chain of ancestors, since a child can stick out of a clipping widget several
// levels up. Nodes that are not widgets are passed over.
bool Widget::isClippingParentContainsPoint(const Vec2& pt) {
  for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
    auto* widget = dynamic_cast<Widget*>(ancestor);
    if (widget && widget->isClippingEnabledForChildren() && !widget->hitTest(pt, nullptr, nullptr)) return false;
  }
  return true;
}

bool Widget::onTouchBegan(Touch* touch, Event* event) {
  // Cleared before the early returns, because TextField reads _hitted after this call even when
  // the touch was refused.
  _hitted = false;
  if (!isVisible() || !_enabled) return false;
  // One hidden or disabled ancestor shuts off the whole subtree, though the widget's own flags
  // remain unchanged.
  for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
    if (!ancestor->isVisible()) return false;
    auto* widget = dynamic_cast<Widget*>(ancestor);
    if (widget && !widget->isEnabled()) return false;
  }
  _touchBeganPosition = touch->getLocation();
  _hitted = hitTest(_touchBeganPosition, nullptr, nullptr) && isClippingParentContainsPoint(_touchBeganPosition);
  if (!_hitted) return false;
  // The pressed look comes first, then the parents hear of the touch, then this widget's own
  // listeners.
  setHighlighted(true);
  if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
  pushDownEvent();
  // Claiming the touch is what brings its later moved, ended and cancelled events to this widget.
  return true;
}

void Widget::onTouchMoved(Touch* touch, Event* event) {
  _touchMovePosition = touch->getLocation();
  // Dragging out of the widget drops the highlight and dragging back in restores it, so the
  // highlight always tells whether the last known point was a hit.
  setHighlighted(hitTest(_touchMovePosition, nullptr, nullptr) && isClippingParentContainsPoint(_touchMovePosition));
  if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::MOVED, this, touch);
  moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event* event) {
  _touchEndPosition = touch->getLocation();
  if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::ENDED, this, touch);
  // Saved before setHighlighted(false) wipes it. The end position is not tested again: the state
  // left by the last move decides between release and cancel.
  bool highlight = _highlight;
  setHighlighted(false);
  if (highlight) releaseUpEvent();
  else cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event* event) {
  setHighlighted(false);
  cancelUpEvent();
}

Widget* Widget::getWidgetParent() const { return dynamic_cast<Widget*>(_parent); }

// Starts the event's way up; a parent that is not a Widget ends it here.
void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
  if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(event, sender, touch);
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
  // Each level passes the event on only if its own _propagateTouchEvents is on, so one widget with
  // it off shields all those above.
  if (Widget* parent = getWidgetParent(); parent && _propagateTouchEvents)
    parent->interceptTouchEvent(event, sender, touch);
}

// Listeners are copied before the call: a listener may replace itself.
void Widget::pushDownEvent() {
  // The first listener may remove the widget and drop its last reference; the hold keeps it valid
  // for the second call.
  retain();
  if (auto touchCallback = _touchEventCallback) touchCallback(this, TouchEventType::BEGAN);
  if (auto ccsCallback = _ccEventCallback) ccsCallback(this, static_cast<int>(TouchEventType::BEGAN));
  endCallHold();
}

void Widget::moveEvent() {
  retain();
  if (auto touchCallback = _touchEventCallback) touchCallback(this, TouchEventType::MOVED);
  if (auto ccsCallback = _ccEventCallback) ccsCallback(this, static_cast<int>(TouchEventType::MOVED));
  endCallHold();
}

void Widget::releaseUpEvent() {
  retain();
  if (auto touchCallback = _touchEventCallback) touchCallback(this, TouchEventType::ENDED);
  // The click listener is called only here, after the touch listener has heard ENDED; a cancelled
  // touch does not reach it.
  if (auto clickCallback = _clickEventListener) clickCallback(this);
  if (auto ccsCallback = _ccEventCallback) ccsCallback(this, static_cast<int>(TouchEventType::ENDED));
  endCallHold();
}

void Widget::cancelUpEvent() {
  retain();
  if (auto touchCallback = _touchEventCallback) touchCallback(this, TouchEventType::CANCELED);
  if (auto ccsCallback = _ccEventCallback) ccsCallback(this, static_cast<int>(TouchEventType::CANCELED));
  endCallHold();
}

// --- focus ------------------------------------------------------------------------------

void Widget::setFocused(bool focus) {
  _focused = focus;
  // Handles only this widget's flag and the shared pointer. Taking the flag from the former holder
  // is left to onFocusChange. Losing focus clears the pointer only if it is this widget's, so
  // another holder is not disturbed.
  if (focus) _focusedWidget = this;
  else if (_focusedWidget == this) _focusedWidget = nullptr;
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
  // The base version ignores the direction: an unfocused widget offers itself, a focused one hands
  // back the current widget, or itself if there is none.
  if (!_focused) return this;
  return current ? current : this;
}

void Widget::requestFocus() {
  if (_focusedWidget == this) return;
  dispatchFocusEvent(_focusedWidget, this);
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus) {
  // The caller's idea of who loses focus may be out of date, so a widget without the flag is
  // replaced by the recorded holder. If that is also the one to get focus, nothing happens. A null
  // widgetGetFocus just takes focus away.
  if (widgetLoseFocus && !widgetLoseFocus->isFocused()) widgetLoseFocus = _focusedWidget;
  if (widgetGetFocus != widgetLoseFocus) onFocusChange(widgetLoseFocus, widgetGetFocus);
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus) {
  if (widgetLostFocus) widgetLostFocus->setFocused(false);
  if (widgetGetFocus) widgetGetFocus->setFocused(true);
}

Widget* Widget::getCurrentFocusedWidget() { return _focusedWidget; }
void Widget::enableDpadNavigation(bool enable) { s_dpadNavigation = enable; }
bool Widget::isDpadNavigationEnabled() { return s_dpadNavigation; }

// --- size and position ------------------------------------------------------------------

Size Widget::parentSize() const { return _parent ? _parent->getContentSize() : Size(); }

// A parent without extent gives 0 instead of a division by zero; 50 in 200 gives 0.25.
static float widgetRatio(float value, float whole) { return whole > 0 ? value / whole : 0.0f; }

void Widget::setContentSize(const Size& contentSize) {
  // The requested size is kept even while the content's size is applied, so that switching
  // _ignoreSize off can bring it back.
  _customSize = contentSize;
  if (_ignoreSize) ProtectedNode::setContentSize(getVirtualRendererSize());
  else ProtectedNode::setContentSize(contentSize);
  // Under ABSOLUTE the size leads and the fraction follows: 100 x 50 in a 400 x 200 parent records
  // (0.25, 0.25). Under PERCENT the fraction leads and must not be overwritten here.
  if (_parent && _sizeType == SizeType::ABSOLUTE) {
    Size whole = parentSize();
    _sizePercent = Vec2(widgetRatio(_customSize.width, whole.width), widgetRatio(_customSize.height, whole.height));
  }
  onSizeChanged();
}

// The parent layout is asked to arrange again, the own renderers adapt, then child widgets are
// measured against the new size. A child with a PERCENT size comes back through this method and
// carries the change further down; an ABSOLUTE one only refreshes its fraction.
void Widget::onSizeChanged() {
  if (auto* layout = dynamic_cast<Layout*>(_parent)) layout->requestDoLayout();
  adaptRenderers();
  for (Node* child : _children)
    if (auto* widget = dynamic_cast<Widget*>(child)) widget->updateSizeAndPosition(_contentSize);
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
  // While scale9 fixes the size, a request to follow the content is refused. A request not to
  // follow it is remembered, so it still holds once scale9 is switched off.
  if (_scale9KeepsSize) {
    if (ignore) return;
    _ignoreSizeWithoutScale9 = false;
  }
  // With _unifySize the flag is left alone and the stored size is just applied again.
  if (_unifySize) {
    setContentSize(_customSize);
    return;
  }
  if (_ignoreSize == ignore) return;
  _ignoreSize = ignore;
  setContentSize(_customSize);
}

void Widget::setScale9KeepsSize(bool scale9) {
  if (_scale9KeepsSize == scale9) return;
  if (scale9) {
    _ignoreSizeWithoutScale9 = _ignoreSize;
    // Called before _scale9KeepsSize is set; afterwards the call would overwrite the _ignoreSize
    // value just saved with false.
    Widget::ignoreContentAdaptWithSize(false);
    _scale9KeepsSize = true;
  } else {
    // Cleared first, or restoring a saved true would be refused by the check in
    // ignoreContentAdaptWithSize.
    _scale9KeepsSize = false;
    Widget::ignoreContentAdaptWithSize(_ignoreSizeWithoutScale9);
  }
}

void Widget::setSizePercent(const Vec2& percent) {
  _sizePercent = percent;
  // Without a parent the fraction is only stored; onEnter applies it later.
  if (!_parent || _sizeType != SizeType::PERCENT) return;
  Size whole = parentSize();
  // A fraction of (0.5, 0.25) in a 400 x 200 parent gives 200 x 50.
  Size size(whole.width * percent.x, whole.height * percent.y);
  SizeType keep = _sizeType;
  setContentSize(size);
  _sizeType = keep;
  _sizePercent = percent;
}

void Widget::setPosition(const Vec2& pos) {
  ProtectedNode::setPosition(pos);
  // Keeps the fraction in step with an absolute position, ready for a later switch to PERCENT.
  if (_parent && _positionType == PositionType::ABSOLUTE) {
    Size whole = parentSize();
    _positionPercent = Vec2(widgetRatio(pos.x, whole.width), widgetRatio(pos.y, whole.height));
  }
}

void Widget::setPositionPercent(const Vec2& percent) {
  _positionPercent = percent;
  if (_parent && _positionType == PositionType::PERCENT) {
    Size whole = parentSize();
    ProtectedNode::setPosition(Vec2(whole.width * percent.x, whole.height * percent.y));
  }
}

void Widget::setPositionType(PositionType type) {
  _positionType = type;
  // Applies the stored fraction at once. A widget set to x 100 in a parent 400 wide has 0.25
  // recorded and so stays at 100.
  if (type == PositionType::PERCENT) setPositionPercent(_positionPercent);
}

void Widget::updateSizeAndPosition() { updateSizeAndPosition(parentSize()); }

// Refits the widget to a parent size; size and position each go by their own type. If the parent
// grows from 400 to 600 wide, a child with size fraction 0.5 goes from 200 to 300, while an
// absolute 200 stays and its fraction drops to a third.
void Widget::updateSizeAndPosition(const Size& whole) {
  if (_sizeType == SizeType::PERCENT) {
    Size size(whole.width * _sizePercent.x, whole.height * _sizePercent.y);
    _customSize = size;
    // Set directly and not through setContentSize, so onSizeChanged has to be called here for the
    // renderers and children to follow.
    ProtectedNode::setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
    onSizeChanged();
  } else {
    _sizePercent = Vec2(widgetRatio(_customSize.width, whole.width), widgetRatio(_customSize.height, whole.height));
  }
  if (_positionType == PositionType::PERCENT) {
    ProtectedNode::setPosition(Vec2(whole.width * _positionPercent.x, whole.height * _positionPercent.y));
  } else {
    const Vec2& pos = getPosition();
    _positionPercent = Vec2(widgetRatio(pos.x, whole.width), widgetRatio(pos.y, whole.height));
  }
}

// Edges are in the parent's space and include scale but not rotation: x 100, anchor 0.5, width 40
// and scale 2 give left 60 and right 140.
float Widget::getLeftBoundary() const { return getPosition().x - getAnchorPoint().x * _contentSize.width * getScaleX(); }
float Widget::getBottomBoundary() const { return getPosition().y - getAnchorPoint().y * _contentSize.height * getScaleY(); }
float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width * getScaleX(); }
float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height * getScaleY(); }
Vec2 Widget::getWorldPosition() const { return convertToWorldSpace(getAnchorPointInPoints()); }

void Widget::setLayoutParameter(LayoutParameter* parameter) {
  _layoutParameter = parameter;
  if (auto* layout = dynamic_cast<Layout*>(_parent)) layout->requestDoLayout();
}

void Widget::onEnter() {
  // Fractions set before there was a parent, or while its size differed, take effect here.
  if (_parent) updateSizeAndPosition();
  ProtectedNode::onEnter();
}

void Widget::onExit() {
  // A widget that leaves during a touch would otherwise come back still looking pressed.
  if (_touchListener && _highlight) setHighlighted(false);
  ProtectedNode::onExit();
}

// --- flips ------------------------------------------------------------------------------

// Mirrored about the middle of the widget's area.
bool Widget::mirrorProtectedTransform(const Mat4& transform, Mat4* mirrored) const {
  // False means there is nothing to mirror, and then the output matrix is left unwritten.
  if (!_flippedX && !_flippedY) return false;
  Mat4 mirror;
  // A scale of -1 flips about the left edge, and the shift by the width brings the result back
  // into the area: at width 100, x 30 lands on -30 + 100 = 70.
  mirror.m[0] = _flippedX ? -1.0f : 1.0f;
  mirror.m[5] = _flippedY ? -1.0f : 1.0f;
  mirror.m[12] = _flippedX ? _contentSize.width : 0.0f;
  mirror.m[13] = _flippedY ? _contentSize.height : 0.0f;
  // The mirror is the right-hand factor, so it acts in the widget's own space before the given
  // transform.
  Mat4::multiply(transform, mirror, mirrored);
  return true;
}

// --- cloning ----------------------------------------------------------------------------

Widget* Widget::createCloneInstance() { return Widget::create(); }

Widget* Widget::clone() {
  Widget* cloned = createCloneInstance();
  if (!cloned) return nullptr;
  // The children come last, so they are added to a widget that already has its size and flags.
  cloned->copyProperties(this);
  cloned->copyClonedWidgetChildren(this);
  return cloned;
}

void Widget::copyClonedWidgetChildren(Widget* model) {
  // Children that are not widgets are left out of the copy, as is one whose own clone fails.
  for (Node* child : model->getChildren())
    if (auto* widget = dynamic_cast<Widget*>(child))
      if (Widget* copy = widget->clone()) addChild(copy);
}

void Widget::copyProperties(Widget* model) {
  setEnabled(model->isEnabled());
  setVisible(model->isVisible());
  // Needed after setEnabled, which also sets brightness: an enabled model may have been dimmed
  // separately.
  setBright(model->isBright());
  setTouchEnabled(model->isTouchEnabled());
  setSwallowTouches(model->isSwallowTouches());
  _propagateTouchEvents = model->_propagateTouchEvents;
  setLocalZOrder(model->getLocalZOrder());
  setTag(model->getTag());
  setName(model->getName());
  setActionTag(model->getActionTag());
  // Written straight to the fields, because the setters would resize or move the widget while only
  // part of the values are in. setContentSize and setPosition below then apply them together.
  _ignoreSize = model->_ignoreSize;
  _scale9KeepsSize = model->_scale9KeepsSize;
  _ignoreSizeWithoutScale9 = model->_ignoreSizeWithoutScale9;
  _sizeType = model->_sizeType;
  // A fresh clone has no parent, so the size and position calls below leave the copied fractions
  // as they are.
  _sizePercent = model->_sizePercent;
  _positionType = model->_positionType;
  _positionPercent = model->_positionPercent;
  _unifySize = model->_unifySize;
  _usingLayoutComponent = model->_usingLayoutComponent;
  _callbackName = model->_callbackName;
  _callbackType = model->_callbackType;
  _focusEnabled = model->_focusEnabled;
  _flippedX = model->_flippedX;
  _flippedY = model->_flippedY;
  setContentSize(model->_customSize);
  setPosition(model->getPosition());
  setAnchorPoint(model->getAnchorPoint());
  setScaleX(model->getScaleX());
  setScaleY(model->getScaleY());
  setRotation(model->getRotation());
  setColor(model->getColor());
  setOpacity(model->getOpacity());
  _touchEventCallback = model->_touchEventCallback;
  _clickEventListener = model->_clickEventListener;
  _ccEventCallback = model->_ccEventCallback;
  if (model->_layoutParameter) {
    // The parameter is cloned, so changing one widget's layout does not alter the other's.
    if (LayoutParameter* parameter = model->_layoutParameter->clone()) setLayoutParameter(parameter);
  }
  // Runs last because subclasses build on the values above; Text, for one, tests _ignoreSize here.
  copySpecialProperties(model);
}

}  // namespace ui
NS_CC_END
