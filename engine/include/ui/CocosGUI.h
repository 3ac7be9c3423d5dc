#pragma once
// Every class of the widget library.
#include "ui/UIButton.h"
#include "ui/UICheckBox.h"
#include "ui/UIControls.h"
#include "ui/UIHelper.h"
#include "ui/UILayout.h"
#include "ui/UILayoutComponent.h"
#include "ui/UILayoutParameter.h"
#include "ui/UIScale9Sprite.h"
#include "ui/UIScrollView.h"
#include "ui/UIText.h"
#include "ui/UIWidget.h"
