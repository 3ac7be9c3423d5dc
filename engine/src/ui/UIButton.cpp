// Button (declared in ui/UIButton.h).
#include "ui/UIButton.h"

NS_CC_BEGIN
namespace ui {

// Buttons take touches from the start, also when made by `new` from a script.
Button::Button() { setTouchEnabled(true); }

}  // namespace ui
NS_CC_END
