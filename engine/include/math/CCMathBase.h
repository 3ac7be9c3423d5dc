#pragma once
// Shared helpers of the engine's math types.
#include <cmath>

#include "platform/CCPlatformMacros.h"

#define MATH_TOLERANCE 2e-37f
#define MATH_EPSILON 0.000001f
#define MATH_FLOAT_SMALL 1.0e-37f
#define MATH_DEG_TO_RAD(x) ((x)*0.0174532925f)
#define MATH_RAD_TO_DEG(x) ((x)*57.29577951f)

#define NS_CC_MATH_BEGIN NS_CC_BEGIN
#define NS_CC_MATH_END NS_CC_END
