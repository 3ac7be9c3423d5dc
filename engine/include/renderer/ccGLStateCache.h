#pragma once
// The engine's cache of GL state: which vertex attribute arrays are enabled.
#include <cstdint>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN
namespace GL {

enum {
  VERTEX_ATTRIB_FLAG_NONE = 0,
  VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
  VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
  VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
  VERTEX_ATTRIB_FLAG_NORMAL = 1 << 3,
  VERTEX_ATTRIB_FLAG_BLEND_WEIGHT = 1 << 4,
  VERTEX_ATTRIB_FLAG_BLEND_INDEX = 1 << 5,
  VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
      VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Bit i enables vertex attribute array i and a clear bit disables it; GL is
// told of every change while a context is current.
void enableVertexAttribs(uint32_t flags);
// The flags last enabled.
uint32_t enabledVertexAttribs();

}  // namespace GL
NS_CC_END
