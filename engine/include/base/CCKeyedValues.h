#pragma once
// Shared pieces of the editor formats (action lists, builder documents):
// numbers read from JSON, key-frame sampling and the node properties that
// key frames drive.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/ccJson.h"

#include "2d/CCNode.h"

NS_CC_BEGIN

namespace keyed {

enum Property { kPosition, kScale, kRotation, kOpacity, kColor, kVisible };

// An array of exactly `count` numbers into out; false otherwise.
inline bool readNumbers(const cocos2d::json::Value& v, size_t count, float* out) {
  if (!v.IsArray() || v.Size() != count) return false;
  for (rapidjson::SizeType i = 0; i < count; ++i) {
    if (!v[i].IsNumber()) return false;
    out[i] = static_cast<float>(v[i].GetDouble());
  }
  return true;
}

// A colour or opacity channel: rounded and clamped to 0..255 (NaN: 0).
inline GLubyte toByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<GLubyte>(std::lround(v));
}

// The value at `time` of `count` keys in time order (time(i), values(i) of
// three numbers, flag(i)): the last key at or before `time` moved linearly
// toward the next one; the first key before it and the last one after it
// hold. Flags (and everything when `discrete`) take the last key's value.
template <class Time, class Values, class Flag>
void sample(size_t count, float time, bool discrete, Time timeOf, Values valuesOf, Flag flagOf, float* out,
            bool* flag) {
  size_t next = 0;
  while (next < count && timeOf(next) <= time) ++next;
  size_t held = next == 0 ? 0 : next - 1;
  *flag = flagOf(held);
  const float* a = valuesOf(held);
  if (next == 0 || next == count || discrete) {
    std::copy(a, a + 3, out);
    return;
  }
  const float* b = valuesOf(next);
  float t0 = timeOf(held), t1 = timeOf(next);
  float k = t1 > t0 ? (time - t0) / (t1 - t0) : 1.0f;
  for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * k;
}

// Sets one property of a node from three numbers (or the flag).
inline void apply(Node* node, int property, const float* v, bool flag) {
  switch (property) {
    case kPosition: node->setPosition(v[0], v[1]); break;
    case kScale:
      node->setScaleX(v[0]);
      node->setScaleY(v[1]);
      break;
    case kRotation: node->setRotation(v[0]); break;
    case kOpacity: node->setOpacity(toByte(v[0])); break;
    case kColor: node->setColor(Color3B(toByte(v[0]), toByte(v[1]), toByte(v[2]))); break;
    case kVisible: node->setVisible(flag); break;
    default: break;
  }
}

}  // namespace keyed

NS_CC_END
