/*
 * Reads 3D model files into plain mesh, material, skin and animation data. loadModelFile picks a
 * reader by file extension: the OBJ reader cuts faces into triangles and merges equal vertices,
 * while the glTF reader checks the accessors, places the nodes and then extracts materials, skin,
 * meshes and animations in that order. Both write into one ModelData with interleaved float
 * vertices whose layout is given by the attribute list. Bundle3D keeps such a model after a
 * successful load and hands out copies of its parts, so load has to come before the other queries
 * on a bundle.
 */
#include "3d/CCBundle3D.h"

#include <GL/glew.h>
#include <tiny_gltf.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <tuple>

#include "base/ccJson.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

bool MeshData::hasAttrib(int kind) const { return attribOffset(kind) >= 0; }

// Counted in floats, not bytes, by adding up the attributes in front: after a position of 3 and a
// normal of 3, texture coordinates start at 6. The result is -1 when the kind is absent.
int MeshData::attribOffset(int kind) const {
  int offset = 0;
  for (const MeshVertexAttrib& a : attribs) {
    if (a.vertexAttrib == kind) return offset;
    offset += a.size;
  }
  return -1;
}

namespace {

MeshVertexAttrib floatAttrib(int kind, int size) {
  MeshVertexAttrib a;
  a.size = size;
  a.type = GL_FLOAT;
  a.vertexAttrib = kind;
  a.attribSizeBytes = size * static_cast<int>(sizeof(float));
  return a;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // The slash is kept, so a relative name can simply be appended; a path without one gives an
  // empty folder.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string lowerExtension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  // A dot inside a folder name does not count: "models.v2/ship" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool isFiniteVec(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// --- Wavefront OBJ ------------------------------------------------------------------

// A face of more corners than this refuses the file (the OBJ reader keeps
// a face's corner count in a byte).
constexpr int kMaxObjFaceCorners = 255;
// Corner tests the cutting of a file's concave faces may make; past them a
// face (a hostile one: an ordinary polygon needs far fewer) is cut at its
// next corner without looking.
constexpr long long kMaxEarTests = 1LL << 26;

// Cuts a face (corner positions in order) into triangles of corner numbers.
// A quad is split along its shorter diagonal; a larger face is projected
// onto the plane its normal is most upright to, then fanned when convex and
// cut ear by ear otherwise.
void cutFace(const std::vector<Vec3>& corners, std::vector<int>& triangles, long long& earTests) {
  const int n = static_cast<int>(corners.size());
  triangles.clear();
  if (n < 3) return;
  if (n == 3) {
    triangles = {0, 1, 2};
    return;
  }
  if (n == 4) {
    if (corners[0].distanceSquared(corners[2]) < corners[1].distanceSquared(corners[3]))
      triangles = {0, 1, 2, 0, 2, 3};
    else
      triangles = {0, 1, 3, 1, 2, 3};
    return;
  }
  // Newell's normal picks the plane; its sign makes the corners run counter-clockwise.
  double nx = 0, ny = 0, nz = 0;
  // Summing over the edges gives a usable normal for concave and slightly bent faces too. A unit
  // square running counter-clockwise in x and y would give nz = 2, twice its area.
  for (int i = 0; i < n; ++i) {
    const Vec3& a = corners[i];
    const Vec3& b = corners[(i + 1) % n];
    nx += (double(a.y) - b.y) * (double(a.z) + b.z);
    ny += (double(a.z) - b.z) * (double(a.x) + b.x);
    nz += (double(a.x) - b.x) * (double(a.y) + b.y);
  }
  const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
  // The axis with the largest normal component is dropped, so the projection cannot collapse to a
  // line while the face has an area. The pairs (x, y), (y, z) and (z, x) keep the sense of
  // rotation, so sign alone tells which way the corners run.
  int u = 0, v = 1;
  double sign = nz;
  if (ax >= ay && ax >= az) u = 1, v = 2, sign = nx;
  else if (ay >= az) u = 2, v = 0, sign = ny;
  const double flip = sign < 0 ? -1.0 : 1.0;
  auto at = [&](int i, int axis) { return double(axis == 0 ? corners[i].x : axis == 1 ? corners[i].y : corners[i].z); };
  // Twice the signed area of the triangle a, b, c in the projection: positive for a turn in the
  // face's own direction, zero when the three are in line.
  auto turn = [&](int a, int b, int c) {
    return flip * ((at(b, u) - at(a, u)) * (at(c, v) - at(a, v)) - (at(b, v) - at(a, v)) * (at(c, u) - at(a, u)));
  };
  bool convex = true;
  // Corners in line with their neighbours pass as convex, so a larger face with extra points on
  // straight edges is still fanned.
  for (int i = 0; i < n && convex; ++i) convex = turn(i, (i + 1) % n, (i + 2) % n) >= 0;
  if (convex) {
    // Each triangle shares corner 0, so a face of 6 corners gives 4 triangles.
    for (int i = 1; i + 1 < n; ++i) triangles.insert(triangles.end(), {0, i, i + 1});
    return;
  }
  // The remaining corners form a ring of links, so cutting one off is two assignments and no list
  // has to be moved.
  std::vector<int> next(n), prev(n);
  for (int i = 0; i < n; ++i) next[i] = (i + 1) % n, prev[i] = (i + n - 1) % n;
  // A corner lying on the triangle's edge counts as inside, so such an ear is not cut.
  auto inside = [&](int p, int a, int b, int c) { return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0; };
  // misses counts the corners passed over in a row. Once it reaches left, the whole ring has been
  // tried without a cut; forcing one then makes sure that the loop ends.
  int left = n, cur = 0, misses = 0;
  while (left > 3) {
    const int a = prev[cur], c = next[cur];
    bool ear = turn(a, cur, c) > 0;
    if (ear && misses < left && earTests < kMaxEarTests) {
      // Walks the ring's other corners, from the one after c round to a, and stops at the first
      // one inside the candidate ear.
      for (int p = next[c]; p != a && ear; p = next[p]) {
        ++earTests;
        ear = !inside(p, a, cur, c);
      }
    } else if (misses >= left || earTests >= kMaxEarTests) {
      ear = true;  // no ear left (the face crosses itself) or no tests left: cut here
    }
    if (!ear) {
      ++misses;
      cur = c;
      continue;
    }
    triangles.insert(triangles.end(), {a, cur, c});
    next[a] = c;
    prev[c] = a;
    --left;
    misses = 0;
    // Back to the previous corner, whose neighbour has just changed, so it may have become an ear.
    cur = a;
  }
  // Three corners are left. With the n - 3 cuts above this makes n - 2 triangles.
  triangles.insert(triangles.end(), {prev[cur], cur, next[cur]});
}

bool loadObjModel(const std::string& fullPath, ModelData* out, std::string* error, const char* mtlBase) {
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;  // cut below, in time linear in the face's corners for all but concave faces
  config.vertex_color = false;
  // mtlBase redirects just the search for material files; texture names below are still resolved
  // against the model's own folder.
  config.mtl_search_path = mtlBase ? std::string(mtlBase) : folderOf(fullPath);
  tinyobj::ObjReader reader;
  if (!reader.ParseFromFile(fullPath, config)) {
    *error = reader.Error().empty() ? "cannot be parsed" : reader.Error();
    return false;
  }
  const tinyobj::attrib_t& attrib = reader.GetAttrib();
  const std::string folder = folderOf(fullPath);
  for (const tinyobj::material_t& m : reader.GetMaterials()) {
    MaterialData material;
    material.name = m.name;
    // The material's dissolve value becomes the alpha of the diffuse colour.
    material.diffuse = Vec4(m.diffuse[0], m.diffuse[1], m.diffuse[2], m.dissolve);
    if (!m.diffuse_texname.empty()) {
      std::string tex = m.diffuse_texname;
      // Material files may spell paths with backslashes; they are turned before the test for a
      // leading slash.
      std::replace(tex.begin(), tex.end(), '\\', '/');
      material.texturePath = (!tex.empty() && tex[0] == '/') ? tex : folder + tex;
    }
    out->materials.push_back(material);
  }
  const bool haveNormals = !attrib.normals.empty();
  const bool haveTexCoords = !attrib.texcoords.empty();
  const size_t positions = attrib.vertices.size() / 3;
  const size_t normals = attrib.normals.size() / 3;
  const size_t texcoords = attrib.texcoords.size() / 2;
  long long earTests = 0;

  for (const tinyobj::shape_t& shape : reader.GetShapes()) {
    const tinyobj::mesh_t& mesh = shape.mesh;
    const size_t faces = mesh.num_face_vertices.size();
    // A larger face's count wrapped around: the counts miss some corners.
    size_t listed = 0;
    // A count is one byte, so a face of 300 corners is stored as 44 and the sum falls 256 short of
    // the index list. Carrying on would read the later faces from the wrong indices.
    for (unsigned char count : mesh.num_face_vertices) listed += count;
    if (listed != mesh.indices.size()) {
      *error = "has a face of more than " + std::to_string(kMaxObjFaceCorners) + " corners";
      return false;
    }
    // One mesh per material used by the shape, in order of first use.
    std::vector<int> order;
    std::map<int, size_t> byMaterial;
    for (size_t f = 0; f < faces; ++f) {
      int mat = f < mesh.material_ids.size() ? mesh.material_ids[f] : -1;
      // An id beyond the material list counts as no material. The second pass below applies the
      // same rule, so its lookup in byMaterial finds the entry made here.
      if (mat >= static_cast<int>(out->materials.size())) mat = -1;
      if (!byMaterial.count(mat)) {
        byMaterial[mat] = order.size();
        order.push_back(mat);
      }
    }
    std::vector<MeshData> parts(order.size());
    // Kept per part, because a vertex number is valid just within its own mesh.
    std::vector<std::map<std::tuple<int, int, int>, unsigned int>> seen(order.size());
    for (size_t p = 0; p < parts.size(); ++p) {
      MeshData& md = parts[p];
      md.name = shape.name;
      // A shape split over several materials gets the material's name added, to tell its parts
      // apart.
      if (parts.size() > 1 && order[p] >= 0) md.name += "_" + out->materials[order[p]].name;
      md.materialIndex = order[p];
      md.attribs.push_back(floatAttrib(MESH_ATTRIB_POSITION, 3));
      if (haveNormals) md.attribs.push_back(floatAttrib(MESH_ATTRIB_NORMAL, 3));
      if (haveTexCoords) md.attribs.push_back(floatAttrib(MESH_ATTRIB_TEX_COORD, 2));
      // Must equal the sum of the attribute sizes pushed above: 3 + 3 + 2 = 8 with normals and
      // texture coordinates.
      md.vertexSizeInFloats = 3 + (haveNormals ? 3 : 0) + (haveTexCoords ? 2 : 0);
    }
    size_t index = 0;
    std::vector<Vec3> corners;
    std::vector<int> cut;
    for (size_t f = 0; f < faces; ++f) {
      const int count = mesh.num_face_vertices[f];
      int mat = f < mesh.material_ids.size() ? mesh.material_ids[f] : -1;
      if (mat >= static_cast<int>(out->materials.size())) mat = -1;
      const size_t p = byMaterial[mat];
      MeshData& md = parts[p];
      if (count < 3) {
        // Points and lines give no triangle, but their corners still have to be stepped over or
        // the next face would start too early.
        index += count;
        continue;
      }
      corners.clear();
      for (int k = 0; k < count; ++k) {
        const tinyobj::index_t& idx = mesh.indices[index + k];
        // Checked for each corner before the face is cut; the loop over the triangles reads
        // positions by these indices without testing again.
        if (idx.vertex_index < 0 || static_cast<size_t>(idx.vertex_index) >= positions) {
          *error = "a face refers to a vertex that does not exist";
          return false;
        }
        const float* pos = &attrib.vertices[3 * idx.vertex_index];
        corners.emplace_back(pos[0], pos[1], pos[2]);
      }
      cutFace(corners, cut, earTests);
      const size_t faceStart = index;
      index += count;
      for (int corner : cut) {
        const tinyobj::index_t& idx = mesh.indices[faceStart + corner];
        int n = haveNormals ? idx.normal_index : -1;
        int t = haveTexCoords ? idx.texcoord_index : -1;
        // An unusable normal or texture index does not refuse the file: it becomes -1 and the
        // vertex gets the default value below.
        if (n >= static_cast<int>(normals)) n = -1;
        if (t >= static_cast<int>(texcoords)) t = -1;
        // OBJ numbers positions, normals and texture coordinates separately, while a mesh has one
        // index per vertex. Each distinct triple therefore becomes one vertex: a cube of 8
        // positions with a normal per side needs 24.
        auto key = std::make_tuple(idx.vertex_index, n, t);
        auto found = seen[p].find(key);
        if (found != seen[p].end()) {
          md.indices.push_back(found->second);
          continue;
        }
        // Read before the new floats go in, so it is the number the vertex is about to get.
        unsigned int vi = static_cast<unsigned int>(md.vertexCount());
        const float* pos = &attrib.vertices[3 * idx.vertex_index];
        md.vertices.insert(md.vertices.end(), pos, pos + 3);
        if (haveNormals) {
          if (n >= 0) {
            md.vertices.insert(md.vertices.end(), &attrib.normals[3 * n], &attrib.normals[3 * n] + 3);
          } else {
            md.vertices.insert(md.vertices.end(), {0.0f, 0.0f, 1.0f});
          }
        }
        if (haveTexCoords) {
          float u = t >= 0 ? attrib.texcoords[2 * t] : 0.0f;
          float v = t >= 0 ? attrib.texcoords[2 * t + 1] : 0.0f;
          md.vertices.push_back(u);
          md.vertices.push_back(1.0f - v);  // OBJ's v runs up the image
        }
        seen[p][key] = vi;
        md.indices.push_back(vi);
      }
    }
    // A part whose faces all had fewer than three corners has no indices and is left out.
    for (MeshData& md : parts)
      if (!md.indices.empty()) out->meshes.push_back(std::move(md));
  }
  return true;
}

// --- glTF 2.0 -------------------------------------------------------------------------

// The glTF library takes a text's length as 32 bits.
constexpr unsigned long long kMaxGltfBytes = 0xffffffffull;

enum class AccessorPlace { kUnreadable, kOutside, kInside };

// Where an accessor's elements lie in its buffer. kUnreadable: no view, no
// buffer or an unknown element type (readers pass over it); kOutside, with
// the reason: its elements overlap (a stride smaller than an element), or
// its range (count elements `stride` bytes apart, the last one whole) leaves
// its view or buffer, also where a hostile count would wrap the arithmetic.
AccessorPlace locateAccessor(const tinygltf::Model& model, const tinygltf::Accessor& acc, const unsigned char** data,
                             int* stride, std::string* why) {
  if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(model.bufferViews.size()))
    return AccessorPlace::kUnreadable;
  const tinygltf::BufferView& view = model.bufferViews[acc.bufferView];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return AccessorPlace::kUnreadable;
  const size_t bufferSize = model.buffers[view.buffer].data.size();
  const int components = tinygltf::GetNumComponentsInType(acc.type);
  const int componentSize = tinygltf::GetComponentSizeInBytes(acc.componentType);
  *stride = acc.ByteStride(view);
  // This comes before the conversion to size_t, where a negative stride would turn into a huge
  // number.
  if (components <= 0 || componentSize <= 0 || *stride <= 0) return AccessorPlace::kUnreadable;
  const size_t element = static_cast<size_t>(components) * componentSize;
  const size_t step = static_cast<size_t>(*stride);
  // Elements that overlap would let a small buffer stand for many times its
  // size in vertices.
  if (step < element) {
    *why = "has elements of " + std::to_string(element) + " bytes only " + std::to_string(step) + " bytes apart";
    return AccessorPlace::kOutside;
  }
  // The view must lie in its buffer and the accessor's bytes in its view.
  const size_t viewLength = view.byteOffset <= bufferSize ? std::min(view.byteLength, bufferSize - view.byteOffset) : 0;
  // The last element need not fill its stride: 3 elements of 12 bytes, 16 apart, take 2 * 16 + 12
  // = 44 bytes. The order of the tests matters, as the earlier ones keep viewLength -
  // acc.byteOffset from going below zero and the division shows that the product fits before it is
  // formed.
  const bool fits = view.byteOffset <= bufferSize && acc.byteOffset <= viewLength &&
                    (acc.count == 0 || ((acc.count - 1) <= (SIZE_MAX - element) / step &&
                                        (acc.count - 1) * step + element <= viewLength - acc.byteOffset));
  if (!fits) {
    *why = "reaches past its buffer view (" + std::to_string(acc.count) + " elements " + std::to_string(step) +
           " bytes apart from byte " + std::to_string(acc.byteOffset) + " of " + std::to_string(viewLength) + ")";
    return AccessorPlace::kOutside;
  }
  *data = model.buffers[view.buffer].data.data() + view.byteOffset + acc.byteOffset;
  return AccessorPlace::kInside;
}

// Reads element `i` of an accessor as up to `n` floats (normalized integers
// scaled to 0..1 when the accessor says so, other integers as they are).
class AccessorReader {
 public:
  AccessorReader(const tinygltf::Model& model, int index) {
    // An absent attribute arrives as -1. The reader then stays not ok, its count is 0 and its
    // getters return 0, so callers have to ask ok() first.
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) return;
    const tinygltf::Accessor& acc = model.accessors[index];
    std::string why;
    if (locateAccessor(model, acc, &_data, &_stride, &why) != AccessorPlace::kInside) return;
    _components = tinygltf::GetNumComponentsInType(acc.type);
    _componentSize = tinygltf::GetComponentSizeInBytes(acc.componentType);
    _type = acc.componentType;
    _normalized = acc.normalized;
    _count = acc.count;
    _ok = true;
  }
  bool ok() const { return _ok; }
  size_t count() const { return _count; }
  int components() const { return _components; }
  float get(size_t i, int c) const {
    if (!_ok || i >= _count || c >= _components) return 0.0f;
    const unsigned char* p = _data + i * _stride + c * _componentSize;
    switch (_type) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        // Copied byte by byte because the file does not promise an address aligned for a float;
        // the wider integers below are read the same way.
        std::memcpy(&f, p, 4);
        return f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return _normalized ? *p / 255.0f : *p;
      case TINYGLTF_COMPONENT_TYPE_BYTE:
        // -128 / 127 lies slightly below -1, hence the lower bound.
        return _normalized ? std::max(static_cast<signed char>(*p) / 127.0f, -1.0f) : static_cast<signed char>(*p);
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        unsigned short s;
        std::memcpy(&s, p, 2);
        return _normalized ? s / 65535.0f : s;
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        short s;
        std::memcpy(&s, p, 2);
        return _normalized ? std::max(s / 32767.0f, -1.0f) : s;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        unsigned int u;
        std::memcpy(&u, p, 4);
        return static_cast<float>(u);
      }
      default:
        return 0.0f;
    }
  }
  // Indices skip the route through float, which cannot hold each integer above 16777216. An
  // unsupported type gives the largest value, which the range check in loadGltfModel then refuses.
  unsigned int getIndex(size_t i) const {
    if (!_ok || i >= _count) return 0;
    const unsigned char* p = _data + i * _stride;
    switch (_type) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return *p;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        unsigned short s;
        std::memcpy(&s, p, 2);
        return s;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        unsigned int u;
        std::memcpy(&u, p, 4);
        return u;
      }
      default:
        return 0xffffffffu;
    }
  }

 private:
  const unsigned char* _data = nullptr;
  size_t _count = 0;
  int _stride = 0;
  int _components = 0;
  int _componentSize = 0;
  int _type = 0;
  bool _normalized = false;
  bool _ok = false;
};

