/*
 * Loads 3D models into sprites made of meshes, an optional skeleton and nodes that follow its
 * bones. Model data is read once into a cache keyed by full path; initFrom then builds each
 * sprite's own meshes and skeleton from the shared data, whether the load was direct or
 * asynchronous. Drawing queues a command with a copy of the sprite's state, and drawMesh renders
 * the meshes when the renderer runs it. Attach nodes put the bone's world matrix in front of their
 * own transform, so whatever hangs from them moves with the animation.
 */
#include "3d/CCSprite3D.h"

#include <atomic>
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "2d/CCLight.h"
#include "2d/CCScene.h"
#include "3d/CCAnimation3D.h"
#include "3d/CCAttachNode.h"
#include "3d/CCBundle3D.h"
#include "3d/CCMesh.h"
#include "3d/CCSkeleton3D.h"
#include "CCSprite3DDraw.h"
#include "base/CCAsyncTaskPool.h"
#include "base/CCDirector.h"
#include "base/CCEngineRoots.h"
#include "base/ccRefHold.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCRenderState.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

// --- Sprite3DData and the cache ------------------------------------------------------

Sprite3DData* Sprite3DData::create(ModelData&& model) {
  auto* data = new (std::nothrow) Sprite3DData();
  if (!data) return nullptr;
  data->_model = std::move(model);
  // Reads the model from its new place, as the argument has been moved from. A mesh whose index
  // data cannot be made is skipped, so positions in the index list can differ from those in the
  // model.
  for (const MeshData& m : data->_model.meshes) {
    MeshIndexData* index = MeshIndexData::create(m);
    if (index) data->_indexDatas.pushBack(index);
  }
  data->autorelease();
  return data;
}

Sprite3DCache* Sprite3DCache::_instance = nullptr;
int Sprite3DCache::_fileReads = 0;

Sprite3DCache* Sprite3DCache::getInstance() {
  if (!_instance) _instance = new Sprite3DCache();
  return _instance;
}

// Unlike getInstance, this does not create the cache and may return null.
Sprite3DCache* Sprite3DCache::peekInstance() { return _instance; }

void Sprite3DCache::destroyInstance() {
  delete _instance;
  _instance = nullptr;
}

Sprite3DData* Sprite3DCache::getSpriteData(const std::string& key) const {
  auto it = _datas.find(key);
  return it == _datas.end() ? nullptr : it->second;
}

// The first entry for a key wins: data added later under the same key is ignored and not retained.
// An entry holds one root reference, given back when it is removed.
void Sprite3DCache::addSprite3DData(const std::string& key, Sprite3DData* data) {
  if (!data || _datas.count(key)) return;
  rootRetain(EngineRoot::kCaches, data);
  _datas[key] = data;
}

void Sprite3DCache::removeSprite3DData(const std::string& key) {
  auto it = _datas.find(key);
  if (it == _datas.end()) return;
  rootRelease(EngineRoot::kCaches, it->second);
  _datas.erase(it);
}

void Sprite3DCache::removeAllSprite3DData() {
  for (auto& entry : _datas) rootRelease(EngineRoot::kCaches, entry.second);
  _datas.clear();
}

Sprite3DCache::~Sprite3DCache() { removeAllSprite3DData(); }

// --- Sprite3D --------------------------------------------------------------------------

namespace {

// Takes over a newly made object: it is deleted when its init failed, else handed to the
// autorelease pool.
template <class T>
T* finishCreate(T* object, bool ok) {
  if (!ok) {
    delete object;
    return nullptr;
  }
  object->autorelease();
  return object;
}

}  // namespace

Sprite3D* Sprite3D::create() {
  auto* sprite = new (std::nothrow) Sprite3D();
  return sprite ? finishCreate(sprite, sprite->init()) : nullptr;
}

