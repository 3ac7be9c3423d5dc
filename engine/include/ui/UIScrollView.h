#pragma once
// Scroll views (an inner container moved inside the view by touch drags,
// inertia, bounce and timed scrolls), their scroll bars, list views (an
// ordered list of item widgets) and page views (a list paged one view at a
// time, with an indicator).
#include "ui/UILayout.h"

NS_CC_BEGIN
namespace ui {

class ScrollViewBar;

class ScrollView : public Layout {
  CC_UI_WIDGET_FACTORY(ScrollView)
  enum class Direction { NONE = 0, VERTICAL, HORIZONTAL, BOTH };
  enum class EventType {
    SCROLL_TO_TOP, SCROLL_TO_BOTTOM, SCROLL_TO_LEFT, SCROLL_TO_RIGHT, SCROLLING,
    BOUNCE_TOP, BOUNCE_BOTTOM, BOUNCE_LEFT, BOUNCE_RIGHT, CONTAINER_MOVED,
    SCROLLING_BEGAN, SCROLLING_ENDED, AUTOSCROLL_ENDED
  };
  using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

  ScrollView();
  ~ScrollView() override;
  bool init() override;

  virtual void setDirection(Direction direction);
  Direction getDirection() const { return _direction; }
  Layout* getInnerContainer() const { return _innerContainer; }
  // Never smaller than the view; the container's top stays where it was.
  void setInnerContainerSize(const Size& size);
  const Size& getInnerContainerSize() const;
  void setInnerContainerPosition(const Vec2& position);
  const Vec2& getInnerContainerPosition() const;

  // Timed scrolls (attenuated: fast first, slowing down to the end).
  void scrollToTop(float time, bool attenuated);
  void scrollToBottom(float time, bool attenuated);
  void scrollToLeft(float time, bool attenuated);
  void scrollToRight(float time, bool attenuated);
  void scrollToTopLeft(float time, bool attenuated);
  void scrollToTopRight(float time, bool attenuated);
  void scrollToBottomLeft(float time, bool attenuated);
  void scrollToBottomRight(float time, bool attenuated);
  // Percent 0 is the left (top) edge, 100 the right (bottom) one.
  void scrollToPercentHorizontal(float percent, float time, bool attenuated);
  void scrollToPercentVertical(float percent, float time, bool attenuated);
  void scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated);
  void jumpToTop();
  void jumpToBottom();
  void jumpToLeft();
  void jumpToRight();
  void jumpToTopLeft();
  void jumpToTopRight();
  void jumpToBottomLeft();
  void jumpToBottomRight();
  void jumpToPercentHorizontal(float percent);
  void jumpToPercentVertical(float percent);
  void jumpToPercentBothDirection(const Vec2& percent);
  void stopAutoScroll();
  bool isAutoScrolling() const { return _autoScrolling; }
  bool isScrolling() const { return _scrolling; }

  void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
  bool isBounceEnabled() const { return _bounceEnabled; }
  void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
  bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
  // A drag that rests longer than this (seconds) before it ends gets no inertia.
  void setTouchTotalTimeThreshold(float seconds) { _touchTotalTimeThreshold = seconds; }
  float getTouchTotalTimeThreshold() const { return _touchTotalTimeThreshold; }

  // Scroll bars.
  void setScrollBarEnabled(bool enabled);
  bool isScrollBarEnabled() const { return _scrollBarEnabled; }
  void setScrollBarPositionFromCorner(const Vec2& position);
  void setScrollBarPositionFromCornerForVertical(const Vec2& position);
  Vec2 getScrollBarPositionFromCornerForVertical() const { return _verticalCorner; }
  void setScrollBarPositionFromCornerForHorizontal(const Vec2& position);
  Vec2 getScrollBarPositionFromCornerForHorizontal() const { return _horizontalCorner; }
  void setScrollBarWidth(float width);
  float getScrollBarWidth() const { return _barWidth; }
  void setScrollBarColor(const Color3B& color);
  const Color3B& getScrollBarColor() const { return _barColor; }
  void setScrollBarOpacity(GLubyte opacity);
  GLubyte getScrollBarOpacity() const { return _barOpacity; }
  void setScrollBarAutoHideEnabled(bool enabled);
  bool isScrollBarAutoHideEnabled() const { return _barAutoHide; }
  void setScrollBarAutoHideTime(float seconds);
  float getScrollBarAutoHideTime() const { return _barAutoHideTime; }
  ScrollViewBar* getVerticalScrollBar() const { return _verticalBar; }
  ScrollViewBar* getHorizontalScrollBar() const { return _horizontalBar; }

