#pragma once
// Static helpers of the widget library: searches of widget trees, UTF-8
// substrings, layout of a node's children, rectangles.
#include <string>

#include "math/CCGeometry.h"
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN
class Node;

namespace ui {

class Widget;

class Helper {
 public:
  Helper() = delete;

  // The first widget of the tree (root included, depth first) with the tag,
  // name or action tag; null when none or for a null root.
  static Widget* seekWidgetByTag(Widget* root, int tag);
  static Widget* seekWidgetByName(Widget* root, const std::string& name);
  static Widget* seekActionWidgetByActionTag(Widget* root, int tag);

  // `length` characters of UTF-8 text from character `start`; empty when the
  // text is not valid UTF-8 or `start` is past its end.
  static std::string getSubStringOfUTF8String(const std::string& text, std::string::size_type start,
                                              std::string::size_type length);

  // Refreshes the layout components of the node's children (when the layout
  // system is active).
  static void doLayout(Node* node);
  static void changeLayoutSystemActiveState(bool active);
  static bool isLayoutSystemActive();

  // Cap insets cut down to fit inside a texture of `textureSize`.
  static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);
  // The node's bounding box in window points (world space through the
  // view's scale); empty for null.
  static Rect convertBoundingBoxToScreen(Node* node);
};

}  // namespace ui
NS_CC_END
