#pragma once
// A node that shows a skeleton: loaded from a skeleton file and an atlas
// file, posed in its setup pose or any pose set on it, and drawn each frame
// as the textured quads of its slots' region attachments (in slot order,
// tinted by the node's and the slot's colours, with the slot's blend mode),
// with its bones and slots as lines when debug drawing is on.
#include <memory>
#include <string>

#include "2d/CCNode.h"
#include "base/CCHeld.h"
#include "spine/SkeletonData.h"

namespace cocos2d {
class DrawNode;
}

namespace spine {

class SkeletonRenderer : public cocos2d::Node {
 public:
  // Null when the files cannot be loaded.
  static SkeletonRenderer* createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                          float scale = 1);

  SkeletonRenderer();
  // Loads the files; a node whose files cannot be loaded has no skeleton
  // (isLoaded() is false) and draws nothing.
  SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);

  // False (the node unchanged) when the files cannot be loaded.
  virtual bool initWithFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
  bool isLoaded() const { return _skeleton != nullptr; }
  // Back to the node's defaults: time scale 1, debug drawing off, the blend
  // function of the atlas's texture.
  virtual void initialize();

  spSkeleton* getSkeleton() const { return _skeleton.get(); }
  const std::shared_ptr<spSkeletonData>& getSkeletonData() const { return _data; }

  void setTimeScale(float scale) { _timeScale = scale; }
  float getTimeScale() const { return _timeScale; }
  void setDebugSlotsEnabled(bool enabled) { _debugSlots = enabled; }
  bool getDebugSlotsEnabled() const { return _debugSlots; }
  void setDebugBonesEnabled(bool enabled) { _debugBones = enabled; }
  bool getDebugBonesEnabled() const { return _debugBones; }
  void setBlendFunc(const cocos2d::BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  const cocos2d::BlendFunc& getBlendFunc() const { return _blendFunc; }

  void updateWorldTransform();
  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();

  // Null when there is no such bone / slot / attachment.
  spBone* findBone(const std::string& boneName) const;
  spSlot* findSlot(const std::string& slotName) const;
  spAttachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
  // False for an unknown slot or attachment; an empty (or null) name clears the slot.
  bool setAttachment(const std::string& slotName, const std::string& attachmentName);
  bool setAttachment(const std::string& slotName, const char* attachmentName);
  // False for an unknown skin; an empty name keeps only the default skin.
  bool setSkin(const std::string& skinName);
  bool setSkin(const char* skinName);

  // Advances the skeleton's time by delta x the time scale.
  void update(float delta) override;
  void onEnter() override;
  void onExit() override;
  void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;
  // Draws the skeleton with `transform` into the director's renderer.
  void drawSkeleton(const cocos2d::Mat4& transform, uint32_t transformFlags);
  std::string getDescription() const override;

 protected:
  ~SkeletonRenderer() override;
  // A new skeleton was loaded (the animation node makes its state here).
  virtual void onSkeletonLoaded() {}

  std::shared_ptr<spSkeletonData> _data;
  std::unique_ptr<spSkeleton> _skeleton;
  float _timeScale = 1;
  bool _debugSlots = false;
  bool _debugBones = false;
  cocos2d::BlendFunc _blendFunc = cocos2d::BlendFunc::ALPHA_PREMULTIPLIED;
  cocos2d::Held<cocos2d::DrawNode> _debugDraw{this, "debugDraw"};
  // Skeletons replaced while script may still read their records (a
  // listener reloading the node); freed at the next update.
  std::vector<std::shared_ptr<spSkeletonData>> _oldData;
  std::vector<std::unique_ptr<spSkeleton>> _oldSkeletons;
  int _telling = 0;  // listeners being told (nested)
};

}  // namespace spine