void nodeRestPose(const tinygltf::Node& node, Vec3* t, Quaternion* r, Vec3* s) {
  *t = Vec3::ZERO;
  *r = Quaternion::identity();
  *s = Vec3(1, 1, 1);
  // A full matrix wins over the separate parts. Parts that are absent keep the defaults set above:
  // no translation, no rotation and a scale of 1.
  if (node.matrix.size() == 16) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(node.matrix[i]);
    m.decompose(s, r, t);
    return;
  }
  if (node.translation.size() == 3) t->set(node.translation[0], node.translation[1], node.translation[2]);
  if (node.rotation.size() == 4)
    r->set(node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]);
  if (node.scale.size() == 3) s->set(node.scale[0], node.scale[1], node.scale[2]);
}

Mat4 composePose(const Vec3& t, const Quaternion& r, const Vec3& s) {
  Mat4 m;
  Mat4::createTranslation(t, &m);
  // Built as translation * rotation * scale, so a point is scaled first, then turned, then moved.
  m.rotate(r);
  m.scale(s);
  return m;
}

Mat4 nodeLocalMatrix(const tinygltf::Node& node) {
  // Returned as it is, not taken apart and composed again, because shear in the matrix would not
  // survive that.
  if (node.matrix.size() == 16) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(node.matrix[i]);
    return m;
  }
  Vec3 t, s;
  Quaternion r;
  nodeRestPose(node, &t, &r, &s);
  return composePose(t, r, s);
}

