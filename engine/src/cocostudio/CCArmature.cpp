// Armatures, bones, skins, display lists and collision detectors.
#include "cocostudio/CCArmature.h"
#include "base/ccRefHold.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "2d/CCSpriteFrame.h"
#include "base/CCScriptSupport.h"
#include "math/CCAffineTransform.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

using namespace cocos2d;

namespace cocostudio {

namespace {

constexpr int kMaxArmatureNesting = 16;
// The most armature displays, nested at any depth, that the build of one
// armature makes: an armature that its own bones show twice would otherwise
// double at each of the nesting levels.
constexpr int kMaxNestedArmatures = 1024;
// The most bones and displays that the nested armatures of one build make
// together (the built armature's own are as many as its data names): an
// armature whose many bones each show an armature of many bones would
// otherwise multiply them at every level.
constexpr int kMaxNestedParts = 16384;

// The build in progress: an armature's init, or an armature display made
// outside one, and everything nested in it. Each kind of refusal (too deep,
// too many nested armatures, too many nested parts) is logged once per
// build, naming its limit; the later ones are left out silently.
class ArmatureBuild {
 public:
  ArmatureBuild() {
    State& s = state();
    if (s.open++ == 0) {
      s.nested = 0;
      s.parts = 0;
      s.reported = 0;
    }
  }
  ~ArmatureBuild() { --state().open; }
  ArmatureBuild(const ArmatureBuild&) = delete;
  ArmatureBuild& operator=(const ArmatureBuild&) = delete;

  // Whether one more nested armature may be made; the caller then makes it
  // between enter() and leave().
  bool takeNested(const std::string& name) {
    State& s = state();
    if (s.depth >= kMaxArmatureNesting) {
      refuse(kTooDeep, "armatures nest deeper than " + std::to_string(kMaxArmatureNesting) + " levels; " + logName(name) +
                           " and the deeper ones are left out");
      return false;
    }
    if (s.nested >= kMaxNestedArmatures) {
      refuse(kTooMany, "more than " + std::to_string(kMaxNestedArmatures) + " nested armatures in one armature; " +
                           logName(name) + " and the later ones are left out");
      return false;
    }
    ++s.nested;
    return true;
  }
  void enter() { ++state().depth; }
  void leave() { --state().depth; }

  // Whether one more bone or display may be made.
  bool takePart(const std::string& name) {
    State& s = state();
    if (s.depth == 0) return true;
    if (s.parts < kMaxNestedParts) {
      ++s.parts;
      return true;
    }
    refuse(kTooLarge, "more than " + std::to_string(kMaxNestedParts) +
                          " bones and displays in the nested armatures of one armature; " + logName(name) +
                          " and the later ones are left out");
    return false;
  }

 private:
  enum Refusal { kTooDeep = 1, kTooMany = 2, kTooLarge = 4 };
  struct State {
    int open;
    int depth;
    int nested;
    int parts;
    int reported;  // the refusals logged
  };
  static State& state() {
    static State s{0, 0, 0, 0, 0};
    return s;
  }
  static void refuse(Refusal kind, const std::string& why) {
    State& s = state();
    if (s.reported & kind) return;
    s.reported |= kind;
    log("Armature: %s", why.c_str());
  }
};

// Armatures shown by bones can be nested, and a script can make a cycle (an
// armature shown by one of its own bones): drawing, updating and measuring
// stop going deeper past the nesting limit.
class NestingGuard {
 public:
  NestingGuard() { ++depth(); }
  ~NestingGuard() { --depth(); }
  bool tooDeep() const { return depth() > kMaxArmatureNesting; }

