#pragma once
// Point arithmetic (cc.pAdd and kin), cc.glEnableVertexAttribs and the 3D
// helpers of cc.math (matrices, quaternions, oriented boxes and rays).
#include <jsapi.h>

// Defines the functions on `cc` and on `cc.math` (made when missing),
// read-only and permanent. Called by the core manual module.
void jsb_register_math_natives(JSContext* cx, JS::HandleObject cc);
