#pragma once
// The base of the widget library's classes: touch handling through the event
// dispatcher, bright/highlight/enabled states, focus, size and position in
// absolute or percent forms, layout parameters and cloning.
#include <functional>
#include <string>

#include "2d/CCProtectedNode.h"
#include "base/ccAutoreleaseIf.h"
#include "math/Vec3.h"

// The factory and clone hook every widget class has.
#define CC_UI_WIDGET_FACTORY(Class)                                   \
 public:                                                              \
  static Class* create() {                                            \
    auto* made = new (std::nothrow) Class();                          \
    return ::cocos2d::autoreleaseIf(made, made && made->init());     \
  }                                                                   \
                                                                      \
 protected:                                                           \
  ::cocos2d::ui::Widget* createCloneInstance() override { return Class::create(); } \
                                                                      \
 public:

NS_CC_BEGIN
class Camera;
class EventListenerTouchOneByOne;
class Touch;
class Event;

namespace ui {

class LayoutParameter;

class Widget : public ProtectedNode {
 public:
  enum class FocusDirection { LEFT, RIGHT, UP, DOWN };
  enum class PositionType { ABSOLUTE, PERCENT };
  enum class SizeType { ABSOLUTE, PERCENT };
  enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
  enum class TextureResType { LOCAL = 0, PLIST = 1 };
  enum class BrightStyle { NONE = -1, NORMAL, HIGHLIGHT };

  using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
  using ccWidgetClickCallback = std::function<void(Ref*)>;
  using ccWidgetEventCallback = std::function<void(Ref*, int)>;

  Widget();
  ~Widget() override;
  static Widget* create();
  bool init() override;

  // States.
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return _enabled; }
  void setBright(bool bright);
  bool isBright() const { return _bright; }
  void setBrightStyle(BrightStyle style);
  BrightStyle getBrightStyle() const { return _brightStyle; }
  bool isHighlighted() const { return _highlight; }
  void setHighlighted(bool highlight);