 private:
  static int& depth() {
    static int d = 0;
    return d;
  }
};

template <class T>
T* autoreleased(T* object, bool ok) {
  if (!ok) {
    delete object;
    return nullptr;
  }
  object->autorelease();
  return object;
}

std::string withoutExtension(const std::string& name) {
  auto dot = name.find_last_of('.');
  auto slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

// An image display's file: beside the armature file that named it when it
// is there, else the name as given (found on the search paths).
std::string imagePathOf(const DisplayData& data) {
  const std::string& name = data.displayName;
  if (data.fileDirectory.empty() || FileUtils::getInstance()->isAbsolutePath(name)) return name;
  std::string beside = data.fileDirectory + name;
  return FileUtils::getInstance()->isFileExist(beside) ? beside : name;
}

Rect boxUnder(const Rect& rect, const Mat4& t) {
  Vec3 corners[4] = {Vec3(rect.getMinX(), rect.getMinY(), 0), Vec3(rect.getMaxX(), rect.getMinY(), 0),
                     Vec3(rect.getMinX(), rect.getMaxY(), 0), Vec3(rect.getMaxX(), rect.getMaxY(), 0)};
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    Vec3 p;
    t.transformPoint(corners[i], &p);
    if (i == 0 || p.x < minX) minX = p.x;
    if (i == 0 || p.y < minY) minY = p.y;
    if (i == 0 || p.x > maxX) maxX = p.x;
    if (i == 0 || p.y > maxY) maxY = p.y;
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// `parent` times a bone's armature-space matrix, which is a plane affine
// one (only its x and y columns and translation are set): the product
// skips the terms that are known zeros and ones.
Mat4 timesPlaneAffine(const Mat4& parent, const Mat4& plane) {
  const float* p = parent.m;
  const float* a = plane.m;
  Mat4 r;
  for (int i = 0; i < 4; ++i) {
    r.m[i] = p[i] * a[0] + p[4 + i] * a[1];
    r.m[4 + i] = p[i] * a[4] + p[4 + i] * a[5];
    r.m[8 + i] = p[8 + i];
    r.m[12 + i] = p[i] * a[12] + p[4 + i] * a[13] + p[12 + i];
  }
  return r;
}

// Bones whose last holder was a parent bone that went: released one at a
// time by the outermost bone destructor (a chain of bones held only by their
// parents would otherwise go in destructors nested as deep as the chain).
std::vector<Bone*>& orphanedBones() {
  static auto* bones = new std::vector<Bone*>();
  return *bones;
}
bool g_releasingOrphans = false;

// Calls `leave(bone)` for `root` and for the bones below it that
// `enter(parent, child)` takes, each after the bones below it (children in
// their order, as each list stood when its bone was entered), without
// recursion: a chain of bones may be long. Each bone is held from its entry
// until it has been left.
template <class Enter, class Leave>
void bottomUp(Bone* root, Enter enter, Leave leave) {
  struct Level {
    Bone* bone;
    Vector<Bone*> children;
    size_t next;
  };
  std::vector<Level> stack;
  auto push = [&stack](Bone* bone) {
    bone->retain();
    stack.push_back(Level{bone, bone->getChildrenBones().snapshot(), 0});
  };
  push(root);
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next < top.children.size()) {
      Bone* parent = top.bone;
      Bone* child = top.children.at(top.next++);
      if (enter(parent, child)) push(child);
      continue;
    }
    Bone* bone = top.bone;
    stack.pop_back();
    leave(bone);
    bone->release();
  }
}

}  // namespace

// The sine and cosine of an angle; an angle of zero (an unskewed axis)
// needs no call.
static void sineAndCosine(float radians, float* sine, float* cosine) {
  if (radians == 0) {
    *sine = radians;  // keeps the sign of a zero, as the call would
    *cosine = 1;
    return;
  }
  *sine = std::sin(radians);
  *cosine = std::cos(radians);
}

// The armature-space matrix of a pose, written over every entry of `out`.
static void armatureTransformInto(const BaseData& pose, Mat4* out) {
  float radiansX = -pose.skewX * static_cast<float>(M_PI) / 180.0f;
  float radiansY = -pose.skewY * static_cast<float>(M_PI) / 180.0f;
  float sineX, cosineX, sineY, cosineY;
  sineAndCosine(radiansX, &sineX, &cosineX);
  sineAndCosine(radiansY, &sineY, &cosineY);
  float* m = out->m;
  m[0] = cosineY * pose.scaleX;
  m[1] = sineY * pose.scaleX;
  m[2] = m[3] = 0;
  m[4] = -sineX * pose.scaleY;
  m[5] = cosineX * pose.scaleY;
  m[6] = m[7] = 0;
  m[8] = m[9] = 0;
  m[10] = 1;
  m[11] = 0;
  m[12] = pose.x;
  m[13] = pose.y;
  m[14] = 0;
  m[15] = 1;
}

Mat4 armatureTransformOf(const BaseData& pose) {
  Mat4 m;
  armatureTransformInto(pose, &m);
  return m;
}

// --- collision ---------------------------------------------------------------------------------

ColliderBody::ColliderBody(ContourData* contourData) {
  _contourData = contourData;
  if (_contourData) _calculatedVertexList = _contourData->vertexList;
}

ColliderBody::~ColliderBody() = default;

ColliderDetector* ColliderDetector::create() {
  auto* detector = new ColliderDetector();
  return autoreleased(detector, detector->init());
}

ColliderDetector* ColliderDetector::create(Bone* bone) {
  auto* detector = new ColliderDetector();
  return autoreleased(detector, detector->init(bone));
}

ColliderDetector::~ColliderDetector() { _colliderBodyList.clear(); }

Bone* ColliderDetector::getBone() const { return liveOrNull(_bone); }

bool ColliderDetector::init() {
  _colliderBodyList.clear();
  _active = true;
  return true;
}

bool ColliderDetector::init(Bone* bone) {
  init();
  _bone = bone;
  return true;
}

void ColliderDetector::addContourData(ContourData* contourData) {
  if (!contourData) return;
  auto* body = new ColliderBody(contourData);
  _colliderBodyList.pushBack(body);
  body->release();
}

void ColliderDetector::addContourDataList(const Vector<ContourData*>& contourDataList) {
  for (ContourData* contour : contourDataList) addContourData(contour);
}

void ColliderDetector::removeAll() { _colliderBodyList.clear(); }

void ColliderDetector::updateTransform(const Mat4& t) {
  if (!_active) return;
  for (ColliderBody* body : _colliderBodyList) {
    ContourData* contour = body->getContourData();
    std::vector<Vec2>& out = body->calculatedVertexList();
    out.clear();
    if (!contour) continue;
    for (const Vec2& v : contour->vertexList) {
      Vec3 p;
      t.transformPoint(Vec3(v.x, v.y, 0), &p);
      out.emplace_back(p.x, p.y);
    }
  }
}

// --- decorative displays -----------------------------------------------------------------------

DecorativeDisplay* DecorativeDisplay::create() {
  auto* display = new DecorativeDisplay();
  return autoreleased(display, display->init());
}

DecorativeDisplay::~DecorativeDisplay() {
  _display.reset();
  _displayData.reset();
  _colliderDetector.reset();
}

void DecorativeDisplay::setDisplay(Node* display) {
  _display = display;
}

void DecorativeDisplay::setDisplayData(DisplayData* data) {
  _displayData = data;
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector) {
  _colliderDetector = detector;
}

// --- display manager ---------------------------------------------------------------------------

DisplayManager* DisplayManager::create(Bone* bone) {
  auto* manager = new DisplayManager();
  return autoreleased(manager, manager->init(bone));
}

DisplayManager::~DisplayManager() {
  _decoDisplayList.clear();
  _displayRenderNode.reset();
  _currentDecoDisplay.reset();
}

bool DisplayManager::init(Bone* bone) {
  _bone = bone;
  return true;
}

bool DisplayManager::holds(const Node* display) const {
  if (!display) return false;
  if (_displayRenderNode == display) return true;
  for (DecorativeDisplay* deco : _decoDisplayList)
    if (deco->getDisplay() == display) return true;
  return false;
}

unsigned DisplayManager::referencesTo(const Node*) const { return 0; }

std::vector<Node*> DisplayManager::keepShownArmatures() const {
  std::vector<Node*> kept;
  auto keep = [&kept](Node* display) {
    if (!dynamic_cast<Armature*>(display) || std::find(kept.begin(), kept.end(), display) != kept.end()) return;
    display->retain();
    kept.push_back(display);
  };
  for (DecorativeDisplay* deco : _decoDisplayList) keep(deco->getDisplay());
  keep(_displayRenderNode);
  return kept;
}

void DisplayManager::releaseShownArmatures(std::vector<Node*>& kept) {
  Bone* bone = liveOrNull(_bone);
  ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
  for (Node* display : kept) {
    if (bone && engine && !holds(display)) engine->unlinkNativeRef(bone, display);
    display->release();
  }
  kept.clear();
}

Node* DisplayManager::makeDisplayNode(DisplayData* data) {
  if (!data) return nullptr;
  ArmatureBuild build;
  if (data->displayType == CS_DISPLAY_ARMATURE) {
    // An armature shown inside itself (directly or through others) would
    // nest without end.
    if (!build.takeNested(data->displayName) || !build.takePart(data->displayName)) return nullptr;
    build.enter();
    Armature* armature = Armature::create(data->displayName, liveOrNull(_bone));
    build.leave();
    if (armature) {
      armature->setPosition(data->skinData.x, data->skinData.y);
      armature->setRotationSkewX(data->skinData.skewX);
      armature->setRotationSkewY(data->skinData.skewY);
      armature->setScaleX(data->skinData.scaleX);
      armature->setScaleY(data->skinData.scaleY);
    }
    return armature;
  }
  if (!build.takePart(data->displayName)) return nullptr;
  Skin* skin = nullptr;
  if (SpriteFrameCache::getInstance()->getSpriteFrameByName(data->displayName))
    skin = Skin::createWithSpriteFrameName(data->displayName);
  else if (!data->displayName.empty())
    skin = Skin::create(imagePathOf(*data));
  if (!skin) {
    if (!data->displayName.empty()) log("Armature: cannot make the display %s", logName(data->displayName).c_str());
    skin = Skin::create();
  }
  skin->setDisplayName(data->displayName);
  skin->setBone(liveOrNull(_bone));
  skin->setSkinData(data->skinData);
  if (ArmatureDataManager* manager = ArmatureDataManager::peekInstance()) {
    if (TextureData* texture = manager->getTextureData(withoutExtension(data->displayName)))
      skin->setAnchorPoint(Vec2(texture->pivotX, texture->pivotY));
  }
  return skin;
}

void DisplayManager::addDisplay(DisplayData* displayData, int index) {
  if (!displayData) return;
  DecorativeDisplay* deco = nullptr;
  bool fresh = index < 0 || static_cast<size_t>(index) >= _decoDisplayList.size();
  std::vector<Node*> shown;
  if (!fresh) shown = keepShownArmatures();
  deco = fresh ? DecorativeDisplay::create() : _decoDisplayList.at(static_cast<size_t>(index));
  deco->setDisplayData(displayData);
  deco->setDisplay(makeDisplayNode(displayData));
  deco->setColliderDetector(nullptr);
  if (displayData->displayType == CS_DISPLAY_SPRITE) {
    if (ArmatureDataManager* manager = ArmatureDataManager::peekInstance()) {
      TextureData* texture = manager->getTextureData(withoutExtension(displayData->displayName));
      if (texture && !texture->contourDataList.empty()) {
        ColliderDetector* detector = ColliderDetector::create(liveOrNull(_bone));
        detector->addContourDataList(texture->contourDataList.snapshot());
        deco->setColliderDetector(detector);
      }
    }
  }
  if (fresh) _decoDisplayList.pushBack(deco);
  if (!fresh && index == _displayIndex) {
    _displayIndex = -1;
    changeDisplayWithIndex(index, false);
  }
  releaseShownArmatures(shown);
}

void DisplayManager::addDisplay(Node* display, int index) {
  bool fresh = index < 0 || static_cast<size_t>(index) >= _decoDisplayList.size();
  std::vector<Node*> shown = keepShownArmatures();
  // An armature shown in the bone is kept with the bone's script object
  // (and that with its armature's...), as a child is with its parent's.
  const bool joins = dynamic_cast<Armature*>(display) && !holds(display);
  DecorativeDisplay* deco = fresh ? DecorativeDisplay::create() : _decoDisplayList.at(static_cast<size_t>(index));
  // The entry is the bone's before it takes the display, which it refuses
  // (with its line) when the display holds the bone: then nothing changes.
  if (fresh) _decoDisplayList.pushBack(deco);
  deco->setDisplay(display);
  if (deco->getDisplay() != display) {
    if (fresh) _decoDisplayList.popBack();
    releaseShownArmatures(shown);
    return;
  }
  auto* data = new DisplayData();
  data->displayType = dynamic_cast<Armature*>(display) ? CS_DISPLAY_ARMATURE : CS_DISPLAY_SPRITE;
  Bone* bone = liveOrNull(_bone);
  if (auto* skin = dynamic_cast<Skin*>(display)) {
    skin->setBone(bone);
    data->displayName = skin->getDisplayName();
  }
  if (auto* armature = dynamic_cast<Armature*>(display)) armature->setParentBone(bone);
  deco->setDisplayData(data);
  data->release();
  deco->setColliderDetector(nullptr);
  if (!fresh && index == _displayIndex) {
    _displayIndex = -1;
    changeDisplayWithIndex(index, false);
  }
  if (joins && bone && holds(display)) {
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
      engine->linkToScriptHolders(display);
  }
  releaseShownArmatures(shown);
}

void DisplayManager::removeDisplay(int index) {
  if (index < 0 || static_cast<size_t>(index) >= _decoDisplayList.size()) return;
  std::vector<Node*> shown = keepShownArmatures();
  if (index == _displayIndex) {
    setCurrentDecorativeDisplay(nullptr);
    _displayIndex = -1;
  } else if (index < _displayIndex) {
    --_displayIndex;
  }
  _decoDisplayList.erase(static_cast<size_t>(index));
  releaseShownArmatures(shown);
}

void DisplayManager::initDisplayList(BoneData* boneData) {
  std::vector<Node*> shown = keepShownArmatures();
  _decoDisplayList.clear();
  setCurrentDecorativeDisplay(nullptr);
  _displayIndex = -1;
  releaseShownArmatures(shown);
  if (!boneData) return;
  int i = 0;
  for (DisplayData* data : boneData->displayDataList) addDisplay(data, i++);
}

void DisplayManager::changeDisplayWithIndex(int index, bool force) {
  if (index >= static_cast<int>(_decoDisplayList.size())) return;
  _forceChangeDisplay = force;
  if (_displayIndex == index) return;
  _displayIndex = index < 0 ? -1 : index;
  if (_displayIndex < 0) {
    setCurrentDecorativeDisplay(nullptr);
    return;
  }
  setCurrentDecorativeDisplay(_decoDisplayList.at(static_cast<size_t>(_displayIndex)));
}

void DisplayManager::changeDisplayWithName(const std::string& name, bool force) {
  for (size_t i = 0; i < _decoDisplayList.size(); ++i) {
    DisplayData* data = _decoDisplayList.at(i)->getDisplayData();
    if (data && data->displayName == name) {
      changeDisplayWithIndex(static_cast<int>(i), force);
      return;
    }
  }
}

void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay) {
  // An entry made on its own took its display before it was the bone's: the
  // bone's member that shows it takes the display first, and refuses (with
  // its line) one that holds the bone; then nothing changes.
  Node* node = decoDisplay ? decoDisplay->getDisplay() : nullptr;
  if (!_displayRenderNode.reset(node)) return;
  _currentDecoDisplay = decoDisplay;
  _displayType = CS_DISPLAY_SPRITE;
  if (decoDisplay && decoDisplay->getDisplayData()) _displayType = decoDisplay->getDisplayData()->displayType;
  if (Bone* bone = liveOrNull(_bone)) {
    if (auto* armature = dynamic_cast<Armature*>(node)) {
      bone->setChildArmature(armature);
      armature->setParentBone(bone);
    } else {
      bone->setChildArmature(nullptr);
    }
    bone->updateColor();
  }
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= _decoDisplayList.size()) return nullptr;
  return _decoDisplayList.at(static_cast<size_t>(index));
}

