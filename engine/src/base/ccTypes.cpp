/*
 * Defines the named colours in three forms, and the preset blend functions. Color3B and Color4B
 * count channels from 0 to 255 and Color4F from 0 to 1; the presets with alpha are opaque.
 */
#include "base/ccTypes.h"

NS_CC_BEGIN

const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::MAGENTA(255, 0, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
const Color3B Color3B::GRAY(166, 166, 166);

const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::YELLOW(255, 255, 0, 255);
const Color4B Color4B::GREEN(0, 255, 0, 255);
const Color4B Color4B::BLUE(0, 0, 255, 255);
const Color4B Color4B::RED(255, 0, 0, 255);
const Color4B Color4B::MAGENTA(255, 0, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::ORANGE(255, 127, 0, 255);
const Color4B Color4B::GRAY(166, 166, 166, 255);

const Color4F Color4F::WHITE(1, 1, 1, 1);
const Color4F Color4F::YELLOW(1, 1, 0, 1);
const Color4F Color4F::GREEN(0, 1, 0, 1);
const Color4F Color4F::BLUE(0, 0, 1, 1);
const Color4F Color4F::RED(1, 0, 0, 1);
const Color4F Color4F::MAGENTA(1, 0, 1, 1);
const Color4F Color4F::BLACK(0, 0, 0, 1);
// Close to the byte form but not equal: 127 / 255 is about 0.498.
const Color4F Color4F::ORANGE(1, 0.5f, 0, 1);
const Color4F Color4F::GRAY(0.65f, 0.65f, 0.65f, 1);

// GL_ONE 1, GL_ZERO 0, GL_SRC_ALPHA 0x0302, GL_ONE_MINUS_SRC_ALPHA 0x0303.
const BlendFunc BlendFunc::DISABLE = {1, 0};
// The source is added as it is, so its colour must already be multiplied by its alpha; the next
// preset multiplies by alpha while blending.
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {1, 0x0303};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {0x0302, 0x0303};
// The destination keeps its full weight, so drawing can only brighten it.
const BlendFunc BlendFunc::ADDITIVE = {0x0302, 1};

NS_CC_END