  virtual void addEventListener(const ccScrollViewCallback& callback) { _eventCallback = callback; }
  bool hasScrollViewListener() const { return static_cast<bool>(_eventCallback); }

  // The children of a scroll view live in its inner container.
  using Layout::addChild;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void setLayoutType(Type type) override;
  Type getLayoutType() const override;
  void doLayout() override;

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
  void update(float dt) override;
  void onEnter() override;
  void onExit() override;

  // Lowest corner the container may take: (view - inner) on each axis.
  Vec2 getMinContainerPosition() const;

 protected:
  void onSizeChanged() override;
  void copySpecialProperties(Widget* model) override;
  void copyClonedWidgetChildren(Widget* model) override;
  Vector<Node*>& getLayoutElements() override;
  Size getLayoutContentSize() const override;

  virtual void handlePressLogic(Touch* touch);
  virtual void handleMoveLogic(Touch* touch);
  virtual void handleReleaseLogic(Touch* touch);
  // Called when scrolling has come to rest (no press, no automatic scroll).
  virtual void onScrollStopped() {}
  virtual void onAutoScrollFinished() {}

  // Moves the container by `delta` (a drag: damped beyond the edges when
  // bouncing, stopped at them otherwise) and reports.
  void moveInnerContainer(const Vec2& delta, bool fromDrag);
  void setContainerPosition(const Vec2& position);
  Vec2 clampToBoundary(const Vec2& position) const;
  Vec2 outOfBoundary(const Vec2& position) const;
  bool isOutOfBoundary() const;
  void startAutoScroll(const Vec2& delta, float time, bool attenuated, int kind);
  void startAutoScrollTo(const Vec2& destination, float time, bool attenuated);
  bool startBounceBackIfNeeded();
  void startInertiaScroll(const Vec2& velocity);
  void finishScrolling();
  Vec2 constrained(const Vec2& delta) const;
  void dispatchEvent(EventType type);
  void updateScrollBars(const Vec2& outOfBoundaryAmount);
  void makeScrollBars();

  Held<Layout> _innerContainer{this, "innerContainer"};  // a protected child too
  Direction _direction = Direction::VERTICAL;
  bool _bounceEnabled = false;
  bool _inertiaScrollEnabled = true;
  float _touchTotalTimeThreshold = 0.5f;
  bool _pressed = false;
  bool _scrolling = false;
  bool _dragged = false;  // the current press moved the container
  float _clock = 0;       // seconds of frames seen by this view
  float _lastMoveTime = 0;
  std::vector<std::pair<Vec2, float>> _moves;  // recent drag steps (displacement, time)
  Vec2 _pressPoint;

  // Automatic scroll.
  enum AutoKind { kAutoPlain = 0, kAutoInertia, kAutoBounce };
  bool _autoScrolling = false;
  int _autoKind = kAutoPlain;
  Vec2 _autoStart, _autoDelta;
  float _autoTime = 0, _autoElapsed = 0;
  bool _autoAttenuated = false;

  // Scroll bars.
  bool _scrollBarEnabled = true;
  Held<ScrollViewBar> _verticalBar{this, "verticalBar"};    // a protected child too, or null
  Held<ScrollViewBar> _horizontalBar{this, "horizontalBar"};  // a protected child too, or null
  Vec2 _verticalCorner = Vec2(20, 20);
  Vec2 _horizontalCorner = Vec2(20, 20);
  float _barWidth = 4;
  Color3B _barColor = Color3B(52, 65, 87);
  GLubyte _barOpacity = 102;
  bool _barAutoHide = true;
  float _barAutoHideTime = 0.2f;

