/*
 * Keeps a mesh's vertex and index data in memory, uploads it to GL buffers on first request, and
 * can pose it on the CPU. MeshIndexData owns the geometry, its bounding box and the buffers;
 * MeshSkin turns bones into a matrix palette; Mesh ties the two to a texture and material and
 * answers geometry queries by forwarding to its data. Posing reads the stored vertices through the
 * palette and writes to a caller's array, so the stored geometry and the uploaded buffers stay in
 * bind pose.
 */
#include "3d/CCMesh.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "3d/CCSkeleton3D.h"
#include "base/CCDirector.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCRenderState.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

// --- MeshIndexData ---------------------------------------------------------------------

MeshIndexData* MeshIndexData::create(const MeshData& data) {
  auto* d = new (std::nothrow) MeshIndexData();
  if (!d) return nullptr;
  d->_data = data;
  // With 65535 vertices the highest index is 65534, which fits 16 bits; from 65536 vertices on,
  // the 32-bit indices are used and _shortIndices stays empty.
  d->_intIndices = data.vertexCount() > 65535;
  if (!d->_intIndices) {
    d->_shortIndices.reserve(data.indices.size());
    for (unsigned int i : data.indices) d->_shortIndices.push_back(static_cast<unsigned short>(i));
  }
  const int stride = data.vertexSizeInFloats;
  for (size_t v = 0; v < data.vertexCount(); ++v) {
    // Relies on the position being the first three floats of a vertex, whatever its other
    // attributes are.
    const float* p = &data.vertices[v * stride];
    Vec3 point(p[0], p[1], p[2]);
    d->_aabb.updateMinMax(&point, 1);
  }
  d->recount();
  d->autorelease();
  return d;
}

void MeshIndexData::recount() {
  size_t vertices = _data.vertices.size() * sizeof(float);
  size_t indices = _intIndices ? _data.indices.size() * sizeof(unsigned int) : _shortIndices.size() * sizeof(unsigned short);
  // Counts CPU capacity, plus buffer sizes once they exist. With no spare capacity, 100 vertices
  // of 8 floats and 300 short indices give 3200 + 1200 + 600 = 5000 bytes, and 8800 after both
  // uploads. Call it again after changing any of these.
  _heldBytes.set(_data.vertices.capacity() * sizeof(float) + _data.indices.capacity() * sizeof(unsigned int) +
                 _shortIndices.capacity() * sizeof(unsigned short) + (_vbo ? vertices : 0) + (_ibo ? indices : 0));
}

const void* MeshIndexData::indexData() const {
  return _intIndices ? static_cast<const void*>(_data.indices.data())
                     : static_cast<const void*>(_shortIndices.data());
}

unsigned int MeshIndexData::getVertexBuffer() {
  // Without a current context or vertices this returns 0 and creates nothing, so a later call can
  // still upload.
  if (!_vbo && glfwGetCurrentContext() && !_data.vertices.empty()) {
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, _data.vertices.size() * sizeof(float), _data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    recount();
  }
  return _vbo;
}

