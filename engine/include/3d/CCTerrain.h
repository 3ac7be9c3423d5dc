#pragma once
// A height-map terrain node. Vertex (i, j) of the grid comes from pixel
// column i, row j of the height map (top row first): it stands at
// x = (i - (w - 1) / 2) * mapScale, z = (j - (h - 1) / 2) * mapScale in the
// node's space, at y = first channel / 255 * mapHeight. The grid is cut into
// chunks of chunkSize quads; each chunk picks a level of detail per frame by
// its distance from the camera (level n uses every 2^n-th vertex) and closes
// its seams by skirts or by stitching its edges to a coarser neighbour.
// Drawing blends up to four detail maps by the alpha map's r, g, b, a, lit
// by one directional light and multiplied by an optional light map.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "base/CCHeld.h"
#include "base/ccNativeMemory.h"
#include "math/CCAABB.h"
#include "math/CCRay.h"

NS_CC_BEGIN

class Texture2D;

class Terrain : public Node {
 public:
  // The largest terrain made: height-map points (grid vertices) and chunks
  // (the height map's quads over the chunk size, each way rounded up).
  static constexpr int64_t kMaxHeightMapPoints = 2048 * 2048;
  static constexpr int64_t kMaxChunks = 65536;

  enum class CrackFixedType {
    SKIRT = 0,           // each chunk hangs a skirt below its edges
    INCREASE_LOWER = 1,  // a finer chunk's edge follows its coarser neighbour
  };

  struct DetailMap {
    DetailMap() = default;
    DetailMap(const std::string& detailMapSrc, float size = 35.0f)
        : _detailMapSrc(detailMapSrc), _detailMapSize(size) {}
    std::string _detailMapSrc;
    float _detailMapSize = 35.0f;
  };

  struct TerrainData {
    TerrainData() = default;
    Size _chunkSize = Size(32, 32);
    std::string _heightMapSrc;
    std::string _alphaMapSrc;
    DetailMap _detailMaps[4];
    float _mapHeight = 2.0f;
    float _mapScale = 0.1f;
    int _detailMapAmount = 0;
    float _skirtHeightRatio = 1.0f;
  };

  // Null (and a log line) for a missing or bad image, a map under 2x2, a
  // non-finite map height or scale, a chunk size under 1 or more than four
  // detail maps.
  static Terrain* create(TerrainData& parameter, CrackFixedType fixedType = CrackFixedType::INCREASE_LOWER);

  Terrain();
  ~Terrain() override;

  bool initWithTerrainData(TerrainData parameter, CrackFixedType fixedType);
  bool initProperties();
  bool initHeightMap(const std::string& heightMap);
  bool initTextures();

  void setMaxDetailMapAmount(int maxValue);
  void setDrawWire(bool boolValue) { _drawWire = boolValue; }
  bool isDrawWire() const { return _drawWire; }
  void setDetailMap(unsigned int index, DetailMap detailMap);
  // Reloads the heights from another image (the chunks are rebuilt).
  void resetHeightMap(const std::string& heightMap);
  // The direction the light travels, in world space.
  void setLightDir(const Vec3& lightDir);
  const Vec3& getLightDir() const { return _lightDir; }
  // Null: detail map 0 alone.
  void setAlphaMap(Texture2D* newAlphaMapTexture);
  Texture2D* getAlphaMap() const { return _alphaMap; }
  void setSkirtHeightRatio(float ratio);
  // World x, z to image coordinates (column, row).
  Vec2 convertToTerrainSpace(const Vec2& worldSpace) const;
  // The surface height at world x, z (bilinear between the grid's heights;
  // 0 outside the terrain). `normal` receives the surface normal there.
  // Queries come many per frame: while no node anywhere has taken a new
  // transform stamp since a query last found the terrain's ancestors
  // unchanged, the folded numbers still hold and the query is answered here.
  [[gnu::always_inline]] float getHeight(float x, float z, Vec3* normal = nullptr) const {
    if (!normal) {
      float height;
      if (levelHeight(x, z, height)) return height;
      if (_foldedTrustedAt == Node::transformClock()) return foldedHeight(x, z);
    }
    return getHeightChecked(x, z, normal);
  }
  // getHeight(x, z) when the terrain lies level in the world, its map's
  // axes along world x and z (moved, scaled or mirrored, not tilted or
  // turned), and the kept numbers are trusted as getHeight's are: true with
  // the same height, bit for bit, and never NaN. False otherwise (then ask
  // getHeight).
  [[gnu::always_inline]] bool levelHeight(float x, float z, float& out) const {
    if (_levelTrustedAt != Node::transformClock()) return false;
    out = levelFoldedHeight(x, z);
    return true;
  }
  float getHeight(Vec2 pos, Vec3* normal = nullptr) const;
  void setLODDistance(float lod1, float lod2, float lod3);
  Size getTerrainSize() const { return Size(static_cast<float>(_imageWidth), static_cast<float>(_imageHeight)); }
  // The ray's first hit on the surface (world space).
  bool getIntersectionPoint(const Ray& ray, Vec3& intersectionPoint) const;
  // The hit, or (0, 0, 0) for a miss.
  Vec3 getIntersectionPoint(const Ray& ray) const;
  // The unit normal at grid vertex (i, j), from its neighbours' heights.
  Vec3 getNormal(int pixelX, int pixelY) const;
  void reload();
  // The height of grid vertex (i, j); 0 outside the grid.
  float getImageHeight(int pixelX, int pixelY) const;
  void setLightMap(const std::string& fileName);
  void setIsEnableFrustumCull(bool boolValue) { _isCameraViewChanged = true, _frustumCull = boolValue; }
  float getMinHeight() const { return _minHeight; }
  float getMaxHeight() const { return _maxHeight; }
  std::vector<float> getHeightData() const { return std::vector<float>(_heights.begin(), _heights.end()); }
  AABB getAABB() const;

  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  // Introspection of the last drawn frame (tools and tests).
  CrackFixedType getCrackFixedType() const { return _crackFixedType; }
  int getChunkCountX() const { return _chunksX; }
  int getChunkCountY() const { return _chunksY; }
  // Level of detail of each chunk (row by row) as last chosen.
  std::vector<int> getChunkLODs() const;
  // Chunks the last draw sent to GL.
  int getDrawnChunkCount() const { return _drawnChunks; }
  // The widest vertical gap between two neighbouring chunks' edges (what a
  // skirt or stitching must close), for the current levels of detail.
  float getSeamGap() const;
  // Vertices the last draw built for skirts.
  int getSkirtVertexCount() const { return _skirtVertices; }
  // Chooses each chunk's level of detail for a camera at a world position.
  void updateLOD(const Vec3& cameraWorldPosition);

