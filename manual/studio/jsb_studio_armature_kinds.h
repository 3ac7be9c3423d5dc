#pragma once
// Value kinds of the armature classes: number lists (`IntVector`) and the
// string-keyed maps of bones and data records (`BoneDic`, `AnimationDatas`,
// `ArmatureDatas`).
#include <vector>

#include "cocostudio/CCArmature.h"
#include "jsb_generated_support.h"

JSB_KIND(std::vector<int>, jsb_read_int_vector, jsb_make_int_vector);

// A plain object valued with the entries' script objects.
template <class T>
struct JsbArmatureRefMapKind {
  static JS::Value make(JSContext* cx, const cocostudio::RefMap<T*>& v) {
    return jsb_string_map_to_js_object<T>(cx, v);
  }
};

// Records without a script class: one property per name, valued undefined.
struct JsbArmatureDataMapKind {
  static JS::Value make(JSContext* cx, const cocostudio::RefMap<cocostudio::ArmatureData*>& v) {
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    if (!obj) return JS::NullValue();
    JS::RootedValue undefined(cx);
    for (const auto& entry : v)
      if (!entry.first.empty()) jsb_set_string_property(cx, obj, entry.first, undefined);
    return JS::ObjectValue(*obj);
  }
};

typedef JsbArmatureRefMapKind<cocostudio::Bone> JsbArmatureBoneDicKind;
typedef JsbArmatureRefMapKind<cocostudio::AnimationData> JsbArmatureAnimationDatasKind;