bool ignoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                 void*) {
  return true;  // textures are decoded by the engine from the image's file
}

std::string nodeName(const tinygltf::Model& model, int index) {
  const std::string& name = model.nodes[index].name;
  // Bones and animation curves both get their names here. They are matched by name later, so an
  // unnamed node has to give the same text in both places.
  return name.empty() ? "node" + std::to_string(index) : name;
}

uint32_t littleEndian32(const std::vector<unsigned char>& bytes, size_t at) {
  // The caller makes sure that four bytes follow at. The last byte is widened before its shift, as
  // shifting it as an int could reach the sign bit.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Reads the file and checks the nesting of its JSON (all of a .gltf, the
// first chunk of a .glb) before the glTF library, whose reading of JSON
// values recurses, sees it.
bool readGltfText(const std::string& fullPath, bool binary, std::vector<unsigned char>* bytes, std::string* error) {
  std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
  // The file was opened at its end, so the position is its size; a file that did not open gives
  // -1.
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) {
    *error = "cannot be read";
    return false;
  }
  // Tested before the size is narrowed to 32 bits for the library.
  if (static_cast<unsigned long long>(size) > kMaxGltfBytes) {
    *error = "larger than " + std::to_string(kMaxGltfBytes) + " bytes";
    return false;
  }
  bytes->resize(static_cast<size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes->data()), size)) {
    *error = "cannot be read";
    return false;
  }
  size_t from = 0, length = bytes->size();
  if (binary) {
    // A 12-byte header, then the JSON chunk: its length, its type, its text.
    // A header the library would refuse is left to it.
    if (bytes->size() < 20) return true;
    // 12 bytes of header, 4 of chunk length and 4 of chunk type precede the text.
    from = 20;
    // The declared length is cut to the bytes present, so the depth check stays within the buffer.
    length = std::min<size_t>(littleEndian32(*bytes, 12), bytes->size() - from);
  }
  if (!json::withinDepth(reinterpret_cast<const char*>(bytes->data()) + from, length)) {
    *error = "JSON nested deeper than " + std::to_string(json::kMaxDepth) + " levels";
    return false;
  }
  return true;
}

