#pragma once
// The extension library: scroll and table views, controls, asset updates.
#include "extensions/GUI/CCControl.h"
#include "extensions/GUI/CCControlButton.h"
#include "extensions/GUI/CCControlValueControls.h"
#include "extensions/GUI/CCScrollView.h"
#include "extensions/GUI/CCTableView.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