Sprite3D* Sprite3D::create(const std::string& modelPath) {
  auto* sprite = new (std::nothrow) Sprite3D();
  return sprite ? finishCreate(sprite, sprite->initWithFile(modelPath)) : nullptr;
}

Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath) {
  Sprite3D* sprite = create(modelPath);
  // Applied after loading, so it replaces the textures that the model's materials gave the meshes.
  if (sprite) sprite->setTexture(texturePath);
  return sprite;
}

namespace {

// Counts the AsyncLoad objects alive, through their constructor and destructor. Atomic, because
// the last reference to a load may be dropped on another thread.
std::atomic<size_t> s_asyncLoads{0};

// One load in flight. Owned by the pool's task (its work function holds it),
// so a completion that is dropped unrun (the pool's tasks stopped, the
// director's queue emptied by a restart) still frees it and its callback.
struct AsyncLoad {
  std::string fullPath;
  std::string texturePath;
  std::function<void(Sprite3D*, void*)> callback;
  void* param = nullptr;
  ModelData model;
  bool ok = false;
  std::string error;

  AsyncLoad() { ++s_asyncLoads; }
  ~AsyncLoad() { --s_asyncLoads; }
  AsyncLoad(const AsyncLoad&) = delete;
  AsyncLoad& operator=(const AsyncLoad&) = delete;
};

// Runs on the main thread once the worker is done. When two loads of one model overlap, both read
// the file, but the first to finish fills the cache and the second builds its sprite from that
// entry and drops its own copy.
void finishAsync(void* p) {
  auto* load = static_cast<AsyncLoad*>(p);
  Sprite3D* sprite = nullptr;
  Sprite3DCache* cache = Sprite3DCache::getInstance();
  if (!cache->getSpriteData(load->fullPath) && load->ok) {
    if (Sprite3DData* data = Sprite3DData::create(std::move(load->model))) cache->addSprite3DData(load->fullPath, data);
  }
  if (cache->getSpriteData(load->fullPath)) {
    auto* made = new (std::nothrow) Sprite3D();
    if (made) sprite = finishCreate(made, made->loadFromCache(load->fullPath));
    if (sprite && !load->texturePath.empty()) sprite->setTexture(load->texturePath);
  } else {
    log("Sprite3D: cannot load \"%s\": %s", logName(load->fullPath).c_str(), load->error.c_str());
  }
  // Frees the vertex data before the callback runs; it is still there if another load had filled
  // the cache first.
  load->model = ModelData();
  // Moved out first, so the load no longer holds the callback or what it captured while it runs.
  // The callback is called on failure too, with a null sprite.
  auto callback = std::move(load->callback);
  load->callback = nullptr;
  if (callback) callback(sprite, load->param);
}

}  // namespace

void Sprite3D::createAsync(const std::string& modelPath, const std::function<void(Sprite3D*, void*)>& callback,
                           void* callbackparam) {
  createAsync(modelPath, std::string(), callback, callbackparam);
}

void Sprite3D::createAsync(const std::string& modelPath, const std::string& texturePath,
                           const std::function<void(Sprite3D*, void*)>& callback, void* callbackparam) {
  auto load = std::make_shared<AsyncLoad>();
  // Resolved before the task is queued, so the worker gets a finished path and the cache is asked
  // with the same key that finishAsync uses.
  load->fullPath = FileUtils::getInstance()->fullPathForFilename(modelPath);
  load->texturePath = texturePath;
  load->callback = callback;
  load->param = callbackparam;
  // Looked up here and captured as a flag, which spares the worker from touching the cache's map.
  const bool cached = Sprite3DCache::getInstance()->getSpriteData(load->fullPath) != nullptr;
  // The completion always runs on the main thread on a later frame, also
  // for a cached model (then the worker has nothing to read).
  AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, finishAsync, load.get(), [load, cached]() {
    if (cached) return;
    load->ok = loadModelFile(load->fullPath, &load->model, &load->error);
    if (load->ok) Sprite3DCache::countFileRead();
  });
}

