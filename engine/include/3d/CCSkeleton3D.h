#pragma once
// Bones and skeletons. A bone has a rest pose relative to its parent and an
// animated pose that an animation sets; its world matrix (in the sprite's
// space) is its parents' world matrix times its current local pose.
#include <string>
#include <unordered_map>
#include <vector>

#include "3d/CCBundle3DData.h"
#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/CCVector.h"

NS_CC_BEGIN

class Bone3D : public Ref {
 public:
  static Bone3D* create(const std::string& name);
  const std::string& getName() const { return _name; }
  Bone3D* getParentBone() const { return _parent; }
  ssize_t getChildBoneCount() const { return _children.size(); }
  Bone3D* getChildBoneByIndex(int index) const;
  void addChildBone(Bone3D* bone);
  void removeAllChildBone();

  // The rest pose relative to the parent.
  void setOriPose(const Vec3& translation, const Quaternion& rotation, const Vec3& scale);
  const Vec3& getOriTranslation() const { return _oriT; }
  const Quaternion& getOriRotation() const { return _oriR; }
  const Vec3& getOriScale() const { return _oriS; }
  // The animated pose relative to the parent (until reset, the rest pose).
  void setAnimationValue(const Vec3* translation, const Quaternion* rotation, const Vec3* scale);
  void resetPose();
  Mat4 getLocalPose() const;
  // The pose in the skeleton's space, as of the last updateWorldMat.
  const Mat4& getWorldMat() const { return _world; }
  void updateWorldMat(const Mat4& parentWorld);

 private:
  friend class Skeleton3D;
  std::string _name;
  Bone3D* _parent = nullptr;  // weak
  HeldVector<Bone3D> _children{this};
  Vec3 _oriT, _t;
  Quaternion _oriR, _r;
  Vec3 _oriS = Vec3(1, 1, 1), _s = Vec3(1, 1, 1);
  Mat4 _world;
};

class Skeleton3D : public Ref {
 public:
  static Skeleton3D* create(const SkinData& skin);
  Skeleton3D() = default;
  ~Skeleton3D() override;

  ssize_t getBoneCount() const { return _bones.size(); }
  // Null past the count.
  Bone3D* getBoneByIndex(unsigned int index) const;
  Bone3D* getBoneByName(const std::string& name) const;
  ssize_t getRootCount() const { return _roots.size(); }
  // Null for an index outside 0 .. getRootCount() - 1.
  Bone3D* getRootBone(int index) const;
  // -1 for null or a bone of another skeleton.
  int getBoneIndex(Bone3D* bone) const;
  // Adds a bone (null does nothing); a bone without a parent is a root.
  void addBone(Bone3D* bone);
  void removeAllBones();
  // Recomputes every bone's world matrix from the roots down.
  void updateBoneMatrix();
  // The transform the roots hang from (the model's own nodes above them).
  void setRootTransform(const Mat4& transform) { _rootTransform = transform; }

 private:
  HeldVector<Bone3D> _bones{this};
  HeldVector<Bone3D> _roots{this};
  std::unordered_map<std::string, Bone3D*> _byName;  // the first bone of each name
  Mat4 _rootTransform;
};

NS_CC_END