  ccScrollViewCallback _eventCallback;
};

// The bar of one direction of a scroll view: its length shows how much of
// the content is in view, its place how far the content is scrolled.
class ScrollViewBar : public ProtectedNode {
 public:
  // The parent is retained by bars that scripts make; a scroll view's own
  // bars do not hold it (it holds them).
  ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);
  static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);
  bool init() override;

  ScrollView::Direction getDirection() const { return _direction; }
  void setPositionFromCorner(const Vec2& position);
  Vec2 getPositionFromCorner() const { return _marginFromCorner; }
  void setWidth(float width);
  float getWidth() const { return _width; }
  void setAutoHideEnabled(bool enabled);
  bool isAutoHideEnabled() const { return _autoHideEnabled; }
  void setAutoHideTime(float seconds) { _autoHideTime = seconds; }
  float getAutoHideTime() const { return _autoHideTime; }
  // The opacity the bar shows with (auto hiding fades it to 0).
  void setOpacity(GLubyte opacity) override;
  GLubyte getBarOpacity() const { return _barOpacity; }
  // Shows the bar and places it for the parent's scroll position;
  // `outOfBoundary` (how far the container is beyond its edges) shortens it.
  void onScrolled(const Vec2& outOfBoundary);
  void update(float dt) override;
  void onEnter() override;
  void onExit() override;

 protected:
  ~ScrollViewBar() override;

 private:
  friend class ScrollView;
  ScrollView* _parentScroll;  // null once the view is gone
  // The view, for a bar made on its own; a bar the view makes keeps none
  // (the view keeps it).
  Held<ScrollView> _parentHold{this, "parentHold"};
  ScrollView::Direction _direction;
  Vec2 _marginFromCorner = Vec2(20, 20);
  float _width = 4;
  bool _autoHideEnabled = true;
  float _autoHideTime = 0.2f;
  float _autoHideRemaining = 0;
  GLubyte _barOpacity = 102;
};

class ListView : public ScrollView {
  CC_UI_WIDGET_FACTORY(ListView)
  enum class Gravity { LEFT = 0, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
  enum class MagneticType { NONE = 0, CENTER, BOTH_END, LEFT, RIGHT, TOP, BOTTOM };
  enum class EventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
  using ccListViewCallback = std::function<void(Ref*, EventType)>;

  ListView();
  ~ListView() override;
  bool init() override;

  // The model that default items copy (retained; null for none).
  void setItemModel(Widget* model);
  Widget* getItemModel() const { return _model; }
  void pushBackDefaultItem();
  void insertDefaultItem(ssize_t index);
  void pushBackCustomItem(Widget* item);
  void insertCustomItem(Widget* item, ssize_t index);
  void removeLastItem();
  void removeItem(ssize_t index);
  void removeAllItems();
  // Null for an index outside the list.
  Widget* getItem(ssize_t index) const;
  Vector<Widget*> getItems() const { return _items.snapshot(); }
  // -1 for a widget that is not an item.
  ssize_t getIndex(Widget* item) const;

