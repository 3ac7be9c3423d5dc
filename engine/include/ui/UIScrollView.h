#pragma once
// Scroll, list and page views and the scroll bar.
#include "ui/UILayout.h"

NS_CC_BEGIN
namespace ui {

class ScrollView : public Layout {
  CC_UI_WIDGET_FACTORY(ScrollView)
  enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
  enum class EventType {
    SCROLL_TO_TOP, SCROLL_TO_BOTTOM, SCROLL_TO_LEFT, SCROLL_TO_RIGHT, SCROLLING,
    BOUNCE_TOP, BOUNCE_BOTTOM, BOUNCE_LEFT, BOUNCE_RIGHT, CONTAINER_MOVED,
    SCROLLING_BEGAN, SCROLLING_ENDED, AUTOSCROLL_ENDED
  };
  using ccScrollViewCallback = std::function<void(Ref*, EventType)>;
  virtual void addEventListener(const ccScrollViewCallback& callback) { _eventCallback = callback; }
  bool hasScrollViewListener() const { return static_cast<bool>(_eventCallback); }

 protected:
  ccScrollViewCallback _eventCallback;
};

class ListView : public ScrollView {
  CC_UI_WIDGET_FACTORY(ListView)
  enum class EventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
  using ccListViewCallback = std::function<void(Ref*, EventType)>;
  using ScrollView::addEventListener;
  void addEventListener(const ccListViewCallback& callback) { _listViewEventListener = callback; }
  bool hasListViewListener() const { return static_cast<bool>(_listViewEventListener); }

 protected:
  ccListViewCallback _listViewEventListener;
};

class PageView : public ListView {
  CC_UI_WIDGET_FACTORY(PageView)
  enum class EventType { TURNING };
  using ccPageViewCallback = std::function<void(Ref*, EventType)>;
  using ListView::addEventListener;
  void addEventListener(const ccPageViewCallback& callback) { _eventCallback = callback; }
  bool hasPageViewListener() const { return static_cast<bool>(_eventCallback); }

 protected:
  ccPageViewCallback _eventCallback;
};

class ScrollViewBar : public ProtectedNode {
 public:
  ScrollViewBar(ScrollView* parent, ScrollView::Direction direction) : _parentScroll(parent), _direction(direction) {}
  static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction) {
    auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
    return autoreleaseIf(bar, bar && bar->init());
  }
  ScrollView::Direction getDirection() const { return _direction; }

 private:
  ScrollView* _parentScroll;
  ScrollView::Direction _direction;
};

}  // namespace ui
NS_CC_END
