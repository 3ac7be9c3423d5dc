#pragma once
// Every class of the editor-data runtime.
#include "cocostudio/CCArmature.h"
#include "cocostudio/CCComponents.h"
#include "cocostudio/CCDatas.h"
#include "cocostudio/CCDisplayManager.h"
#include "cocostudio/timeline/CCActionTimeline.h"
#include "cocostudio/timeline/CCBoneNode.h"
#include "cocostudio/timeline/CCFrame.h"
#include "cocostudio/timeline/CCTimeLine.h"
