// Posing skeletons: setup pose, world transforms, skins and attachments,
// and applying an animation's timelines.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "spine/SkeletonData.h"

namespace spine {

namespace {
constexpr float kDegRad = 3.14159265358979323846f / 180.0f;
}

void spRegionAttachment::updateOffset() {
  float localX2 = width / 2, localY2 = height / 2;
  float localX = -localX2 * scaleX, localY = -localY2 * scaleY;
  localX2 *= scaleX;
  localY2 *= scaleY;
  float c = std::cos(rotation * kDegRad), s = std::sin(rotation * kDegRad);
  // Corners run from (low x, low y) through (low x, high y) and (high x, high y) to (high x, low
  // y), already scaled. Each is then rotated and moved: with size 4 by 2, rotation 90, x 10 and y
  // 0, corner (-2, -1) lands at (11, -2).
  const float corners[4][2] = {{localX, localY}, {localX, localY2}, {localX2, localY2}, {localX2, localY}};
  for (int i = 0; i < 4; ++i) {
    offset[i * 2] = corners[i][0] * c - corners[i][1] * s + x;
    offset[i * 2 + 1] = corners[i][0] * s + corners[i][1] * c + y;
  }
}

spAttachment* spSkin::find(int slotIndex, const std::string& name) const {
  auto it = attachments.find({slotIndex, name});
  return it == attachments.end() ? nullptr : it->second.get();
}

// --- bones -------------------------------------------------------------------------------

void spBone::setToSetupPose() {
  // Only local values are reset; the world ones stay as they were until updateWorldTransform runs.
  x = data->x;
  y = data->y;
  rotation = data->rotation;
  scaleX = data->scaleX;
  scaleY = data->scaleY;
}

void spBone::updateWorldTransform() {
  if (parent) {
    // The parent must already be updated this pass. Its full matrix places the bone even when
    // rotation or scale is not inherited.
    worldX = parent->m00 * x + parent->m01 * y + parent->worldX;
    worldY = parent->m10 * x + parent->m11 * y + parent->worldY;
    worldRotation = data->inheritRotation ? parent->worldRotation + rotation : rotation;
    if (data->inheritScale) {
      worldScaleX = parent->worldScaleX * scaleX;
      worldScaleY = parent->worldScaleY * scaleY;
    } else {
      worldScaleX = scaleX;
      worldScaleY = scaleY;
    }
  } else {
    worldX = x;
    worldY = y;
    worldRotation = rotation;
    worldScaleX = scaleX;
    worldScaleY = scaleY;
  }
  // The matrix is rebuilt from the summed angle and multiplied scales, not by multiplying
  // matrices. With 90 degrees and scales 2 and 1 it is (0, -1; 2, 0), so a child at local (3, 0)
  // lies 6 along the parent's world y.
  float radians = worldRotation * kDegRad;
  float c = std::cos(radians), s = std::sin(radians);
  m00 = c * worldScaleX;
  m01 = -s * worldScaleY;
  m10 = s * worldScaleX;
  m11 = c * worldScaleY;
}

// --- skeleton ----------------------------------------------------------------------------

spSkeleton::spSkeleton(const spSkeletonData* skeletonData) : data(skeletonData) {
  // Parents come before their children: each bone's parent is made when it is.
  std::unordered_map<const spBoneData*, spBone*> made;
  for (const auto& boneData : data->bones) {
    auto bone = std::make_unique<spBone>();
    bone->data = boneData.get();
    if (boneData->parent) {
      auto parent = made.find(boneData->parent);
      if (parent != made.end()) bone->parent = parent->second;
    }
    // Moving the unique_ptr into the vector does not move the bone, so this raw pointer stays
    // valid for its children.
    made.emplace(boneData.get(), bone.get());
    bones.push_back(std::move(bone));
  }
  for (const auto& slotData : data->slots) {
    auto slot = std::make_unique<spSlot>();
    slot->data = slotData.get();
    slot->bone = bones[slotData->boneIndex].get();
    slots.push_back(std::move(slot));
  }
  using namespace cocos2d::HeapBytes;
  // Summed after both vectors are filled, since their sizes enter the total.
  _held.set(block(sizeof(spSkeleton)) + vector(bones) + vector(slots) + bones.size() * block(sizeof(spBone)) +
            slots.size() * block(sizeof(spSlot)));
  // World transforms are computed from the local pose, so that has to be set first.
  setToSetupPose();
  updateWorldTransform();
}

void spSkeleton::updateWorldTransform() {
  // Relies on parents standing before their children in the vector.
  for (auto& bone : bones) bone->updateWorldTransform();
}

void spSkeleton::setBonesToSetupPose() {
  for (auto& bone : bones) bone->setToSetupPose();
}

void spSkeleton::setSlotsToSetupPose() {
  for (size_t i = 0; i < slots.size(); ++i) {
    spSlot& slot = *slots[i];
    slot.r = slot.data->r;
    slot.g = slot.data->g;
    slot.b = slot.data->b;
    slot.a = slot.data->a;
    const auto& name = slot.data->attachmentName.value;
    // The name is resolved through the current skin, so the same setup pose can show different
    // attachments. A slot without a name is emptied.
    slot.attachment = name ? getAttachment(static_cast<int>(i), *name) : nullptr;
  }
}

// A skeleton's bones and slots stand in the order of its data's.
spBone* spSkeleton::findBone(const std::string& name) const {
  int index = data->findBoneIndex(name);
  return index < 0 ? nullptr : bones[index].get();
}

spSlot* spSkeleton::findSlot(const std::string& name) const {
  int index = data->findSlotIndex(name);
  return index < 0 ? nullptr : slots[index].get();
}

spAttachment* spSkeleton::getAttachment(int slotIndex, const std::string& name) const {
  if (skin) {
    // The current skin wins; a name it lacks falls back to the default skin, so a skin needs to
    // hold only what differs.
    if (spAttachment* found = skin->find(slotIndex, name)) return found;
  }
  return data->defaultSkin ? data->defaultSkin->find(slotIndex, name) : nullptr;
}

spAttachment* spSkeleton::getAttachment(const std::string& slotName, const std::string& name) const {
  int index = data->findSlotIndex(slotName);
  return index < 0 ? nullptr : getAttachment(index, name);
}

bool spSkeleton::setAttachment(const std::string& slotName, const char* attachmentName) {
  int index = data->findSlotIndex(slotName);
  if (index < 0) return false;
  spAttachment* attachment = nullptr;
  // A null name empties the slot. An unknown one returns false and leaves the shown attachment in
  // place.
  if (attachmentName) {
    attachment = getAttachment(index, attachmentName);
    if (!attachment) return false;
  }
  slots[index]->attachment = attachment;
  return true;
}

bool spSkeleton::setSkin(const std::string& name) {
  const spSkin* next = nullptr;
  // An empty name takes the skin off, leaving the default one. An unknown name returns before
  // anything changes.
  if (!name.empty()) {
    next = data->findSkin(name);
    if (!next) return false;
  }
  skin = next;
  for (size_t i = 0; i < slots.size(); ++i) {
    spSlot& slot = *slots[i];
    if (!slot.attachment) continue;
    // Each shown attachment is looked up again by its own name; where there is no match the slot
    // keeps the old one.
    if (spAttachment* again = getAttachment(static_cast<int>(i), slot.attachment->name)) slot.attachment = again;
  }
  return true;
}

// --- animations --------------------------------------------------------------------------

namespace {

// The index of the last key at or before `time`, or -1.
int keyBefore(const std::vector<spKey>& keys, float time) {
  // Needs keys sorted by time. With keys at 0, 1 and 2, time 1 finds the key at 2 and returns
  // index 1; of several keys at one time the last counts.
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const spKey& k) { return t < k.time; });
  return static_cast<int>(it - keys.begin()) - 1;
}

