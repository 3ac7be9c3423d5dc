#pragma once
// The skeletal-animation runtime: plain records of skeletons, bones, slots,
// attachments, skins, animations and events, loaded from a JSON skeleton
// file and a JSON atlas file, posed by animations and drawn by the nodes of
// SkeletonRenderer.h and SkeletonAnimation.h.
//
// Skeleton file:
//   {"bones": [{"name", "parent", "x", "y", "rotation", "scaleX", "scaleY", "length",
//               "inheritScale", "inheritRotation"}],
//    "slots": [{"name", "bone", "attachment", "color": [r, g, b, a], "blend"}],
//    "skins": {skin: {slot: {attachment: {"region", "x", "y", "rotation", "scaleX", "scaleY",
//                                         "width", "height"}}}},
//    "events": {name: {"int", "float", "string"}},
//    "animations": {name: {"bones": {bone: {"rotate": [{"time", "angle"}],
//                                           "translate": [{"time", "x", "y"}],
//                                           "scale": [{"time", "x", "y"}]}},
//                          "slots": {slot: {"color": [{"time", "color"}],
//                                           "attachment": [{"time", "name"}]}},
//                          "events": [{"time", "name", "int", "float", "string"}]}}}
// Atlas file: {"pages": [{"image": file, "regions": {name: [x, y, width, height]}}]}, the
// image relative to the atlas file, regions in pixels from the image's top left.
//
// Angles are degrees, counter-clockwise. Colours are 0..1.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ccNativeMemory.h"
#include "base/ccTypes.h"

namespace cocos2d {
class Texture2D;
}

namespace spine {

enum spTimelineType {
  SP_TIMELINE_ROTATE = 0,
  SP_TIMELINE_TRANSLATE = 1,
  SP_TIMELINE_SCALE = 2,
  SP_TIMELINE_COLOR = 3,
  SP_TIMELINE_ATTACHMENT = 4,
  SP_TIMELINE_EVENT = 5,
};

enum spBlendMode { SP_BLEND_MODE_NORMAL = 0, SP_BLEND_MODE_ADDITIVE, SP_BLEND_MODE_MULTIPLY, SP_BLEND_MODE_SCREEN };

enum spAttachmentType { SP_ATTACHMENT_REGION = 0 };

// A string field that may be absent (a C string that may be null).
struct spOptionalString {
  std::optional<std::string> value;
  const char* c_str() const { return value ? value->c_str() : nullptr; }
};

struct spBoneData {
  std::string name;
  spBoneData* parent = nullptr;
  float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  int inheritScale = 1, inheritRotation = 1;
};

struct spSlotData {
  std::string name;
  spOptionalString attachmentName;
  spBoneData* boneData = nullptr;
  int boneIndex = 0;
  float r = 1, g = 1, b = 1, a = 1;
  spBlendMode blendMode = SP_BLEND_MODE_NORMAL;
};

// A rectangle of an atlas page.
struct spAtlasRegion {
  std::string name;
  cocos2d::Texture2D* texture = nullptr;  // held by the atlas
  float u = 0, v = 0, u2 = 0, v2 = 0;     // texture coordinates of its top left and bottom right
};

class spAtlas {
 public:
  ~spAtlas();
  // Null (after a log line) when the file cannot be read, is not an atlas
  // or names an image that does not load.
  static std::shared_ptr<spAtlas> load(const std::string& file);
  const spAtlasRegion* findRegion(const std::string& name) const;
  cocos2d::Texture2D* firstTexture() const { return _textures.empty() ? nullptr : _textures.front(); }

 private:
  std::vector<cocos2d::Texture2D*> _textures;
  std::map<std::string, spAtlasRegion> _regions;
  cocos2d::CountedBytes _held;  // what the records above take, once loaded
};

struct spAttachment {
  std::string name;
  spAttachmentType type = SP_ATTACHMENT_REGION;
};

// A textured rectangle: width x height centred on (x, y) in its bone's
// space, rotated and scaled.
struct spRegionAttachment : spAttachment {
  const spAtlasRegion* region = nullptr;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
  // The corners (bottom left, top left, top right, bottom right) in the bone's space.
  float offset[8] = {};
  void updateOffset();
};

struct spSkin {
  std::string name;
  // By slot index, then attachment name.
  std::map<std::pair<int, std::string>, std::unique_ptr<spRegionAttachment>> attachments;
  spAttachment* find(int slotIndex, const std::string& name) const;
};

struct spEventData {
  std::string name;
  int intValue = 0;
  float floatValue = 0;
  spOptionalString stringValue;
};

struct spEvent {
  const spEventData* data = nullptr;
  float time = 0;
  int intValue = 0;
  float floatValue = 0;
  spOptionalString stringValue;
};

// One key of a timeline: its time and up to four values (an angle; x, y;
// r, g, b, a) or an attachment name.
struct spKey {
  float time = 0;
  float values[4] = {};
  spOptionalString name;
};

struct spTimeline {
  spTimelineType type = SP_TIMELINE_ROTATE;
  int target = 0;  // bone or slot index
  std::vector<spKey> keys;
  std::vector<spEvent> events;  // event timelines
};

struct spAnimation {
  std::string name;
  float duration = 0;
  std::vector<std::unique_ptr<spTimeline>> timelines;
  int timelinesCount() const { return static_cast<int>(timelines.size()); }
};

class spSkeletonData {
 public:
  // Null (after a log line naming the file) when either file cannot be
  // loaded or the skeleton names a bone, slot, region or event that does not
  // exist. `scale` multiplies bone positions and lengths, translations and
  // attachment offsets and sizes.
  static std::shared_ptr<spSkeletonData> load(const std::string& skeletonFile, const std::string& atlasFile,
                                              float scale);