bool loadGltfModel(const std::string& fullPath, bool binary, ModelData* out, std::string* error) {
  std::vector<unsigned char> bytes;
  if (!readGltfText(fullPath, binary, &bytes, error)) return false;
  tinygltf::TinyGLTF loader;
  // Without this loader the library would decode the images itself.
  loader.SetImageLoader(ignoreImage, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  const unsigned int size = static_cast<unsigned int>(bytes.size());
  bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), size, folderOf(fullPath))
                   : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                                size, folderOf(fullPath));
  // Swapping with an empty vector gives the memory back now; clear() would keep it until the
  // function ends.
  std::vector<unsigned char>().swap(bytes);
  if (!ok) {
    *error = err.empty() ? "cannot be parsed" : err;
    return false;
  }
  // Every accessor's elements must lie in its buffer, whoever reads them.
  for (size_t i = 0; i < model.accessors.size(); ++i) {
    const tinygltf::Accessor& acc = model.accessors[i];
    const unsigned char* data = nullptr;
    int stride = 0;
    std::string why;
    // An unreadable accessor does not refuse the file here. Its reader will not be ok, and each
    // use below decides what that means.
    if (locateAccessor(model, acc, &data, &stride, &why) == AccessorPlace::kOutside) {
      *error = "accessor " + std::to_string(i) + " " + why;
      return false;
    }
  }
  const std::string folder = folderOf(fullPath);
  const int nodeCount = static_cast<int>(model.nodes.size());

  // Parents and world transforms of the node tree.
  std::vector<int> parent(nodeCount, -1);
  // The first node that lists a child becomes its parent; later claims, and a node listing itself,
  // are passed over. Each node thus has at most one parent, as the upward walk below needs.
  for (int i = 0; i < nodeCount; ++i)
    for (int c : model.nodes[i].children)
      if (c >= 0 && c < nodeCount && parent[c] == -1 && c != i) parent[c] = i;
  std::vector<Mat4> world(nodeCount);
  std::vector<char> state(nodeCount, 0);  // 0 new, 1 on the chain being walked, 2 done
  std::vector<int> chain;
  for (int i = 0; i < nodeCount; ++i) {
    // Up to the first node already placed (or the root), then down again:
    // a chain of any length takes no native stack.
    for (int n = i; n >= 0 && state[n] == 0; n = parent[n]) {
      // Marked as it is pushed, so a cycle stops the climb when it comes back to this node.
      state[n] = 1;
      chain.push_back(n);
    }
    // The chain was gathered upwards and is emptied from its top end, so a parent is placed before
    // its child. If 2 hangs under 1 and 1 under 0, the climb from 2 stores 2, 1, 0 and they are
    // placed as 0, 1, 2.
    for (; !chain.empty(); chain.pop_back()) {
      const int n = chain.back();
      const int p = parent[n];
      const Mat4 local = nodeLocalMatrix(model.nodes[n]);
      // A parent still on the chain closes a cycle: this node counts as a root.
      world[n] = p >= 0 && state[p] == 2 ? world[p] * local : local;
      state[n] = 2;
    }
  }

  // Materials.
  for (const tinygltf::Material& m : model.materials) {
    MaterialData material;
    material.name = m.name;
    const std::vector<double>& f = m.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4) material.diffuse = Vec4(f[0], f[1], f[2], f[3]);
    int tex = m.pbrMetallicRoughness.baseColorTexture.index;
    if (tex >= 0 && tex < static_cast<int>(model.textures.size())) {
      int src = model.textures[tex].source;
      if (src >= 0 && src < static_cast<int>(model.images.size())) {
        const std::string& uri = model.images[src].uri;
        // Images embedded in the text, or without a name of their own, leave the texture path
        // unset.
        if (!uri.empty() && uri.compare(0, 5, "data:") != 0) material.texturePath = folder + uri;
      }
    }
    out->materials.push_back(material);
  }

  // The skin (the first one): joints named after their nodes.
  std::map<int, int> jointOfNode;
  if (!model.skins.empty()) {
    const tinygltf::Skin& skin = model.skins[0];
    AccessorReader ibm(model, skin.inverseBindMatrices);
    // The joint numbers are collected in a pass of their own, because a joint may be listed before
    // its parent.
    for (size_t j = 0; j < skin.joints.size(); ++j) {
      int n = skin.joints[j];
      if (n < 0 || n >= nodeCount) {
        *error = "a joint refers to a node that does not exist";
        return false;
      }
      jointOfNode[n] = static_cast<int>(j);
    }
    SkinData& sd = out->skin;
    bool rootSet = false;
    for (size_t j = 0; j < skin.joints.size(); ++j) {
      int n = skin.joints[j];
      sd.boneNames.push_back(nodeName(model, n));
      // A node without a parent looks up -1, which is never in the map. It becomes a root bone, as
      // does a joint whose parent node is not a joint.
      auto p = jointOfNode.find(parent[n]);
      sd.parents.push_back(p == jointOfNode.end() ? -1 : p->second);
      if (p == jointOfNode.end() && !rootSet && parent[n] >= 0) {
        // The nodes above the skeleton are not bones, so their placement is kept here; the first
        // root joint that has a parent supplies it.
        sd.rootTransform = world[parent[n]];
        rootSet = true;
      }
      Mat4 inv;
      if (ibm.ok() && ibm.components() == 16 && j < ibm.count()) {
        for (int k = 0; k < 16; ++k) inv.m[k] = ibm.get(j, k);
      } else {
        // Without usable matrices in the file, the nodes' present placement is taken as the bind
        // pose.
        inv = world[n].getInversed();
      }
      sd.inverseBindPoses.push_back(inv);
      Vec3 t, s;
      Quaternion r;
      nodeRestPose(model.nodes[n], &t, &r, &s);
      sd.translations.push_back(t);
      sd.rotations.push_back(r);
      sd.scales.push_back(s);
    }
  }

  // Meshes: every node that holds one, each primitive a mesh.
  for (int ni = 0; ni < nodeCount; ++ni) {
    const tinygltf::Node& node = model.nodes[ni];
    if (node.mesh < 0 || node.mesh >= static_cast<int>(model.meshes.size())) continue;
    const tinygltf::Mesh& mesh = model.meshes[node.mesh];
    const bool skinned = node.skin >= 0 && !out->skin.empty();
    for (size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
      const tinygltf::Primitive& prim = mesh.primitives[pi];
      // An unset mode of -1 counts as triangles; strips, fans, lines and points are skipped.
      if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) continue;
      auto attr = [&](const char* name) {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
      };
      AccessorReader pos(model, attr("POSITION"));
      if (!pos.ok() || pos.components() != 3) continue;
      AccessorReader nor(model, attr("NORMAL"));
      AccessorReader uv(model, attr("TEXCOORD_0"));
      AccessorReader joints(model, attr("JOINTS_0"));
      AccessorReader weights(model, attr("WEIGHTS_0"));
      const size_t count = pos.count();
      // An attribute with a different number of elements than the positions is dropped as a whole;
      // otherwise the vertices beyond its end would read as zeros.
      const bool hasN = nor.ok() && nor.components() == 3 && nor.count() == count;
      const bool hasT = uv.ok() && uv.components() == 2 && uv.count() == count;
      const bool hasSkin = skinned && joints.ok() && weights.ok() && joints.count() == count &&
                           weights.count() == count && joints.components() == 4 && weights.components() == 4;
      MeshData md;
      md.name = mesh.name.empty() ? nodeName(model, ni) : mesh.name;
      if (mesh.primitives.size() > 1) md.name += "_" + std::to_string(pi);
      md.materialIndex = prim.material < static_cast<int>(out->materials.size()) ? prim.material : -1;
      md.skinned = hasSkin;
      // The attributes are listed in the order in which the loop below writes their floats.
      // attribOffset relies on that, so the two have to change together.
      md.attribs.push_back(floatAttrib(MESH_ATTRIB_POSITION, 3));
      if (hasN) md.attribs.push_back(floatAttrib(MESH_ATTRIB_NORMAL, 3));
      if (hasT) md.attribs.push_back(floatAttrib(MESH_ATTRIB_TEX_COORD, 2));
      if (hasSkin) {
        md.attribs.push_back(floatAttrib(MESH_ATTRIB_BLEND_WEIGHT, 4));
        md.attribs.push_back(floatAttrib(MESH_ATTRIB_BLEND_INDEX, 4));
      }
      // The 8 are four weights and four joint numbers; a vertex with everything has 16 floats.
      md.vertexSizeInFloats = 3 + (hasN ? 3 : 0) + (hasT ? 2 : 0) + (hasSkin ? 8 : 0);
      // A mesh without a skin is placed by its node; a skinned one by its joints.
      const Mat4& place = hasSkin ? Mat4::IDENTITY : world[ni];
      // Normals go through the inverse transpose so that they stay upright on the surface under
      // uneven scaling: with x scaled by 2, the normal (1, 1, 0) becomes (0.5, 1, 0) before it is
      // normalised.
      Mat4 normalMat = place.getInversed().getTransposed();
      const float jointCount = static_cast<float>(out->skin.boneNames.size());
      md.vertices.reserve(count * md.vertexSizeInFloats);
      for (size_t v = 0; v < count; ++v) {
        Vec3 p(pos.get(v, 0), pos.get(v, 1), pos.get(v, 2));
        place.transformPoint(&p);
        md.vertices.insert(md.vertices.end(), {p.x, p.y, p.z});
        if (hasN) {
          Vec3 n(nor.get(v, 0), nor.get(v, 1), nor.get(v, 2));
          normalMat.transformVector(&n);
          n.normalize();
          md.vertices.insert(md.vertices.end(), {n.x, n.y, n.z});
        }
        // No flip here, unlike for OBJ: glTF's v already runs down the image.
        if (hasT) md.vertices.insert(md.vertices.end(), {uv.get(v, 0), uv.get(v, 1)});
        if (hasSkin) {
          for (int k = 0; k < 4; ++k) md.vertices.push_back(weights.get(v, k));
          for (int k = 0; k < 4; ++k) {
            float j = joints.get(v, k);
            // A joint number outside the skin falls back to bone 0, so whoever looks up bones by
            // it stays within the list. The comparison is false for a NaN as well.
            md.vertices.push_back(j >= 0 && j < jointCount ? j : 0.0f);
          }
        }
      }
      // One test covers positions, normals, texture coordinates and weights, since they share the
      // array.
      if (!isFiniteVec(md.vertices.data(), static_cast<int>(md.vertices.size()))) {
        *error = "a vertex is not a finite number";
        return false;
      }
      if (prim.indices >= 0) {
        AccessorReader idx(model, prim.indices);
        // Indices that are named but unreadable are an error; treating the mesh as unindexed would
        // join the wrong vertices.
        if (!idx.ok()) {
          *error = "unreadable indices";
          return false;
        }
        // Whole triangles only: of 8 indices the last 2 are dropped.
        for (size_t i = 0; i + 2 < idx.count(); i += 3)
          for (int k = 0; k < 3; ++k) {
            unsigned int value = idx.getIndex(i + k);
            // The indices are stored unchecked after this; getTrianglesList, for one, reads
            // vertices by them directly.
            if (value >= count) {
              *error = "an index refers to a vertex that does not exist";
              return false;
            }
            md.indices.push_back(value);
          }
      } else {
        // Without indices, each three vertices in a row form a triangle.
        for (size_t i = 0; i + 2 < count; i += 3)
          for (int k = 0; k < 3; ++k) md.indices.push_back(static_cast<unsigned int>(i + k));
      }
      if (!md.indices.empty()) out->meshes.push_back(std::move(md));
    }
  }

  // Animations: translation, rotation and scale channels of the joints' nodes.
  for (size_t ai = 0; ai < model.animations.size(); ++ai) {
    const tinygltf::Animation& anim = model.animations[ai];
    Animation3DData data;
    data.name = anim.name.empty() ? "animation" + std::to_string(ai) : anim.name;
    for (const tinygltf::AnimationChannel& ch : anim.channels) {
      if (ch.target_node < 0 || ch.target_node >= nodeCount) continue;
      if (ch.sampler < 0 || ch.sampler >= static_cast<int>(anim.samplers.size())) continue;
      const tinygltf::AnimationSampler& sampler = anim.samplers[ch.sampler];
      AccessorReader input(model, sampler.input);
      AccessorReader output(model, sampler.output);
      if (!input.ok() || !output.ok() || input.components() != 1) continue;
      const bool step = sampler.interpolation == "STEP";
      const bool cubic = sampler.interpolation == "CUBICSPLINE";
      const size_t keys = input.count();
      // A cubic sampler stores three outputs per key, so 4 keys need 12. A shorter output drops
      // the channel.
      if (output.count() < keys * (cubic ? 3 : 1)) continue;
      // Looking the name up creates the entry, so translation, rotation and scale channels of one
      // node meet in one curve. A channel with another target path can leave an entry without
      // keys, for which sampling reports no channel.
      AnimationCurveData& curve = data.curves[nodeName(model, ch.target_node)];
      std::vector<float> times;
      for (size_t k = 0; k < keys; ++k) {
        float t = input.get(k, 0);
        if (!std::isfinite(t)) t = 0;
        times.push_back(t);
        // The animation lasts until the latest key among its channels.
        data.duration = std::max(data.duration, t);
      }
      // In a cubic sampler the value lies between its two tangents: key 2 is read from element 7.
      // The tangents are not used, so such curves are blended like the others.
      auto at = [&](size_t k, int c) { return output.get(cubic ? 3 * k + 1 : k, c); };
      if (ch.target_path == "translation" && output.components() == 3) {
        curve.translationTimes = times;
        curve.translationStep = step;
        for (size_t k = 0; k < keys; ++k) curve.translations.emplace_back(at(k, 0), at(k, 1), at(k, 2));
      } else if (ch.target_path == "rotation" && output.components() == 4) {
        curve.rotationTimes = times;
        curve.rotationStep = step;
        for (size_t k = 0; k < keys; ++k) curve.rotations.emplace_back(at(k, 0), at(k, 1), at(k, 2), at(k, 3));
      } else if (ch.target_path == "scale" && output.components() == 3) {
        curve.scaleTimes = times;
        curve.scaleStep = step;
        for (size_t k = 0; k < keys; ++k) curve.scales.emplace_back(at(k, 0), at(k, 1), at(k, 2));
      }
    }
    out->animations.push_back(std::move(data));
  }
  return true;
}

}  // namespace

