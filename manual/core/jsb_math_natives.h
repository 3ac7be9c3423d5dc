#pragma once
// Point arithmetic (cc.pAdd and kin), cc.glEnableVertexAttribs and the 3D
// helpers of cc.math (matrices, quaternions, oriented boxes and rays). The
// rows of auto/cocos2dx_manual.bind define them on `cc` and `cc.math`,
// read-only and permanent.
#include <jsapi.h>
