#pragma once
// All of the engine's math types.
#include "math/CCAffineTransform.h"
#include "math/CCGeometry.h"
#include "math/CCRay.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