 private:
  struct Chunk {
    int i0 = 0, j0 = 0, i1 = 0, j1 = 0;  // grid vertex range, inclusive
    int lod = 0;
    int builtLod = -1;
    int builtNeighbours[4] = {-1, -1, -1, -1};
    bool builtSkirt = false;
    // Replaced (never changed) when rebuilt: a queued draw keeps its own.
    std::shared_ptr<const CountedVector<float>> vertices;  // position 3, normal 3, uv 2
    std::shared_ptr<const CountedVector<unsigned int>> indices;
    int skirtVertices = 0;
    AABB box;  // node space
  };

  bool loadHeights(const std::string& path);
  void buildChunks();
  int chunkStep(const Chunk& c, int lod) const;
  void neighbourLods(int cx, int cy, int out[4]) const;
  // The height a chunk's edge shows at grid vertex (i, j) on that edge.
  float edgeHeight(const Chunk& c, int lod, int neighbourLod, bool alongX, int fixed, int p) const;
  void buildChunkGeometry(Chunk& c, const int neighbours[4]);
  Vec3 vertexPosition(int i, int j) const;
  float rawHeight(int i, int j) const { return _heights[static_cast<size_t>(j) * _imageWidth + i]; }
  // Local height at fractional image coordinates; false outside.
  bool localHeightAt(float fi, float fj, float& out) const {
    if (_heights.empty() || !(fi >= 0.0f) || !(fj >= 0.0f) || fi > _imageWidth - 1 || fj > _imageHeight - 1)
      return false;
    out = bilinearHeight(fi, fj);
    return true;
  }
  // Bilinear between the four grid heights around (fi, fj), inside the map.
  [[gnu::always_inline]] float bilinearHeight(float fi, float fj) const {
    const int i = std::min(static_cast<int>(fi), _imageWidth - 2);
    const int j = std::min(static_cast<int>(fj), _imageHeight - 2);
    return cellHeight(static_cast<size_t>(j) * _imageWidth + i, fi - i, fj - j);
  }
  // Bilinear in the cell whose first corner is height `at`, at (u, v) in it.
  [[gnu::always_inline]] float cellHeight(size_t at, float u, float v) const {
    const float* row = _heights.data() + at;
    const float* next = row + _imageWidth;
    const float top = row[0] * (1 - u) + row[1] * u;
    const float bottom = next[0] * (1 - u) + next[1] * u;
    return top * (1 - v) + bottom * v;
  }
  // Folds the kept transforms, the map scale and the image size into
  // _toImage, _worldY and _imageLimits (see getHeight).
  void foldHeightQuery() const;
  // getHeight after bringing the kept transforms and the folded numbers up
  // to date.
  float getHeightChecked(float x, float z, Vec3* normal) const;
  // The height from the folded numbers (the bounds of localHeightAt, with
  // the image's last column and row kept as floats).
  [[gnu::always_inline]] float foldedHeight(float x, float z) const {
    const float fi = _toImage[0] * x + _toImage[1] * z + _toImage[2];
    const float fj = _toImage[3] * x + _toImage[4] * z + _toImage[5];
    if (!(fi >= 0.0f) || !(fj >= 0.0f) || fi > _imageLimits[0] || fj > _imageLimits[1]) return 0.0f;
    const float h = bilinearHeight(fi, fj);
    return _worldY[0] * x + _worldY[1] * z + _worldY[2] + _worldY[3] * h;
  }
  // foldedHeight when the fold is level (_level): the terms of x and z
  // that fold to zero are left out. With the fold's numbers finite, the
  // dropped products are zeros for finite x and z, and no sum of a zero
  // and a constant that is not -0 changes the constant; an infinite or NaN
  // x or z falls outside either way. The bounds compare the bits: the image
  // coordinates are never -0 (a sum with a constant that is not -0), and
  // the bits of a float in [+0, limit] are those at most the limit's as
  // unsigned numbers (negatives and NaNs have larger ones). Short of the
  // last column and row, the cell is where the coordinates truncate to (no
  // clamp).
  [[gnu::always_inline]] float levelFoldedHeight(float x, float z) const {
    const float fi = _toImage[0] * x + _toImage[2];
    const float fj = _toImage[4] * z + _toImage[5];
    float h;
    if (__builtin_expect(floatBits(fi) <= _levelCellBits[0] && floatBits(fj) <= _levelCellBits[1], 1)) {
      const int64_t i = static_cast<int64_t>(fi), j = static_cast<int64_t>(fj);
      h = cellHeight(static_cast<size_t>(j * _imageWidth + i), fi - i, fj - j);
    } else {
      if (floatBits(fi) > _levelLimitBits[0] || floatBits(fj) > _levelLimitBits[1]) return 0.0f;
      h = bilinearHeight(fi, fj);  // on the last column or row
    }
    return _worldY[2] + _worldY[3] * h;
  }
  static uint32_t floatBits(float f) {
    uint32_t bits;
    __builtin_memcpy(&bits, &f, sizeof bits);
    return bits;
  }
  void releaseTextures();
  bool loadTextures();