bool loadModelFile(const std::string& fullPath, ModelData* out, std::string* error) {
  out->clear();
  std::string why;
  bool ok = false;
  {
    // Tried first so that a missing file gets a plain message whatever its extension. The braces
    // close it again before a reader opens the file.
    std::ifstream probe(fullPath, std::ios::binary);
    if (fullPath.empty() || !probe.good()) {
      *error = "no such file";
      return false;
    }
  }
  const std::string ext = lowerExtension(fullPath);
  if (ext == ".obj") {
    ok = loadObjModel(fullPath, out, &why, nullptr);
  } else if (ext == ".gltf" || ext == ".glb") {
    ok = loadGltfModel(fullPath, ext == ".glb", out, &why);
  } else {
    why = "not a model format this engine reads (.obj, .gltf, .glb)";
  }
  // A file that parses but yields no mesh counts as a failure.
  if (ok && out->meshes.empty()) {
    ok = false;
    why = "no triangle";
  }
  if (!ok) {
    // A reader may fail halfway, with materials or meshes already stored; the caller gets an empty
    // model instead.
    out->clear();
    *error = why;
  }
  return ok;
}

// --- Bundle3D -------------------------------------------------------------------------

Bundle3D* Bundle3D::createBundle() { return new (std::nothrow) Bundle3D(); }