size_t Sprite3D::asyncLoadsInFlight() { return s_asyncLoads; }

Sprite3D::Sprite3D() : _blend(BlendFunc::ALPHA_NON_PREMULTIPLIED) {}

// Attach nodes go before the skeleton, since they follow its bones.
Sprite3D::~Sprite3D() {
  Animate3D::spriteDestroyed(this);
  removeAllAttachNode();
  _meshes.clear();
  _skeleton.reset();
}

bool Sprite3D::init() { return Node::init(); }

bool Sprite3D::initWithFile(const std::string& path) {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  // A hit needs no file access; after a miss the model is read and stored under the same full
  // path, so the next sprite of this model hits.
  if (loadFromCache(full)) return true;
  ModelData model;
  std::string error;
  if (!loadModelFile(full, &model, &error)) {
    log("Sprite3D: cannot load \"%s\": %s", logName(path).c_str(), error.c_str());
    return false;
  }
  Sprite3DCache::countFileRead();
  Sprite3DData* data = Sprite3DData::create(std::move(model));
  if (!data) return false;
  Sprite3DCache::getInstance()->addSprite3DData(full, data);
  _path = full;
  return initFrom(data);
}

// The path must be the full one the data was cached under, as no lookup through FileUtils is done
// here.
bool Sprite3D::loadFromCache(const std::string& path) {
  Sprite3DData* data = Sprite3DCache::getInstance()->getSpriteData(path);
  if (!data) return false;
  _path = path;
  return initFrom(data);
}

// Drops what the sprite held before, so it can also be used on a sprite that already has a model.
// The skeleton is created anew for each sprite, which lets sprites of one model hold different
// poses while sharing their MeshIndexData.
bool Sprite3D::initFrom(Sprite3DData* data) {
  if (!data) return false;
  removeAllAttachNode();
  _meshes.clear();
  _skeleton.reset();
  const ModelData& model = data->getModel();
  if (!model.skin.empty()) _skeleton = Skeleton3D::create(model.skin);
  const std::vector<MeshIndexData*>& indexDatas = data->getIndexDatas();
  for (ssize_t i = 0; i < static_cast<ssize_t>(indexDatas.size()); ++i) {
    MeshIndexData* index = indexDatas.at(i);
    // Taken from the index data, not from the model's mesh list by position, because the two lists
    // can differ in length.
    const MeshData& md = index->getData();
    MeshSkin* skin = nullptr;
    if (md.skinned && _skeleton) skin = MeshSkin::create(_skeleton, model.skin.boneNames, model.skin.inverseBindPoses);
    Mesh* mesh = Mesh::create(index, skin);
    if (!mesh) continue;
    // A mesh whose material index is out of range keeps its default colour and texture.
    if (md.materialIndex >= 0 && md.materialIndex < static_cast<int>(model.materials.size())) {
      const MaterialData& mat = model.materials[md.materialIndex];
      mesh->setDiffuse(mat.diffuse);
      if (!mat.texturePath.empty()) mesh->setTexture(mat.texturePath);
    }
    // Hands on the sprite's blending, which may have been set before the model was loaded.
    mesh->setBlendFunc(_blend);
    _meshes.pushBack(mesh);
  }
  _aabbDirty = true;
  return true;
}

void Sprite3D::setTexture(const std::string& texFile) {
  setTexture(Director::getInstance()->getTextureCache()->addImage(texFile));
}

void Sprite3D::setTexture(Texture2D* texture) {
  for (Mesh* mesh : _meshes) mesh->setTexture(texture);
}

Vector<Mesh*> Sprite3D::getMeshes() const { return _meshes.snapshot(); }

