#pragma once
// The displays of armature bones and their collision shapes.
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "base/CCRef.h"
#include "base/CCVector.h"
#include "cocostudio/CCDatas.h"
#include "math/CCGeometry.h"
#include "math/Mat4.h"

namespace cocostudio {

class Bone;

// One contour of a display's texture data, in the display's space, and its
// vertices as the detector's last transform places them.
class ColliderBody : public cocos2d::Ref {
 public:
  explicit ColliderBody(ContourData* contourData = nullptr);
  ~ColliderBody() override;
  ContourData* getContourData() const { return _contourData; }
  virtual const std::vector<cocos2d::Vec2>& getCalculatedVertexList() const { return _calculatedVertexList; }
  std::vector<cocos2d::Vec2>& calculatedVertexList() { return _calculatedVertexList; }

 private:
  cocos2d::Held<ContourData> _contourData{this};
  std::vector<cocos2d::Vec2> _calculatedVertexList;
};

// The collision bodies of one display.
class ColliderDetector : public cocos2d::Ref {
 public:
  static ColliderDetector* create();
  static ColliderDetector* create(Bone* bone);
  ColliderDetector() = default;
  ~ColliderDetector() override;
  virtual bool init();
  virtual bool init(Bone* bone);

  void addContourData(ContourData* contourData);
  void addContourDataList(const cocos2d::Vector<ContourData*>& contourDataList);
  void removeAll();
  // Places every body's vertices under `t` (points only while active).
  void updateTransform(const cocos2d::Mat4& t);
  void setActive(bool active) { _active = active; }
  bool getActive() const { return _active; }
  cocos2d::Vector<ColliderBody*> getColliderBodyList() const { return _colliderBodyList.snapshot(); }
  void setBone(Bone* bone) { _bone = bone; }
  Bone* getBone() const;

 private:
  cocos2d::HeldVector<ColliderBody> _colliderBodyList{this};
  Bone* _bone = nullptr;
  bool _active = true;
};

// Which collision groups a body meets (not reference counted).
class ColliderFilter {
 public:
  ColliderFilter() = default;
  virtual ~ColliderFilter() = default;
};

// One entry of a bone's display list: its data, its node, its detector.
class DecorativeDisplay : public cocos2d::Ref {
 public:
  static DecorativeDisplay* create();
  DecorativeDisplay() = default;
  ~DecorativeDisplay() override;
  virtual bool init() { return true; }

  void setDisplay(cocos2d::Node* display);
  cocos2d::Node* getDisplay() const { return _display; }
  void setDisplayData(DisplayData* data);
  DisplayData* getDisplayData() const { return _displayData; }
  void setColliderDetector(ColliderDetector* detector);
  ColliderDetector* getColliderDetector() const { return _colliderDetector; }

 private:
  cocos2d::Held<cocos2d::Node> _display{this, "display"};
  cocos2d::Held<DisplayData> _displayData{this};
  cocos2d::Held<ColliderDetector> _colliderDetector{this};
};

// A bone's list of displays, one of them shown.
class DisplayManager : public cocos2d::Ref {
 public:
  static DisplayManager* create(Bone* bone);
  DisplayManager() = default;
  ~DisplayManager() override;
  virtual bool init(Bone* bone);

  void initDisplayList(BoneData* boneData);
  void addDisplay(DisplayData* displayData, int index);
  void addDisplay(cocos2d::Node* display, int index);
  void removeDisplay(int index);
  cocos2d::Vector<DecorativeDisplay*> getDecorativeDisplayList() const { return _decoDisplayList.snapshot(); }
  // -1 hides the bone's display.
  void changeDisplayWithIndex(int index, bool force);
  void changeDisplayWithName(const std::string& name, bool force);

  cocos2d::Node* getDisplayRenderNode() const { return _displayRenderNode; }
  int getDisplayRenderNodeType() const { return _displayType; }
  int getCurrentDisplayIndex() const { return _displayIndex; }
  void setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay);
  DecorativeDisplay* getCurrentDecorativeDisplay() const { return _currentDecoDisplay; }
  DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;
  // Whether an entry shows `display`, or it is the shown node.
  bool holds(const cocos2d::Node* display) const;
  // How many references to `display` belong to this manager's bone beyond
  // those the manager and its entries declare: none.
  unsigned referencesTo(const cocos2d::Node* display) const;

  void setVisible(bool visible) { _visible = visible; }
  bool isVisible() const { return _visible; }
  void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
  bool isForceChangeDisplay() const { return _forceChangeDisplay; }

  cocos2d::Size getContentSize() const;
  // In world space: the shown display's box under its bone.
  cocos2d::Rect getBoundingBox() const;
  cocos2d::Vec2 getAnchorPoint() const;
  cocos2d::Vec2 getAnchorPointInPoints() const;
  bool containPoint(const cocos2d::Vec2& point) const;
  bool containPoint(float x, float y) const { return containPoint(cocos2d::Vec2(x, y)); }

 private:
  // The display's box in its bone's space.
  cocos2d::Rect localBox() const;
  cocos2d::Node* makeDisplayNode(DisplayData* data);
  // The armatures the entries show, each retained, before a change of the
  // list; after it, those the bone no longer holds leave its script object
  // (see Node::removeChild) and all are released.
  std::vector<cocos2d::Node*> keepShownArmatures() const;
  void releaseShownArmatures(std::vector<cocos2d::Node*>& kept);

  cocos2d::HeldVector<DecorativeDisplay> _decoDisplayList{this};
  cocos2d::Held<DecorativeDisplay> _currentDecoDisplay{this};
  cocos2d::Held<cocos2d::Node> _displayRenderNode{this, "displayRenderNode"};
  int _displayType = CS_DISPLAY_SPRITE;
  int _displayIndex = -1;
  bool _forceChangeDisplay = false;
  bool _visible = true;
  Bone* _bone = nullptr;
};

}  // namespace cocostudio