Size DisplayManager::getContentSize() const {
  if (!_displayRenderNode) return Size::ZERO;
  if (auto* armature = dynamic_cast<Armature*>(_displayRenderNode.get())) return armature->getBoundingBox().size;
  return _displayRenderNode->getContentSize();
}

Rect DisplayManager::localBox() const {
  if (!_displayRenderNode) return Rect::ZERO;
  return _displayRenderNode->getBoundingBox();
}

Rect DisplayManager::getBoundingBox() const {
  Bone* bone = liveOrNull(_bone);
  if (!_displayRenderNode || !bone) return Rect::ZERO;
  return boxUnder(localBox(), bone->getNodeToWorldTransform());
}

Vec2 DisplayManager::getAnchorPoint() const {
  return _displayRenderNode ? _displayRenderNode->getAnchorPoint() : Vec2::ZERO;
}

Vec2 DisplayManager::getAnchorPointInPoints() const {
  return _displayRenderNode ? _displayRenderNode->getAnchorPointInPoints() : Vec2::ZERO;
}

bool DisplayManager::containPoint(const Vec2& point) const {
  if (!_visible || !_displayRenderNode || _displayIndex < 0) return false;
  return getBoundingBox().containsPoint(point);
}

// --- skins ---------------------------------------------------------------------------------