Mesh* Sprite3D::getMeshByIndex(int index) const {
  return index >= 0 && index < static_cast<int>(_meshes.size()) ? _meshes.at(index) : nullptr;
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const {
  for (Mesh* mesh : _meshes)
    if (mesh->getName() == name) return mesh;
  return nullptr;
}

void Sprite3D::addMesh(Mesh* mesh) {
  if (!mesh) return;
  _meshes.pushBack(mesh);
  _aabbDirty = true;
}

// Compares the name in the shared mesh data, not the mesh's own name as getMeshByName does; the
// first match is returned.
MeshIndexData* Sprite3D::getMeshIndexData(const std::string& indexId) const {
  for (Mesh* mesh : _meshes)
    if (mesh->getMeshIndexData() && mesh->getMeshIndexData()->getData().name == indexId)
      return mesh->getMeshIndexData();
  return nullptr;
}

// Made on first request and remembered by bone name, so later calls return the same node. Null
// when there is no skeleton or no bone of that name.
AttachNode* Sprite3D::getAttachNode(const std::string& boneName) {
  if (AttachNode* known = _attachments.get(boneName)) return known;
  Bone3D* bone = _skeleton ? _skeleton->getBoneByName(boneName) : nullptr;
  if (!bone) return nullptr;
  AttachNode* node = AttachNode::create(bone);
  if (!node) return nullptr;
  addChild(node);
  _attachments.set(boneName, node);
  return node;
}

void Sprite3D::removeAttachNode(const std::string& boneName) {
  AttachNode* node = _attachments.get(boneName);
  if (!node) return;
  // Keeps the node alive past the erase, as its parent is still looked at afterwards.
  RefHold hold(node);
  _attachments.erase(boneName);
  // The node may have been taken out or moved to another parent meanwhile, and then it stays where
  // it is.
  if (node->getParent() == this) removeChild(node);
}

void Sprite3D::removeAllAttachNode() {
  // Held for the walk: the map is emptied first.
  Vector<AttachNode*> attachments;
  for (const auto& entry : _attachments) attachments.pushBack(entry.second);
  _attachments.clear();
  for (AttachNode* node : attachments) {
    if (node->getParent() == this) removeChild(node);
  }
}

void Sprite3D::setBlendFunc(const BlendFunc& blendFunc) {
  _blend = blendFunc;
  for (Mesh* mesh : _meshes) mesh->setBlendFunc(blendFunc);
}

// Returns the box in world space, recomputed only when the mesh list was changed, the mesh box
// clock has moved or the world transform is no longer the one used. The reference is to a member
// that a later call may overwrite, so copy the box to keep it.
const AABB& Sprite3D::getAABB() const {
  if (!_aabbDirty && _aabbMeshClock == Mesh::boxClock() && worldTransformUnchangedSince(_aabbTransformClock))
    return _aabb;
  AABB box;
  for (Mesh* mesh : _meshes) {
    // An empty box encloses nothing and must not stretch the result; for the same reason an empty
    // total is not transformed.
    if (mesh->getAABB().isEmpty()) continue;
    box.merge(mesh->getAABB());
  }
  if (!box.isEmpty()) box.transform(getNodeToWorldTransform());
  _aabb = box;
  _aabbDirty = false;
  // Both clocks are read after the boxes and the transform were evaluated, so a step they take
  // during that work does not make the new result look outdated.
  _aabbTransformClock = Node::transformClock();
  _aabbMeshClock = Mesh::boxClock();
  return _aabb;
}

// The meshes share this one material, so a later change to it shows on all of them.
void Sprite3D::setMaterial(Material* material) {
  for (Mesh* mesh : _meshes) mesh->setMaterial(material);
}

void Sprite3D::setMaterial(Material* material, int meshIndex) {
  if (Mesh* mesh = getMeshByIndex(meshIndex)) mesh->setMaterial(material);
}

Material* Sprite3D::getMaterial(int meshIndex) const {
  Mesh* mesh = getMeshByIndex(meshIndex);
  return mesh ? mesh->getMaterial() : nullptr;
}

void Sprite3D::genMaterial(bool) {
  for (Mesh* mesh : _meshes) mesh->setMaterial(nullptr);
}

void Sprite3D::setForce2DQueue(bool force2D) {
  for (Mesh* mesh : _meshes) mesh->setForce2DQueue(force2D);
}

// Gives three points per triangle, with shared vertices repeated, in the mesh data's own
// coordinates: neither the node's transform nor the skeleton's pose is applied.
std::vector<Vec3> Sprite3D::getTrianglesList() const {
  std::vector<Vec3> points;
  for (Mesh* mesh : _meshes) {
    MeshIndexData* index = mesh->getMeshIndexData();
    if (!index) continue;
    const MeshData& d = index->getData();
    for (unsigned int i : d.indices) {
      // The position is taken from the first three floats of a vertex: index 5 with 8 floats per
      // vertex reads floats 40 to 42. The cast makes the product a size_t before it can overflow.
      const float* p = &d.vertices[static_cast<size_t>(i) * d.vertexSizeInFloats];
      points.emplace_back(p[0], p[1], p[2]);
    }
  }
  return points;
}

// Colour, culling, lights and the list of visible meshes are fixed now, while the projection is
// asked for only when the command runs. A change to these sprite settings after this call shows in
// the next draw.
void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (_meshes.empty() || !renderer) return;
  MeshDrawState state;
  state.model = transform;
  const Color3B& c = getDisplayedColor();
  state.color = Vec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f);
  state.cullFace = _cullFace;
  state.cullFaceEnabled = _cullFaceEnabled;
  // A see-through sprite leaves the depth buffer alone so that things behind it can still be drawn
  // later: opacity 128 gives w of about 0.5 and turns writing off, unless it is forced.
  state.depthWrite = _forceDepthWrite || state.color.w >= 1.0f;
  state.lights = collectSceneLights(_lightMask);
  Vector<Mesh*> meshes;
  for (Mesh* mesh : _meshes)
    if (mesh->isVisible()) meshes.pushBack(mesh);
  if (meshes.empty()) return;
  // The program state the meshes without their own draw with, held while
  // they draw.
  Vector<GLProgramState*> programState;
  if (_glProgramState) programState.pushBack(_glProgramState);
  state.programState = _glProgramState;
  renderer->addFunction(
      [renderer, meshes, state, programState]() {
        // The list was captured by value, so meshes added to or removed from the sprite meanwhile
        // do not disturb this loop.
        for (Mesh* mesh : meshes) drawMesh(mesh, renderer->getProjection(), state);
      },
      this);
}

