#pragma once
// Layout parameters: the record a layout reads to place one widget (its
// margins, and the gravity of the linear layouts or the alignment and names
// of the relative layout).
#include <string>

#include "base/CCRef.h"
#include "base/ccAutoreleaseIf.h"

NS_CC_BEGIN
namespace ui {

// Space kept free around a widget, in points.
class Margin {
 public:
  float left = 0, top = 0, right = 0, bottom = 0;
  Margin() = default;
  Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
  bool equals(const Margin& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
  static const Margin ZERO;
};

class LayoutParameter : public Ref {
 public:
  enum class Type { NONE = 0, LINEAR, RELATIVE };
  static LayoutParameter* create() { return autoreleaseIf(new (std::nothrow) LayoutParameter(), true); }
  Type getLayoutType() const { return _layoutParameterType; }
  void setMargin(const Margin& margin) { _margin = margin; }
  const Margin& getMargin() const { return _margin; }

  // A new parameter of the same class with this one's values.
  LayoutParameter* clone();
  virtual LayoutParameter* createCloneInstance();
  // Takes the model's values (a model of another class gives its margin
  // only; null changes nothing).
  virtual void copyProperties(LayoutParameter* model);

 protected:
  Margin _margin;
  Type _layoutParameterType = Type::NONE;
};

class LinearLayoutParameter : public LayoutParameter {
 public:
  enum class LinearGravity { NONE = 0, LEFT, TOP, RIGHT, BOTTOM, CENTER_VERTICAL, CENTER_HORIZONTAL };
  LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }
  static LinearLayoutParameter* create() { return autoreleaseIf(new (std::nothrow) LinearLayoutParameter(), true); }
  void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
  LinearGravity getGravity() const { return _linearGravity; }
  LayoutParameter* createCloneInstance() override;
  void copyProperties(LayoutParameter* model) override;

 protected:
  LinearGravity _linearGravity = LinearGravity::NONE;
};

class RelativeLayoutParameter : public LayoutParameter {
 public:
  enum class RelativeAlign {
    NONE = 0,
    PARENT_TOP_LEFT,
    PARENT_TOP_CENTER_HORIZONTAL,
    PARENT_TOP_RIGHT,
    PARENT_LEFT_CENTER_VERTICAL,
    CENTER_IN_PARENT,
    PARENT_RIGHT_CENTER_VERTICAL,
    PARENT_LEFT_BOTTOM,
    PARENT_BOTTOM_CENTER_HORIZONTAL,
    PARENT_RIGHT_BOTTOM,
    LOCATION_ABOVE_LEFTALIGN,
    LOCATION_ABOVE_CENTER,
    LOCATION_ABOVE_RIGHTALIGN,
    LOCATION_LEFT_OF_TOPALIGN,
    LOCATION_LEFT_OF_CENTER,
    LOCATION_LEFT_OF_BOTTOMALIGN,
    LOCATION_RIGHT_OF_TOPALIGN,
    LOCATION_RIGHT_OF_CENTER,
    LOCATION_RIGHT_OF_BOTTOMALIGN,
    LOCATION_BELOW_LEFTALIGN,
    LOCATION_BELOW_CENTER,
    LOCATION_BELOW_RIGHTALIGN
  };
  RelativeLayoutParameter() { _layoutParameterType = Type::RELATIVE; }
  static RelativeLayoutParameter* create() { return autoreleaseIf(new (std::nothrow) RelativeLayoutParameter(), true); }
  void setAlign(RelativeAlign align) { _relativeAlign = align; }
  RelativeAlign getAlign() const { return _relativeAlign; }
  // The widget (a sibling with this relative name) this one is placed against.
  void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
  const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
  // This widget's name among its siblings' parameters.
  void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
  const std::string& getRelativeName() const { return _relativeLayoutName; }
  LayoutParameter* createCloneInstance() override;
  void copyProperties(LayoutParameter* model) override;

 protected:
  RelativeAlign _relativeAlign = RelativeAlign::NONE;
  std::string _relativeWidgetName;
  std::string _relativeLayoutName;
};

}  // namespace ui
NS_CC_END
