// Helper functions of the widget library (declared in ui/UIHelper.h).
#include "ui/UIHelper.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "2d/CCNode.h"
#include "base/CCDirector.h"
#include "platform/CCGLView.h"
#include "ui/UILayoutComponent.h"
#include "ui/UIWidget.h"

// Provides stateless helpers for finding widgets, cutting UTF-8 text, clamping cap insets and
// measuring nodes on screen, plus a layout refresh. The refresh is governed by one process-wide
// switch, which turns doLayout into a no-op while off.
NS_CC_BEGIN
namespace ui {

namespace {
bool s_layoutSystemActive = true;

// Depth first, parent before children, so the first match in that order wins. Only Widget children
// are entered: a widget below a plain Node is not found.
Widget* seek(Widget* root, const std::function<bool(Widget*)>& match) {
  if (!root) return nullptr;
  if (match(root)) return root;
  for (Node* child : root->getChildren())
    if (auto* widget = dynamic_cast<Widget*>(child))
      if (Widget* found = seek(widget, match)) return found;
  return nullptr;
}

// Bytes of the UTF-8 sequence that starts with `lead`, 0 when it cannot
// start one.
size_t sequenceLength(unsigned char lead) {
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 would pass the
  // last Unicode code point.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}
}  // namespace

Widget* Helper::seekWidgetByTag(Widget* root, int tag) {
  return seek(root, [tag](Widget* w) { return w->getTag() == tag; });
}

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name) {
  return seek(root, [&name](Widget* w) { return w->getName() == name; });
}

Widget* Helper::seekActionWidgetByActionTag(Widget* root, int tag) {
  return seek(root, [tag](Widget* w) { return w->getActionTag() == tag; });
}

std::string Helper::getSubStringOfUTF8String(const std::string& text, std::string::size_type start,
                                             std::string::size_type length) {
  std::vector<size_t> starts;  // byte offset of each character
  // The whole text is checked before cutting, so a malformed sequence anywhere gives an empty
  // result. For "aéb" the starts are 0, 1 and 3; start 1 with length 1 returns bytes 1 and 2.
  for (size_t i = 0; i < text.size();) {
    size_t n = sequenceLength(static_cast<unsigned char>(text[i]));
    if (n == 0 || i + n > text.size()) return std::string();
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::string();
    starts.push_back(i);
    i += n;
  }
  if (start >= starts.size()) return std::string();
  // Comparing with the characters left, instead of adding first, keeps a huge length such as npos
  // from overflowing.
  size_t end = length >= starts.size() - start ? starts.size() : start + length;
  size_t from = starts[start];
  size_t to = end < starts.size() ? starts[end] : text.size();
  return text.substr(from, to - from);
}

void Helper::doLayout(Node* node) {
  if (!node || !s_layoutSystemActive) return;
  // Works on a copy of the list, so a refresh that changes the children does not upset the loop.
  Vector<Node*> children = node->getChildren();
  for (Node* child : children)
    if (auto* component = dynamic_cast<LayoutComponent*>(child->getComponent("__ui_layout")))
      component->refreshLayout();
}

void Helper::changeLayoutSystemActiveState(bool active) { s_layoutSystemActive = active; }
bool Helper::isLayoutSystemActive() { return s_layoutSystemActive; }

// The origin is clamped first, then the size to what remains: insets (80, 10, 40, 60) on a 100 by
// 50 texture become (80, 10, 20, 40).
Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize) {
  float texW = std::max(0.0f, textureSize.width), texH = std::max(0.0f, textureSize.height);
  float x = std::clamp(capInsets.origin.x, 0.0f, texW);
  float y = std::clamp(capInsets.origin.y, 0.0f, texH);
  float w = std::clamp(capInsets.size.width, 0.0f, texW - x);
  float h = std::clamp(capInsets.size.height, 0.0f, texH - y);
  return Rect(x, y, w, h);
}

Rect Helper::convertBoundingBoxToScreen(Node* node) {
  if (!node) return Rect();
  const Size& size = node->getContentSize();
  // All four corners are needed, because under rotation any of them can be the outermost.
  Vec2 a = node->convertToWorldSpace(Vec2::ZERO), b = node->convertToWorldSpace(Vec2(size.width, size.height));
  Vec2 c = node->convertToWorldSpace(Vec2(size.width, 0)), d = node->convertToWorldSpace(Vec2(0, size.height));
  float minX = std::min({a.x, b.x, c.x, d.x}), maxX = std::max({a.x, b.x, c.x, d.x});
  float minY = std::min({a.y, b.y, c.y, d.y}), maxY = std::max({a.y, b.y, c.y, d.y});
  // Without a view the result stays in unscaled world units.
  float sx = 1, sy = 1;
  if (GLView* view = Director::getInstance()->getOpenGLView()) {
    sx = view->getScaleX();
    sy = view->getScaleY();
  }
  return Rect(minX * sx, minY * sy, (maxX - minX) * sx, (maxY - minY) * sy);
}

}  // namespace ui
NS_CC_END