unsigned int MeshIndexData::getIndexBuffer() {
  if (!_ibo && glfwGetCurrentContext() && !_data.indices.empty()) {
    glGenBuffers(1, &_ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    // The element size must match what indexData() points to, and also what Mesh::getIndexFormat()
    // reports for drawing.
    size_t bytes = _data.indices.size() * (_intIndices ? sizeof(unsigned int) : sizeof(unsigned short));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, indexData(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    recount();
  }
  return _ibo;
}

MeshIndexData::~MeshIndexData() {
  // Deleting buffers needs a current context, so no GL call is made without one.
  if (glfwGetCurrentContext()) {
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
  }
}

// --- MeshSkin --------------------------------------------------------------------------

MeshSkin* MeshSkin::create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                           const std::vector<Mat4>& inverseBindPoses) {
  if (!skeleton) return nullptr;
  auto* skin = new (std::nothrow) MeshSkin();
  if (!skin) return nullptr;
  skin->_skeleton = skeleton;
  for (size_t i = 0; i < boneNames.size(); ++i) {
    // A null bone is stored too, so that palette positions keep matching the joint indices in the
    // vertices.
    skin->_bones.push_back(skeleton->getBoneByName(boneNames[i]));
    // Names beyond the supplied matrices get identity: with three names and two poses, the third
    // bone does.
    skin->_invBindPoses.push_back(i < inverseBindPoses.size() ? inverseBindPoses[i] : Mat4::IDENTITY);
  }
  skin->autorelease();
  return skin;
}

MeshSkin::~MeshSkin() = default;

// The inverse bind pose applies first, taking a vertex into the bone's space, and the bone's world
// matrix then places it. A null bone yields identity, which leaves vertices where they were
// stored.
void MeshSkin::getMatrixPalette(std::vector<Mat4>& out) const {
  out.resize(_bones.size());
  for (size_t i = 0; i < _bones.size(); ++i)
    out[i] = _bones[i] ? _bones[i]->getWorldMat() * _invBindPoses[i] : Mat4::IDENTITY;
}

// --- Mesh ------------------------------------------------------------------------------

namespace {
// Has static lifetime, so getMeshVertexAttribute() can return a reference to it for a bad index.
const MeshVertexAttrib kNoAttrib;
}

Mesh* Mesh::create(MeshIndexData* indexData, MeshSkin* skin) {
  auto* mesh = new (std::nothrow) Mesh();
  if (!mesh) return nullptr;
  mesh->setMeshIndexData(indexData);
  mesh->setSkin(skin);
  // The name is copied only here; a later setMeshIndexData() leaves it unchanged.
  if (indexData) mesh->_name = indexData->getData().name;
  mesh->autorelease();
  return mesh;
}

Mesh::Mesh() { makeDefaultMaterial(); }

Mesh::~Mesh() {
  _indexData.reset();
  _skin.reset();
  _texture.reset();
  _material.reset();
  _programState.reset();
}

void Mesh::makeDefaultMaterial() {
  GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
  GLProgramState* state = GLProgramState::create(program);
  Material* material = Material::createWithGLStateProgram(state);
  _material = material;
}

void Mesh::setMeshIndexData(MeshIndexData* data) {
  // Compares pointers only, so passing the same object again doesn't refresh the box.
  if (data == _indexData) return;
  _indexData = data;
  calculateAABB();
}

void Mesh::setSkin(MeshSkin* skin) {
  if (skin == _skin) return;
  _skin = skin;
}

void Mesh::setTexture(Texture2D* texture) {
  if (texture == _texture) return;
  _texture = texture;
}

void Mesh::setTexture(const std::string& path) {
  setTexture(Director::getInstance()->getTextureCache()->addImage(path));
}

void Mesh::setMaterial(Material* material) {
  // Set before the early return below, so passing the material already in use still marks it as
  // explicitly chosen. Null clears the mark and builds a new default.
  _materialSet = material != nullptr;
  if (!material) {
    makeDefaultMaterial();
    return;
  }
  if (material == _material) return;
  _material = material;
}

void Mesh::setGLProgramState(GLProgramState* state) {
  if (state == _programState) return;
  _programState = state;
}

// Returns what setGLProgramState() stored, not the state held by the material.
GLProgramState* Mesh::getGLProgramState() const { return _programState; }

unsigned int Mesh::getVertexBuffer() { return _indexData ? _indexData->getVertexBuffer() : 0; }
unsigned int Mesh::getIndexBuffer() { return _indexData ? _indexData->getIndexBuffer() : 0; }

bool Mesh::hasVertexAttrib(int attrib) const { return _indexData && _indexData->getData().hasAttrib(attrib); }

ssize_t Mesh::getMeshVertexAttribCount() const {
  return _indexData ? static_cast<ssize_t>(_indexData->getData().attribs.size()) : 0;
}

const MeshVertexAttrib& Mesh::getMeshVertexAttribute(int idx) const {
  if (!_indexData || idx < 0 || idx >= getMeshVertexAttribCount()) return kNoAttrib;
  return _indexData->getData().attribs[idx];
}

int Mesh::getVertexSizeInBytes() const {
  return _indexData ? _indexData->getData().vertexSizeInFloats * static_cast<int>(sizeof(float)) : 0;
}

ssize_t Mesh::getIndexCount() const {
  return _indexData ? static_cast<ssize_t>(_indexData->getData().indices.size()) : 0;
}

unsigned int Mesh::getIndexFormat() const {
  return _indexData && _indexData->usesIntIndices() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
}

unsigned int Mesh::getPrimitiveType() const { return GL_TRIANGLES; }

// Shared by all meshes and raised on every recalculation, even if the box comes out the same. A
// changed value tells that some box was recalculated, not which one.
uint64_t Mesh::s_boxClock = 0;

void Mesh::calculateAABB() {
  // The box comes from the stored positions, so a skin's pose doesn't affect it.
  _aabb = _indexData ? _indexData->getAABB() : AABB();
  ++s_boxClock;
}

void Mesh::getPosedVertices(std::vector<float>& out) const {
  out.clear();
  if (!_indexData) return;
  const MeshData& d = _indexData->getData();
  // Copying everything first keeps attributes such as texture coordinates, and makes each early
  // return below yield the unposed vertices.
  out = d.vertices;
  if (!_skin || !d.skinned) return;
  const int w = d.attribOffset(MESH_ATTRIB_BLEND_WEIGHT);
  const int j = d.attribOffset(MESH_ATTRIB_BLEND_INDEX);
  const int n = d.attribOffset(MESH_ATTRIB_NORMAL);
  if (w < 0 || j < 0) return;
  std::vector<Mat4> palette;
  _skin->getMatrixPalette(palette);
  if (palette.empty()) return;
  const int stride = d.vertexSizeInFloats;
  for (size_t v = 0; v < d.vertexCount(); ++v) {
    const float* in = &d.vertices[v * stride];
    float* o = &out[v * stride];
    // Sums up to four weighted bone matrices. With weight 0.75 on a bone that shifts x by 4 and
    // 0.25 on one that stays put, the vertex moves by 3.
    Mat4 blended = Mat4::ZERO;
    float total = 0;
    for (int k = 0; k < 4; ++k) {
      float weight = in[w + k];
      if (weight == 0.0f) continue;
      size_t joint = static_cast<size_t>(in[j + k]);
      if (joint >= palette.size()) continue;
      Mat4 m = palette[joint];
      m.multiply(weight);
      blended.add(m);
      total += weight;
    }
    // No usable influence, so the vertex keeps its copied position and normal instead of
    // collapsing through a zero matrix.
    if (total == 0.0f) continue;
    Vec3 p(in[0], in[1], in[2]);
    blended.transformPoint(&p);
    o[0] = p.x;
    o[1] = p.y;
    o[2] = p.z;
    if (n >= 0) {
      Vec3 nv(in[n], in[n + 1], in[n + 2]);
      // Transformed as a direction, so translation is ignored; blending and scaling can change its
      // length, hence the normalize.
      blended.transformVector(&nv);
      nv.normalize();
      o[n] = nv.x;
      o[n + 1] = nv.y;
      o[n + 2] = nv.z;
    }
  }
}

NS_CC_END