// The keyed values at `time`, linear between keys; false before the first key.
bool valuesAt(const spTimeline& timeline, float time, int count, float* out) {
  int i = keyBefore(timeline.keys, time);
  if (i < 0) return false;
  const spKey& a = timeline.keys[i];
  // After the last key its values are held.
  if (i + 1 >= static_cast<int>(timeline.keys.size())) {
    std::copy(a.values, a.values + count, out);
    return true;
  }
  const spKey& b = timeline.keys[i + 1];
  float span = b.time - a.time;
  // Keys at 1 and 3 with values 10 and 20 give t = 0.25 at time 1.5, so 12.5.
  float t = span > 0 ? (time - a.time) / span : 0;
  for (int k = 0; k < count; ++k) out[k] = a.values[k] + (b.values[k] - a.values[k]) * t;
  return true;
}

float wrapDegrees(float angle) {
  // fmod keeps the sign, so the result lies from -180 to 180 and names the shorter turn: 350
  // becomes -10 and -270 becomes 90.
  angle = std::fmod(angle, 360.0f);
  if (angle > 180) angle -= 360;
  if (angle < -180) angle += 360;
  return angle;
}

void addEvents(const spTimeline& timeline, float from, float to, std::vector<const spEvent*>* events) {
  for (const spEvent& event : timeline.events) {
    // The start is excluded and the end included, so an event on the border of two steps is told
    // just once.
    if (event.time > from && event.time <= to) events->push_back(&event);
  }
}

}  // namespace

