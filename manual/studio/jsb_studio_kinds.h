#pragma once
// Value kinds of the studio module: the animation range record, string maps
// (skin groups) and bone maps by name (kind words `AnimationInfo`,
// `StringMap`, `BoneMap`).
#include <map>
#include <string>

#include "cocostudio/timeline/CCBoneNode.h"
#include "jsb_generated_support.h"

JSB_KIND(cocostudio::timeline::AnimationInfo, jsb_read_animation_info, jsb_make_animation_info);

// A map of strings: an object's string-valued properties; null and
// undefined give an empty map.
typedef std::map<std::string, std::string> JsbStudioStringMap;
struct JsbStudioStringMapKind {
  static bool read(JSContext* cx, JS::HandleValue v, JsbStudioStringMap* out) { return jsb_read_string_map(cx, v, out); }
  static JS::Value make(JSContext* cx, const JsbStudioStringMap& v) { return jsb_make_string_map(cx, v); }
};

// Bones by name: a plain object valued with the bones' script objects.
typedef std::map<std::string, cocostudio::timeline::BoneNode*> JsbStudioBoneMap;
struct JsbStudioBoneMapKind {
  static JS::Value make(JSContext* cx, const JsbStudioBoneMap& v) {
    return jsb_string_map_to_js_object<cocostudio::timeline::BoneNode>(cx, v);
  }
};
