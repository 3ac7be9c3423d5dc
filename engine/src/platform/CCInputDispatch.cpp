/*
 * Turns raw platform input into engine events and sends each through the Director's event
 * dispatcher. Touches are stateful: a begin records the platform id under a small index, moves
 * look it up, and an end or cancel removes it, so a move or end without a recorded begin has no
 * effect. Mouse, key, acceleration and focus input keeps no state here and becomes one event per
 * call. Text bypasses the dispatcher and goes straight to the attached IME delegate.
 */
#include "platform/CCInputDispatch.h"

#include <algorithm>
#include <vector>

#include "2d/CCLabel.h"
#include "base/CCDirector.h"
#include "base/CCEventDispatcher.h"
#include "base/CCTouch.h"
#include "platform/CCGLView.h"

NS_CC_BEGIN

namespace {

// A touch that is down: the platform's id, the engine touch (one reference
// held here) and its index, which is the id scripts see.
struct TouchDown {
  intptr_t platformId;
  Touch* touch;
  int index;
};
std::vector<TouchDown> g_touchesDown;
// Bit i is set while index i belongs to a touch in g_touchesDown; the two must change together.
unsigned g_indicesUsed = 0;

// Takes the lowest free index, or -1 when all are in use. With 0 and 1 down (mask 0b11), lifting 0
// leaves 0b10, so the next touch gets 0 again.
int takeIndex() {
  for (int i = 0; i < EventTouch::MAX_TOUCHES; ++i) {
    if (!(g_indicesUsed & (1u << i))) {
      g_indicesUsed |= 1u << i;
      return i;
    }
  }
  return -1;
}

std::vector<TouchDown>::iterator findTouch(intptr_t platformId) {
  return std::find_if(g_touchesDown.begin(), g_touchesDown.end(),
                      [platformId](const TouchDown& t) { return t.platformId == platformId; });
}

// A view point in design units, origin top left.
Vec2 viewToTouchPoint(float x, float y) {
  GLView* view = Director::getInstance()->getOpenGLView();
  // A missing view or a scale that is not positive counts as 1, which avoids a division by zero.
  // At scale 2, x = 200 becomes 100.
  float scaleX = view && view->getScaleX() > 0 ? view->getScaleX() : 1.0f;
  float scaleY = view && view->getScaleY() > 0 ? view->getScaleY() : 1.0f;
  return Vec2(x / scaleX, y / scaleY);
}

// Events are made on the heap: a script may keep one beyond its handler.
void dispatch(Event* event) {
  if (!event) return;
  Director::getInstance()->getEventDispatcher()->dispatchEvent(event);
  // Gives up the reference that came with new, so callers must not touch the event after dispatch;
  // a handler that keeps it needs its own reference.
  event->release();
}

void dispatchTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches) {
  if (touches.empty()) return;
  auto* event = new EventTouch();
  event->setEventCode(code);
  event->setTouches(touches);
  dispatch(event);
}

// Shared by move, end and cancel. Unknown ids are skipped, and the remaining touches travel in one
// event.
void moveTouches(EventTouch::EventCode code, int num, const intptr_t ids[], const float xs[], const float ys[]) {
  std::vector<Touch*> touches;
  std::vector<Touch*> ending;
  for (int i = 0; i < num; ++i) {
    auto found = findTouch(ids[i]);
    if (found == g_touchesDown.end()) continue;
    Vec2 point = viewToTouchPoint(xs[i], ys[i]);
    found->touch->setTouchInfo(found->index, point.x, point.y);
    touches.push_back(found->touch);
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
      // The index and the record go before handlers run, so during an ENDED or CANCELLED event
      // touchesDown() no longer counts these touches, and a touch begun by a handler may reuse the
      // index.
      g_indicesUsed &= ~(1u << found->index);
      ending.push_back(found->touch);  // keeps the reference until the event is over
      // Erasing invalidates found, so everything needed from it is read above.
      g_touchesDown.erase(found);
    }
  }
  // Handlers run only after the loop, as they may change g_touchesDown.
  dispatchTouches(code, touches);
  for (Touch* touch : ending) touch->release();
}

}  // namespace

void InputDispatch::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
  std::vector<Touch*> touches;
  for (int i = 0; i < num; ++i) {
    // A repeated begin for an id already down is ignored, also within the same batch, since each
    // new touch is recorded before the next id is checked.
    if (findTouch(ids[i]) != g_touchesDown.end()) continue;
    int index = takeIndex();
    // With no index free the touch is never recorded, so its later moves and end are dropped too.
    if (index < 0) continue;
    auto* touch = new Touch();
    Vec2 point = viewToTouchPoint(xs[i], ys[i]);
    touch->setTouchInfo(index, point.x, point.y);
    g_touchesDown.push_back(TouchDown{ids[i], touch, index});
    touches.push_back(touch);
  }
  dispatchTouches(EventTouch::EventCode::BEGAN, touches);
}

void InputDispatch::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
  moveTouches(EventTouch::EventCode::MOVED, num, ids, xs, ys);
}