  TerrainData _data;
  CrackFixedType _crackFixedType = CrackFixedType::INCREASE_LOWER;
  CountedVector<float> _heights;
  int _imageWidth = 0;
  int _imageHeight = 0;
  float _minHeight = 0.0f;
  float _maxHeight = 0.0f;
  int _chunksX = 0;
  int _chunksY = 0;
  int _chunkW = 1;
  int _chunkH = 1;
  CountedVector<Chunk> _chunks;
  float _lodDistance[3] = {64.0f, 128.0f, 192.0f};
  int _maxDetailMapAmount = 4;
  bool _drawWire = false;
  bool _frustumCull = true;
  bool _isCameraViewChanged = true;
  Vec3 _lightDir = Vec3(-1.0f, -1.0f, 0.0f);
  Held<Texture2D> _alphaMap{this};
  Held<Texture2D> _detailTextures[4] = {Held<Texture2D>{this}, Held<Texture2D>{this}, Held<Texture2D>{this},
                                        Held<Texture2D>{this}};
  Held<Texture2D> _lightMap{this};
  int _drawnChunks = 0;
  int _skirtVertices = 0;
  // The world transform and its inverse while the terrain stays where it is
  // (height queries come many per frame).
  mutable NodeWorldTransformCache _worldCache;
  // A world (x, z) to image coordinates (i = [0] x + [1] z + [2], j likewise
  // with [3..5]), and the world y of the surface point there
  // ([0] x + [1] z + [2] + [3] height), for the cache's clock.
  mutable float _toImage[6] = {};
  mutable float _worldY[4] = {};
  // The image's last column and row as floats (-1 without heights: every
  // point is outside).
  mutable float _imageLimits[2] = {-1.0f, -1.0f};
  mutable uint64_t _foldedClock = 0;
  mutable bool _foldedValid = false;
  // The transform clock at which a query last found the folded numbers
  // current with no ancestor changed (kNotTrusted: none since they changed).
  static constexpr uint64_t kNotTrusted = ~uint64_t(0);
  mutable uint64_t _foldedTrustedAt = kNotTrusted;
  // Whether the fold is level (levelFoldedHeight gives foldedHeight's
  // answers, never NaN), the bits of _imageLimits and of the floats just
  // below them for its bounds, and the clock at which it is trusted (set
  // and dropped with _foldedTrustedAt).
  mutable bool _level = false;
  mutable uint32_t _levelLimitBits[2] = {0, 0};
  mutable uint32_t _levelCellBits[2] = {0, 0};
  mutable uint64_t _levelTrustedAt = kNotTrusted;
};

NS_CC_END
