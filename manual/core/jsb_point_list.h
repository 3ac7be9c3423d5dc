#pragma once
// The `Vec2List` kind: an array of points converted into a vector local to
// the call; the engine gets its contiguous points with a separate count.
// `jsb_point_count_fits` guards the natives that take that count: it must
// lie between 0 and the list's length, so the engine never reads past it.
#include <cstdint>
#include <type_traits>
#include <vector>

#include <js/Array.h>

#include "jsb_generated_support.h"

// Lists longer than a draw node can hold are refused before their elements
// are read (a sparse array may claim 2^32 - 1 of them).
template <>
struct JsbKind<std::vector<cocos2d::Vec2>> {
  static constexpr uint32_t kMaxPoints = 1u << 21;
  static bool read(JSContext* cx, JS::HandleValue v, std::vector<cocos2d::Vec2>* out) {
    out->clear();
    bool isArray = false;
    if (v.isObject() && !JS::IsArrayObject(cx, v, &isArray)) return false;
    if (isArray) {
      JS::RootedObject array(cx, &v.toObject());
      uint32_t length = 0;
      if (!JS::GetArrayLength(cx, array, &length)) return false;
      if (length > kMaxPoints) return false;
    }
    return jsb_read_vec2_vector(cx, v, out);
  }
};

template <class Count, class... Rest>
bool jsb_point_count_fits(const std::vector<cocos2d::Vec2>& points, Count count, const Rest&...) {
  if constexpr (std::is_signed_v<Count>) {
    if (count < 0) return false;
  }
  return static_cast<uint64_t>(count) <= points.size();
}
