#pragma once
// Layout parameters: how a layout places a widget.
#include "base/CCRef.h"
#include "base/ccAutoreleaseIf.h"

NS_CC_BEGIN
namespace ui {

class LayoutParameter : public Ref {
 public:
  enum class Type { NONE = 0, LINEAR, RELATIVE };
  static LayoutParameter* create() { return autoreleaseIf(new (std::nothrow) LayoutParameter(), true); }
  Type getLayoutType() const { return _layoutParameterType; }

 protected:
  Type _layoutParameterType = Type::NONE;
};

class LinearLayoutParameter : public LayoutParameter {
 public:
  LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }
  static LinearLayoutParameter* create() { return autoreleaseIf(new (std::nothrow) LinearLayoutParameter(), true); }
};

class RelativeLayoutParameter : public LayoutParameter {
 public:
  RelativeLayoutParameter() { _layoutParameterType = Type::RELATIVE; }
  static RelativeLayoutParameter* create() { return autoreleaseIf(new (std::nothrow) RelativeLayoutParameter(), true); }
};

}  // namespace ui
NS_CC_END
