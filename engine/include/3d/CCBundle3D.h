#pragma once
// The model-file reader. Reads Wavefront OBJ files (with their MTL
// materials) and glTF 2.0 files (".gltf" with base64 or neighbouring
// buffers, ".glb"); `loadModelFile` is the one entry point that the sprite
// loader, the cache and other modules share. Not reference counted.
#include <string>
#include <vector>

#include "3d/CCBundle3DData.h"

NS_CC_BEGIN

// Reads a model by full path. False, with the reason in `error`, for a
// missing, malformed or unsupported file, or one without a triangle. Safe
// on any thread (touches no engine state).
bool loadModelFile(const std::string& fullPath, ModelData* out, std::string* error);

class Bundle3D {
 public:
  static Bundle3D* createBundle();
  static void destroyBundle(Bundle3D* bundle);
  // Reads an OBJ file into the three records; `mtlBasePath` is the folder of
  // its material files (default: the model's own).
  static bool loadObj(MeshDatas& meshdatas, MaterialDatas& materialdatas, NodeDatas& nodedatas,
                      const std::string& fullPath, const char* mtlBasePath = nullptr);
  // Every triangle's three corners, in file order (empty when the model
  // cannot be read).
  static std::vector<Vec3> getTrianglesList(const std::string& path);

  Bundle3D() = default;
  virtual ~Bundle3D() = default;

  virtual void clear();
  // Reads a model (a path the file search resolves); false when it cannot.
  virtual bool load(const std::string& path);
  virtual bool loadSkinData(const std::string& id, SkinData* skindata);
  virtual bool loadMeshDatas(MeshDatas& meshdatas);
  virtual bool loadNodes(NodeDatas& nodedatas);
  virtual bool loadMaterials(MaterialDatas& materialdatas);
  virtual bool loadAnimationData(const std::string& id, Animation3DData* animationdata);

  bool isLoaded() const { return _loaded; }
  const std::string& getPath() const { return _path; }
  const ModelData& getModel() const { return _model; }

 protected:
  ModelData _model;
  std::string _path;
  bool _loaded = false;
};

NS_CC_END
