#pragma once
// Pieces of the widget module's hand-written start-up.
#include <jsapi.h>

// "setDelegate" on ccui.EditBox's prototype (jsb_ui_edit_box.cpp).
void jsb_ui_define_edit_box_rows(JSContext* cx);