Skin* Skin::create() {
  auto* skin = new Skin();
  return autoreleased(skin, skin->init());
}

Skin* Skin::create(const std::string& pszFileName) {
  auto* skin = new Skin();
  bool ok = skin->initWithFile(pszFileName);
  if (ok) skin->_displayName = pszFileName;
  return autoreleased(skin, ok);
}

Skin* Skin::createWithSpriteFrameName(const std::string& pszSpriteFrameName) {
  auto* skin = new Skin();
  bool ok = skin->initWithSpriteFrameName(pszSpriteFrameName);
  if (ok) skin->_displayName = pszSpriteFrameName;
  return autoreleased(skin, ok);
}

void Skin::setSkinData(const BaseData& data) {
  _skinData.copy(&data);
  setPosition(data.x, data.y);
  setRotationSkewX(data.skewX);
  setRotationSkewY(data.skewY);
  setScaleX(data.scaleX);
  setScaleY(data.scaleY);
}

void Skin::updateArmatureTransform() {
  // The skin's own pose stays its node transform; the bone's armature-space
  // transform is applied when the bone draws it.
  if (Bone* bone = getBone()) bone->updateWorldTransform();
}

Mat4 Skin::getNodeToWorldTransformAR() const {
  Mat4 t = getNodeToParentTransform();
  if (Bone* bone = getBone()) return bone->getNodeToWorldTransform() * t;
  return t;
}

