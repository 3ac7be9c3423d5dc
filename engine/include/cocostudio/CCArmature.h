#pragma once
// Armatures: the skeletal animation of the older editor format. An
// armature is a node whose bones (its children) pose their displays from
// the armature's data; its animation plays the movements of its animation
// data, posing every bone through the bone's tween.
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "2d/CCNode.h"
#include "2d/CCSprite.h"
#include "cocostudio/CCDatas.h"
#include "cocostudio/CCDisplayManager.h"
#include "math/Mat4.h"

namespace cocostudio {

class Armature;
class Bone;
class ArmatureAnimation;

// Links between armature objects that scripts may set (a bone's armature,
// an armature's parent bone...) are plain pointers read through
// liveOrNull: a link to an object that has gone reads as null.
template <class T>
std::unordered_set<const void*>& liveObjects() {
  static auto* live = new std::unordered_set<const void*>();
  return *live;
}
template <class T>
T* liveOrNull(T* p) {
  return p && liveObjects<T>().count(p) ? p : nullptr;
}

// A process playing frames over time (frames at 60 per second).
class ProcessBase : public cocos2d::Ref {
 public:
  ProcessBase() = default;

  virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
  virtual void pause();
  virtual void resume();
  virtual void stop();
  virtual void gotoFrame(int frameIndex);
  // Advances dt x 60 x process scale frames.
  virtual void update(float dt);

  int getCurrentFrameIndex();
  float getCurrentPercent() const { return _currentPercent; }
  int getRawDuration() const { return _rawDuration; }
  void setProcessScale(float scale) { _processScale = scale; }
  float getProcessScale() const { return _processScale; }
  void setIsPause(bool pause) { _isPause = pause; }
  bool isPause() const { return _isPause; }
  void setIsComplete(bool complete) { _isComplete = complete; }
  bool isComplete() const { return _isComplete; }
  void setIsPlaying(bool playing) { _isPlaying = playing; }
  bool isPlaying() const { return _isPlaying; }

 protected:
  // Called with the frame reached (in raw frames) after each advance.
  virtual void updateHandler() {}

  float _processScale = 1;
  bool _isComplete = true;
  bool _isPause = true;
  bool _isPlaying = false;
  float _currentPercent = 0;
  int _rawDuration = 0;
  int _loopType = 0;
  int _tweenEasing = 0;
  float _currentFrame = 0;
  int _curFrameIndex = 0;
  int _durationTween = 0;
  bool _isLoopBack = false;
};

// Poses one bone from its movement track.
class Tween : public ProcessBase {
 public:
  static Tween* create(Bone* bone);
  Tween() = default;
  ~Tween() override;
  bool init(Bone* bone);

  // Starts the bone's track of a movement (null: the bone keeps its bind pose).
  void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing);
  void gotoAndPlay(int frameIndex);
  void gotoAndPause(int frameIndex);
  void setAnimation(ArmatureAnimation* animation);
  ArmatureAnimation* getAnimation() const { return _animation; }
  Bone* getBone() const { return liveOrNull(_bone); }
  MovementBoneData* getMovementBoneData() const { return _movementBoneData; }

  // Poses the bone at a frame of its track; `blend` in [0, 1) mixes the
  // pose held when the track started toward it.
  void poseAt(float frame, int movementEasing, float blend);
  // The same for the tween's own bone, given by its caller.
  void poseBone(Bone* bone, float frame, int movementEasing, float blend);
  // Keeps the bone's present pose as the blend origin.
  void holdPose();
  // Fires the events of the track's key frames in (from, to] (from < 0:
  // [0, to]; `to` itself left out when `toExcluded`), as the frame
  // `reached`, through `animation`, for the tween's own bone (given, and
  // held, by its caller).
  void fireEvents(ArmatureAnimation* animation, Bone* bone, float from, float to, bool toExcluded, int reached) {
    // Most calls find no event frame in the range (they are in frame order).
    if (!_movementBoneData || _movementBoneData->eventFrames.empty()) return;
    float first = static_cast<float>(_movementBoneData->eventFrames.front()->frameID);
    float last = static_cast<float>(_movementBoneData->eventFrames.back()->frameID);
    if (!(last > from) || first > to || (toExcluded && first >= to)) return;
    fireEventsIn(animation, bone, from, to, toExcluded, reached);
  }

  using ProcessBase::play;