// Changes only local bone values and slots; updateWorldTransform must follow for the pose to reach
// the world matrices. The alpha moves the current pose toward the animation's, so the result
// depends on what was applied before.
void spAnimation_apply(const spAnimation* animation, spSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<const spEvent*>* events, float alpha) {
  if (!animation) return;
  float duration = animation->duration;
  // Looping: both times inside the loop, and whether the end was passed
  // since the last time (events then run to the end, then from the start).
  bool wrapped = false;
  if (loop && duration > 0) {
    if (lastTime >= 0) {
      // With duration 2, going from 1.5 to 2.5 wraps: the times become 1.5 and 0.5.
      wrapped = std::floor(time / duration) > std::floor(lastTime / duration);
      lastTime = std::fmod(lastTime, duration);
    } else {
      // A negative last time is left unfolded so that events at time 0 still count as new.
      wrapped = time >= duration;
    }
    time = std::fmod(time, duration);
  }
  for (const auto& timelinePtr : animation->timelines) {
    const spTimeline& timeline = *timelinePtr;
    float v[4];
    // Without a skeleton only events can be gathered; the other cases would dereference it.
    if (!skeleton && timeline.type != SP_TIMELINE_EVENT) continue;
    switch (timeline.type) {
      case SP_TIMELINE_ROTATE: {
        // A target the skeleton does not have is skipped, and before the first key the bone keeps
        // its pose.
        if (timeline.target >= skeleton->bonesCount() || !valuesAt(timeline, time, 1, v)) break;
        spBone& bone = *skeleton->bones[timeline.target];
        float target = bone.data->rotation + v[0];
        // From 170 toward -170 the difference -340 wraps to 20, so half alpha turns to 180 and not
        // back through 0.
        bone.rotation += wrapDegrees(target - bone.rotation) * alpha;
        break;
      }
      case SP_TIMELINE_TRANSLATE: {
        if (timeline.target >= skeleton->bonesCount() || !valuesAt(timeline, time, 2, v)) break;
        spBone& bone = *skeleton->bones[timeline.target];
        // Keys hold offsets from the setup position, so a value of 0 means the setup pose.
        bone.x += (bone.data->x + v[0] - bone.x) * alpha;
        bone.y += (bone.data->y + v[1] - bone.y) * alpha;
        break;
      }
      case SP_TIMELINE_SCALE: {
        if (timeline.target >= skeleton->bonesCount() || !valuesAt(timeline, time, 2, v)) break;
        spBone& bone = *skeleton->bones[timeline.target];
        // Scale keys are factors on the setup scale, so 1 leaves it unchanged.
        bone.scaleX += (bone.data->scaleX * v[0] - bone.scaleX) * alpha;
        bone.scaleY += (bone.data->scaleY * v[1] - bone.scaleY) * alpha;
        break;
      }
      case SP_TIMELINE_COLOR: {
        if (timeline.target >= skeleton->slotsCount() || !valuesAt(timeline, time, 4, v)) break;
        spSlot& slot = *skeleton->slots[timeline.target];
        // Colour keys are absolute and replace the setup colour.
        slot.r += (v[0] - slot.r) * alpha;
        slot.g += (v[1] - slot.g) * alpha;
        slot.b += (v[2] - slot.b) * alpha;
        slot.a += (v[3] - slot.a) * alpha;
        break;
      }
      case SP_TIMELINE_ATTACHMENT: {
        if (timeline.target >= skeleton->slotsCount()) break;
        int i = keyBefore(timeline.keys, time);
        if (i < 0) break;
        const auto& name = timeline.keys[i].name.value;
        // Attachments cannot be blended, so they switch at once whatever the alpha. A key without
        // a name empties the slot.
        skeleton->slots[timeline.target]->attachment = name ? skeleton->getAttachment(timeline.target, *name) : nullptr;
        break;
      }
      case SP_TIMELINE_EVENT: {
        if (!events) break;
        if (wrapped) {
          addEvents(timeline, lastTime, duration, events);
          // Starting at -1 takes in events at time 0, which the exclusive lower bound would drop.
          // In the example above the ranges are 1.5 to 2, then the start to 0.5.
          addEvents(timeline, -1, time, events);
        } else {
          addEvents(timeline, lastTime, time, events);
        }
        break;
      }
    }
  }
}

}  // namespace spine