// --- bones -------------------------------------------------------------------------------------

Bone* Bone::create() {
  auto* bone = new Bone();
  return autoreleased(bone, bone->init());
}

Bone* Bone::create(const std::string& name) {
  auto* bone = new Bone();
  return autoreleased(bone, bone->init(name));
}

// What a bone made by an armature takes (the node, its tween, display
// manager, poses and data, its entries in the armature's lists), and what a
// skin sprite it shows takes, as malloc's growth per bone measured over
// thousands of armatures of 80 bones (mallinfo2).
constexpr size_t kBoneBytes = 2400;
constexpr size_t kSkinBytes = 1400;

Skin::Skin() { _held.set(kSkinBytes); }

Bone::Bone() {
  _held.set(kBoneBytes);
  liveObjects<Bone>().insert(this);
  auto* worldInfo = new BaseData();
  _worldInfo = worldInfo;
  worldInfo->release();
  auto* tween = new Tween();
  tween->init(this);
  _tween = tween;
  tween->release();
  auto* displayManager = new DisplayManager();
  displayManager->init(this);
  _displayManager = displayManager;
  displayManager->release();
  auto* boneData = new BoneData();
  _boneData = boneData;
  boneData->release();
}

Bone::~Bone() {
  bool outermost = !g_releasingOrphans;
  g_releasingOrphans = true;
  liveObjects<Bone>().erase(this);
  if (_tween) {
    _tween->setAnimation(nullptr);
    _tween.reset();
  }
  for (Bone* child : _childrenBones) {
    child->_parentBone = nullptr;
    child->retain();
    orphanedBones().push_back(child);
  }
  _childrenBones.clear();
  _displayManager.reset();
  _boneData.reset();
  _worldInfo.reset();
  if (!outermost) return;
  while (!orphanedBones().empty()) {
    Bone* orphan = orphanedBones().back();
    orphanedBones().pop_back();
    orphan->release();
  }
  g_releasingOrphans = false;
}

bool Bone::init() { return init(""); }

bool Bone::init(const std::string& name) {
  setName(name);
  if (_boneData->name.empty()) _boneData->name = name;
  return true;
}

void Bone::setBoneData(BoneData* boneData) {
  if (!boneData) return;
  _boneData = boneData;
  setName(boneData->name);
  setLocalZOrder(boneData->zOrder);
  _displayManager->initDisplayList(boneData);
  _boneTransformDirty = true;
}

void Bone::setArmature(Armature* armature) {
  _armature = armature;
  if (_tween) _tween->setAnimation(armature ? armature->getAnimation() : nullptr);
}

void Bone::setChildArmature(Armature* armature) {
  if (_childArmature == armature) return;
  _childArmature = armature;  // held by the display list
}

void Bone::addDisplay(DisplayData* displayData, int index) { _displayManager->addDisplay(displayData, index); }
void Bone::addDisplay(Node* display, int index) { _displayManager->addDisplay(display, index); }
void Bone::removeDisplay(int index) { _displayManager->removeDisplay(index); }
void Bone::changeDisplayWithIndex(int index, bool force) { _displayManager->changeDisplayWithIndex(index, force); }
void Bone::changeDisplayWithName(const std::string& name, bool force) {
  _displayManager->changeDisplayWithName(name, force);
}

Node* Bone::getDisplayRenderNode() { return _displayManager->getDisplayRenderNode(); }
int Bone::getDisplayRenderNodeType() { return _displayManager->getDisplayRenderNodeType(); }

ColliderDetector* Bone::getColliderDetector() const {
  DecorativeDisplay* deco = _displayManager->getCurrentDecorativeDisplay();
  return deco ? deco->getColliderDetector() : nullptr;
}

