#pragma once
// The data records of armatures (bones, displays, movements, textures) and
// the process-wide store that loads them from armature files.
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/CCEngineRoots.h"
#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/CCVector.h"
#include "base/ccNativeMemory.h"
#include "base/ccTypes.h"
#include "math/Vec2.h"

namespace cocostudio {

// A string-keyed map of reference-counted values (each retained once). A
// member is made with the object on whose behalf it keeps its values (an
// engine object, declared as their holder) or with the engine root that
// keeps them; a map made with neither (a copy) holds its values for the
// length of a call. Assigning keeps the map's keeper.
template <class T>
class RefMap {
 public:
  RefMap() = default;
  explicit RefMap(cocos2d::Ref* owner) : _owner(owner) {}
  explicit RefMap(cocos2d::EngineRoot root) : _root(root), _rooted(true) {}
  RefMap(const RefMap& other) : _data(other._data) {
    for (auto& e : _data) keep(e.second);
  }
  RefMap& operator=(const RefMap& other) {
    if (this == &other) return *this;
    for (auto& e : other._data) keep(e.second);
    std::map<std::string, T> old(other._data);
    old.swap(_data);
    for (auto& e : old) drop(e.second);
    return *this;
  }
  ~RefMap() { clear(); }
  void insert(const std::string& key, T value) {
    if (!value) return;
    keep(value);
    auto it = _data.find(key);
    if (it != _data.end()) {
      T old = it->second;
      it->second = value;
      drop(old);
    } else {
      _data.emplace(key, value);
    }
  }
  T at(const std::string& key) const {
    auto it = _data.find(key);
    return it == _data.end() ? nullptr : it->second;
  }
  void erase(const std::string& key) {
    auto it = _data.find(key);
    if (it == _data.end()) return;
    T old = it->second;
    _data.erase(it);
    drop(old);
  }
  void clear() {
    std::map<std::string, T> old;
    old.swap(_data);
    for (auto& e : old) drop(e.second);
  }
  size_t size() const { return _data.size(); }
  bool empty() const { return _data.empty(); }
  typename std::map<std::string, T>::const_iterator begin() const { return _data.begin(); }
  typename std::map<std::string, T>::const_iterator end() const { return _data.end(); }

 private:
  void keep(T value) const {
    if (_owner) cocos2d::takeHold(_owner, value);
    else if (_rooted) cocos2d::rootRetain(_root, value);
    else value->retain();
  }
  void drop(T value) const {
    if (_owner) cocos2d::letGoHold(_owner, value);
    else if (_rooted) cocos2d::rootRelease(_root, value);
    else value->release();
  }

  cocos2d::Ref* _owner = nullptr;
  cocos2d::EngineRoot _root = cocos2d::EngineRoot::kCaches;
  bool _rooted = false;
  std::map<std::string, T> _data;
};

// A pose: position, z order, skews (degrees, clockwise), scales, the turns
// added while tweening and an optional tint.
class BaseData : public cocos2d::Ref {
 public:
  static BaseData* create();
  BaseData() = default;

  void copy(const BaseData* other);
  void setColor(const cocos2d::Color4B& color);
  cocos2d::Color4B getColor();

  float x = 0, y = 0;
  int zOrder = 0;
  float skewX = 0, skewY = 0;
  float scaleX = 1, scaleY = 1;
  float tweenRotate = 0;
  bool isUseColorInfo = false;
  int a = 255, r = 255, g = 255, b = 255;
};

enum DisplayType { CS_DISPLAY_SPRITE = 0, CS_DISPLAY_ARMATURE = 1 };

// One display of a bone: a sprite (by frame or image name) or a nested
// armature (by name), placed by its own pose.
class DisplayData : public cocos2d::Ref {
 public:
  DisplayData() = default;
  DisplayType displayType = CS_DISPLAY_SPRITE;
  std::string displayName;
  BaseData skinData;
  // The directory of the armature file that named the display (an image
  // file is looked for there first).
  std::string fileDirectory;
};

class BoneData : public BaseData {
 public:
  BoneData() = default;
  std::string name;
  std::string parentName;
  cocos2d::HeldVector<DisplayData> displayDataList{this};
};

class ArmatureData : public cocos2d::Ref {
 public:
  ArmatureData() = default;
  BoneData* getBoneData(const std::string& boneName) const { return boneDataDic.at(boneName); }
  std::string name;
  RefMap<BoneData*> boneDataDic{this};
  std::vector<std::string> boneNames;  // file order
  float dataVersion = 0;
  // What the records read from a file with it take, counted while it lives.
  cocos2d::CountedBytes heldBytes;
};

// A key frame of one bone's track.
class FrameData : public BaseData {
 public:
  FrameData() = default;
  int frameID = 0;
  // The frame's easing (the timelines' numbering); kUseMovementEasing
  // takes the movement's.
  static constexpr int kUseMovementEasing = INT_MIN;
  int tweenEasing = kUseMovementEasing;
  bool isTween = true;
  int displayIndex = 0;
  std::string strEvent;
  std::vector<float> easingParams;
};

class MovementBoneData : public cocos2d::Ref {
 public:
  MovementBoneData() = default;
  std::string name;
  // Key frames in frame order.
  cocos2d::HeldVector<FrameData> frameList{this};
  // Those of them with an event, in the same order (filled when the track
  // joins its movement; the list holds them).
  std::vector<FrameData*> eventFrames;
};

class MovementData : public cocos2d::Ref {
 public:
  static MovementData* create();
  MovementData() = default;
  void addMovementBoneData(MovementBoneData* data);
  MovementBoneData* getMovementBoneData(const std::string& boneName);

