// Layout parameters (declared in ui/UILayoutParameter.h): cloning.
#include "ui/UILayoutParameter.h"

// Cloning runs in two steps that the linear and relative classes define again for themselves:
// createCloneInstance() makes an empty parameter of the right class, and copyProperties() then
// fills it from the source.
NS_CC_BEGIN
namespace ui {

const Margin Margin::ZERO = Margin();

LayoutParameter* LayoutParameter::clone() {
  LayoutParameter* copy = createCloneInstance();
  if (copy) copy->copyProperties(this);
  return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return LayoutParameter::create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) {
  if (model) _margin = model->_margin;
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return LinearLayoutParameter::create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
  LayoutParameter::copyProperties(model);
  // A null model, or one of another class, fails the cast: the gravity then stays as it was, and
  // from another class only the margin is taken.
  if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) _linearGravity = linear->_linearGravity;
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return RelativeLayoutParameter::create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
  LayoutParameter::copyProperties(model);
  if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
    _relativeAlign = relative->_relativeAlign;
    _relativeWidgetName = relative->_relativeWidgetName;
    _relativeLayoutName = relative->_relativeLayoutName;
  }
}

}  // namespace ui
NS_CC_END