// A bone is in its parent's list of children exactly while its parent link
// names that parent.
void Bone::addChildBone(Bone* child) {
  if (!child || child == this || child->_parentBone == this) return;
  // No cycles: only a bone with bones below it can be above this one (a
  // bone added while a skeleton is built has none, and nothing is walked).
  if (!child->_childrenBones.empty()) {
    for (Bone* up = _parentBone; up; up = up->_parentBone)
      if (up == child) return;
  }
  if (child->_parentBone) child->_parentBone->removeChildBone(child, false);
  _childrenBones.pushBack(child);
  child->_parentBone = this;
  child->_boneTransformDirty = true;
}

void Bone::cutChildBone(Bone* bone) {
  bone->retain();
  bone->_parentBone = nullptr;
  _childrenBones.eraseObject(bone);
  bone->_boneTransformDirty = true;
  bone->release();
}

void Bone::removeChildBone(Bone* bone, bool recursion) {
  if (!bone || bone->_parentBone != this) return;
  if (!recursion) return cutChildBone(bone);
  // Every link below the bone is cut too, the deepest first.
  bottomUp(
      bone, [](Bone* parent, Bone* child) { return child->_parentBone == parent; },
      [this, bone](Bone* done) { (done == bone ? this : done->_parentBone)->cutChildBone(done); });
}

void Bone::setParentBone(Bone* parent) {
  if (parent == _parentBone) return;
  if (parent)
    parent->addChildBone(this);
  else if (_parentBone)
    _parentBone->removeChildBone(this, false);
}

void Bone::removeFromParent(bool recursion) {
  if (_parentBone) _parentBone->removeChildBone(this, recursion);
}

void Bone::setBlendFunc(const BlendFunc& blendFunc) {
  if (_blendFunc.src != blendFunc.src || _blendFunc.dst != blendFunc.dst) {
    _blendFunc = blendFunc;
    _blendDirty = true;
  }
}

void Bone::updateZOrder() {
  int z = (_boneData ? _boneData->zOrder : 0) + _tweenData.zOrder;
  if (z != getLocalZOrder()) setLocalZOrder(z);
}

void Bone::updateColorIfTinted() {
  if (_tinted || _tweenData.isUseColorInfo) updateColor();
}

void Bone::updateColor() {
  Node* display = _displayManager ? _displayManager->getDisplayRenderNode() : nullptr;
  _tinted = _tweenData.isUseColorInfo;
  if (!display) return;
  NestingGuard guard;  // an armature display passes the colour on to its bones
  if (guard.tooDeep()) return;
  const BaseData& tint = _tweenData;
  if (tint.isUseColorInfo) {
    display->setColor(Color3B(static_cast<GLubyte>(tint.r), static_cast<GLubyte>(tint.g), static_cast<GLubyte>(tint.b)));
    display->setOpacity(static_cast<GLubyte>(tint.a));
  } else {
    display->setColor(Color3B::WHITE);
    display->setOpacity(255);
  }
  // The display is no child of the bone: the colour and opacity cascaded
  // down to the bone reach it here, over the tint.
  if (_displayedColor != Color3B::WHITE) display->updateDisplayedColor(_displayedColor);
  if (_displayedOpacity != 255) display->updateDisplayedOpacity(_displayedOpacity);
}

void Bone::updateDisplayedColor(const Color3B& parentColor) {
  Color3B before = _displayedColor;
  Node::updateDisplayedColor(parentColor);
  if (_displayedColor != before) updateColor();
}

void Bone::updateDisplayedOpacity(GLubyte parentOpacity) {
  GLubyte before = _displayedOpacity;
  Node::updateDisplayedOpacity(parentOpacity);
  if (_displayedOpacity != before) updateColor();
}

void Bone::updateWorldTransform() {
  BaseData* world = _worldInfo;
  const BaseData& bind = *_boneData.get();
  world->x = bind.x + _tweenData.x;
  world->y = bind.y + _tweenData.y;
  world->skewX = bind.skewX + _tweenData.skewX;
  world->skewY = bind.skewY + _tweenData.skewY;
  world->scaleX = bind.scaleX * _tweenData.scaleX;
  world->scaleY = bind.scaleY * _tweenData.scaleY;
  world->zOrder = bind.zOrder + _tweenData.zOrder;
  world->tweenRotate = bind.tweenRotate;
  world->isUseColorInfo = bind.isUseColorInfo;
  world->a = bind.a;
  world->r = bind.r;
  world->g = bind.g;
  world->b = bind.b;
  if (_parentBone) {
    _nodeToArmature = _parentBone->_nodeToArmature * armatureTransformOf(*world);
    const BaseData* up = _parentBone->_worldInfo;
    world->skewX += up->skewX;
    world->skewY += up->skewY;
    world->scaleX *= up->scaleX;
    world->scaleY *= up->scaleY;
  } else {
    armatureTransformInto(*world, &_nodeToArmature);
  }
  world->x = _nodeToArmature.m[12];
  world->y = _nodeToArmature.m[13];
  _boneTransformDirty = false;
  if (ColliderDetector* detector = getColliderDetector()) {
    Node* display = getDisplayRenderNode();
    detector->updateTransform(display ? _nodeToArmature * display->getNodeToParentTransform() : _nodeToArmature);
  }
}

Mat4 Bone::getNodeToWorldTransform() const {
  if (Armature* armature = getArmature()) return armature->getNodeToWorldTransform() * _nodeToArmature;
  return _nodeToArmature;
}

void Bone::update(float delta) {
  NestingGuard guard;
  if (guard.tooDeep()) return;
  if (Armature* child = getChildArmature()) child->update(delta);
}

