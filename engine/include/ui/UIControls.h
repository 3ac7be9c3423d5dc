#pragma once
// The remaining widget classes: image views, loading bars, sliders, text
// fields, rich text with its elements and edit boxes.
#include <string>

#include "2d/CCLabel.h"
#include "ui/UIEditBox.h"
#include "ui/UIImageView.h"
#include "ui/UIRichText.h"
#include "ui/UISlider.h"
#include "ui/UITextField.h"
#include "ui/UIWidget.h"
