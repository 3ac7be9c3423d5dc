/*
 * Builds a tree of bones from skin data and turns each bone's translation, rotation and scale into
 * a world matrix. Animation writes the local values through setAnimationValue, and nothing reaches
 * the world matrices until updateBoneMatrix walks down from the roots. The skeleton keeps the
 * bones in index order, plus a lookup by name and a list of the bones without a parent, which must
 * agree with the links between the bones.
 */
#include "3d/CCSkeleton3D.h"

#include <algorithm>
#include <utility>
#include <vector>

NS_CC_BEGIN

Bone3D* Bone3D::create(const std::string& name) {
  auto* bone = new (std::nothrow) Bone3D();
  if (!bone) return nullptr;
  bone->_name = name;
  bone->autorelease();
  return bone;
}

Bone3D* Bone3D::getChildBoneByIndex(int index) const {
  return index >= 0 && index < static_cast<int>(_children.size()) ? _children.at(index) : nullptr;
}

void Bone3D::addChildBone(Bone3D* bone) {
  if (!bone || bone == this || _children.contains(bone)) return;
  // Refuse a bone that is an ancestor of this one (a cycle).
  for (Bone3D* p = _parent; p; p = p->_parent)
    if (p == bone) return;
  _children.pushBack(bone);
  bone->_parent = this;
}

void Bone3D::removeAllChildBone() {
  // The children may outlive this bone, so their pointers back to it are cleared before the list
  // is emptied.
  for (Bone3D* child : _children) child->_parent = nullptr;
  _children.clear();
}

void Bone3D::setOriPose(const Vec3& translation, const Quaternion& rotation, const Vec3& scale) {
  _oriT = _t = translation;
  _oriR = _r = rotation;
  _oriS = _s = scale;
}

// A null pointer leaves that part of the pose as it was, so a track with only rotation keeps the
// bone's translation and scale.
void Bone3D::setAnimationValue(const Vec3* translation, const Quaternion* rotation, const Vec3* scale) {
  if (translation) _t = *translation;
  if (rotation) _r = *rotation;
  if (scale) _s = *scale;
}

void Bone3D::resetPose() {
  _t = _oriT;
  _r = _oriR;
  _s = _oriS;
}

// A point is scaled first, then rotated, then moved. With scale 2, a quarter turn about z and
// translation (5, 0, 0), the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and at last (5, 2, 0).
// The rotation is normalized because a quaternion of another length would distort the matrix.
Mat4 Bone3D::getLocalPose() const {
  Mat4 m;
  Mat4::createTranslation(_t, &m);
  m.rotate(_r.getNormalized());
  m.scale(_s);
  return m;
}

void Bone3D::updateWorldMat(const Mat4& parentWorld) {
  _world = parentWorld * getLocalPose();
  // Depth first on a stack of our own: a chain of any length takes no native
  // stack. Each entry is a bone and the world matrix it hangs from.
  std::vector<std::pair<Bone3D*, const Mat4*>> open;
  for (Bone3D* child : _children) open.emplace_back(child, &_world);
  while (!open.empty()) {
    Bone3D* bone = open.back().first;
    // The parent's matrix is final by now, since children are put on the stack only after their
    // parent was computed.
    bone->_world = *open.back().second * bone->getLocalPose();
    open.pop_back();
    for (Bone3D* child : bone->_children) open.emplace_back(child, &bone->_world);
  }
}

Skeleton3D* Skeleton3D::create(const SkinData& skin) {
  auto* skeleton = new (std::nothrow) Skeleton3D();
  if (!skeleton) return nullptr;
  for (size_t i = 0; i < skin.boneNames.size(); ++i) {
    Bone3D* bone = Bone3D::create(skin.boneNames[i]);
    if (!bone) continue;
    // The three pose arrays must be as long as boneNames; only parents may be shorter, and its
    // missing entries mean no parent.
    bone->setOriPose(skin.translations[i], skin.rotations[i], skin.scales[i]);
    skeleton->_bones.pushBack(bone);
  }
  // Parents in index order, as addChildBone would link them one by one, but
  // in linear time: of the links that close a cycle, the one of the highest
  // index is left out.
  const int count = static_cast<int>(skeleton->_bones.size());
  std::vector<int> parent(count, -1);
  for (int i = 0; i < count && i < static_cast<int>(skin.parents.size()); ++i) {
    const int p = skin.parents[i];
    if (p >= 0 && p < count && p != i) parent[i] = p;
  }
  std::vector<char> state(count, 0);  // 0 new, 1 on the path being walked, 2 done
  std::vector<int> path;
  for (int i = 0; i < count; ++i) {
    int n = i;
    for (; n >= 0 && state[n] == 0; n = parent[n]) {
      state[n] = 1;
      path.push_back(n);
    }
    if (n >= 0 && state[n] == 1) {  // the path runs into itself at n: a cycle
      int last = n;
      // Walks back from the end of the path to n only, so bones that merely lead into the cycle
      // keep their parent. With parents 0 to 1, 1 to 2 and 2 to 0, last becomes 2 and bone 2 turns
      // into a root.
      for (auto it = path.rbegin(); *it != n; ++it) last = std::max(last, *it);
      parent[last] = -1;
    }
    for (int k : path) state[k] = 2;
    path.clear();
  }
  for (int i = 0; i < count; ++i) {
    if (parent[i] < 0) continue;
    Bone3D* bone = skeleton->_bones.at(i);
    Bone3D* holder = skeleton->_bones.at(parent[i]);
    holder->_children.pushBack(bone);
    bone->_parent = holder;
  }
  // With duplicate names emplace keeps the first, so getBoneByName finds the bone of the lowest
  // index.
  for (Bone3D* bone : skeleton->_bones) skeleton->_byName.emplace(bone->getName(), bone);
  for (Bone3D* bone : skeleton->_bones)
    if (!bone->getParentBone()) skeleton->_roots.pushBack(bone);
  skeleton->_rootTransform = skin.rootTransform;
  skeleton->updateBoneMatrix();
  skeleton->autorelease();
  return skeleton;
}

Skeleton3D::~Skeleton3D() { removeAllBones(); }

Bone3D* Skeleton3D::getBoneByIndex(unsigned int index) const {
  return index < _bones.size() ? _bones.at(index) : nullptr;
}

Bone3D* Skeleton3D::getBoneByName(const std::string& name) const {
  auto it = _byName.find(name);
  return it == _byName.end() ? nullptr : it->second;
}

Bone3D* Skeleton3D::getRootBone(int index) const {
  return index >= 0 && index < static_cast<int>(_roots.size()) ? _roots.at(index) : nullptr;
}

int Skeleton3D::getBoneIndex(Bone3D* bone) const {
  if (!bone) return -1;
  ssize_t i = _bones.getIndex(bone);
  return i < 0 ? -1 : static_cast<int>(i);
}

// Whether the bone counts as a root is decided here from its present parent, so link it before
// adding it.
void Skeleton3D::addBone(Bone3D* bone) {
  if (!bone || _bones.contains(bone)) return;
  _bones.pushBack(bone);
  _byName.emplace(bone->getName(), bone);
  if (!bone->getParentBone()) _roots.pushBack(bone);
}

void Skeleton3D::removeAllBones() {
  for (Bone3D* bone : _bones) bone->removeAllChildBone();
  _bones.clear();
  _roots.clear();
  _byName.clear();
}

void Skeleton3D::updateBoneMatrix() {
  for (Bone3D* root : _roots) root->updateWorldMat(_rootTransform);
}

NS_CC_END