void Bone::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!isVisible() || !_displayManager->isVisible()) return;
  NestingGuard guard;
  if (guard.tooDeep()) return;
  Node* display = _displayManager->getDisplayRenderNode();
  if (!display) return;
  display->visit(renderer, timesPlaneAffine(parentTransform, _nodeToArmature), parentFlags | FLAGS_TRANSFORM_DIRTY);
}

// --- batch node ------------------------------------------------------------------------------

BatchNode* BatchNode::create() {
  auto* node = new BatchNode();
  return autoreleased(node, node->init());
}

// --- armatures ---------------------------------------------------------------------------------

Armature* Armature::create() {
  auto* armature = new Armature();
  return autoreleased(armature, armature->init());
}

Armature* Armature::create(const std::string& name) {
  auto* armature = new Armature();
  return autoreleased(armature, armature->init(name));
}

Armature* Armature::create(const std::string& name, Bone* parentBone) {
  auto* armature = new Armature();
  return autoreleased(armature, armature->init(name, parentBone));
}

Armature::Armature() {
  liveObjects<Armature>().insert(this);
  // Its colour and opacity reach its bones' displays.
  _cascadeColorEnabled = _cascadeOpacityEnabled = true;
  auto* animation = new ArmatureAnimation();
  animation->init(this);
  _animation = animation;
  animation->release();
}

Armature::~Armature() {
  liveObjects<Armature>().erase(this);
  for (Bone* bone : _bonesInOrder) {
    bone->setArmature(nullptr);
  }
  _boneDic.clear();
  _topBoneList.clear();
  if (_animation) {
    // This armature is no longer live here: compared by address.
    if (_animation->belongsTo(this)) _animation->detachArmature();
    _animation.reset();
  }
  _armatureData.reset();
}

bool Armature::init() { return init(""); }

bool Armature::init(const std::string& name, Bone* parentBone) {
  _parentBone = parentBone;
  return init(name);
}

bool Armature::init(const std::string& name) {
  ArmatureBuild build;
  // The bones join with the cascade off (each one would pass the colour on
  // to every bone so far) and take the colour once at the end.
  struct Cascade {
    Armature* armature;
    ~Cascade() {
      armature->setCascadeColorEnabled(true);
      armature->setCascadeOpacityEnabled(true);
    }
  } cascade{this};
  _cascadeColorEnabled = _cascadeOpacityEnabled = false;
  removeAllChildren();
  for (Bone* bone : _bonesInOrder) bone->setArmature(nullptr);
  _bonesInOrder.clear();
  _boneDic.clear();
  _topBoneList.clear();
  if (!_animation) {
    auto* animation = new ArmatureAnimation();
    animation->init(this);
    _animation = animation;
    animation->release();
  }
  _animation->stop();
  setName(name);
  if (name.empty()) {
    auto* data = new ArmatureData();
    setArmatureData(data);
    data->release();
    _animation->setAnimationData(nullptr);
    return true;
  }
  ArmatureDataManager* manager = ArmatureDataManager::getInstance();
  ArmatureData* data = manager->getArmatureData(name);
  if (!data) {
    log("Armature: no armature data named %s", logName(name).c_str());
    return false;
  }
  setArmatureData(data);
  _animation->setAnimationData(manager->getAnimationData(name));
  for (const std::string& boneName : data->boneNames) {
    BoneData* boneData = data->getBoneData(boneName);
    if (!boneData || getBone(boneName)) continue;
    if (!build.takePart(boneName)) break;
    Bone* bone = Bone::create(boneName);
    bone->setBoneData(boneData);
    bone->getDisplayManager()->changeDisplayWithIndex(boneData->displayDataList.empty() ? -1 : 0, false);
    addBone(bone, boneData->parentName);
  }
  updateBones();
  return true;
}

// Without a parent, the bone that shows it.
Ref* Armature::structuralHolder() const {
  if (Node* parent = getParent()) return parent;
  return getHoldingBone();
}

// Without a parent, the references of the showing bone's display list.
unsigned Armature::structuralReferences() const {
  if (getParent()) return 1;
  Bone* bone = getHoldingBone();
  return bone ? bone->getDisplayManager()->referencesTo(this) : 0;
}

// Besides the child list, its place in its armature's bone lists.
unsigned Bone::structuralReferences() const {
  Node* parent = getParent();
  if (!parent) return 0;
  auto* armature = dynamic_cast<const Armature*>(parent);
  return 1 + (armature ? armature->boneListReferences(this) : 0);
}

Bone* Armature::getHoldingBone() const {
  if (getParent()) return nullptr;
  Bone* bone = getParentBone();
  return bone && bone->getDisplayManager()->holds(this) ? bone : nullptr;
}

unsigned Armature::boneListReferences(const Bone* bone) const {
  if (!bone || !bone->belongsTo(this)) return 0;
  unsigned count = _boneDic.at(bone->getName()) == bone ? 1 : 0;
  const auto& top = _topBoneList.asStdVector();
  count += static_cast<unsigned>(std::count(top.begin(), top.end(), bone));
  // A parent bone's list of children declares its own references.
  return count;
}

void Armature::setArmatureData(ArmatureData* data) {
  _armatureData = data;
}

void Armature::setAnimation(ArmatureAnimation* animation) {
  if (animation == _animation) return;
  ArmatureAnimation* old = _animation.yield();
  _animation = animation;
  if (old) {
    if (old->getArmature() == this) old->detachArmature();
    old->release();
  }
  for (Bone* bone : _bonesInOrder) bone->getTween()->setAnimation(animation);
}