  std::string name;
  int duration = 0;
  float scale = 1;
  int durationTo = 0;
  int durationTween = 0;
  bool loop = true;
  int tweenEasing = 0;
  RefMap<MovementBoneData*> movBoneDataDic{this};
  // Whether a key frame of a track names an event.
  bool hasFrameEvents = false;
};

class AnimationData : public cocos2d::Ref {
 public:
  static AnimationData* create();
  AnimationData() = default;
  void addMovement(MovementData* movData);
  MovementData* getMovement(const std::string& movementName);
  ssize_t getMovementCount();

  std::string name;
  RefMap<MovementData*> movementDataDic{this};
  std::vector<std::string> movementNames;
  // What the records read from a file with it take, counted while it lives.
  cocos2d::CountedBytes heldBytes;
};

class ContourData : public cocos2d::Ref {
 public:
  static ContourData* create();
  ContourData() = default;
  bool init() { vertexList.clear(); return true; }
  void addVertex(const cocos2d::Vec2& vertex) { vertexList.push_back(vertex); }
  std::vector<cocos2d::Vec2> vertexList;
};

class TextureData : public cocos2d::Ref {
 public:
  static TextureData* create();
  TextureData() = default;
  bool init() { return true; }
  void addContourData(ContourData* contourData) { contourDataList.pushBack(contourData); }
  ContourData* getContourData(int index);

  float height = 0, width = 0;
  float pivotX = 0.5f, pivotY = 0.5f;
  std::string name;
  cocos2d::HeldVector<ContourData> contourDataList{this};
  // What the records read from a file with it take, counted while it lives.
  cocos2d::CountedBytes heldBytes;
};

// The records an armature file (or a script) brought, by owner file, so
// that removing the file drops them again.
struct RelativeData {
  std::vector<std::string> plistFiles;
  std::vector<std::string> armatures;
  std::vector<std::string> animations;
  std::vector<std::string> textures;
};

class ArmatureFileLoad;

// The process-wide store of armature, animation and texture data, filled
// from armature files (JSON).
class ArmatureDataManager : public cocos2d::Ref {
 public:
  static ArmatureDataManager* getInstance();
  static void destroyInstance();
  // The instance when it exists (nothing is made).
  static ArmatureDataManager* peekInstance();

  ArmatureDataManager() = default;
  ~ArmatureDataManager() override;
  bool init();

  void addArmatureData(const std::string& id, ArmatureData* data, const std::string& configFilePath = "");
  ArmatureData* getArmatureData(const std::string& id);
  void removeArmatureData(const std::string& id);
  void addAnimationData(const std::string& id, AnimationData* data, const std::string& configFilePath = "");
  AnimationData* getAnimationData(const std::string& id);
  void removeAnimationData(const std::string& id);
  void addTextureData(const std::string& id, TextureData* data, const std::string& configFilePath = "");
  TextureData* getTextureData(const std::string& id);
  void removeTextureData(const std::string& id);

  // Loads an armature file once (its sprite sheets with it); a missing or
  // malformed file is logged and loads nothing.
  void addArmatureFileInfo(const std::string& configFilePath);
  // The same, with an image and its sprite sheet loaded first.
  void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                           const std::string& configFilePath);
  // Reads, parses and decodes on a worker thread; registers on the main
  // thread in later frames, calling (target->*selector)(done / total) once
  // per unit (the image pair, each sheet, the file last, then with 1 and the
  // data usable). The target is retained until the last report.
  void addArmatureFileInfoAsync(const std::string& configFilePath, cocos2d::Ref* target,
                                cocos2d::SEL_SCHEDULE selector);
  void addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                const std::string& configFilePath, cocos2d::Ref* target,
                                cocos2d::SEL_SCHEDULE selector);
  void removeArmatureFileInfo(const std::string& configFilePath);
  void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                              const std::string& configFilePath = "");

  bool isAutoLoadSpriteFile() { return _autoLoadSpriteFile; }
  const RefMap<ArmatureData*>& getArmatureDatas() const { return _armarureDatas; }
  const RefMap<AnimationData*>& getAnimationDatas() const { return _animationDatas; }
  const RefMap<TextureData*>& getTextureDatas() const { return _textureDatas; }
  // Whether an armature file has been loaded (by its full path).
  bool isFileLoaded(const std::string& configFilePath) const;

  // Builds the records of an armature file's text and registers them under
  // its full path; its sheets are found beside the file as it was named.
  // False (logged) for text that is no JSON object.
  bool addDataFromJsonText(const std::string& text, const std::string& configFilePath, const std::string& fullPath);

 private:
  friend class ArmatureFileLoad;
  RelativeData* relativeData(const std::string& configFilePath);
  void loadSheet(const std::string& plistPath, const std::string& imagePath, const std::string& configFilePath);

  RefMap<ArmatureData*> _armarureDatas{cocos2d::EngineRoot::kCaches};
  RefMap<AnimationData*> _animationDatas{cocos2d::EngineRoot::kCaches};
  RefMap<TextureData*> _textureDatas{cocos2d::EngineRoot::kCaches};
  bool _autoLoadSpriteFile = true;
  std::map<std::string, RelativeData> _relativeDatas;
};

}  // namespace cocostudio