// Bundles from createBundle are not autoreleased, so each has to come back here.
void Bundle3D::destroyBundle(Bundle3D* bundle) { delete bundle; }

void Bundle3D::clear() {
  _model.clear();
  _path.clear();
  _loaded = false;
}

bool Bundle3D::load(const std::string& path) {
  // The old model goes first, so after a failed load the bundle is empty and its queries return
  // false.
  clear();
  std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  std::string error;
  if (!loadModelFile(full, &_model, &error)) {
    log("Bundle3D: cannot load \"%s\": %s", logName(path).c_str(), error.c_str());
    return false;
  }
  _path = full;
  _loaded = true;
  return true;
}

bool Bundle3D::loadSkinData(const std::string&, SkinData* skindata) {
  // The name is ignored, as a model keeps a single skin. For a model without one the output is
  // still overwritten, with the empty skin, and the result is false.
  if (!_loaded || !skindata) return false;
  *skindata = _model.skin;
  return !_model.skin.empty();
}

bool Bundle3D::loadMeshDatas(MeshDatas& meshdatas) {
  if (!_loaded) return false;
  meshdatas = _model.meshes;
  return true;
}

bool Bundle3D::loadNodes(NodeDatas& nodedatas) {
  if (!_loaded) return false;
  // These are the names of the meshes, in mesh order, not those of the file's node tree.
  nodedatas.nodeNames.clear();
  for (const MeshData& m : _model.meshes) nodedatas.nodeNames.push_back(m.name);
  return true;
}

