// Snapshots of the skeletal runtime's records (jsb_spine_records.h).
#include "jsb_spine_records.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "js_manual_conversions.h"

using namespace spine;

namespace {

// One property of a snapshot: its name and value, defined in order.
struct Field {
  // Kept as a bare pointer, with no copy made. The makers pass string literals, which outlive the
  // keys built from them.
  const char* name;
  // A plain unrooted value that the collector does not see. A maker must hold strings and objects
  // in rooted variables first, and allocate nothing on the script heap between filling the array
  // and calling snapshot, which roots the values again.
  JS::Value value;
};

// Widening to double is exact, so script sees the float's own rounding: 0.1f arrives as
// 0.10000000149011612.
JS::Value number(float v) { return jsb_make_double(static_cast<double>(v)); }
// Flags and enums also go through here, so script reads a flag such as flipX as a number, not as
// true or false.
JS::Value integer(int v) { return JS::Int32Value(v); }
// The length comes from strlen, so the text ends at its first NUL even when the std::string behind
// it is longer.
JS::Value cString(JSContext* cx, const char* s) {
  return s ? jsb_make_utf8_string(cx, s, static_cast<ptrdiff_t>(std::strlen(s))) : JS::NullValue();
}

// Property keys of the snapshots, made once per runtime: pinned atoms
// (names need no lookup per object). The module's tear-down forgets them.
unsigned gKeysGeneration = 1;

template <size_t N>
struct Keys {
  // Starts at 0 while gKeysGeneration starts at 1, so the first use of a key set finds it stale
  // and fills it.
  unsigned generation = 0;
  // Raw ids that the collector does not trace. This works only because the atoms are pinned, which
  // keeps them alive and in place until the runtime ends.
  jsid ids[N];
};

// Fills the ids from the field names on first use after start or tear-down; later calls return at
// the generation check. ids[i] belongs to fields[i] by position alone, so a maker that reordered
// or skipped fields between calls would store values under the wrong names.
template <size_t N>
bool keysOf(JSContext* cx, Keys<N>& keys, const Field (&fields)[N]) {
  if (keys.generation == gKeysGeneration) return true;
  for (size_t i = 0; i < N; ++i) {
    JSString* atom = JS_AtomizeAndPinString(cx, fields[i].name);
    if (!atom) return false;
    keys.ids[i] = JS::PropertyKey::fromPinnedString(atom);
  }
  // Set only after the whole loop has succeeded. If an atom fails midway, the set stays stale and
  // the next call makes all the ids again.
  keys.generation = gKeysGeneration;
  return true;
}

// A plain object with the fields, or null when anything fails (the nested
// values were made before, and a null among them stands as it is). Each
// maker keeps its own keys (its fields always come in one order).
template <size_t N>
JS::Value snapshot(JSContext* cx, const Field (&fields)[N], Keys<N>& keys) {
  // The values are rooted before anything is allocated: both the new object and the first
  // atomizing of the keys can trigger a collection, which could free or move a string held only in
  // fields.
  JS::RootedValueArray<N> values(cx);
  for (size_t i = 0; i < N; ++i) values[i].set(fields[i].value);
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj || !keysOf(cx, keys, fields)) {
    // Failure is reported as a null value alone. The exception is cleared so that it does not
    // surface later in script that has nothing to do with this snapshot.
    JS_ClearPendingException(cx);
    return JS::NullValue();
  }
  JS::RootedId id(cx);
  for (size_t i = 0; i < N; ++i) {
    id = keys.ids[i];
    // Defining, unlike setting, runs no setter inherited from Object.prototype. The properties
    // cannot be deleted, but without the read-only flag script may still assign to them.
    if (!JS_DefinePropertyById(cx, obj, id, values[i], JSPROP_ENUMERATE | JSPROP_PERMANENT)) {
      JS_ClearPendingException(cx);
      return JS::NullValue();
    }
  }
  return JS::ObjectValue(*obj);
}

}  // namespace