  void setGravity(Gravity gravity);
  void setItemsMargin(float margin);
  float getItemsMargin() const { return _itemsMargin; }
  void setMagneticType(MagneticType type) { _magneticType = type; }
  MagneticType getMagneticType() const { return _magneticType; }
  void setMagneticAllowedOutOfBoundary(bool allowed) { _magneticAllowedOutOfBoundary = allowed; }
  bool getMagneticAllowedOutOfBoundary() const { return _magneticAllowedOutOfBoundary; }

  Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) const;
  Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) const;
  Widget* getCenterItemInCurrentView() const;
  Widget* getLeftmostItemInCurrentView() const;
  Widget* getRightmostItemInCurrentView() const;
  Widget* getTopmostItemInCurrentView() const;
  Widget* getBottommostItemInCurrentView() const;
  ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }

  // The container placed so that the item's anchor point is at that ratio
  // of the view (an index outside the list is ignored).
  void jumpToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
  void scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
  void scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint, float time);

  using ScrollView::addEventListener;
  void addEventListener(const ccListViewCallback& callback) { _listViewEventListener = callback; }
  bool hasListViewListener() const { return static_cast<bool>(_listViewEventListener); }

  void setDirection(Direction direction) override;
  using ScrollView::addChild;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void doLayout() override;
  void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  using ScrollView::visit;

 protected:
  void onSizeChanged() override;
  void copySpecialProperties(Widget* model) override;
  void copyClonedWidgetChildren(Widget* model) override;
  void onScrollStopped() override;
  Vec2 destinationForItem(Widget* item, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) const;
  void selectedItemEvent(EventType type);

  Held<Widget> _model{this, "model"};
  HeldVector<Widget> _items{this, "items"};
  Gravity _gravity = Gravity::CENTER_VERTICAL;
  float _itemsMargin = 0;
  MagneticType _magneticType = MagneticType::NONE;
  bool _magneticAllowedOutOfBoundary = true;
  ssize_t _curSelectedIndex = -1;
  bool _magnetizing = false;
  ccListViewCallback _listViewEventListener;
};

class PageView : public ListView {
  CC_UI_WIDGET_FACTORY(PageView)
  enum class EventType { TURNING };
  using ccPageViewCallback = std::function<void(Ref*, EventType)>;

  PageView();
  ~PageView() override;
  bool init() override;

  void addPage(Widget* page) { pushBackCustomItem(page); }
  void insertPage(Widget* page, int index) { insertCustomItem(page, index); }
  void removePage(Widget* page);
  void removePageAtIndex(ssize_t index) { removeItem(index); }
  void removeAllPages() { removeAllItems(); }
  // -1 without pages.
  ssize_t getCurrentPageIndex() const { return _currentPageIndex; }
  // Shows that page at once (an index outside the pages is ignored).
  void setCurrentPageIndex(ssize_t index);
  // Scrolls to that page (an index outside the pages is ignored).
  void scrollToPage(ssize_t index);
  void scrollToItem(ssize_t index) { scrollToPage(index); }
  using ListView::scrollToItem;

  void setIndicatorEnabled(bool enabled);
  bool getIndicatorEnabled() const { return _indicator != nullptr; }
  void setIndicatorPositionAsAnchorPoint(const Vec2& anchor);
  const Vec2& getIndicatorPositionAsAnchorPoint() const { return _indicatorAnchor; }
  void setIndicatorPosition(const Vec2& position);
  const Vec2& getIndicatorPosition() const { return _indicatorPosition; }
  void setIndicatorSpaceBetweenIndexNodes(float space);
  float getIndicatorSpaceBetweenIndexNodes() const { return _indicatorSpace; }
  void setIndicatorSelectedIndexColor(const Color3B& color);
  const Color3B& getIndicatorSelectedIndexColor() const { return _indicatorSelectedColor; }
  // The indicator's index nodes (one per page), or null when it is off.
  ProtectedNode* getIndicator() const { return _indicator; }

  using ListView::addEventListener;
  void addEventListener(const ccPageViewCallback& callback) { _pageViewEventCallback = callback; }
  bool hasPageViewListener() const { return static_cast<bool>(_pageViewEventCallback); }

  void doLayout() override;

 protected:
  void onSizeChanged() override;
  void copySpecialProperties(Widget* model) override;
  void handleReleaseLogic(Touch* touch) override;
  void onScrollStopped() override;
  void onAutoScrollFinished() override;
  void refreshIndicator();
  void pageTurned();

  ssize_t _currentPageIndex = -1;
  bool _turning = false;
  Held<ProtectedNode> _indicator{this, "indicator"};  // a protected child too, or null
  Vec2 _indicatorAnchor = Vec2(0.5f, 0.1f);
  Vec2 _indicatorPosition;
  float _indicatorSpace = 23;
  Color3B _indicatorSelectedColor = Color3B(100, 100, 255);
  ccPageViewCallback _pageViewEventCallback;
};

}  // namespace ui
NS_CC_END