bool Bundle3D::loadMaterials(MaterialDatas& materialdatas) {
  if (!_loaded) return false;
  materialdatas = _model.materials;
  return true;
}

bool Bundle3D::loadAnimationData(const std::string& id, Animation3DData* animationdata) {
  if (!_loaded || !animationdata) return false;
  for (const Animation3DData& a : _model.animations) {
    // An empty id takes the first animation; among equal names the first one wins.
    if (id.empty() || a.name == id) {
      *animationdata = a;
      return true;
    }
  }
  return false;
}

bool Bundle3D::loadObj(MeshDatas& meshdatas, MaterialDatas& materialdatas, NodeDatas& nodedatas,
                       const std::string& fullPath, const char* mtlBasePath) {
  ModelData model;
  std::string error;
  // Works on a model of its own and leaves the bundle's alone. On failure the outputs keep what
  // they held, and the reason is not passed on.
  if (!loadObjModel(fullPath, &model, &error, mtlBasePath) || model.meshes.empty()) return false;
  meshdatas = model.meshes;
  materialdatas = model.materials;
  nodedatas.nodeNames.clear();
  for (const MeshData& m : model.meshes) nodedatas.nodeNames.push_back(m.name);
  return true;
}

std::vector<Vec3> Bundle3D::getTrianglesList(const std::string& path) {
  std::vector<Vec3> points;
  ModelData model;
  std::string error;
  if (!loadModelFile(FileUtils::getInstance()->fullPathForFilename(path), &model, &error)) {
    log("Bundle3D: cannot list the triangles of \"%s\": %s", logName(path).c_str(), error.c_str());
    return points;
  }
  for (const MeshData& m : model.meshes) {
    const int stride = m.vertexSizeInFloats;
    for (unsigned int i : m.indices) {
      // Both readers write the position first, so a vertex's first three floats are its point.
      // Each three points in the result are one triangle, with shared vertices repeated.
      const float* p = &m.vertices[static_cast<size_t>(i) * stride];
      points.emplace_back(p[0], p[1], p[2]);
    }
  }
  return points;
}

NS_CC_END