// Only the type number is taken; the timeline's frames are not part of the snapshot.
JS::Value jsb_make_spTimeline(JSContext* cx, const spTimeline* timeline) {
  if (!timeline) return JS::NullValue();
  const Field fields[] = {{"type", integer(timeline->type)}};
  // Sized from the array, so adding a field also enlarges the key set. Being static inside the
  // function, it belongs to this maker alone.
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

JS::Value jsb_make_spAnimation(JSContext* cx, const spAnimation* animation) {
  if (!animation) return JS::NullValue();
  // Only the first timeline: one object, not an array.
  JS::RootedValue timelines(cx, animation->timelines.empty() ? JS::NullValue()
                                                              : jsb_make_spTimeline(cx, animation->timelines.front().get()));
  // Rooted in a variable of its own, not made inside the array below, because creating a string
  // can trigger a collection while the array is unrooted.
  JS::RootedValue name(cx, cString(cx, animation->name.c_str()));
  const Field fields[] = {{"duration", number(animation->duration)},
                          {"timelineCount", integer(animation->timelinesCount())},
                          {"name", name},
                          {"timelines", timelines}};
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

JS::Value jsb_make_spAnimationState(JSContext* cx, const spAnimationState* state) {
  if (!state) return JS::NullValue();
  const Field fields[] = {{"timeScale", number(state->timeScale)}, {"trackCount", integer(state->tracksCount())}};
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

JS::Value jsb_make_spAttachment(JSContext* cx, const spAttachment* attachment) {
  if (!attachment) return JS::NullValue();
  JS::RootedValue name(cx, cString(cx, attachment->name.c_str()));
  const Field fields[] = {{"name", name}, {"type", integer(attachment->type)}};
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

namespace {

// The parent chain of a bone (or bone data) up to the root, nearest first:
// "root" by name, or the first without a parent, ends it.
template <class T, class Name>
std::vector<const T*> chainOf(const T* first, Name name) {
  std::vector<const T*> chain;
  // The name is tested after the push, so the bone called "root" is part of the chain. For hand,
  // arm, root the result is [hand, arm, root], even if root has a parent of its own. A null first
  // gives an empty chain.
  for (const T* at = first; at; at = at->parent) {
    chain.push_back(at);
    if (name(at) == "root") break;
  }
  return chain;
}

// Copies a single level. The parent comes in as a finished snapshot, so the caller has to work
// from the root towards the leaf.
JS::Value boneDataOnly(JSContext* cx, const spBoneData* data, JS::HandleValue parent) {
  JS::RootedValue name(cx, cString(cx, data->name.c_str()));
  const Field fields[] = {{"name", name},
                          {"parent", parent},
                          {"length", number(data->length)},
                          {"x", number(data->x)},
                          {"y", number(data->y)},
                          {"rotation", number(data->rotation)},
                          {"scaleX", number(data->scaleX)},
                          {"scaleY", number(data->scaleY)},
                          {"inheritScale", integer(data->inheritScale)},
                          {"inheritRotation", integer(data->inheritRotation)}};
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

}  // namespace

namespace {

// The snapshots of a bone data's chain, made from the root down (no
// recursion): made[i] stands for chain[i], its parent made[i + 1].
void boneDataChain(JSContext* cx, const std::vector<const spBoneData*>& chain, JS::MutableHandleValueVector made) {
  // If the resize fails, made stays empty, and callers recognise the failure by that length.
  if (!made.resize(chain.size())) {
    JS_ClearPendingException(cx);
    return;
  }
  JS::RootedValue parent(cx);
  // With a chain of 3, i runs 2, 1, 0: made[2] is the root with an undefined parent, made[1] gets
  // made[2] as its parent, and made[0] gets made[1]. A level whose snapshot failed is null, and
  // the level below it then shows a null parent.
  for (size_t i = chain.size(); i-- > 0;) {
    made[i].set(boneDataOnly(cx, chain[i], parent));
    parent = made[i];
  }
}

const std::string& boneDataName(const spBoneData* d) { return d->name; }

}  // namespace

JS::Value jsb_make_spBoneData(JSContext* cx, const spBoneData* data) {
  if (!data) return JS::NullValue();
  // The chain up to the root is copied, each level with its own parent;
  // the root's parent is undefined.
  JS::RootedValueVector made(cx);
  boneDataChain(cx, chainOf(data, boneDataName), &made);
  // The chain has at least one entry here because data is not null, so an empty made can only mean
  // that the resize failed.
  return made.empty() ? JS::NullValue() : made[0].get();
}

namespace {

JS::Value boneOnly(JSContext* cx, const spBone* bone, JS::HandleValue data, JS::HandleValue parent) {
  const Field fields[] = {{"data", data},
                          {"parent", parent},
                          {"x", number(bone->x)},
                          {"y", number(bone->y)},
                          {"rotation", number(bone->rotation)},
                          {"scaleX", number(bone->scaleX)},
                          {"scaleY", number(bone->scaleY)},
                          {"m00", number(bone->m00)},
                          {"m01", number(bone->m01)},
                          {"worldX", number(bone->worldX)},
                          {"m10", number(bone->m10)},
                          {"m11", number(bone->m11)},
                          {"worldY", number(bone->worldY)},
                          {"worldRotation", number(bone->worldRotation)},
                          {"worldScaleX", number(bone->worldScaleX)},
                          {"worldScaleY", number(bone->worldScaleY)}};
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

}  // namespace

JS::Value jsb_make_spBone(JSContext* cx, const spBone* bone) {
  if (!bone) return JS::NullValue();
  // The name is read through b->data, so each bone on the way up must have its data set. The
  // explicit return type keeps it a reference; otherwise each test would copy the string.
  auto chain = chainOf(bone, [](const spBone* b) -> const std::string& { return b->data->name; });
  // Each level's data is the snapshot of its bone data, whose parent is the
  // next level's data: one data chain serves the whole bone chain (a bone's
  // parents are its data's parents, up to the same root).
  std::vector<const spBoneData*> dataChain;
  dataChain.reserve(chain.size());
  for (const spBone* at : chain) dataChain.push_back(at->data);
  JS::RootedValueVector datas(cx);
  // Sharing one chain also shares the objects: in script, bone.data.parent is the same object as
  // bone.parent.data.
  boneDataChain(cx, dataChain, &datas);
  JS::RootedValue made(cx), data(cx);
  for (size_t i = chain.size(); i-- > 0;) {
    // When the data chain could not be made, datas is empty and data stays undefined at all
    // levels, while the bones themselves are still copied.
    if (i < datas.length()) data = datas[i];
    // made is both the parent passed in and the result: boneOnly reads the parent level through
    // the handle before the assignment replaces it. On the first pass it is undefined, the root's
    // parent.
    made = boneOnly(cx, chain[i], data, made);
  }
  return made;
}

JS::Value jsb_make_spEventData(JSContext* cx, const spEventData* data) {
  if (!data) return JS::NullValue();
  JS::RootedValue name(cx, cString(cx, data->name.c_str()));
  JS::RootedValue string(cx, cString(cx, data->stringValue.c_str()));
  const Field fields[] = {{"name", name},
                          {"intValue", integer(data->intValue)},
                          {"floatValue", number(data->floatValue)},
                          {"stringValue", string}};
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

// The event's own int, float and string values stand beside those of its data record, so script
// can compare the two. An event without data gets a null data property.
JS::Value jsb_make_spEvent(JSContext* cx, const spEvent* event) {
  if (!event) return JS::NullValue();
  JS::RootedValue data(cx, jsb_make_spEventData(cx, event->data));
  JS::RootedValue string(cx, cString(cx, event->stringValue.c_str()));
  const Field fields[] = {{"data", data},
                          {"intValue", integer(event->intValue)},
                          {"floatValue", number(event->floatValue)},
                          {"stringValue", string}};
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

// Bones and slots appear as counts only, which keeps the snapshot small however large the skeleton
// is.
JS::Value jsb_make_spSkeleton(JSContext* cx, const spSkeleton* skeleton) {
  if (!skeleton) return JS::NullValue();
  const Field fields[] = {{"x", number(skeleton->x)},
                          {"y", number(skeleton->y)},
                          {"flipX", integer(skeleton->flipX)},
                          {"flipY", integer(skeleton->flipY)},
                          {"time", number(skeleton->time)},
                          {"boneCount", integer(skeleton->bonesCount())},
                          {"slotCount", integer(skeleton->slotsCount())}};
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

JS::Value jsb_make_spSlotData(JSContext* cx, const spSlotData* data) {
  if (!data) return JS::NullValue();
  JS::RootedValue boneData(cx, jsb_make_spBoneData(cx, data->boneData));
  JS::RootedValue name(cx, cString(cx, data->name.c_str()));
  JS::RootedValue attachmentName(cx, cString(cx, data->attachmentName.c_str()));
  const Field fields[] = {{"name", name},
                          {"attachmentName", attachmentName},
                          {"r", number(data->r)},
                          {"g", number(data->g)},
                          {"b", number(data->b)},
                          {"a", number(data->a)},
                          {"blendMode", integer(data->blendMode)},
                          {"boneData", boneData}};
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

JS::Value jsb_make_spSlot(JSContext* cx, const spSlot* slot) {
  if (!slot) return JS::NullValue();
  JS::RootedValue bone(cx, jsb_make_spBone(cx, slot->bone));
  JS::RootedValue attachment(cx, jsb_make_spAttachment(cx, slot->attachment));
  JS::RootedValue data(cx, jsb_make_spSlotData(cx, slot->data));
  const Field fields[] = {{"r", number(slot->r)},
                          {"g", number(slot->g)},
                          {"b", number(slot->b)},
                          {"a", number(slot->a)},
                          {"bone", bone},
                          {"attachment", attachment},
                          {"data", data}};
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

namespace {

// The animation is converted anew for each entry, so two queued entries playing the same animation
// hold separate copies of it.
JS::Value entryOnly(JSContext* cx, const spTrackEntry* entry, JS::HandleValue next, JS::HandleValue previous) {
  JS::RootedValue animation(cx, jsb_make_spAnimation(cx, entry->animation));
  const Field fields[] = {{"delay", number(entry->delay)},
                          {"time", number(entry->time)},
                          {"lastTime", number(entry->lastTime)},
                          {"endTime", number(entry->endTime)},
                          {"timeScale", number(entry->timeScale)},
                          {"mixTime", number(entry->mixTime)},
                          {"mixDuration", number(entry->mixDuration)},
                          {"animation", animation},
                          {"next", next},
                          {"previous", previous}};
  static Keys<sizeof(fields) / sizeof(fields[0])> keys;
  return snapshot(cx, fields, keys);
}

// An entry and the entries queued after it, made from the last one back (a
// queue may be long). An entry met again through next or previous while
// it is being converted is left undefined.
JS::Value trackEntry(JSContext* cx, const spTrackEntry* entry, std::unordered_set<const spTrackEntry*>& seen) {
  std::vector<const spTrackEntry*> queue;
  // Stops at the end of the queue or at an entry already in seen, so a ring of next links ends
  // too. Callers pass a non-null entry that is not in seen, so the queue holds at least one.
  for (const spTrackEntry* at = entry; at && !seen.count(at); at = at->next) {
    seen.insert(at);
    queue.push_back(at);
  }
  // Both start undefined, so the last entry of a queue has an undefined next, not a null one.
  JS::RootedValue made(cx), previous(cx);
  for (size_t i = queue.size(); i-- > 0;) {
    const spTrackEntry* at = queue[i];
    previous.setUndefined();
    // For A followed by B, with B.previous = A: starting at A, both are in seen, so B.previous is
    // left undefined. Starting at B, A is not in seen and is converted by recursion; its next, B,
    // is in seen, so A.next is undefined and the two do not call each other forever.
    if (at->previous && !seen.count(at->previous)) previous = trackEntry(cx, at->previous, seen);
    made = entryOnly(cx, at, made, previous);
  }
  // Takes out just the entries this call added, so seen again holds only what the outer calls are
  // still converting, and an entry can be copied again where another link reaches it.
  for (const spTrackEntry* at : queue) seen.erase(at);
  return made;
}

}  // namespace

JS::Value jsb_make_spTrackEntry(JSContext* cx, const spTrackEntry* entry) {
  if (!entry) return JS::NullValue();
  std::unordered_set<const spTrackEntry*> seen;
  return trackEntry(cx, entry, seen);
}

// Raising the number makes all the static key sets stale at once, without a list of them. The old
// ids are not used again, since keysOf compares generations before snapshot reads them, and the
// next snapshot atomizes its names in the runtime then running.
void jsb_spine_manual_module_tear_down(JSContext*) { ++gKeysGeneration; }