void Armature::addBone(Bone* bone, const std::string& parentName) {
  if (!bone || bone->getName().empty() || _boneDic.at(bone->getName())) return;
  if (bone->getArmature() && bone->getArmature() != this) bone->getArmature()->removeBone(bone, false);
  Bone* parent = parentName.empty() ? nullptr : getBone(parentName);
  if (parent) {
    parent->addChildBone(bone);
  } else {
    if (bone->getParentBone()) bone->getParentBone()->removeChildBone(bone, false);
    _topBoneList.pushBack(bone);
  }
  bone->setArmature(this);
  _boneDic.insert(bone->getName(), bone);
  _bonesInOrder.push_back(bone);
  addChild(bone, bone->getLocalZOrder());
  bone->updateWorldTransform();
}

Bone* Armature::getBone(const std::string& name) const { return _boneDic.at(name); }

void Armature::removeBone(Bone* bone, bool recursion) {
  auto isMine = [this](Bone* b) { return _boneDic.at(b->getName()) == b; };
  if (!bone || !isMine(bone)) return;
  if (!recursion) return removeOneBone(bone);
  // The bones below it that are this armature's go too, the deepest first.
  bottomUp(
      bone, [&isMine](Bone*, Bone* child) { return isMine(child); }, [this](Bone* done) { removeOneBone(done); });
}

void Armature::removeOneBone(Bone* bone) {
  bone->retain();
  bone->setArmature(nullptr);
  if (bone->getParentBone())
    bone->getParentBone()->removeChildBone(bone, false);
  else
    _topBoneList.eraseObject(bone);
  _bonesInOrder.erase(std::remove(_bonesInOrder.begin(), _bonesInOrder.end(), bone), _bonesInOrder.end());
  _boneDic.erase(bone->getName());
  removeChild(bone, true);
  bone->release();
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName) {
  if (!bone || _boneDic.at(bone->getName()) != bone) return;
  Bone* parent = getBone(parentName);
  if (parent == bone) return;
  if (bone->getParentBone()) {
    bone->getParentBone()->removeChildBone(bone, false);
  } else {
    _topBoneList.eraseObject(bone);
  }
  if (parent) {
    parent->addChildBone(bone);
    // A parent below the bone itself would make a cycle: stays a top bone.
    if (bone->getParentBone() != parent) _topBoneList.pushBack(bone);
  } else {
    _topBoneList.pushBack(bone);
  }
  updateBones();
}

void Armature::updateBones() {
  // Parents before children: each top bone, then its bones depth first.
  std::vector<Bone*>& stack = _walk;
  auto pushChildren = [&](Bone* bone) {
    const auto& children = bone->getChildrenBones().items();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if ((*it)->belongsTo(this)) stack.push_back(*it);
  };
  for (Bone* top : _topBoneList.asStdVector()) {
    top->updateWorldTransform();
    top->updateZOrder();
    if (top->getChildrenBones().empty()) continue;
    stack.clear();
    pushChildren(top);
    while (!stack.empty()) {
      Bone* bone = stack.back();
      stack.pop_back();
      bone->updateWorldTransform();
      bone->updateZOrder();
      pushChildren(bone);
    }
  }
}

bool Armature::getArmatureTransformDirty() const {
  for (Bone* bone : _bonesInOrder)
    if (bone->isTransformDirty()) return true;
  return false;
}

void Armature::updateOffsetPoint() {
  Rect box = getBoundingBox();
  const Vec2& position = getPosition();
  _offsetPoint = Vec2(position.x - box.origin.x, position.y - box.origin.y);
}

Rect Armature::getBoundingBox() const {
  NestingGuard guard;
  if (guard.tooDeep()) return Rect::ZERO;
  bool first = true;
  Rect box;
  for (Bone* bone : _bonesInOrder) {
    Node* display = bone->getDisplayManager()->getDisplayRenderNode();
    if (!display || bone->getDisplayManager()->getCurrentDisplayIndex() < 0) continue;
    Rect r = boxUnder(display->getBoundingBox(), bone->getNodeToArmatureTransform());
    box = first ? r : box.unionWithRect(r);
    first = false;
  }
  return boxUnder(box, getNodeToParentTransform());
}

Bone* Armature::getBoneAtPoint(float x, float y) const {
  // Top-most first: higher z order, later bones over earlier ones.
  std::vector<Bone*> bones = _bonesInOrder;
  std::stable_sort(bones.begin(), bones.end(),
                   [](Bone* a, Bone* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
  for (auto it = bones.rbegin(); it != bones.rend(); ++it)
    if ((*it)->getDisplayManager()->containPoint(x, y)) return *it;
  return nullptr;
}

void Armature::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void Armature::onExit() {
  Node::onExit();
  unscheduleUpdate();
}

void Armature::update(float dt) {
  RefHold self(this);  // a callback may let the armature go
  if (_animation) _animation->update(dt);
  if (getArmatureTransformDirty()) updateBones();
  // Held: a nested armature's callbacks may remove bones of this one.
  CallHeldList<Bone> bones;
  for (Bone* bone : _bonesInOrder)
    if (bone->getChildArmature()) bones.pushBack(bone);
  for (Bone* bone : bones) bone->update(dt);
}

}  // namespace cocostudio