 private:
  void fireEventsIn(ArmatureAnimation* animation, Bone* bone, float from, float to, bool toExcluded, int reached);

  Bone* _bone = nullptr;
  cocos2d::Held<ArmatureAnimation> _animation{this};
  cocos2d::Held<MovementBoneData> _movementBoneData{this};
  size_t _keyFrame = 0;  // the key frame the last pose started from
  BaseData _from;
};

enum MovementEventType { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };

// Plays an armature's movements.
class ArmatureAnimation : public ProcessBase {
 public:
  static ArmatureAnimation* create(Armature* armature);
  ArmatureAnimation() { liveObjects<ArmatureAnimation>().insert(this); }
  ~ArmatureAnimation() override;
  bool init(Armature* armature);

  void play(const std::string& animationName, int durationTo = -1, int loop = -1);
  void playWithIndex(int animationIndex, int durationTo = -1, int loop = -1);
  void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1, bool loop = true);
  void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);
  void gotoAndPlay(int frameIndex);
  void gotoAndPause(int frameIndex);
  void pause() override;
  void resume() override;
  void stop() override;
  void update(float dt) override;

  void setSpeedScale(float speedScale);
  float getSpeedScale() const { return _speedScale; }
  ssize_t getMovementCount() const;
  std::string getCurrentMovementID() const;
  void setAnimationData(AnimationData* data);
  AnimationData* getAnimationData() const { return _animationData; }
  Armature* getArmature() const { return liveOrNull(_armature); }

  void setMovementEventCallFunc(std::function<void(Armature*, MovementEventType, const std::string&)> listener);
  void setFrameEventCallFunc(std::function<void(Bone*, const std::string&, int, int)> listener);
  // The one user object (kept with a reference).
  virtual cocos2d::Ref* getUserObject() { return _userObject; }
  virtual void setUserObject(cocos2d::Ref* userObject);

  // From the tweens: a key frame's event reached.
  void frameEvent(Bone* bone, const std::string& eventName, int originFrameIndex, int currentFrameIndex);
  // The armature goes: nothing is called back any more.
  void detachArmature() { _armature = nullptr; }
  // Whether the animation's armature link names `armature` (a live one).
  bool belongsTo(const Armature* armature) const { return armature && _armature == armature; }

 private:
  void startMovement(MovementData* movement, int durationTo, int loop, bool fromList);
  void poseBones(float blend);
  void poseBones(Armature* armature, float blend);
  void movementEvent(MovementEventType type);
  void playNextInList();

  Armature* _armature = nullptr;
  cocos2d::Held<AnimationData> _animationData{this};
  cocos2d::Held<MovementData> _movementData{this};
  std::string _movementID;
  float _speedScale = 1;
  int _durationTo = 0;
  float _blendFrames = 0;  // frames of the blend left to play
  bool _startPending = false;
  bool _movementList = false;
  bool _movementListLoop = false;
  std::vector<std::string> _movementNames;
  size_t _movementIndex = 0;
  int _movementListDurationTo = -1;
  unsigned _playSerial = 0;  // changes with every play and stop
  float _passedFrame = -1;  // where the last update left the events (-1: none yet)
  int _updateDepth = 0;  // updates under way (a handler may update again)
  std::vector<Bone*> _eventBones;  // the outermost update's held bones
  // A handler may replace its own listener while it runs: a listener
  // replaced during a call is kept until the outermost call returns.
  using MovementListener = std::function<void(Armature*, MovementEventType, const std::string&)>;
  using FrameListener = std::function<void(Bone*, const std::string&, int, int)>;
  template <class Listener>
  void replaceListener(std::shared_ptr<Listener>* slot, Listener&& listener);
  template <class Listener, class... Args>
  void callListener(const std::shared_ptr<Listener>& slot, Args&&... args);
  std::shared_ptr<MovementListener> _movementEventListener;
  std::shared_ptr<FrameListener> _frameEventListener;
  int _listenerCalls = 0;                         // listener calls under way
  std::vector<std::shared_ptr<void>> _replacedListeners;  // replaced during them
  cocos2d::Held<cocos2d::Ref> _userObject{this};
};