  // Bones, slots and events are found through indexes of their names.
  int findBoneIndex(const std::string& name) const;
  int findSlotIndex(const std::string& name) const;
  const spSkin* findSkin(const std::string& name) const;
  const spAnimation* findAnimation(const std::string& name) const;
  // The first event of the name.
  const spEventData* findEvent(const std::string& name) const;

  // Records are added through these, which keep the indexes: false (the
  // record dropped) for a bone or slot whose name is taken.
  bool addBone(std::unique_ptr<spBoneData> bone);
  bool addSlot(std::unique_ptr<spSlotData> slot);
  void addEvent(std::unique_ptr<spEventData> event);

  std::vector<std::unique_ptr<spBoneData>> bones;  // parents before children
  std::vector<std::unique_ptr<spSlotData>> slots;  // drawing order
  std::vector<std::unique_ptr<spSkin>> skins;
  const spSkin* defaultSkin = nullptr;
  std::vector<std::unique_ptr<spEventData>> events;
  std::vector<std::unique_ptr<spAnimation>> animations;
  std::shared_ptr<spAtlas> atlas;

 private:
  // What the records take, counted once they are loaded.
  size_t heldBytes() const;

  std::unordered_map<std::string, int> _boneIndex, _slotIndex;
  std::unordered_map<std::string, const spEventData*> _eventByName;
  cocos2d::CountedBytes _held;
};

struct spBone {
  const spBoneData* data = nullptr;
  spBone* parent = nullptr;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  float m00 = 1, m01 = 0, worldX = 0;
  float m10 = 0, m11 = 1, worldY = 0;
  float worldRotation = 0, worldScaleX = 1, worldScaleY = 1;
  void setToSetupPose();
  void updateWorldTransform();
};

struct spSlot {
  const spSlotData* data = nullptr;
  spBone* bone = nullptr;
  spAttachment* attachment = nullptr;
  float r = 1, g = 1, b = 1, a = 1;
};

// A posable instance of skeleton data (which must outlive it).
class spSkeleton {
 public:
  explicit spSkeleton(const spSkeletonData* data);

  const spSkeletonData* data;
  std::vector<std::unique_ptr<spBone>> bones;
  std::vector<std::unique_ptr<spSlot>> slots;  // drawing order
  const spSkin* skin = nullptr;
  float r = 1, g = 1, b = 1, a = 1;
  float time = 0;
  int flipX = 0, flipY = 0;
  float x = 0, y = 0;
  int bonesCount() const { return static_cast<int>(bones.size()); }
  int slotsCount() const { return static_cast<int>(slots.size()); }

  void updateWorldTransform();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();
  void setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
  }
  spBone* findBone(const std::string& name) const;
  spSlot* findSlot(const std::string& name) const;
  // The attachment of a slot by name: the current skin's, else the default
  // skin's; null when neither has one.
  spAttachment* getAttachment(int slotIndex, const std::string& name) const;
  spAttachment* getAttachment(const std::string& slotName, const std::string& name) const;
  // False for an unknown slot or attachment; a null name clears the slot.
  bool setAttachment(const std::string& slotName, const char* attachmentName);
  // False for an unknown skin; an empty name keeps only the default skin.
  // The attachments shown are looked up again by their names.
  bool setSkin(const std::string& name);
  void update(float delta) { time += delta; }

 private:
  cocos2d::CountedBytes _held;  // its bones and slots
};

// Applies `animation` at `time` (wrapped when looping) with `alpha` (1
// sets; less moves each value that part of the way; rotations the short
// way). Events keyed in (lastTime, time] (wrapping when looping) are added
// to `events` when it is not null. Without a skeleton only the events are
// collected.
void spAnimation_apply(const spAnimation* animation, spSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<const spEvent*>* events, float alpha);

}  // namespace spine