// --- AttachNode ------------------------------------------------------------------------

AttachNode* AttachNode::create(Bone3D* attachBone) {
  auto* node = new (std::nothrow) AttachNode();
  if (!node) return nullptr;
  node->_bone = attachBone;
  // The bone's pose moves it without any setter of its own.
  node->_transformAlwaysFresh = attachBone != nullptr;
  node->autorelease();
  return node;
}

AttachNode::AttachNode() = default;

AttachNode::~AttachNode() = default;

// The node's own transform applies first, then the bone's world matrix, which already contains the
// skeleton's root transform. With the bone at (0, 10, 0) unrotated and unscaled, and the node at
// (1, 0, 0), the result is at (1, 10, 0). It is kept in a member because a reference is returned,
// and is computed afresh on each call since the bone moves without telling the node.
const Mat4& AttachNode::getNodeToParentTransform() const {
  if (!_bone) return Node::getNodeToParentTransform();
  _boneTransform = _bone->getWorldMat() * Node::getNodeToParentTransform();
  return _boneTransform;
}

void AttachNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // Marks the transform as changed on every visit, because a new bone pose sets no flag on this
  // node and its children would otherwise keep their old place.
  Node::visit(renderer, parentTransform, parentFlags | FLAGS_TRANSFORM_DIRTY);
}

NS_CC_END
