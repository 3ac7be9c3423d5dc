/*
 * Turns a grey height map into a grid of heights, shows it as chunks of triangles whose detail
 * falls with distance from the camera, and answers height, normal and ray queries on the same
 * grid. Loading fills the heights and their range first; the chunks are then cut from them, so new
 * heights must be followed by new chunks. On each draw the levels are chosen for the whole terrain
 * before any geometry is rebuilt, since a chunk's edges depend on its neighbours' levels. The GL
 * work runs later in a queued function that holds its own references. Height queries go through a
 * folded form of the node's transform, dropped whenever the heights or the transform change.
 */
#include "3d/CCTerrain.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "2d/CCCamera.h"
#include "base/CCDirector.h"
#include "base/CCEngineRoots.h"
#include "platform/CCCommon.h"
#include "platform/CCImage.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

namespace {

// The GL pointers in draw() start at offsets 0, 3 and 6 of this layout, and the skirts copy
// vertices by this size, so all must change together.
constexpr int kFloatsPerVertex = 8;  // position 3, normal 3, uv 2
// The level of chunks beyond every LOD distance. A level's vertices lie 1 << level points apart,
// so level 3 takes every 8th point.
constexpr int kMaxLod = 3;

// Reads the fixed-function matrices and vertex arrays, which draw() must therefore set. v_xz is in
// node units, map scale included, while v_uv runs from 0 to 1 over the whole map.
const char* const kVertexShader = R"(#version 120
varying vec2 v_uv;
varying vec2 v_xz;
varying vec3 v_normal;
void main() {
  v_uv = gl_MultiTexCoord0.xy;
  v_xz = gl_Vertex.xz;
  v_normal = gl_NormalMatrix * gl_Normal;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

// Detail map k is weighted by the alpha map's channel k; without an alpha
// map detail map 0 is drawn alone; without detail maps the surface is white.
const char* const kFragmentShader = R"(#version 120
uniform sampler2D u_detail0;
uniform sampler2D u_detail1;
uniform sampler2D u_detail2;
uniform sampler2D u_detail3;
uniform sampler2D u_alphaMap;
uniform sampler2D u_lightMap;
uniform vec4 u_sizes;
uniform int u_detailCount;
uniform int u_hasAlpha;
uniform int u_hasLightMap;
uniform vec3 u_lightDir;
varying vec2 v_uv;
varying vec2 v_xz;
varying vec3 v_normal;
void main() {
  vec3 color = vec3(1.0);
  if (u_detailCount > 0) {
    if (u_hasAlpha == 0) {
      color = texture2D(u_detail0, v_xz / u_sizes.x).rgb;
    } else {
      vec4 w = texture2D(u_alphaMap, v_uv);
      color = texture2D(u_detail0, v_xz / u_sizes.x).rgb * w.r;
      if (u_detailCount > 1) color += texture2D(u_detail1, v_xz / u_sizes.y).rgb * w.g;
      if (u_detailCount > 2) color += texture2D(u_detail2, v_xz / u_sizes.z).rgb * w.b;
      if (u_detailCount > 3) color += texture2D(u_detail3, v_xz / u_sizes.w).rgb * w.a;
    }
  }
  float light = max(dot(normalize(v_normal), -u_lightDir), 0.0);
  color *= light;
  if (u_hasLightMap != 0) color *= texture2D(u_lightMap, v_uv).rgb;
  gl_FragColor = vec4(color, 1.0);
}
)";

// Returns 0 after logging and deleting a shader that does not compile, so the caller has nothing
// to free for it.
GLuint compileShader(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[512] = {0};
    glGetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
    log("Terrain: shader does not compile: %s", info);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// The terrain program of the current GL context (made once per context).
GLuint terrainProgram() {
  // GL names belong to a context. When the current one differs from the remembered one, the old
  // program number means nothing there and a new program is built.
  static GLFWwindow* context = nullptr;
  static GLuint program = 0;
  GLFWwindow* current = glfwGetCurrentContext();
  if (current == context && program) return program;
  context = current;
  // Stays 0 until linking succeeds, so after a failure the next call tries again.
  program = 0;
  GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The program keeps attached shaders alive: this marks them, and GL frees them along with the
  // program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    log("Terrain: shader program does not link");
    glDeleteProgram(p);
    return 0;
  }
  program = p;
  return program;
}

// An empty path means no map and gives null without asking the cache. Callers that treat null as a
// failure must test the path themselves.
Texture2D* loadTexture(const std::string& path) {
  if (path.empty()) return nullptr;
  TextureCache* cache = Director::getInstance()->getTextureCache();
  return cache ? cache->addImage(path) : nullptr;
}

// The program must already be in use, as glUniform1i writes to the current one. The chosen unit is
// left active, so the caller has to go back to unit 0.
void bindTexture(GLuint program, const char* name, int unit, Texture2D* texture, bool repeat) {
  glActiveTexture(GL_TEXTURE0 + unit);
  GLuint id = texture && texture->ensureUploaded() ? texture->getName() : 0;
  glBindTexture(GL_TEXTURE_2D, id);
  if (id) {
    // Detail maps tile, as node position divided by detail size runs far past 1. The alpha and
    // light maps span the terrain once, and clamping keeps one border from bleeding into the
    // opposite one. The wrap mode is stored in the texture, so it is set at each bind.
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  glUniform1i(glGetUniformLocation(program, name), unit);
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

// Gives an autoreleased terrain, or null when the parameters, the height map or a texture are
// refused.
Terrain* Terrain::create(TerrainData& parameter, CrackFixedType fixedType) {
  auto* terrain = new (std::nothrow) Terrain();
  if (!terrain) return nullptr;
  if (!terrain->initWithTerrainData(parameter, fixedType)) {
    delete terrain;
    return nullptr;
  }
  terrain->autorelease();
  return terrain;
}

// The shader uses the light direction's length as it is, so the default has to be a unit vector
// too.
Terrain::Terrain() { _lightDir.normalize(); }

Terrain::~Terrain() { releaseTextures(); }

void Terrain::releaseTextures() {
  _alphaMap.reset();
  for (auto& t : _detailTextures) t.reset();
  _lightMap.reset();
}

// The parameters are all checked before _data is overwritten, so refused values leave the terrain
// as it was. A failed load after that point leaves the new _data in place.
bool Terrain::initWithTerrainData(TerrainData parameter, CrackFixedType fixedType) {
  if (!finite(parameter._mapHeight) || !finite(parameter._mapScale)) {
    log("Terrain: the map height and scale must be finite numbers");
    return false;
  }
  // Written as a negated >= so that NaN, which fails every comparison, is refused as well.
  if (!(parameter._chunkSize.width >= 1) || !(parameter._chunkSize.height >= 1) ||
      !finite(parameter._chunkSize.width) || !finite(parameter._chunkSize.height)) {
    log("Terrain: the chunk size must be at least 1 x 1");
    return false;
  }
  // Chunk sides are counted in whole quads (int): a side past that range is refused.
  constexpr float kMaxChunkSide = 2147483520.0f;  // the largest float below 2^31
  // Floats just below 2^31 lie 128 apart, hence 2147483648 - 128. Casting a larger side to int
  // would be undefined.
  if (parameter._chunkSize.width > kMaxChunkSide || parameter._chunkSize.height > kMaxChunkSide) {
    log("Terrain: the chunk size %g x %g is too large", parameter._chunkSize.width, parameter._chunkSize.height);
    return false;
  }
  // The texture arrays and the shader have four slots, and loadTextures() indexes by this amount.
  if (parameter._detailMapAmount < 0 || parameter._detailMapAmount > 4) {
    log("Terrain: at most four detail maps");
    return false;
  }
  if (fixedType != CrackFixedType::SKIRT && fixedType != CrackFixedType::INCREASE_LOWER) {
    log("Terrain: unknown crack-fix type %d", static_cast<int>(fixedType));
    return false;
  }
  _data = parameter;
  // The folded query holds the map's scale, size and limits, so new data makes it and both trust
  // marks stale.
  _foldedValid = false;
  _foldedTrustedAt = kNotTrusted;
  _levelTrustedAt = kNotTrusted;
  _crackFixedType = fixedType;
  if (!initHeightMap(_data._heightMapSrc)) return false;
  if (!initTextures()) return false;
  return initProperties();
}

bool Terrain::initProperties() {
  setCameraMask(getCameraMask());
  _isCameraViewChanged = true;
  return true;
}

// Makes every check before writing a member, so a failed load keeps the former heights. On success
// the chunks still describe the old grid until the caller runs buildChunks().
bool Terrain::loadHeights(const std::string& path) {
  // The image is reference counted, so the deleter releases it on each way out instead of deleting
  // it.
  auto image = std::unique_ptr<Image, void (*)(Image*)>(new (std::nothrow) Image(), [](Image* i) { i->release(); });
  if (!image || path.empty() || !image->initWithImageFile(path)) {
    log("Terrain: cannot read the height map \"%s\"", logName(path).c_str());
    return false;
  }
  const int w = image->getWidth(), h = image->getHeight();
  if (w < 2 || h < 2) {
    log("Terrain: the height map \"%s\" is smaller than 2 x 2", logName(path).c_str());
    return false;
  }
  // The product is taken in 64 bits, since two large int sides could overflow before the
  // comparison.
  if (static_cast<int64_t>(w) * h > kMaxHeightMapPoints) {
    log("Terrain: the height map \"%s\" of %d x %d points is too large (at most %lld points)", logName(path).c_str(), w, h,
        static_cast<long long>(kMaxHeightMapPoints));
    return false;
  }
  // Chunk sides were checked to be at least 1 and below 2^31.
  const int64_t chunkW = std::max(1, static_cast<int>(_data._chunkSize.width));
  const int64_t chunkH = std::max(1, static_cast<int>(_data._chunkSize.height));
  // Counts quads, one fewer than points per side, and rounds up. With sides of 32, a map 129
  // points wide has 128 quads and 4 chunks across, and one 130 wide has 5. The check comes before
  // any chunk is allocated.
  const int64_t chunks = ((w - 1 + chunkW - 1) / chunkW) * ((h - 1 + chunkH - 1) / chunkH);
  if (chunks > kMaxChunks) {
    log("Terrain: chunks of %lld x %lld quads over the height map \"%s\" (%d x %d) make %lld chunks (at most %lld)",
        static_cast<long long>(chunkW), static_cast<long long>(chunkH), logName(path).c_str(), w, h,
        static_cast<long long>(chunks), static_cast<long long>(kMaxChunks));
    return false;
  }
  // A depth below 8 bits would give 0 here, so at least one byte per pixel is assumed.
  const int bytes = std::max(1, image->getBitPerPixel() / 8);
  const unsigned char* data = image->getData();
  // The loop below reads by width, height and pixel size, so the buffer must hold all of that.
  if (!data || image->getDataLen() < static_cast<ssize_t>(w) * h * bytes) {
    log("Terrain: the height map \"%s\" has no pixels", logName(path).c_str());
    return false;
  }
  _imageWidth = w;
  _imageHeight = h;
  _foldedValid = false;
  _foldedTrustedAt = kNotTrusted;
  _levelTrustedAt = kNotTrusted;
  _heights.assign(static_cast<size_t>(w) * h, 0.0f);
  _minHeight = 0.0f;
  _maxHeight = 0.0f;
  for (size_t p = 0; p < _heights.size(); ++p) {
    // Takes the first byte of each pixel and ignores its other channels. 0 to 255 becomes 0 to the
    // map height: with a height of 40, a byte of 51 gives 8.
    const float y = data[p * bytes] / 255.0f * _data._mapHeight;
    _heights[p] = y;
    // The first point seeds both limits; otherwise a map with no zero height would keep 0 as its
    // minimum. A negative map height turns the range round, so both ends are measured.
    if (p == 0 || y < _minHeight) _minHeight = y;
    if (p == 0 || y > _maxHeight) _maxHeight = y;
  }
  return true;
}

bool Terrain::initHeightMap(const std::string& heightMap) {
  if (!loadHeights(heightMap)) return false;
  _data._heightMapSrc = heightMap;
  buildChunks();
  return true;
}

// On failure the old heights, chunks and source path all stay in use.
void Terrain::resetHeightMap(const std::string& heightMap) {
  if (!loadHeights(heightMap)) return;
  _data._heightMapSrc = heightMap;
  buildChunks();
}

void Terrain::reload() {
  // Passes _data's own string by reference; the assignment at the end of the reset is then a
  // self-assignment, which std::string allows.
  if (!_data._heightMapSrc.empty()) resetHeightMap(_data._heightMapSrc);
  loadTextures();
}

// Gathers all textures in locals and commits them together, so one unreadable map leaves the
// former set whole. Slots past the detail amount become null. The alpha map comes from the path in
// _data, so one given through setAlphaMap() is replaced here.
bool Terrain::loadTextures() {
  Texture2D* alpha = nullptr;
  Texture2D* details[4] = {nullptr, nullptr, nullptr, nullptr};
  bool ok = true;
  if (!_data._alphaMapSrc.empty()) {
    alpha = loadTexture(_data._alphaMapSrc);
    if (!alpha) {
      log("Terrain: cannot read the alpha map \"%s\"", logName(_data._alphaMapSrc).c_str());
      ok = false;
    }
  }
  for (int i = 0; ok && i < _data._detailMapAmount; ++i) {
    details[i] = loadTexture(_data._detailMaps[i]._detailMapSrc);
    if (!details[i]) {
      log("Terrain: cannot read the detail map \"%s\"", logName(_data._detailMaps[i]._detailMapSrc).c_str());
      ok = false;
    }
  }
  if (!ok) return false;
  _alphaMap = alpha;
  for (int i = 0; i < 4; ++i) _detailTextures[i] = details[i];
  return true;
}

bool Terrain::initTextures() { return loadTextures(); }

// Limits what draw() uses, not what is loaded: the shader gets the smaller of this and the loaded
// amount.
void Terrain::setMaxDetailMapAmount(int maxValue) { _maxDetailMapAmount = std::max(0, std::min(4, maxValue)); }

// An index past 3 or an unreadable texture changes nothing.
void Terrain::setDetailMap(unsigned int index, DetailMap detailMap) {
  if (index >= 4) return;
  Texture2D* texture = loadTexture(detailMap._detailMapSrc);
  if (!texture) return;
  _detailTextures[index] = texture;
  _data._detailMaps[index] = detailMap;
  // The amount reaches up to the highest slot set: with one map loaded, setting index 2 makes it
  // 3, and slot 1 counts although it has no texture.
  _data._detailMapAmount = std::max(_data._detailMapAmount, static_cast<int>(index) + 1);
}

// A zero or non-finite direction cannot be normalised and is ignored, which keeps _lightDir a unit
// vector.
void Terrain::setLightDir(const Vec3& lightDir) {
  Vec3 d = lightDir;
  if (!finite(d.x) || !finite(d.y) || !finite(d.z) || d.lengthSquared() == 0.0f) return;
  d.normalize();
  _lightDir = d;
}

void Terrain::setAlphaMap(Texture2D* newAlphaMapTexture) {
  _alphaMap = newAlphaMapTexture;
}

// An empty name removes the light map quietly; an unreadable file is logged and removes it too.
void Terrain::setLightMap(const std::string& fileName) {
  Texture2D* texture = loadTexture(fileName);
  if (!texture && !fileName.empty()) log("Terrain: cannot read the light map \"%s\"", logName(fileName).c_str());
  _lightMap = texture;
}

void Terrain::setSkirtHeightRatio(float ratio) {
  if (!finite(ratio)) return;
  _data._skirtHeightRatio = ratio;
  // No chunk has level -1, so draw() sees a mismatch and rebuilds each chunk with the new skirt
  // when it next draws it.
  for (Chunk& c : _chunks) c.builtLod = -1;
}

// updateLOD() takes the first distance that exceeds the chunk's, so the values should rise. With
// 10, 20, 5 level 2 could not be reached, as anything nearer than 5 already matches 10.
void Terrain::setLODDistance(float lod1, float lod2, float lod3) {
  _lodDistance[0] = lod1;
  _lodDistance[1] = lod2;
  _lodDistance[2] = lod3;
}

// --- heights -----------------------------------------------------------------------------

Vec3 Terrain::vertexPosition(int i, int j) const {
  // Centres the grid on the node's origin: on a map 5 points wide, column 0 lies at -2 and column
  // 4 at +2 times the map scale. Heights already carry the map height and are not multiplied by
  // the scale.
  return Vec3((i - (_imageWidth - 1) * 0.5f) * _data._mapScale, rawHeight(i, j),
              (j - (_imageHeight - 1) * 0.5f) * _data._mapScale);
}

// A pixel off the map reads as 0, whereas getNormal() clamps it to the border.
float Terrain::getImageHeight(int pixelX, int pixelY) const {
  if (pixelX < 0 || pixelY < 0 || pixelX >= _imageWidth || pixelY >= _imageHeight) return 0.0f;
  return rawHeight(pixelX, pixelY);
}

// Takes the world point at y = 0 into node space, then to fractional image coordinates. On a map
// 129 points wide the node's origin gives 64. The result is not clamped and can lie off the map.
Vec2 Terrain::convertToTerrainSpace(const Vec2& worldSpace) const {
  _worldCache.update(*this);
  Vec3 local(worldSpace.x, 0.0f, worldSpace.y);
  _worldCache.inverse().transformPoint(&local);
  // A map scale of 0 would divide by zero, so 1 stands in for it.
  const float scale = _data._mapScale != 0.0f ? _data._mapScale : 1.0f;
  return Vec2(local.x / scale + (_imageWidth - 1) * 0.5f, local.z / scale + (_imageHeight - 1) * 0.5f);
}

// Folds world to node to image into two rows of three factors, and the way back up to world y into
// four, so that a query needs just a few products. _worldCache must be up to date before the call.
void Terrain::foldHeightQuery() const {
  const Mat4& world = _worldCache.world();
  const Mat4& toNode = _worldCache.inverse();
  const double scale = _data._mapScale != 0.0f ? _data._mapScale : 1.0f;
  // Node x and z of the world point (x, 0, z), scaled and moved to image
  // coordinates.
  const double rows[2][3] = {{toNode.m[0], toNode.m[8], toNode.m[12]}, {toNode.m[2], toNode.m[10], toNode.m[14]}};
  // Doubles hold the intermediate products, and each result is rounded to float once.
  const double offsets[2] = {(_imageWidth - 1) * 0.5, (_imageHeight - 1) * 0.5};
  for (int r = 0; r < 2; ++r) {
    _toImage[r * 3] = static_cast<float>(rows[r][0] / scale);
    _toImage[r * 3 + 1] = static_cast<float>(rows[r][1] / scale);
    _toImage[r * 3 + 2] = static_cast<float>(rows[r][2] / scale + offsets[r]);
  }
  // The world y of the node point (node x, height, node z).
  const double wx = world.m[1], wz = world.m[9];
  // Node x and z are themselves linear in world x and z, so putting them into the matrix's y row
  // leaves factors for x, z, a constant and the height. A terrain raised by 10 and not turned gets
  // 0, 0, 10, 1, so a height of 3 answers 13.
  _worldY[0] = static_cast<float>(wx * rows[0][0] + wz * rows[1][0]);
  _worldY[1] = static_cast<float>(wx * rows[0][1] + wz * rows[1][1]);
  _worldY[2] = static_cast<float>(wx * rows[0][2] + wz * rows[1][2] + world.m[13]);
  _worldY[3] = world.m[5];
  const bool empty = _heights.empty();
  // No coordinate lies between 0 and -1, so an empty map has no point in range.
  _imageLimits[0] = empty ? -1.0f : static_cast<float>(_imageWidth - 1);
  _imageLimits[1] = empty ? -1.0f : static_cast<float>(_imageHeight - 1);
  // Level: the image coordinates and the world y do not depend on the
  // other axis (see levelFoldedHeight for why the answers are the same).
  // Heights within a quarter of the float range keep the bilinear sums
  // finite, so the answer is never NaN.
  auto finite = [](float f) { return std::isfinite(f); };
  auto notMinusZero = [](float f) { return !(f == 0.0f && std::signbit(f)); };
  const float tallest = std::max(std::fabs(_minHeight), std::fabs(_maxHeight));
  // A tilt shows up in the first two world y factors, and a turn about the y axis in the mixed
  // image factors, so a terrain turned by 30 degrees is not level.
  _level = !empty && _toImage[1] == 0.0f && _toImage[3] == 0.0f && _worldY[0] == 0.0f && _worldY[1] == 0.0f &&
           finite(_toImage[0]) && _toImage[0] != 0.0f && finite(_toImage[4]) && _toImage[4] != 0.0f &&
           finite(_toImage[2]) && notMinusZero(_toImage[2]) && finite(_toImage[5]) && notMinusZero(_toImage[5]) &&
           finite(_worldY[2]) && notMinusZero(_worldY[2]) && finite(_worldY[3]) &&
           tallest <= std::numeric_limits<float>::max() / 4;
  for (int axis = 0; axis < 2; ++axis) {
    // A loaded map is at least 2 x 2, so its limits are 1 or more and lowering the bits by one
    // gives the next smaller float.
    _levelLimitBits[axis] = floatBits(_imageLimits[axis]);
    _levelCellBits[axis] = _levelLimitBits[axis] - 1;  // a positive float's next one down
  }
  // Remembers which state of the transform was folded; getHeightChecked() compares it to decide on
  // a new fold.
  _foldedClock = _worldCache.clock();
  _foldedValid = true;
}

// Brings the cached transform up to date first, since the fold reads both its matrices and its
// clock, and renews the trust marks before answering.
float Terrain::getHeightChecked(float x, float z, Vec3* normal) const {
  _worldCache.update(*this);
  if (!_foldedValid || _foldedClock != _worldCache.clock()) foldHeightQuery();
  // Trusted until the next stamp anywhere, once the ancestors are found
  // unchanged since the fold (never under one whose pose changes with no
  // stamp, nor right after a lazy position sync, which stamps).
  _foldedTrustedAt = worldTransformUnchangedSince(_foldedClock) ? Node::transformClock() : kNotTrusted;
  // The level form reads the same folded values, so it is trusted no longer than they are, and not
  // at all when the terrain is not level.
  _levelTrustedAt = _level ? _foldedTrustedAt : kNotTrusted;
  if (!normal) return foldedHeight(x, z);
  // The same mapping to image coordinates that the fold prepared; the fractions tell where in the
  // quad the point lies.
  const float fi = _toImage[0] * x + _toImage[1] * z + _toImage[2];
  const float fj = _toImage[3] * x + _toImage[4] * z + _toImage[5];
  float h = 0.0f;
  // Off the map the answer is world height 0 with a normal straight up, wherever the terrain
  // itself stands.
  if (!localHeightAt(fi, fj, h)) {
    *normal = Vec3(0, 1, 0);
    return 0.0f;
  }
  // The normal is that of the nearest grid point and is not blended: column 3.4 uses point 3, and
  // 3.5 uses point 4.
  const int i = static_cast<int>(std::lround(fi)), j = static_cast<int>(std::lround(fj));
  Vec3 n = getNormal(i, j);
  _worldCache.world().transformVector(&n);
  // The world matrix may scale, which changes the vector's length.
  n.normalize();
  *normal = n;
  // The surface point's world height.
  return _worldY[0] * x + _worldY[1] * z + _worldY[2] + _worldY[3] * h;
}

float Terrain::getHeight(Vec2 pos, Vec3* normal) const { return getHeight(pos.x, pos.y, normal); }

// Slopes come from the two neighbouring points on each axis, or from the point and its one
// neighbour at a border. Maps are at least 2 x 2, so the divisor is not 0.
Vec3 Terrain::getNormal(int pixelX, int pixelY) const {
  if (_heights.empty()) return Vec3(0, 1, 0);
  const int i = std::max(0, std::min(pixelX, _imageWidth - 1));
  const int j = std::max(0, std::min(pixelY, _imageHeight - 1));
  const int il = std::max(0, i - 1), ir = std::min(_imageWidth - 1, i + 1);
  const int ju = std::max(0, j - 1), jd = std::min(_imageHeight - 1, j + 1);
  const float scale = _data._mapScale != 0.0f ? _data._mapScale : 1.0f;
  // Heights 2 and 6 either side at scale 2 give (6 - 2) / (2 * 2) = 1, so the normal leans back
  // along x at 45 degrees.
  const float dx = (rawHeight(ir, j) - rawHeight(il, j)) / ((ir - il) * scale);
  const float dz = (rawHeight(i, jd) - rawHeight(i, ju)) / ((jd - ju) * scale);
  Vec3 n(-dx, 1.0f, -dz);
  n.normalize();
  return n;
}

AABB Terrain::getAABB() const {
  if (_heights.empty()) return AABB();
  const float hx = (_imageWidth - 1) * 0.5f * _data._mapScale, hz = (_imageHeight - 1) * 0.5f * _data._mapScale;
  // A negative map scale swaps the sides, so the smaller and larger of each pair are picked
  // explicitly.
  AABB box(Vec3(std::min(-hx, hx), _minHeight, std::min(-hz, hz)), Vec3(std::max(-hx, hx), _maxHeight, std::max(-hz, hz)));
  box.transform(getNodeToWorldTransform());
  return box;
}

// On a miss it returns false and leaves intersectionPoint untouched.
bool Terrain::getIntersectionPoint(const Ray& ray, Vec3& intersectionPoint) const {
  if (_heights.empty()) return false;
  // March the ray in node space over the terrain's box, then refine the
  // first step that goes under the surface by bisection.
  _worldCache.update(*this);
  const Mat4 world = _worldCache.world();
  const Mat4 toNode = _worldCache.inverse();
  Vec3 origin = ray._origin, direction = ray._direction;
  toNode.transformPoint(&origin);
  toNode.transformVector(&direction);
  // NaN would slip through the slab comparisons below, and a zero direction cannot be normalised.
  if (!finite(origin.x) || !finite(origin.y) || !finite(origin.z) || !finite(direction.x) || !finite(direction.y) ||
      !finite(direction.z) || direction.lengthSquared() == 0.0f)
    return false;
  direction.normalize();
  const float scale = std::fabs(_data._mapScale) > 0.0f ? std::fabs(_data._mapScale) : 1.0f;
  const float hx = (_imageWidth - 1) * 0.5f * scale, hz = (_imageHeight - 1) * 0.5f * scale;
  // A flat map has equal lowest and highest heights; the margin gives its box some thickness, and
  // rounding at the surface does not lose the ray.
  const float margin = 1e-3f * scale;
  AABB box(Vec3(-hx - margin, _minHeight - margin, -hz - margin), Vec3(hx + margin, _maxHeight + margin, hz + margin));
  // Slab entry and exit along the ray.
  float t0 = 0.0f, t1 = 1e30f;
  const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
  const float lo[3] = {box._min.x, box._min.y, box._min.z}, hi[3] = {box._max.x, box._max.y, box._max.z};
  for (int a = 0; a < 3; ++a) {
    // Nearly parallel to this pair of planes, the division would blow up. Such a ray either starts
    // between them, and the axis sets no limit, or misses the box.
    if (std::fabs(d[a]) < 1e-12f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return false;
      continue;
    }
    float ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  if (!finite(t0) || !finite(t1)) return false;
  const float len = direction.length();
  // Gives how far the ray is above the surface at t, negative when under it. The value counts only
  // while inside is true: off the grid there is no surface to compare with.
  auto above = [&](float t, bool& inside) {
    Vec3 p = origin + direction * t;
    float h = 0.0f;
    inside = localHeightAt((p.x / _data._mapScale) + (_imageWidth - 1) * 0.5f,
                           (p.z / _data._mapScale) + (_imageHeight - 1) * 0.5f, h);
    return p.y - h;
  };
  // A quarter of a quad: at scale 2 the samples lie 0.5 apart in node space.
  const float step = scale * 0.25f / len;
  bool inside = false;
  float prevT = t0;
  float prev = above(t0, inside);
  // A ray that enters the box on or under the surface ends right there, without marching.
  if (inside && prev <= 0.0f) {
    intersectionPoint = origin + direction * t0;
    world.transformPoint(&intersectionPoint);
    return true;
  }
  // Bounds the march. Far from the origin a small step can be lost in t's float rounding, and the
  // loop would not end by itself.
  const int maxSteps = 1 << 22;
  int steps = 0;
  for (float t = t0 + step; steps < maxSteps; t += step, ++steps) {
    // The last sample is pulled back onto the box's exit, so the end of the span is tested before
    // the loop stops.
    const bool last = t >= t1;
    if (last) t = t1;
    float cur = above(t, inside);
    if (inside && cur <= 0.0f) {
      // b stays on or under the surface while a trails it. A quarter quad falls below a thousandth
      // of a quad after 8 halvings; the limit of 40 covers cases where floats cannot be halved
      // further.
      float a = prevT, b = t;
      for (int k = 0; k < 40 && (b - a) * len > scale * 0.001f; ++k) {
        const float m = (a + b) * 0.5f;
        bool in = false;
        const float v = above(m, in);
        if (in && v <= 0.0f) b = m; else a = m;
      }
      intersectionPoint = origin + direction * b;
      world.transformPoint(&intersectionPoint);
      return true;
    }
    prevT = t;
    prev = cur;
    if (last) break;
  }
  return false;
}

// A miss answers the origin, which looks the same as a hit there; callers that must tell them
// apart need the bool overload.
Vec3 Terrain::getIntersectionPoint(const Ray& ray) const {
  Vec3 hit;
  return getIntersectionPoint(ray, hit) ? hit : Vec3(0, 0, 0);
}

// --- chunks and levels of detail -------------------------------------------------------------

void Terrain::buildChunks() {
  // Chunks share their border points, one's i1 being the next one's i0. With 129 points and a side
  // of 50, the 128 quads split into 0-50, 50-100 and 100-128, the last one narrower.
  _chunkW = std::max(1, static_cast<int>(_data._chunkSize.width));
  _chunkH = std::max(1, static_cast<int>(_data._chunkSize.height));
  const int quadsX = _imageWidth - 1, quadsY = _imageHeight - 1;
  _chunksX = (quadsX + _chunkW - 1) / _chunkW;
  _chunksY = (quadsY + _chunkH - 1) / _chunkH;
  // New chunks also drop the geometry made from the old heights.
  _chunks.assign(static_cast<size_t>(_chunksX) * _chunksY, Chunk());
  for (int cy = 0; cy < _chunksY; ++cy) {
    for (int cx = 0; cx < _chunksX; ++cx) {
      Chunk& c = _chunks[cy * _chunksX + cx];
      c.i0 = cx * _chunkW;
      c.j0 = cy * _chunkH;
      c.i1 = std::min(quadsX, c.i0 + _chunkW);
      c.j1 = std::min(quadsY, c.j0 + _chunkH);
      float lo = rawHeight(c.i0, c.j0), hi = lo;
      for (int j = c.j0; j <= c.j1; ++j)
        for (int i = c.i0; i <= c.i1; ++i) {
          lo = std::min(lo, rawHeight(i, j));
          hi = std::max(hi, rawHeight(i, j));
        }
      Vec3 a = vertexPosition(c.i0, c.j0), b = vertexPosition(c.i1, c.j1);
      const float skirt = _data._skirtHeightRatio * std::fabs(_data._mapScale);
      // The floor is lowered by the skirt, so a chunk is not culled while its skirt could still be
      // in view.
      c.box = AABB(Vec3(std::min(a.x, b.x), lo - skirt, std::min(a.z, b.z)), Vec3(std::max(a.x, b.x), hi, std::max(a.z, b.z)));
    }
  }
}

// Halves the level's step until it fits the chunk's shorter side: at level 3, a chunk 3 quads wide
// goes from 8 to 4 to 2.
int Terrain::chunkStep(const Chunk& c, int lod) const {
  int step = 1 << lod;
  const int span = std::min(c.i1 - c.i0, c.j1 - c.j0);
  while (step > 1 && step > span) step >>= 1;
  return step;
}

// Measures from the box centre in world space, so the node's own scale counts. Chunks outside the
// view get a level too, because visible neighbours shape their edges by it.
void Terrain::updateLOD(const Vec3& cameraWorldPosition) {
  const Mat4 world = getNodeToWorldTransform();
  for (Chunk& c : _chunks) {
    Vec3 centre = c.box.getCenter();
    world.transformPoint(&centre);
    const float distance = centre.distance(cameraWorldPosition);
    int lod = kMaxLod;
    for (int k = 0; k < 3; ++k)
      if (distance < _lodDistance[k]) {
        lod = k;
        break;
      }
    c.lod = lod;
  }
}

// One level per chunk, row by row: chunk (cx, cy) is at cy * _chunksX + cx.
std::vector<int> Terrain::getChunkLODs() const {
  std::vector<int> out;
  out.reserve(_chunks.size());
  for (const Chunk& c : _chunks) out.push_back(c.lod);
  return out;
}

// Neighbours' levels: left, right, top (smaller j), bottom; -1 at the border.
void Terrain::neighbourLods(int cx, int cy, int out[4]) const {
  // Reads the levels as they stand, so updateLOD() must have finished with all chunks first.
  out[0] = cx > 0 ? _chunks[cy * _chunksX + cx - 1].lod : -1;
  out[1] = cx + 1 < _chunksX ? _chunks[cy * _chunksX + cx + 1].lod : -1;
  out[2] = cy > 0 ? _chunks[(cy - 1) * _chunksX + cx].lod : -1;
  out[3] = cy + 1 < _chunksY ? _chunks[(cy + 1) * _chunksX + cx].lod : -1;
}

// Height shown at position p along an edge of chunk c (alongX: the edge runs
// along i at row `fixed`; else along j at column `fixed`). With stitching, a
// coarser neighbour's vertices decide it: between them it is their line.
float Terrain::edgeHeight(const Chunk& c, int lod, int neighbourLod, bool alongX, int fixed, int p) const {
  auto h = [&](int q) { return alongX ? rawHeight(q, fixed) : rawHeight(fixed, q); };
  const int start = alongX ? c.i0 : c.j0, end = alongX ? c.i1 : c.j1;
  int step = chunkStep(c, lod);
  // Along this edge the finer chunk takes the coarser neighbour's spacing. From 0, with own level
  // 0 and a neighbour at level 2, the step is 4, and point 6 gets the mean of the heights at 4 and
  // 8.
  if (_crackFixedType == CrackFixedType::INCREASE_LOWER && neighbourLod > lod) step = chunkStep(c, neighbourLod);
  // The vertices of this level along the edge: start, start + step, ..., end.
  const int a = start + ((p - start) / step) * step;
  // The last step may be cut short by the chunk's end.
  const int b = std::min(a + step, end);
  // Happens at the end point when it falls on a full step; without this the division would be 0 /
  // 0.
  if (b == a) return h(a);
  const float t = static_cast<float>(p - a) / (b - a);
  return h(a) * (1 - t) + h(b) * t;
}

void Terrain::buildChunkGeometry(Chunk& c, const int neighbours[4]) {
  const int step = chunkStep(c, c.lod);
  std::vector<int> is, js;
  // The end point is added after the loop whatever the step, so chunks meet exactly: 0 to 10 in
  // steps of 4 gives 0, 4, 8, 10.
  for (int i = c.i0; i < c.i1; i += step) is.push_back(i);
  is.push_back(c.i1);
  for (int j = c.j0; j < c.j1; j += step) js.push_back(j);
  js.push_back(c.j1);
  const int nx = static_cast<int>(is.size()), ny = static_cast<int>(js.size());
  // Fresh buffers rather than refilled ones: a draw queued earlier may still hold the old pair.
  auto vertices = std::make_shared<CountedVector<float>>();
  auto indices = std::make_shared<CountedVector<unsigned int>>();
  const float u = 1.0f / (_imageWidth - 1), v = 1.0f / (_imageHeight - 1);
  // The height is passed apart from the grid point because a stitched edge moves it; the normal
  // still comes from the map.
  auto push = [&](int i, int j, float y) {
    Vec3 p = vertexPosition(i, j);
    Vec3 n = getNormal(i, j);
    const float values[kFloatsPerVertex] = {p.x, y, p.z, n.x, n.y, n.z, i * u, j * v};
    vertices->insert(vertices->end(), values, values + kFloatsPerVertex);
  };
  for (int b = 0; b < ny; ++b) {
    for (int a = 0; a < nx; ++a) {
      const int i = is[a], j = js[b];
      float y = rawHeight(i, j);
      // Edge vertices between a coarser neighbour's vertices follow its line.
      if (a == 0 && neighbours[0] >= 0) y = edgeHeight(c, c.lod, neighbours[0], false, i, j);
      else if (a == nx - 1 && neighbours[1] >= 0) y = edgeHeight(c, c.lod, neighbours[1], false, i, j);
      // At a corner this overrides the left or right result, but both give the plain map height,
      // since a corner is a vertex at every level.
      if (b == 0 && neighbours[2] >= 0) y = edgeHeight(c, c.lod, neighbours[2], true, j, i);
      else if (b == ny - 1 && neighbours[3] >= 0) y = edgeHeight(c, c.lod, neighbours[3], true, j, i);
      push(i, j, y);
    }
  }
  for (int b = 0; b + 1 < ny; ++b)
    for (int a = 0; a + 1 < nx; ++a) {
      const unsigned int k = b * nx + a;
      // Two triangles per quad sharing a diagonal: with 3 vertices a row, quad 0 gives 0, 3, 1 and
      // 1, 3, 4.
      indices->insert(indices->end(), {k, k + nx, k + 1, k + 1, k + nx, k + nx + 1});
    }
  c.skirtVertices = 0;
  if (_crackFixedType == CrackFixedType::SKIRT) {
    // A skirt under each edge: the edge's vertices and copies lowered by the
    // skirt height, joined by a strip.
    const float drop = _data._skirtHeightRatio * std::fabs(_data._mapScale);
    auto skirt = [&](const std::vector<unsigned int>& edge) {
      for (size_t e = 0; e + 1 < edge.size(); ++e) {
        const unsigned int top0 = edge[e], top1 = edge[e + 1];
        // Taken before the two lowered copies are appended, so they are base and base + 1.
        const unsigned int base = static_cast<unsigned int>(vertices->size() / kFloatsPerVertex);
        for (unsigned int t : {top0, top1}) {
          // Copied out first: inserting a vector's own elements into itself could leave the source
          // iterators dangling when it grows.
          std::vector<float> copy(vertices->begin() + t * kFloatsPerVertex, vertices->begin() + (t + 1) * kFloatsPerVertex);
          copy[1] -= drop;
          vertices->insert(vertices->end(), copy.begin(), copy.end());
        }
        indices->insert(indices->end(), {top0, base, top1, top1, base, base + 1});
        // Every segment has its own pair, so a chunk of 5 x 5 vertices counts 4 edges x 4 segments
        // x 2 = 32.
        c.skirtVertices += 2;
      }
    };
    std::vector<unsigned int> left, right, top, bottom;
    for (int b = 0; b < ny; ++b) {
      left.push_back(b * nx);
      right.push_back(b * nx + nx - 1);
    }
    for (int a = 0; a < nx; ++a) {
      top.push_back(a);
      bottom.push_back((ny - 1) * nx + a);
    }
    skirt(left);
    skirt(right);
    skirt(top);
    skirt(bottom);
  }
  c.vertices = vertices;
  c.indices = indices;
}

// The largest height difference, in node units, between the edges two neighbours show at their
// current levels. Looking just right and down visits each seam once, and skirts are not counted as
// closing a gap.
float Terrain::getSeamGap() const {
  float gap = 0.0f;
  for (int cy = 0; cy < _chunksY; ++cy)
    for (int cx = 0; cx < _chunksX; ++cx) {
      const Chunk& c = _chunks[cy * _chunksX + cx];
      int n[4];
      neighbourLods(cx, cy, n);
      if (cx + 1 < _chunksX) {  // the right edge against the right neighbour's left edge
        const Chunk& r = _chunks[cy * _chunksX + cx + 1];
        int rn[4];
        neighbourLods(cx + 1, cy, rn);
        // Tests each map point on the seam, not just the vertices, since a crack opens between a
        // coarse edge's vertices.
        for (int j = c.j0; j <= c.j1; ++j)
          gap = std::max(gap, std::fabs(edgeHeight(c, c.lod, n[1], false, c.i1, j) -
                                        edgeHeight(r, r.lod, rn[0], false, r.i0, j)));
      }
      if (cy + 1 < _chunksY) {
        const Chunk& d = _chunks[(cy + 1) * _chunksX + cx];
        int dn[4];
        neighbourLods(cx, cy + 1, dn);
        for (int i = c.i0; i <= c.i1; ++i)
          gap = std::max(gap, std::fabs(edgeHeight(c, c.lod, n[3], true, c.j1, i) -
                                        edgeHeight(d, d.lod, dn[2], true, d.j0, i)));
      }
    }
  return gap;
}

// --- drawing --------------------------------------------------------------------------------

void Terrain::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Camera* camera = Camera::getVisitingCamera();
  if (!renderer || _chunks.empty()) return;
  // Without a visiting camera the levels of the last update stay and nothing is culled.
  if (camera) {
    const Mat4 cw = camera->getNodeToWorldTransform();
    updateLOD(Vec3(cw.m[12], cw.m[13], cw.m[14]));
  }
  const Mat4 world = getNodeToWorldTransform();
  struct Piece {
    std::shared_ptr<const CountedVector<float>> vertices;
    std::shared_ptr<const CountedVector<unsigned int>> indices;
  };
  // Shared, so the queued function keeps each chunk's buffers alive even if a later draw rebuilds
  // the chunk.
  auto pieces = std::make_shared<std::vector<Piece>>();
  _skirtVertices = 0;
  for (int cy = 0; cy < _chunksY; ++cy)
    for (int cx = 0; cx < _chunksX; ++cx) {
      Chunk& c = _chunks[cy * _chunksX + cx];
      if (_frustumCull && camera) {
        AABB box = c.box;
        box.transform(world);
        if (!camera->isVisibleInFrustum(&box)) continue;
      }
      int n[4];
      neighbourLods(cx, cy, n);
      const bool skirt = _crackFixedType == CrackFixedType::SKIRT;
      // A neighbour's change of level alone calls for a rebuild, because the edge heights are
      // computed from it.
      if (c.builtLod != c.lod || !std::equal(n, n + 4, c.builtNeighbours) || c.builtSkirt != skirt) {
        buildChunkGeometry(c, n);
        c.builtLod = c.lod;
        std::copy(n, n + 4, c.builtNeighbours);
        c.builtSkirt = skirt;
      }
      _skirtVertices += c.skirtVertices;
      pieces->push_back({c.vertices, c.indices});
    }
  _drawnChunks = static_cast<int>(pieces->size());
  // Leaves before anything is retained, so no reference waits for a function that was not queued.
  if (pieces->empty()) return;

  Texture2D* textures[6] = {_detailTextures[0], _detailTextures[1], _detailTextures[2], _detailTextures[3], _alphaMap,
                            _lightMap};
  // The renderer is the director's: it keeps the terrain and its textures
  // until the draw.
  for (auto* t : textures)
    if (t) rootRetain(EngineRoot::kDirector, t);
  const int detailCount = std::min(_data._detailMapAmount, _maxDetailMapAmount);
  float sizes[4];
  for (int i = 0; i < 4; ++i) {
    const float s = _data._detailMaps[i]._detailMapSize;
    // The shader divides by these sizes, so zero and non-finite ones become 1.
    sizes[i] = finite(s) && s != 0.0f ? s : 1.0f;
  }
  const Vec3 lightDir = _lightDir;
  const bool wire = _drawWire;
  // Pairs with the release at the end of the queued function, which uses this terrain after draw()
  // has returned.
  rootRetain(EngineRoot::kDirector, this);
  renderer->addFunction(
      [this, renderer, pieces, transform, textures, detailCount, sizes, lightDir, wire]() {
        // With no context or no program the drawing is skipped, but the releases at the end still
        // run.
        GLuint program = glfwGetCurrentContext() ? terrainProgram() : 0;
        if (program) {
          glUseProgram(program);
          // The shader takes its matrices from the fixed-function stacks, so they are loaded here
          // and not passed as uniforms.
          glMatrixMode(GL_PROJECTION);
          glLoadMatrixf(renderer->getProjection().m);
          glMatrixMode(GL_MODELVIEW);
          glLoadMatrixf(transform.m);
          static const char* const names[4] = {"u_detail0", "u_detail1", "u_detail2", "u_detail3"};
          // Slots past the detail count are bound to no texture, which clears whatever an earlier
          // draw left on those units.
          for (int i = 0; i < 4; ++i) bindTexture(program, names[i], i, i < detailCount ? textures[i] : nullptr, true);
          bindTexture(program, "u_alphaMap", 4, textures[4], false);
          bindTexture(program, "u_lightMap", 5, textures[5], false);
          glActiveTexture(GL_TEXTURE0);
          glUniform4f(glGetUniformLocation(program, "u_sizes"), sizes[0], sizes[1], sizes[2], sizes[3]);
          glUniform1i(glGetUniformLocation(program, "u_detailCount"), detailCount);
          glUniform1i(glGetUniformLocation(program, "u_hasAlpha"), textures[4] ? 1 : 0);
          glUniform1i(glGetUniformLocation(program, "u_hasLightMap"), textures[5] ? 1 : 0);
          glUniform3f(glGetUniformLocation(program, "u_lightDir"), lightDir.x, lightDir.y, lightDir.z);
          glEnable(GL_DEPTH_TEST);
          glDepthFunc(GL_LEQUAL);
          glDepthMask(GL_TRUE);
          // Both sides are drawn, so the winding of the skirt strips does not matter.
          glDisable(GL_CULL_FACE);
          glDisable(GL_BLEND);
          if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
          // The vertices and indices lie in client memory; with a buffer bound, GL would read
          // these pointers as offsets into it.
          glBindBuffer(GL_ARRAY_BUFFER, 0);
          glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
          glEnableClientState(GL_VERTEX_ARRAY);
          glEnableClientState(GL_NORMAL_ARRAY);
          glEnableClientState(GL_TEXTURE_COORD_ARRAY);
          const GLsizei stride = kFloatsPerVertex * sizeof(float);
          for (const Piece& p : *pieces) {
            const float* v = p.vertices->data();
            glVertexPointer(3, GL_FLOAT, stride, v);
            glNormalPointer(GL_FLOAT, stride, v + 3);
            glTexCoordPointer(2, GL_FLOAT, stride, v + 6);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(p.indices->size()), GL_UNSIGNED_INT, p.indices->data());
          }
          glDisableClientState(GL_VERTEX_ARRAY);
          glDisableClientState(GL_NORMAL_ARRAY);
          glDisableClientState(GL_TEXTURE_COORD_ARRAY);
          if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
          // Counts down so that unit 0 is the active one afterwards.
          for (int u = 5; u >= 0; --u) {
            glActiveTexture(GL_TEXTURE0 + u);
            glBindTexture(GL_TEXTURE_2D, 0);
          }
          glUseProgram(0);
          // Leaves depth testing off and blending on for what is drawn next; the identity goes to
          // the modelview stack, still the current one.
          glDisable(GL_DEPTH_TEST);
          glEnable(GL_BLEND);
          glLoadIdentity();
        }
        for (auto* t : textures)
          if (t) rootRelease(EngineRoot::kDirector, t);
        // Comes last, since it may drop the final reference to the terrain; nothing after it may
        // touch this.
        rootRelease(EngineRoot::kDirector, this);
      },
      this);
}

NS_CC_END
