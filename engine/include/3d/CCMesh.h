#pragma once
// Meshes: one drawable piece of a 3D model. The geometry (interleaved
// vertices, triangle indices) lives in a MeshIndexData that the meshes of
// every sprite made from one cached model share; a mesh adds its material,
// texture, blend function, visibility, skin and name.
#include <string>
#include <vector>

#include "3d/CCBundle3DData.h"
#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/ccNativeMemory.h"
#include "base/ccTypes.h"
#include "math/CCAABB.h"

NS_CC_BEGIN

class Bone3D;
class GLProgramState;
class Material;
class Skeleton3D;
class Texture2D;

class MeshIndexData : public Ref {
 public:
  static MeshIndexData* create(const MeshData& data);
  const MeshData& getData() const { return _data; }
  const AABB& getAABB() const { return _aabb; }
  // GL buffers, made on first use with a GL context (0 without one).
  unsigned int getVertexBuffer();
  unsigned int getIndexBuffer();
  // Unsigned short indices unless a vertex lies past 65,535.
  bool usesIntIndices() const { return _intIndices; }
  const void* indexData() const;
  ~MeshIndexData() override;

 private:
  // Counts the vertex and index data with the GL's copies of them.
  void recount();

  MeshData _data;
  std::vector<unsigned short> _shortIndices;
  bool _intIndices = false;
  AABB _aabb;
  unsigned int _vbo = 0;
  unsigned int _ibo = 0;
  CountedBytes _heldBytes;
};

// The bones a skinned mesh follows, in joint order, with their inverse bind
// poses.
class MeshSkin : public Ref {
 public:
  static MeshSkin* create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                          const std::vector<Mat4>& inverseBindPoses);
  ~MeshSkin() override;
  size_t getBoneCount() const { return _bones.size(); }
  // Per joint: the bone's current pose times its inverse bind pose (the
  // sprite's space); identity for a joint whose bone is missing.
  void getMatrixPalette(std::vector<Mat4>& out) const;

 private:
  Held<Skeleton3D> _skeleton{this};
  std::vector<Bone3D*> _bones;      // owned by the skeleton
  std::vector<Mat4> _invBindPoses;
};

class Mesh : public Ref {
 public:
  static Mesh* create(MeshIndexData* indexData, MeshSkin* skin = nullptr);
  Mesh();
  ~Mesh() override;

  // Geometry (all zero / false without index data).
  unsigned int getVertexBuffer();
  unsigned int getIndexBuffer();
  bool hasVertexAttrib(int attrib) const;
  ssize_t getMeshVertexAttribCount() const;
  // The attribute at an index (check the count first).
  const MeshVertexAttrib& getMeshVertexAttribute(int idx) const;
  int getVertexSizeInBytes() const;
  ssize_t getIndexCount() const;
  unsigned int getIndexFormat() const;
  unsigned int getPrimitiveType() const;
  MeshIndexData* getMeshIndexData() const { return _indexData; }
  void setMeshIndexData(MeshIndexData* data);

  void setName(const std::string& name) { _name = name; }
  const std::string& getName() const { return _name; }
  void setVisible(bool visible) { _visible = visible; }
  bool isVisible() const { return _visible; }

  MeshSkin* getSkin() const { return _skin; }
  void setSkin(MeshSkin* skin);

  // The texture multiplied into the colour (null: untextured).
  void setTexture(Texture2D* texture);
  void setTexture(const std::string& path);
  Texture2D* getTexture() const { return _texture; }
  // The diffuse colour (r, g, b, a in 0..1).
  void setDiffuse(const Vec4& diffuse) { _diffuse = diffuse; }
  const Vec4& getDiffuse() const { return _diffuse; }

  // Each mesh has a material of its own; null restores a new default one.
  // A material set here draws the mesh (its current technique's passes,
  // their programs, uniforms and render states); so does a program state,
  // when no material was set. With neither, the sprite's program state
  // draws it, else the engine's own lit or unlit colour.
  void setMaterial(Material* material);
  Material* getMaterial() const { return _material; }
  // Whether the material is one set by setMaterial (not a default one).
  bool hasSetMaterial() const { return _materialSet; }
  void setGLProgramState(GLProgramState* state);
  GLProgramState* getGLProgramState() const;

  void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
  const BlendFunc& getBlendFunc() const { return _blend; }
  void setForce2DQueue(bool force) { _force2DQueue = force; }
  bool isForce2DQueue() const { return _force2DQueue; }

  // The box of the geometry in the model's space (the bind pose).
  void calculateAABB();
  const AABB& getAABB() const { return _aabb; }
  // Moves whenever any mesh's box changes (for boxes kept from meshes).
  static uint64_t boxClock() { return s_boxClock; }

  // Positions (and normals) in the model's space for the current pose: the
  // skinned ones for a mesh with a skin, else the file's.
  void getPosedVertices(std::vector<float>& out) const;

 private:
  void makeDefaultMaterial();

  Held<MeshIndexData> _indexData{this};
  Held<MeshSkin> _skin{this};
  Held<Texture2D> _texture{this};
  Held<Material> _material{this};
  Held<GLProgramState> _programState{this};
  std::string _name;
  Vec4 _diffuse = Vec4(1, 1, 1, 1);
  BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  bool _visible = true;
  bool _materialSet = false;
  bool _force2DQueue = false;
  AABB _aabb;
  static uint64_t s_boxClock;
};

NS_CC_END