// A bone: a pose (its data plus the tween's frame), its displays and its
// child bones. Bones are children of their armature and draw its display
// under their armature-space transform.
class Bone : public cocos2d::Node {
 public:
  // Its parent armature keeps it in its bone lists too (base/CCRefHolder.h).
  unsigned structuralReferences() const override;
  static Bone* create();
  static Bone* create(const std::string& name);
  Bone();
  ~Bone() override;
  bool init() override;
  virtual bool init(const std::string& name);

  void addDisplay(DisplayData* displayData, int index);
  void addDisplay(cocos2d::Node* display, int index);
  void removeDisplay(int index);
  void changeDisplayWithIndex(int index, bool force);
  void changeDisplayWithName(const std::string& name, bool force);

  void addChildBone(Bone* child);
  void removeChildBone(Bone* bone, bool recursion);
  const cocos2d::HeldVector<Bone>& getChildrenBones() const { return _childrenBones; }
  void setParentBone(Bone* parent);
  Bone* getParentBone() const { return liveOrNull(_parentBone); }
  // Leaves the parent bone (and the armature when `recursion`).
  void removeFromParent(bool recursion);
  using cocos2d::Node::removeFromParent;

  void setBoneData(BoneData* boneData);
  BoneData* getBoneData() const { return _boneData; }
  void setArmature(Armature* armature);
  Armature* getArmature() const { return liveOrNull(_armature); }
  // Whether the bone's armature link names `armature` (a live one).
  bool belongsTo(const Armature* armature) const { return armature && _armature == armature; }
  void setChildArmature(Armature* armature);
  Armature* getChildArmature() const { return liveOrNull(_childArmature); }
  Tween* getTween() const { return _tween; }
  DisplayManager* getDisplayManager() const { return _displayManager; }
  ColliderDetector* getColliderDetector() const;
  BaseData* getTweenData() { return &_tweenData; }
  // The armature-space pose (bone data plus tween, under the parent bone).
  BaseData* getWorldInfo() const { return _worldInfo; }

  cocos2d::Node* getDisplayRenderNode();
  int getDisplayRenderNodeType();

  void setTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
  bool isTransformDirty() const { return _boneTransformDirty; }
  void setBlendDirty(bool dirty) { _blendDirty = dirty; }
  bool isBlendDirty() const { return _blendDirty; }
  void setBlendFunc(const cocos2d::BlendFunc& blendFunc);
  const cocos2d::BlendFunc& getBlendFunc() const { return _blendFunc; }
  void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
  bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }

  void updateZOrder();
  // Applies the tween's tint to the display (white when it has none),
  // under the colour and opacity cascaded to the bone from its armature.
  void updateColor();
  void updateDisplayedColor(const cocos2d::Color3B& parentColor) override;
  void updateDisplayedOpacity(GLubyte parentOpacity) override;
  // The same, skipped when neither the old nor the new pose is tinted.
  void updateColorIfTinted();
  // Recomputes the world info and transforms (the parent bone first).
  void updateWorldTransform();
  cocos2d::Mat4 getNodeToArmatureTransform() const { return _nodeToArmature; }
  cocos2d::Mat4 getNodeToWorldTransform() const override;

  void update(float delta) override;
  void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform, uint32_t parentFlags) override;

 private:
  void cutChildBone(Bone* bone);  // one child leaves, its own children stay

  cocos2d::Held<BoneData> _boneData{this};
  Armature* _armature = nullptr;
  Armature* _childArmature = nullptr;
  Bone* _parentBone = nullptr;
  cocos2d::HeldVector<Bone> _childrenBones{this, "childrenBones"};
  cocos2d::Held<Tween> _tween{this};
  cocos2d::Held<DisplayManager> _displayManager{this};
  BaseData _tweenData;  // the frame's pose, added to the bone data
  cocos2d::Held<BaseData> _worldInfo{this};
  cocos2d::Mat4 _nodeToArmature;
  bool _boneTransformDirty = true;
  bool _blendDirty = false;
  bool _tinted = false;  // the display carries a tint
  bool _ignoreMovementBoneData = false;
  cocos2d::BlendFunc _blendFunc = cocos2d::BlendFunc::ALPHA_PREMULTIPLIED;
  cocos2d::CountedBytes _held;  // the bone and the parts it makes for itself
};

// Draws armatures that share a texture together (here: a plain node).
class BatchNode : public cocos2d::Node {
 public:
  static BatchNode* create();
  BatchNode() { liveObjects<BatchNode>().insert(this); }
  ~BatchNode() override { liveObjects<BatchNode>().erase(this); }
};

