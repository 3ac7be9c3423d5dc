#include "3d/CCSkeleton3D.h"

#include <algorithm>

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
  for (Bone3D* child : _children) child->_parent = nullptr;
  _children.clear();
}

void Bone3D::setOriPose(const Vec3& translation, const Quaternion& rotation, const Vec3& scale) {
  _oriT = _t = translation;
  _oriR = _r = rotation;
  _oriS = _s = scale;
}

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

Mat4 Bone3D::getLocalPose() const {
  Mat4 m;
  Mat4::createTranslation(_t, &m);
  m.rotate(_r.getNormalized());
  m.scale(_s);
  return m;
}

void Bone3D::updateWorldMat(const Mat4& parentWorld) {
  _world = parentWorld * getLocalPose();
  for (Bone3D* child : _children) child->updateWorldMat(_world);
}

Skeleton3D* Skeleton3D::create(const SkinData& skin) {
  auto* skeleton = new (std::nothrow) Skeleton3D();
  if (!skeleton) return nullptr;
  for (size_t i = 0; i < skin.boneNames.size(); ++i) {
    Bone3D* bone = Bone3D::create(skin.boneNames[i]);
    if (!bone) continue;
    bone->setOriPose(skin.translations[i], skin.rotations[i], skin.scales[i]);
    skeleton->_bones.pushBack(bone);
  }
  for (size_t i = 0; i < skin.parents.size() && i < skeleton->_bones.size(); ++i) {
    int p = skin.parents[i];
    if (p >= 0 && p < static_cast<int>(skeleton->_bones.size()) && p != static_cast<int>(i))
      skeleton->_bones.at(p)->addChildBone(skeleton->_bones.at(i));
  }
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
  for (Bone3D* bone : _bones)
    if (bone->getName() == name) return bone;
  return nullptr;
}

Bone3D* Skeleton3D::getRootBone(int index) const {
  return index >= 0 && index < static_cast<int>(_roots.size()) ? _roots.at(index) : nullptr;
}

int Skeleton3D::getBoneIndex(Bone3D* bone) const {
  if (!bone) return -1;
  ssize_t i = _bones.getIndex(bone);
  return i < 0 ? -1 : static_cast<int>(i);
}

void Skeleton3D::addBone(Bone3D* bone) {
  if (!bone || _bones.contains(bone)) return;
  _bones.pushBack(bone);
  if (!bone->getParentBone()) _roots.pushBack(bone);
}

void Skeleton3D::removeAllBones() {
  for (Bone3D* bone : _bones) bone->removeAllChildBone();
  _bones.clear();
  _roots.clear();
}

void Skeleton3D::updateBoneMatrix() {
  for (Bone3D* root : _roots) root->updateWorldMat(_rootTransform);
}

NS_CC_END