void InputDispatch::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
  moveTouches(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void InputDispatch::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
  moveTouches(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

void InputDispatch::cancelAllTouches() {
  // The ids are copied first because the cancel erases from g_touchesDown. With nothing down, no
  // event is sent.
  std::vector<intptr_t> ids;
  std::vector<float> xs, ys;
  GLView* view = Director::getInstance()->getOpenGLView();
  for (const TouchDown& t : g_touchesDown) {
    ids.push_back(t.platformId);
    Vec2 p = t.touch->getLocationInView();
    // Stored points are in design units, while the cancel path divides by the scale again: at
    // scale 2, 100 goes out as 200 and comes back as 100.
    xs.push_back(p.x * (view ? view->getScaleX() : 1.0f));
    ys.push_back(p.y * (view ? view->getScaleY() : 1.0f));
  }
  handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
}

int InputDispatch::touchesDown() { return static_cast<int>(g_touchesDown.size()); }

Vec2 InputDispatch::viewToGL(float viewX, float viewY) {
  GLView* view = Director::getInstance()->getOpenGLView();
  if (!view) return Director::getInstance()->convertToGL(Vec2(viewX, viewY));
  float scaleX = view->getScaleX() > 0 ? view->getScaleX() : 1.0f;
  float scaleY = view->getScaleY() > 0 ? view->getScaleY() : 1.0f;
  // Flips y before scaling, because the frame height is in view units, to put the origin at the
  // bottom left. With height 640, scale 2 and viewY 140, y is (640 - 140) / 2 = 250.
  return Vec2(viewX / scaleX, (view->getFrameSize().height - viewY) / scaleY);
}

void InputDispatch::handleMouseButton(bool pressed, int button, float viewX, float viewY) {
  auto* event = new EventMouse(pressed ? EventMouse::MouseEventType::MOUSE_DOWN : EventMouse::MouseEventType::MOUSE_UP);
  Vec2 point = viewToGL(viewX, viewY);
  event->setCursorPosition(point.x, point.y);
  event->setMouseButton(button);
  dispatch(event);
}

void InputDispatch::handleMouseMove(int button, float viewX, float viewY) {
  auto* event = new EventMouse(EventMouse::MouseEventType::MOUSE_MOVE);
  Vec2 point = viewToGL(viewX, viewY);
  event->setCursorPosition(point.x, point.y);
  event->setMouseButton(button);
  dispatch(event);
}

void InputDispatch::handleMouseScroll(float scrollX, float scrollY, float viewX, float viewY) {
  auto* event = new EventMouse(EventMouse::MouseEventType::MOUSE_SCROLL);
  Vec2 point = viewToGL(viewX, viewY);
  event->setCursorPosition(point.x, point.y);
  event->setScrollData(scrollX, scrollY);
  dispatch(event);
}

void InputDispatch::handleKey(EventKeyboard::KeyCode keyCode, bool pressed) {
  dispatch(new EventKeyboard(keyCode, pressed));
}

namespace {
// The attached delegate, kept alive while it works when it is a Ref.
template <class Step>
void withAttachedDelegate(Step step) {
  IMEDelegate* delegate = IMEDelegate::attachedDelegate();
  if (!delegate) return;
  // Null when the delegate is not a Ref; it is then called without a reference being held.
  Ref* ref = dynamic_cast<Ref*>(delegate);
  if (ref) ref->retain();
  step(delegate);
  if (ref) ref->release();
}
}  // namespace

void InputDispatch::handleCharacter(unsigned int codePoint) {
  // Control characters and what is no Unicode scalar value are not text.
  if (codePoint < 0x20 || codePoint == 0x7f || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
    return;
  std::string utf8;
  if (codePoint < 0x80) {
    utf8 += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    // Two bytes, the upper bits first: 0xe9 gives 0xc3 0xa9.
    utf8 += static_cast<char>(0xc0 | (codePoint >> 6));
    utf8 += static_cast<char>(0x80 | (codePoint & 0x3f));
  } else if (codePoint < 0x10000) {
    // Three bytes: 0x20ac gives 0xe2 0x82 0xac.
    utf8 += static_cast<char>(0xe0 | (codePoint >> 12));
    utf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
    utf8 += static_cast<char>(0x80 | (codePoint & 0x3f));
  } else {
    // Four bytes: 0x1f600 gives 0xf0 0x9f 0x98 0x80.
    utf8 += static_cast<char>(0xf0 | (codePoint >> 18));
    utf8 += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3f));
    utf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
    utf8 += static_cast<char>(0x80 | (codePoint & 0x3f));
  }
  handleText(utf8);
}

void InputDispatch::handleText(const std::string& utf8) {
  if (utf8.empty()) return;
  withAttachedDelegate([&](IMEDelegate* delegate) { delegate->insertText(utf8.c_str(), utf8.size()); });
}

void InputDispatch::handleDeleteBackward() {
  withAttachedDelegate([](IMEDelegate* delegate) { delegate->deleteBackward(); });
}

void InputDispatch::handleAcceleration(const Acceleration& acceleration) {
  dispatch(new EventAcceleration(acceleration));
}

void InputDispatch::handleFocusChange(ui::Widget* losing, ui::Widget* gaining) {
  dispatch(new EventFocus(losing, gaining));
}

NS_CC_END
