#pragma once
// 3D sprites: a node that shows a model (its meshes, materials, skeleton
// and attach nodes), and the cache of parsed model files by full path.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/CCNode.h"
#include "3d/CCBundle3DData.h"
#include "base/CCHeld.h"
#include "base/CCVector.h"
#include "math/CCAABB.h"

NS_CC_BEGIN

class AttachNode;
class Bone3D;
class Material;
class Mesh;
class MeshIndexData;
class Skeleton3D;
class Texture2D;

// A parsed model held by the cache: the shared geometry of its meshes and
// the rest of the file's data.
class Sprite3DData : public Ref {
 public:
  static Sprite3DData* create(ModelData&& model);
  const ModelData& getModel() const { return _model; }
  const std::vector<MeshIndexData*>& getIndexDatas() const { return _indexDatas.items(); }

 private:
  ModelData _model;
  HeldVector<MeshIndexData> _indexDatas{this};
};

class Sprite3DCache {
 public:
  static Sprite3DCache* getInstance();
  // Frees the cache; the next getInstance makes a new one.
  static void destroyInstance();
  // The instance made by the last getInstance, or null.
  static Sprite3DCache* peekInstance();

  Sprite3DData* getSpriteData(const std::string& key) const;
  void addSprite3DData(const std::string& key, Sprite3DData* data);
  void removeSprite3DData(const std::string& key);
  void removeAllSprite3DData();
  // Model files read since start (a second create of a cached model reads none).
  static int getFileReads() { return _fileReads; }
  static void countFileRead() { ++_fileReads; }
  ~Sprite3DCache();

 private:
  static Sprite3DCache* _instance;
  static int _fileReads;
  std::unordered_map<std::string, Sprite3DData*> _datas;
};

class Sprite3D : public Node {
 public:
  static Sprite3D* create();
  // Null, with a log line, for a missing or malformed model or one without
  // a triangle.
  static Sprite3D* create(const std::string& modelPath);
  static Sprite3D* create(const std::string& modelPath, const std::string& texturePath);
  // Parses on a worker thread; `callback(sprite or null, param)` runs on the
  // main thread on a later frame. A load whose completion never runs (the
  // pool's tasks stopped, a restart of the director) lets go of the
  // callback unrun.
  static void createAsync(const std::string& modelPath, const std::function<void(Sprite3D*, void*)>& callback,
                          void* callbackparam);
  static void createAsync(const std::string& modelPath, const std::string& texturePath,
                          const std::function<void(Sprite3D*, void*)>& callback, void* callbackparam);
  // Async loads made and not yet completed or dropped.
  static size_t asyncLoadsInFlight();

  Sprite3D();
  ~Sprite3D() override;

  bool init() override;
  bool initWithFile(const std::string& path);
  // Builds the sprite from the cached data of that full path; false when the
  // cache has none.
  bool loadFromCache(const std::string& path);
  bool initFrom(Sprite3DData* data);
  // The engine's hand-over of an async load (the script never has one).
  void afterAsyncLoad(void* param) {}

  void setTexture(const std::string& texFile);
  void setTexture(Texture2D* texture);
  Mesh* getMeshByIndex(int index) const;
  Mesh* getMeshByName(const std::string& name) const;
  Mesh* getMesh() const { return _meshes.empty() ? nullptr : _meshes.at(0); }
  ssize_t getMeshCount() const { return _meshes.size(); }
  Vector<Mesh*> getMeshes() const;
  // Null adds nothing.
  void addMesh(Mesh* mesh);
  MeshIndexData* getMeshIndexData(const std::string& indexId) const;
  Skeleton3D* getSkeleton() const { return _skeleton; }

  // The one attach node of a bone (made on first use); null for an unknown bone.
  AttachNode* getAttachNode(const std::string& boneName);
  void removeAttachNode(const std::string& boneName);
  void removeAllAttachNode();

  void setBlendFunc(const BlendFunc& blendFunc);
  const BlendFunc& getBlendFunc() const { return _blend; }

  // The box of the meshes in world space (kept while neither the meshes nor
  // the sprite's world transform change).
  const AABB& getAABB() const;
  void onAABBDirty() { _aabbDirty = true; }

  void setMaterial(Material* material);
  void setMaterial(Material* material, int meshIndex);
  Material* getMaterial(int meshIndex) const;
  // Gives every mesh a new default material (`useLight`: lit when lights reach it).
  void genMaterial(bool useLight = false);

  void setCullFace(unsigned int cullFace) { _cullFace = cullFace; }
  unsigned int getCullFace() const { return _cullFace; }
  void setCullFaceEnabled(bool enable) { _cullFaceEnabled = enable; }
  bool isCullFaceEnabled() const { return _cullFaceEnabled; }
  unsigned int getLightMask() const { return _lightMask; }
  void setLightMask(unsigned int mask) { _lightMask = mask; }
  // A see-through sprite (opacity below full) leaves the depth buffer as it
  // was, so that what is drawn after it behind it still shows; forcing
  // depth writes makes it hide what comes later behind it.
  void setForceDepthWrite(bool value) { _forceDepthWrite = value; }
  bool isForceDepthWrite() const { return _forceDepthWrite; }
  void setForce2DQueue(bool force2D);

  // Every triangle's corners in the model's space, in file order.
  std::vector<Vec3> getTrianglesList() const;

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  const std::string& getModelPath() const { return _path; }

 protected:
  HeldVector<Mesh> _meshes{this};
  Held<Skeleton3D> _skeleton{this};
  HeldMap<std::string, AttachNode> _attachments{this, "attachments"};
  BlendFunc _blend;
  mutable AABB _aabb;
  mutable bool _aabbDirty = true;
  mutable uint64_t _aabbTransformClock = 0;  // Node::transformClock() of _aabb
  mutable uint64_t _aabbMeshClock = 0;       // Mesh::boxClock() of _aabb
  unsigned int _cullFace = 0x0405;  // GL_BACK
  bool _cullFaceEnabled = true;
  unsigned int _lightMask = 0xffffffff;
  bool _forceDepthWrite = false;
  std::string _path;
};

NS_CC_END