  // Touches.
  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return _touchEnabled; }
  void setSwallowTouches(bool swallow);
  bool isSwallowTouches() const;
  void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
  bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
  virtual bool hitTest(const Vec2& pt, const Camera* camera, Vec3* p) const;
  bool isClippingParentContainsPoint(const Vec2& pt);
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);
  void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
  virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
  const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
  const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
  const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

  // Listeners: an empty function removes the listener of that kind.
  void addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchEventCallback = callback; }
  void addClickEventListener(const ccWidgetClickCallback& callback) { _clickEventListener = callback; }
  virtual void addCCSEventListener(const ccWidgetEventCallback& callback) { _ccEventCallback = callback; }

  // Focus.
  bool isFocused() const { return _focused; }
  void setFocused(bool focus);
  bool isFocusEnabled() const { return _focusEnabled; }
  void setFocusEnabled(bool enable) { _focusEnabled = enable; }
  virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
  void requestFocus();
  void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
  void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
  static Widget* getCurrentFocusedWidget();
  static void enableDpadNavigation(bool enable);
  static bool isDpadNavigationEnabled();

  // Size and position.
  void setContentSize(const Size& contentSize) override;
  virtual void setSizePercent(const Vec2& percent);
  const Vec2& getSizePercent() { return _sizePercent; }
  void setSizeType(SizeType type) { _sizeType = type; }
  SizeType getSizeType() const { return _sizeType; }
  using ProtectedNode::setPosition;
  void setPosition(const Vec2& pos) override;
  void setPositionPercent(const Vec2& percent);
  const Vec2& getPositionPercent() { return _positionPercent; }
  void setPositionType(PositionType type);
  PositionType getPositionType() const { return _positionType; }
  const Size& getCustomSize() const { return _customSize; }
  virtual const Size& getLayoutSize() { return _contentSize; }
  virtual Size getVirtualRendererSize() const { return _contentSize; }
  virtual Node* getVirtualRenderer() { return this; }
  // Whether the content size follows the widget's image (or text) rather
  // than the size given. Refused (true) while a scale-9 switch is on.
  virtual void ignoreContentAdaptWithSize(bool ignore);
  bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
  void updateSizeAndPosition();
  void updateSizeAndPosition(const Size& parentSize);
  float getLeftBoundary() const;
  float getBottomBoundary() const;
  float getRightBoundary() const;
  float getTopBoundary() const;
  Vec2 getWorldPosition() const;
  void setUnifySizeEnabled(bool enable) { _unifySize = enable; }
  bool isUnifySizeEnabled() const { return _unifySize; }
  void setLayoutComponentEnabled(bool enable) { _usingLayoutComponent = enable; }
  bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }

  // Layout parameter (retained).
  void setLayoutParameter(LayoutParameter* parameter);
  LayoutParameter* getLayoutParameter() const { return _layoutParameter; }

  // Misc.
  // A flip mirrors what the widget draws (its renderers) within its own
  // area; its children, position and scale stay as they are.
  virtual void setFlippedX(bool flippedX) { _flippedX = flippedX; }
  bool isFlippedX() const { return _flippedX; }
  virtual void setFlippedY(bool flippedY) { _flippedY = flippedY; }
  bool isFlippedY() const { return _flippedY; }
  void setActionTag(int tag) { _actionTag = tag; }
  int getActionTag() const { return _actionTag; }
  void setCallbackName(const std::string& name) { _callbackName = name; }
  const std::string& getCallbackName() const { return _callbackName; }
  void setCallbackType(const std::string& type) { _callbackType = type; }
  const std::string& getCallbackType() const { return _callbackType; }

  // A new widget of the same most-derived class with this one's properties
  // and clones of its widget children.
  Widget* clone();

  void onEnter() override;
  void onExit() override;

  // Whether this widget clips its children (layouts with clipping on).
  virtual bool isClippingEnabledForChildren() const { return false; }

 protected:
  // The flips, applied to the transform the renderers are drawn with.
  bool mirrorProtectedTransform(const Mat4& transform, Mat4* mirrored) const override;
  virtual Widget* createCloneInstance();
  virtual void copySpecialProperties(Widget* model) {}
  virtual void copyClonedWidgetChildren(Widget* model);
  void copyProperties(Widget* model);
  virtual void onPressStateChangedToNormal() {}
  virtual void onPressStateChangedToPressed() {}
  virtual void onPressStateChangedToDisabled() {}
  virtual void onSizeChanged();
  virtual void adaptRenderers() {}
  // For the widgets with a scale-9 switch: switched on, the widget keeps the
  // size it is given (its content stops adapting to its image); switched
  // off, it adapts again as it did before, or as it was told while on.
  void setScale9KeepsSize(bool scale9);
  void pushDownEvent();
  void moveEvent();
  virtual void releaseUpEvent();
  virtual void cancelUpEvent();
  Widget* getWidgetParent() const;
  Size parentSize() const;

  bool _enabled = true;
  bool _bright = true;
  bool _touchEnabled = false;
  bool _highlight = false;
  bool _ignoreSize = false;
  bool _scale9KeepsSize = false;
  bool _ignoreSizeWithoutScale9 = false;  // what _ignoreSize returns to when scale-9 goes off
  bool _propagateTouchEvents = true;
  bool _unifySize = false;
  bool _usingLayoutComponent = false;
  bool _flippedX = false;
  bool _flippedY = false;
  bool _focused = false;
  bool _focusEnabled = true;
  bool _swallowTouches = true;
  bool _hitted = false;
  BrightStyle _brightStyle = BrightStyle::NONE;
  SizeType _sizeType = SizeType::ABSOLUTE;
  PositionType _positionType = PositionType::ABSOLUTE;
  Vec2 _sizePercent;
  Vec2 _positionPercent;
  Size _customSize;
  Vec2 _touchBeganPosition, _touchMovePosition, _touchEndPosition;
  int _actionTag = 0;
  std::string _callbackName, _callbackType;
  Held<EventListenerTouchOneByOne> _touchListener{this};
  Held<LayoutParameter> _layoutParameter{this};
  ccWidgetTouchCallback _touchEventCallback;
  ccWidgetClickCallback _clickEventListener;
  ccWidgetEventCallback _ccEventCallback;
  static Widget* _focusedWidget;
};

}  // namespace ui
NS_CC_END
