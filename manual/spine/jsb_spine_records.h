#pragma once
// Snapshots of the skeletal runtime's records: each maker turns a record
// into a fresh plain object (properties enumerable and permanent, in a
// fixed order) following its links to other records, or gives null for a
// null record or when the object cannot be made. Nothing ties a snapshot to
// its record afterwards.
#include <jsapi.h>

#include "jsb_generated_support.h"
#include "spine/AnimationState.h"
#include "spine/SkeletonData.h"

JS::Value jsb_make_spAnimation(JSContext* cx, const spine::spAnimation* animation);
JS::Value jsb_make_spAnimationState(JSContext* cx, const spine::spAnimationState* state);
JS::Value jsb_make_spAttachment(JSContext* cx, const spine::spAttachment* attachment);
JS::Value jsb_make_spBone(JSContext* cx, const spine::spBone* bone);
JS::Value jsb_make_spBoneData(JSContext* cx, const spine::spBoneData* data);
JS::Value jsb_make_spEvent(JSContext* cx, const spine::spEvent* event);
JS::Value jsb_make_spEventData(JSContext* cx, const spine::spEventData* data);
JS::Value jsb_make_spSkeleton(JSContext* cx, const spine::spSkeleton* skeleton);
JS::Value jsb_make_spSlot(JSContext* cx, const spine::spSlot* slot);
JS::Value jsb_make_spSlotData(JSContext* cx, const spine::spSlotData* data);
JS::Value jsb_make_spTimeline(JSContext* cx, const spine::spTimeline* timeline);
JS::Value jsb_make_spTrackEntry(JSContext* cx, const spine::spTrackEntry* entry);

// Kinds of the generated natives: results by pointer, and the event a
// relay hands to its listener.
struct JsbSpSkeletonKind {
  static bool read(JSContext*, JS::HandleValue, spine::spSkeleton**) { return false; }
  static JS::Value make(JSContext* cx, const spine::spSkeleton* s) { return jsb_make_spSkeleton(cx, s); }
};
struct JsbSpAnimationStateKind {
  static bool read(JSContext*, JS::HandleValue, spine::spAnimationState**) { return false; }
  static JS::Value make(JSContext* cx, const spine::spAnimationState* s) { return jsb_make_spAnimationState(cx, s); }
};
template <>
struct JsbKind<spine::spEvent> {
  static JS::Value make(JSContext* cx, const spine::spEvent& e) { return jsb_make_spEvent(cx, &e); }
};