class Armature : public cocos2d::Node {
 public:
  // Its structural holder (base/CCRefHolder.h).
  cocos2d::Ref* structuralHolder() const override;
  unsigned structuralReferences() const override;
  static Armature* create();
  static Armature* create(const std::string& name);
  static Armature* create(const std::string& name, Bone* parentBone);
  Armature();
  ~Armature() override;
  bool init() override;
  virtual bool init(const std::string& name);
  virtual bool init(const std::string& name, Bone* parentBone);

  void addBone(Bone* bone, const std::string& parentName);
  Bone* getBone(const std::string& name) const;
  void changeBoneParent(Bone* bone, const std::string& parentName);
  void removeBone(Bone* bone, bool recursion);
  const RefMap<Bone*>& getBoneDic() const { return _boneDic; }
  Bone* getBoneAtPoint(float x, float y) const;

  void setAnimation(ArmatureAnimation* animation);
  ArmatureAnimation* getAnimation() const { return _animation; }
  void setArmatureData(ArmatureData* data);
  ArmatureData* getArmatureData() const { return _armatureData; }
  void setParentBone(Bone* parentBone) { _parentBone = parentBone; }
  Bone* getParentBone() const { return liveOrNull(_parentBone); }
  // The parent bone while its displays hold this armature and no node is
  // its parent (a child armature shown inside a bone): the bone keeps it as
  // a part of itself. Null otherwise.
  Bone* getHoldingBone() const;
  // How many references to `bone`, one of this armature's children, its
  // bone lists hold besides the child list: its name's entry and its place
  // among the top bones (a parent bone's list of children declares its own).
  unsigned boneListReferences(const Bone* bone) const;
  void setBatchNode(BatchNode* batchNode) { _batchNode = batchNode; }
  BatchNode* getBatchNode() const { return liveOrNull(_batchNode); }
  void setVersion(float version) { _version = version; }
  float getVersion() const { return _version; }
  void setBlendFunc(const cocos2d::BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  const cocos2d::BlendFunc& getBlendFunc() const { return _blendFunc; }
  bool getArmatureTransformDirty() const;
  void updateOffsetPoint();
  const cocos2d::Vec2& getOffsetPoints() const { return _offsetPoint; }

  // In the parent's space: the union of the bones' display boxes.
  cocos2d::Rect getBoundingBox() const override;
  // Every bone's world info and transforms, parents first.
  void updateBones();
  // The bones, parents first (file order).
  const std::vector<Bone*>& getBonesInOrder() const { return _bonesInOrder; }

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

 private:
  void removeOneBone(Bone* bone);  // its bones below stay

  cocos2d::Held<ArmatureData> _armatureData{this};
  cocos2d::Held<ArmatureAnimation> _animation{this};
  Bone* _parentBone = nullptr;
  BatchNode* _batchNode = nullptr;
  RefMap<Bone*> _boneDic;
  std::vector<Bone*> _bonesInOrder;
  cocos2d::Vector<Bone*> _topBoneList;
  float _version = 0;
  cocos2d::BlendFunc _blendFunc = cocos2d::BlendFunc::ALPHA_PREMULTIPLIED;
  cocos2d::Vec2 _offsetPoint;
  std::vector<Bone*> _walk;  // updateBones' stack, kept between calls
};

// A bone's sprite display.
class Skin : public cocos2d::Sprite {
 public:
  static Skin* create();
  static Skin* create(const std::string& pszFileName);
  static Skin* createWithSpriteFrameName(const std::string& pszSpriteFrameName);
  Skin();

  void setBone(Bone* bone) { _bone = bone; }
  Bone* getBone() const { return liveOrNull(_bone); }
  const std::string& getDisplayName() const { return _displayName; }
  void setDisplayName(const std::string& name) { _displayName = name; }
  void updateArmatureTransform();
  cocos2d::Mat4 getNodeToWorldTransformAR() const;
  void setSkinData(const BaseData& data);
  const BaseData& getSkinData() const { return _skinData; }

 private:
  Bone* _bone = nullptr;
  std::string _displayName;
  BaseData _skinData;
  cocos2d::CountedBytes _held;  // the sprite a bone shows
};

// A pose as a node-to-parent matrix (translation, skews, scales).
cocos2d::Mat4 armatureTransformOf(const BaseData& pose);

}  // namespace cocostudio
