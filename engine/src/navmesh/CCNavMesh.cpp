/*
 * Turns a Wavefront OBJ mesh and optional JSON settings into a Detour navigation mesh that agents
 * walk on and obstacles cut into. Building parses the input, bounds the work, rasterises each tile
 * into height layers, stores those in a tile cache, makes polygons from them and finally sets up
 * the crowd. The Detour objects are freed together, and path queries return false without them.
 * Each update runs obstacles, tile cache, agents and crowd in that order, then gives agents their
 * results. Debug drawing gathers vertices and leaves the GL calls to a queued function.
 */
#include "navmesh/CCNavMesh.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>
#include <rapidjson/document.h>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "2d/CCNode.h"
#include "2d/CCScene.h"
#include "base/ccJson.h"
#include "base/ccRefHold.h"
#include "navmesh/CCNavMeshAgent.h"
#include "navmesh/CCNavMeshObstacle.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "renderer/CCRenderer.h"

NS_CC_BEGIN

namespace {

constexpr int kMaxAgents = 256;
// Used in build both to size the tile pool and to cap the layers taken from a tile, so the two
// stay in step.
constexpr int kMaxLayers = 32;
// Set on polygons and links alike, and the crowd's filter includes only what carries it.
constexpr unsigned short kWalkFlag = 0x01;
constexpr unsigned char kGroundArea = 0;
// The cells a build may rasterise over all its tiles, each tile's border
// (which grows with the agent's radius) and each triangle's cover included.
constexpr long long kMaxRasterCells = 1LL << 25;

}  // namespace

// Held by NavMesh::Build, so named outside the anonymous namespace.
namespace navmesh_detail {

// Sends Detour's and Recast's allocations through the engine's counted
// allocator (CCNavMeshMemory.cpp).
void countNavigationMemory();

// Tile layers are kept as they are (no compression).
struct PlainCompressor : public dtTileCacheCompressor {
  // Nothing shrinks, so the bound is the input size itself.
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override {
    // Checked before the copy, so a short buffer is left untouched and Detour gets a failed
    // status.
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, bufferSize);
    *compressedSize = bufferSize;
    return DT_SUCCESS;
  }
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, compressedSize);
    *bufferSize = compressedSize;
    return DT_SUCCESS;
  }
};

// Gives every polygon the walk flag and adds the off-mesh links that start
// in the tile.
struct MeshProcess : public dtTileCacheMeshProcess {
  // The arrays run in parallel, with one entry per link, but six floats per link in verts. Detour
  // asks for them whenever a tile is built, also when an obstacle forces a rebuild, so they must
  // stay filled as long as the tile cache lives.
  std::vector<float> verts;  // start, end per link
  std::vector<float> radii;
  std::vector<unsigned char> dirs, areas;
  std::vector<unsigned short> flags;
  std::vector<unsigned int> ids;

  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
    for (int i = 0; i < params->polyCount; ++i) {
      polyAreas[i] = kGroundArea;
      // Without a flag a polygon would fail the filter's include mask, and path searches would
      // pass it by.
      polyFlags[i] = kWalkFlag;
    }
    // The whole list is offered to every tile; Detour itself sorts out the links by their start
    // points.
    if (!ids.empty()) {
      params->offMeshConVerts = verts.data();
      params->offMeshConRad = radii.data();
      params->offMeshConDir = dirs.data();
      params->offMeshConAreas = areas.data();
      params->offMeshConFlags = flags.data();
      params->offMeshConUserID = ids.data();
      params->offMeshConCount = static_cast<int>(ids.size());
    }
  }
};

}  // namespace navmesh_detail

namespace {

// Before main, and so before the engine makes any Detour or Recast object:
// a block allocated before would be freed through the wrong hook.
[[maybe_unused]] const bool s_navigationMemoryCounted = (navmesh_detail::countNavigationMemory(), true);

using navmesh_detail::MeshProcess;
using navmesh_detail::PlainCompressor;

// ": out of memory" when a Detour call failed for want of memory.
const char* outOfMemory(dtStatus status) { return dtStatusDetail(status, DT_OUT_OF_MEMORY) ? ": out of memory" : ""; }

// Keeps NaN and infinite coordinates from reaching Detour's searches.
bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A Wavefront OBJ's triangles (faces fanned); false for a malformed line.
bool readObj(const std::string& text, std::vector<float>& verts, std::vector<int>& tris, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string tag;
    // Blank lines and comments are skipped here. Tags other than v and f match no branch below, so
    // normals, texture coordinates and groups are accepted and ignored.
    if (!(ls >> tag) || tag[0] == '#') continue;
    if (tag == "v") {
      float x, y, z;
      if (!(ls >> x >> y >> z) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        error = "bad vertex on line " + std::to_string(lineNo);
        return false;
      }
      verts.insert(verts.end(), {x, y, z});
    } else if (tag == "f") {
      std::vector<int> face;
      std::string item;
      // Counts the vertices read so far, so a face can refer only to vertices above it in the
      // text.
      const int count = static_cast<int>(verts.size() / 3);
      while (ls >> item) {
        char* end = nullptr;
        long index = std::strtol(item.c_str(), &end, 10);
        // strtol stops at the first slash, so 7/2/5 gives vertex 7 and the other two indices are
        // ignored. An item without a leading number, or with other text after it, is an error.
        if (end == item.c_str() || (*end != '\0' && *end != '/')) {
          error = "bad face on line " + std::to_string(lineNo);
          return false;
        }
        // OBJ indices start at 1, and negative ones count back from the newest vertex: with 4
        // vertices read, 1 becomes 0 and -1 becomes 3. Zero has no meaning in either scheme and is
        // refused.
        long resolved = index < 0 ? count + index : index - 1;
        if (index == 0 || resolved < 0 || resolved >= count) {
          error = "face index out of range on line " + std::to_string(lineNo);
          return false;
        }
        face.push_back(static_cast<int>(resolved));
      }
      if (face.size() < 3) {
        error = "bad face on line " + std::to_string(lineNo);
        return false;
      }
      // Fans out from the first corner: a quad 0 1 2 3 gives (0, 1, 2) and (0, 2, 3).
      for (size_t k = 1; k + 1 < face.size(); ++k) tris.insert(tris.end(), {face[0], face[k], face[k + 1]});
    }
  }
  if (tris.empty()) {
    error = "no triangles";
    return false;
  }
  return true;
}

// Accepts either [x, y, z] or an object with x, y and z; `out` is written only on success.
bool readVec3(const cocos2d::json::Value& v, Vec3& out) {
  if (v.IsArray() && v.Size() == 3 && v[0].IsNumber() && v[1].IsNumber() && v[2].IsNumber()) {
    out = Vec3(v[0].GetFloat(), v[1].GetFloat(), v[2].GetFloat());
    return true;
  }
  if (v.IsObject() && v.HasMember("x") && v.HasMember("y") && v.HasMember("z") && v["x"].IsNumber() &&
      v["y"].IsNumber() && v["z"].IsNumber()) {
    out = Vec3(v["x"].GetFloat(), v["y"].GetFloat(), v["z"].GetFloat());
    return true;
  }
  return false;
}

// Fills `s` key by key, so a failure can leave it half changed. The caller therefore reads into a
// local copy and drops it on error.
bool readSettings(const std::string& text, NavMeshSettings& s, std::string& error) {
  cocos2d::json::Document doc;
  if (!json::parse(doc, text, &error)) return false;
  if (!doc.IsObject()) {
    error = "not a JSON object";
    return false;
  }
  auto number = [&](const char* key, float& out, float lowest) {
    // An absent key counts as success and keeps the value already there, which is how defaults
    // survive.
    if (!doc.HasMember(key)) return true;
    const auto& v = doc[key];
    if (!v.IsNumber() || !std::isfinite(v.GetDouble()) || v.GetDouble() < lowest) {
      error = std::string("bad ") + key;
      return false;
    }
    out = v.GetFloat();
    return true;
  };
  // The two integers pass through floats to share the same checks and are then cut down, so 48.7
  // becomes 48.
  float tile = static_cast<float>(s.tileSize), obstacles = static_cast<float>(s.maxObstacles);
  if (!number("cellSize", s.cellSize, 0.01f) || !number("cellHeight", s.cellHeight, 0.01f) ||
      !number("agentHeight", s.agentHeight, 0.0f) || !number("agentRadius", s.agentRadius, 0.0f) ||
      !number("agentMaxClimb", s.agentMaxClimb, 0.0f) || !number("agentMaxSlope", s.agentMaxSlope, 0.0f) ||
      !number("tileSize", tile, 8.0f) || !number("maxObstacles", obstacles, 1.0f))
    return false;
  // A layer's width and height are each stored in one byte further down, so a tile has to stay
  // below 256 cells a side.
  if (tile > 250.0f || obstacles > 4096.0f) {
    error = "tileSize or maxObstacles too large";
    return false;
  }
  s.tileSize = static_cast<int>(tile);
  s.maxObstacles = static_cast<int>(obstacles);
  if (doc.HasMember("offMeshLinks")) {
    const auto& links = doc["offMeshLinks"];
    if (!links.IsArray()) {
      error = "offMeshLinks is not an array";
      return false;
    }
    for (const auto& l : links.GetArray()) {
      NavMeshSettings::OffMeshLink link;
      if (!l.IsObject() || !l.HasMember("start") || !l.HasMember("end") || !readVec3(l["start"], link.start) ||
          !readVec3(l["end"], link.end)) {
        error = "bad off-mesh link";
        return false;
      }
      if (l.HasMember("radius")) {
        if (!l["radius"].IsNumber() || !(l["radius"].GetFloat() > 0)) {
          error = "bad off-mesh link radius";
          return false;
        }
        link.radius = l["radius"].GetFloat();
      }
      // Only a literal true makes the link two-way; another value makes it one-way, and an absent
      // key keeps the default.
      if (l.HasMember("bidirectional")) link.bidirectional = l["bidirectional"].IsTrue();
      s.offMeshLinks.push_back(link);
    }
  }
  return true;
}

}  // namespace

// The tile cache keeps pointers to these three and calls them again on each rebuild, so this
// object must outlive the cache.
struct NavMesh::Build {
  dtTileCacheAlloc alloc;
  PlainCompressor compressor;
  MeshProcess process;
};

NavMesh* NavMesh::create(const std::string& geometryFile, const std::string& settingsFile) {
  // Until build succeeds the new object belongs to this function, which deletes it on failure;
  // afterwards it is handed to the autorelease pool.
  auto* mesh = new (std::nothrow) NavMesh();
  if (!mesh) return nullptr;
  if (!mesh->build(geometryFile, settingsFile)) {
    delete mesh;
    return nullptr;
  }
  mesh->autorelease();
  return mesh;
}

NavMesh::NavMesh() = default;

NavMesh::~NavMesh() {
  // Walks a copy, because each removal shrinks the list itself. Agents and obstacles leave before
  // releaseBuilt, so the Detour objects still exist while leaveMesh runs.
  for (NavMeshAgent* agent : std::vector<NavMeshAgent*>(_agents.items())) removeNavMeshAgent(agent);
  const std::vector<NavMeshObstacle*> obstacles(_obstacles.items());
  for (NavMeshObstacle* obstacle : obstacles) removeNavMeshObstacle(obstacle);
  releaseBuilt();
}

// Serves both the destructor and the failure paths of build. The crowd and the query refer to the
// navigation mesh, so they go first. Clearing the pointers makes a second call do nothing and lets
// the other methods see that nothing is built.
void NavMesh::releaseBuilt() {
  if (_crowd) dtFreeCrowd(_crowd);
  if (_query) dtFreeNavMeshQuery(_query);
  if (_tileCache) dtFreeTileCache(_tileCache);
  if (_navMesh) dtFreeNavMesh(_navMesh);
  _crowd = nullptr;
  _query = nullptr;
  _tileCache = nullptr;
  _navMesh = nullptr;
}

bool NavMesh::build(const std::string& geometryPath, const std::string& settingsPath) {
  FileUtils* files = FileUtils::getInstance();
  const std::string geometryText = geometryPath.empty() ? "" : files->getStringFromFile(geometryPath);
  // An empty text is treated like a file that could not be read.
  if (geometryText.empty()) {
    log("NavMesh: cannot read the geometry \"%s\"", logName(geometryPath).c_str());
    return false;
  }
  std::vector<float> verts;
  std::vector<int> tris;
  std::string error;
  if (!readObj(geometryText, verts, tris, error)) {
    log("NavMesh: the geometry \"%s\" is malformed: %s", logName(geometryPath).c_str(), error.c_str());
    return false;
  }
  // With no settings path the defaults of NavMeshSettings apply. The member copy is set only after
  // parsing has succeeded.
  NavMeshSettings settings;
  if (!settingsPath.empty()) {
    const std::string settingsText = files->getStringFromFile(settingsPath);
    if (settingsText.empty()) {
      log("NavMesh: cannot read the settings \"%s\"", logName(settingsPath).c_str());
      return false;
    }
    if (!readSettings(settingsText, settings, error)) {
      log("NavMesh: the settings \"%s\" are malformed: %s", logName(settingsPath).c_str(), error.c_str());
      return false;
    }
  }
  _settings = settings;

  const int nverts = static_cast<int>(verts.size() / 3), ntris = static_cast<int>(tris.size() / 3);
  float bmin[3], bmax[3];
  rcCalcBounds(verts.data(), nverts, bmin, bmax);
  const float cs = settings.cellSize, ch = settings.cellHeight;
  int gw = 0, gh = 0;
  rcCalcGridSize(bmin, bmax, cs, &gw, &gh);
  const int ts = settings.tileSize;
  // Rounds up so that a partly filled tile at the far edge still counts: 100 cells in tiles of 48
  // need 3.
  const int tw = (gw + ts - 1) / ts, th = (gh + ts - 1) / ts;
  if (tw <= 0 || th <= 0 || static_cast<long>(tw) * th > 4096) {
    log("NavMesh: the geometry \"%s\" needs too many tiles", logName(geometryPath).c_str());
    return false;
  }

  // A radius of more cells than this is past the cell limit anyway.
  const int walkableRadius = static_cast<int>(std::min(std::ceil(double(settings.agentRadius) / cs), double(1 << 20)));
  // The border shows the filters and the erosion what lies beyond the tile's edge; without it the
  // tile's rim would be treated as the end of the ground. A radius of 0.5 at a cell size of 0.25
  // is 2 cells, so the border is 5 and a tile of 48 gets a side of 58.
  const int border = walkableRadius + 3;
  const int side = ts + border * 2;  // a tile's grid, border included
  // Where each triangle's cells fall, per tile (x and z apart: the cells a
  // triangle covers over all tiles are the product of the two sums).
  const float tileSpan = ts * cs;
  // Picks the tiles whose grid, border included, might touch [lo, hi], clamped to the map. The
  // range is a little generous, since cellsIn then settles each tile exactly and gives 0 for one
  // too many.
  auto tileRange = [&](float lo, float hi, int count, int axis, int& first, int& last) {
    first = std::max(0, static_cast<int>(std::floor((lo - bmin[axis]) / tileSpan - float(border) / ts)) - 1);
    last = std::min(count - 1, static_cast<int>(std::floor((hi - bmin[axis]) / tileSpan + float(border) / ts)));
  };
  // The cells of [lo, hi] inside tile `t`'s grid along one axis.
  auto cellsIn = [&](float lo, float hi, int t, int axis) -> long long {
    // Clips the span to the grid and counts from its first cell to its last, both included. With
    // an origin of 0, tile 0, a border of 5 and a cell size of 0.25, the grid begins at -1.25; the
    // span from 0.1 to 0.6 then covers cells 5 to 7, which makes 3.
    const float g0 = bmin[axis] + (t * ts - border) * cs, g1 = g0 + side * cs;
    const float a = std::max(lo, g0), b = std::min(hi, g1);
    return b < a ? 0 : static_cast<long long>(std::floor((b - g0) / cs)) - static_cast<long long>(std::floor((a - g0) / cs)) + 1;
  };
  // Starts with the tiles' own grids, as a height field is made for a tile even if no triangle
  // reaches it. Four tiles of side 58 cost 13456 cells.
  long long cells = static_cast<long long>(tw) * th * side * static_cast<long long>(side);
  std::vector<std::vector<int>> tileTris(static_cast<size_t>(tw) * th);
  for (int t = 0; t < ntris && cells <= kMaxRasterCells; ++t) {
    float lo[3], hi[3];
    // Finds the triangle's bounding box; its x and z ranges stand in for the triangle, so the
    // count errs on the high side.
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = verts[tris[t * 3] * 3 + k];
    for (int v = 1; v < 3; ++v)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], verts[tris[t * 3 + v] * 3 + k]);
        hi[k] = std::max(hi[k], verts[tris[t * 3 + v] * 3 + k]);
      }
    int x0, x1, z0, z1;
    tileRange(lo[0], hi[0], tw, 0, x0, x1);
    tileRange(lo[2], hi[2], th, 2, z0, z1);
    long long across = 0, along = 0;
    for (int tx = x0; tx <= x1; ++tx) across += cellsIn(lo[0], hi[0], tx, 0);
    for (int tz = z0; tz <= z1; ++tz) along += cellsIn(lo[2], hi[2], tz, 2);
    cells += across * along;
    // Leaves before the lists are filled. Each list entry stands for at least one counted cell, so
    // the cell limit bounds the size of the lists too.
    if (cells > kMaxRasterCells) break;
    // Tiles are numbered tz * tw + tx, and the rasterising loop below looks its list up by the
    // same formula.
    for (int tz = z0; tz <= z1; ++tz) {
      if (cellsIn(lo[2], hi[2], tz, 2) == 0) continue;
      for (int tx = x0; tx <= x1; ++tx)
        if (cellsIn(lo[0], hi[0], tx, 0) > 0) tileTris[static_cast<size_t>(tz) * tw + tx].push_back(t);
    }
  }
  if (cells > kMaxRasterCells) {
    log("NavMesh: the geometry \"%s\" with these settings needs more than %lld cells rasterised (tiles with their "
        "borders, and the triangles' cover); refused",
        logName(geometryPath).c_str(), kMaxRasterCells);
    return false;
  }

  rcConfig cfg{};
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.walkableSlopeAngle = settings.agentMaxSlope;
  // Height rounds up and climb rounds down, so rounding errs against the agent. At a cell height
  // of 0.25, a height of 1.9 needs 8 free cells and a climb of 0.9 allows steps of 3. The cap
  // keeps huge quotients within an int.
  cfg.walkableHeight = static_cast<int>(std::min(std::ceil(double(settings.agentHeight) / ch), double(1 << 20)));
  cfg.walkableClimb = static_cast<int>(std::min(std::floor(double(settings.agentMaxClimb) / ch), double(1 << 20)));
  cfg.walkableRadius = walkableRadius;
  cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = ts;
  cfg.borderSize = border;
  // This grid includes the border on both sides, whereas the tile cache further down is given the
  // bare tile size.
  cfg.width = side;
  cfg.height = side;
  cfg.detailSampleDist = 6.0f * cs;
  cfg.detailSampleMaxError = ch;

  // Has to exist before the tile cache's init, which is handed pointers into it.
  _build.reset(new Build());
  for (size_t i = 0; i < settings.offMeshLinks.size(); ++i) {
    const auto& l = settings.offMeshLinks[i];
    // One push to each array per link keeps them in step, as MeshProcess counts links by its ids
    // alone.
    _build->process.verts.insert(_build->process.verts.end(), {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
    _build->process.radii.push_back(l.radius);
    _build->process.dirs.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
    _build->process.areas.push_back(kGroundArea);
    _build->process.flags.push_back(kWalkFlag);
    // User ids follow the order of the settings from 1000 on, so the third link is 1002.
    _build->process.ids.push_back(static_cast<unsigned int>(1000 + i));
  }

  dtTileCacheParams tcparams{};
  dtVcopy(tcparams.orig, bmin);
  tcparams.cs = cs;
  tcparams.ch = ch;
  tcparams.width = ts;
  tcparams.height = ts;
  // The tile cache takes these three in world units, while rcConfig above counts them in cells.
  tcparams.walkableHeight = settings.agentHeight;
  tcparams.walkableRadius = settings.agentRadius;
  tcparams.walkableClimb = settings.agentMaxClimb;
  tcparams.maxSimplificationError = cfg.maxSimplificationError;
  // Reserves one slot for each layer that a tile may contribute.
  tcparams.maxTiles = tw * th * kMaxLayers;
  tcparams.maxObstacles = settings.maxObstacles;
  _tileCache = dtAllocTileCache();
  dtStatus status = _tileCache ? _tileCache->init(&tcparams, &_build->alloc, &_build->compressor, &_build->process)
                               : DT_FAILURE | DT_OUT_OF_MEMORY;
  if (dtStatusFailed(status)) {
    log("NavMesh: cannot make the tile cache%s", outOfMemory(status));
    releaseBuilt();
    return false;
  }

  dtNavMeshParams params{};
  dtVcopy(params.orig, bmin);
  params.tileWidth = ts * cs;
  params.tileHeight = ts * cs;
  // Tile and polygon indices share 22 bits, which leaves 10 of a 32-bit Detour reference for the
  // salt, the fewest it accepts. Two by two tiles with 32 layers each make 128 slots, so tiles
  // take 7 bits and the other 15 allow 32768 polygons per tile. The cap of 14 leaves room for at
  // least 256.
  int tileBits = 1;
  while ((1 << tileBits) < tw * th * kMaxLayers && tileBits < 14) ++tileBits;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << (22 - tileBits);
  _navMesh = dtAllocNavMesh();
  _query = dtAllocNavMeshQuery();
  // A failed allocation is turned into a status, so one check below covers both objects and both
  // init calls. The query's init needs the mesh to be initialised already.
  status = !_navMesh || !_query ? DT_FAILURE | DT_OUT_OF_MEMORY : _navMesh->init(&params);
  if (dtStatusSucceed(status)) status = _query->init(_navMesh, 2048);
  if (dtStatusFailed(status)) {
    log("NavMesh: cannot make the navigation mesh%s", outOfMemory(status));
    releaseBuilt();
    return false;
  }

  // Rasterise each tile's triangles into layers and hand them to the cache.
  rcContext ctx(false);
  bool shortOfMemory = false;
  std::vector<unsigned char> areas(ntris, 0);
  // Slope is judged once for the whole mesh, and each tile then copies the marks of its own
  // triangles.
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
  std::vector<int> local;
  std::vector<unsigned char> localAreas;
  for (int ty = 0; ty < th && !shortOfMemory; ++ty) {
    for (int tx = 0; tx < tw; ++tx) {
      rcConfig tcfg = cfg;
      tcfg.bmin[0] = bmin[0] + tx * ts * cs;
      tcfg.bmin[1] = bmin[1];
      tcfg.bmin[2] = bmin[2] + ty * ts * cs;
      tcfg.bmax[0] = bmin[0] + (tx + 1) * ts * cs;
      tcfg.bmax[1] = bmax[1];
      tcfg.bmax[2] = bmin[2] + (ty + 1) * ts * cs;
      // Widens x and z by the border, which gives the same grid that cellsIn counted with; y
      // already spans the full height.
      tcfg.bmin[0] -= tcfg.borderSize * cs;
      tcfg.bmin[2] -= tcfg.borderSize * cs;
      tcfg.bmax[0] += tcfg.borderSize * cs;
      tcfg.bmax[2] += tcfg.borderSize * cs;
      std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> solid(rcAllocHeightfield(), rcFreeHeightField);
      // Making a height field fails only for want of memory.
      if (!solid || !rcCreateHeightfield(&ctx, *solid, tcfg.width, tcfg.height, tcfg.bmin, tcfg.bmax, cs, ch)) {
        // The break only leaves this row. The outer loop's condition stops the remaining rows, and
        // the error is reported once after both loops.
        shortOfMemory = true;
        break;
      }
      // Only the triangles that reach the tile's grid.
      const std::vector<int>& near = tileTris[static_cast<size_t>(ty) * tw + tx];
      if (near.empty()) continue;
      local.clear();
      localAreas.clear();
      for (int t : near) {
        // Only the triangle list is narrowed; the indices still point into the full vertex array.
        local.insert(local.end(), {tris[t * 3], tris[t * 3 + 1], tris[t * 3 + 2]});
        localAreas.push_back(areas[t]);
      }
      if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, local.data(), localAreas.data(),
                                static_cast<int>(near.size()), *solid, tcfg.walkableClimb))
        continue;
      // The filters work on the raw spans, so they run before the field is compacted. The first
      // makes low steps such as kerbs walkable; the other two then take away spans at drops and
      // under ceilings that are too low.
      rcFilterLowHangingWalkableObstacles(&ctx, tcfg.walkableClimb, *solid);
      rcFilterLedgeSpans(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid);
      rcFilterWalkableLowHeightSpans(&ctx, tcfg.walkableHeight, *solid);
      std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> chf(rcAllocCompactHeightfield(),
                                                                                  rcFreeCompactHeightfield);
      shortOfMemory = shortOfMemory || !chf;
      if (!chf || !rcBuildCompactHeightfield(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid, *chf)) continue;
      // Shrinks the ground by the agent's radius, so that a path for its centre keeps the body
      // clear of walls.
      if (!rcErodeWalkableArea(&ctx, tcfg.walkableRadius, *chf)) continue;
      std::unique_ptr<rcHeightfieldLayerSet, void (*)(rcHeightfieldLayerSet*)> lset(rcAllocHeightfieldLayerSet(),
                                                                                     rcFreeHeightfieldLayerSet);
      shortOfMemory = shortOfMemory || !lset;
      if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, tcfg.borderSize, tcfg.walkableHeight, *lset)) continue;
      // Stops at the number of slots reserved per tile in the cache.
      for (int i = 0; i < std::min(lset->nlayers, kMaxLayers); ++i) {
        const rcHeightfieldLayer* layer = &lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        dtVcopy(header.bmin, layer->bmin);
        dtVcopy(header.bmax, layer->bmax);
        // The size fits one byte because a layer leaves out the border and readSettings allows
        // tiles of at most 250 cells.
        header.width = static_cast<unsigned char>(layer->width);
        header.height = static_cast<unsigned char>(layer->height);
        header.minx = static_cast<unsigned char>(layer->minx);
        header.maxx = static_cast<unsigned char>(layer->maxx);
        header.miny = static_cast<unsigned char>(layer->miny);
        header.maxy = static_cast<unsigned char>(layer->maxy);
        header.hmin = static_cast<unsigned short>(layer->hmin);
        header.hmax = static_cast<unsigned short>(layer->hmax);
        unsigned char* data = nullptr;
        int dataSize = 0;
        status = dtBuildTileCacheLayer(&_build->compressor, &header, layer->heights, layer->areas, layer->cons, &data,
                                       &dataSize);
        if (dtStatusSucceed(status)) {
          // With this flag a successful call passes `data` to the cache, which frees it along with
          // the tile. After a failure it still belongs to this function, hence the dtFree.
          status = _tileCache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr);
          if (dtStatusFailed(status)) dtFree(data);
        }
        shortOfMemory = shortOfMemory || dtStatusDetail(status, DT_OUT_OF_MEMORY);
      }
    }
  }
  // Polygons are made once all the layers are in the cache. The build call stands left of the ||,
  // so it still runs for every tile after memory has run short.
  for (int ty = 0; ty < th; ++ty)
    for (int tx = 0; tx < tw; ++tx)
      shortOfMemory = dtStatusDetail(_tileCache->buildNavMeshTilesAt(tx, ty, _navMesh), DT_OUT_OF_MEMORY) || shortOfMemory;
  if (shortOfMemory) {
    log("NavMesh: the geometry \"%s\" cannot be built: out of memory", logName(geometryPath).c_str());
    releaseBuilt();
    return false;
  }
  // Geometry that is too steep or too cramped can pass every step above and still leave nothing to
  // stand on.
  if (getPolygonCount() == 0) {
    log("NavMesh: the geometry \"%s\" has no walkable area", logName(geometryPath).c_str());
    releaseBuilt();
    return false;
  }

  _crowd = dtAllocCrowd();
  // The second argument is the largest agent radius the crowd allows: four times the configured
  // one, and at least 0.4. Detour derives from it the search extents that findPath uses.
  if (!_crowd || !_crowd->init(kMaxAgents, std::max(settings.agentRadius, 0.1f) * 4.0f, _navMesh)) {
    // The crowd fails only for want of memory.
    log("NavMesh: cannot make the crowd: out of memory");
    releaseBuilt();
    return false;
  }
  // Obstacle avoidance, low (0) to high (3) quality.
  const unsigned char settingsTable[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  for (int i = 0; i < 4; ++i) {
    dtObstacleAvoidanceParams p;
    // Copying slot 0 fills the fields that aren't set here. The first round changes slot 0 itself,
    // but the four fields below are set anew in each round, so later copies are unaffected.
    std::memcpy(&p, _crowd->getObstacleAvoidanceParams(0), sizeof(p));
    p.velBias = 0.5f;
    p.adaptiveDivs = settingsTable[i][0];
    p.adaptiveRings = settingsTable[i][1];
    p.adaptiveDepth = settingsTable[i][2];
    _crowd->setObstacleAvoidanceParams(i, &p);
  }
  // The same filter serves findNearestPoint and findPath, so queries and agents agree on what can
  // be walked.
  _crowd->getEditableFilter(0)->setIncludeFlags(kWalkFlag);
  // Keep the walkable triangles for the debug drawing.
  for (int t = 0; t < ntris; ++t)
    for (int k = 0; k < 3; ++k) {
      // Writes nine floats per triangle without indices, whatever its slope, so shared vertices
      // are repeated.
      const int v = tris[t * 3 + k];
      _geometry.insert(_geometry.end(), {verts[v * 3], verts[v * 3 + 1], verts[v * 3 + 2]});
    }
  return true;
}

// Detour stores an off-mesh link as a polygon too, so links are part of the count.
int NavMesh::getPolygonCount() const {
  if (!_navMesh) return 0;
  const dtNavMesh* mesh = _navMesh;
  int count = 0;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    // The loop runs over slots, and an unused one has no header.
    if (tile && tile->header) count += tile->header->polyCount;
  }
  return count;
}

bool NavMesh::findNearestPoint(const Vec3& point, Vec3& nearest) const {
  if (!_query || !_crowd || !finite3(point)) return false;
  // These are half sizes of the search box: a radius of 0.5 and a height of 2 reach 4 units
  // sideways and 6 up and down. The added 2 keeps the box usable for a very small agent.
  const float extents[3] = {_settings.agentRadius * 4 + 2, _settings.agentHeight * 2 + 2, _settings.agentRadius * 4 + 2};
  dtPolyRef ref = 0;
  float p[3] = {point.x, point.y, point.z}, out[3];
  // Detour reports success with a zero reference when the box holds no polygon, so both are
  // tested.
  if (dtStatusFailed(_query->findNearestPoly(p, extents, _crowd->getFilter(0), &ref, out)) || !ref) return false;
  nearest = Vec3(out[0], out[1], out[2]);
  return true;
}

bool NavMesh::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  // Works in three stages: snap both ends to polygons, search the chain of polygons between them,
  // then pull a line taut through that chain to get its corners. `corners` keeps its old content
  // if any stage fails.
  if (!_query || !_crowd || !finite3(from) || !finite3(to)) return false;
  const float* ext = _crowd->getQueryExtents();
  const dtQueryFilter* filter = _crowd->getFilter(0);
  float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z}, na[3], nb[3];
  dtPolyRef ra = 0, rb = 0;
  if (dtStatusFailed(_query->findNearestPoly(a, ext, filter, &ra, na)) || !ra) return false;
  if (dtStatusFailed(_query->findNearestPoly(b, ext, filter, &rb, nb)) || !rb) return false;
  // For a goal that is cut off, Detour returns the way to the reachable polygon nearest to it. A
  // result of true therefore doesn't promise that the last corner is at `to`.
  dtPolyRef path[256];
  int npath = 0;
  if (dtStatusFailed(_query->findPath(ra, rb, na, nb, filter, path, &npath, 256)) || npath == 0) return false;
  float straight[256 * 3];
  int nstraight = 0;
  if (dtStatusFailed(_query->findStraightPath(na, nb, path, npath, straight, nullptr, nullptr, &nstraight, 256)))
    return false;
  corners.clear();
  for (int i = 0; i < nstraight; ++i) corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  return !corners.empty();
}

void NavMesh::addNavMeshAgent(NavMeshAgent* agent) {
  if (!agent || !_crowd) return;
  if (_agents.contains(agent)) return;
  // Leaving the former mesh erases the agent from that mesh's list, which may have held the last
  // reference.
  RefHold hold(agent);
  // An agent belongs to one mesh at a time, so it leaves the old one before it is listed here.
  if (agent->getNavMesh()) agent->getNavMesh()->removeNavMeshAgent(agent);
  _agents.pushBack(agent);
  agent->joinMesh(this);
}

void NavMesh::removeNavMeshAgent(NavMeshAgent* agent) {
  if (!agent || !_agents.contains(agent)) return;
  // Erasing drops the list's reference, and leaveMesh still has to run on a live agent afterwards.
  RefHold hold(agent);
  _agents.eraseObject(agent);
  agent->leaveMesh();
}

void NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle) {
  // Follows the same steps as for agents but depends on the tile cache, since obstacles are cut
  // into its tiles.
  if (!obstacle || !_tileCache) return;
  if (_obstacles.contains(obstacle)) return;
  RefHold hold(obstacle);
  if (obstacle->getNavMesh()) obstacle->getNavMesh()->removeNavMeshObstacle(obstacle);
  _obstacles.pushBack(obstacle);
  obstacle->joinMesh(this);
}

void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle) {
  if (!obstacle || !_obstacles.contains(obstacle)) return;
  RefHold hold(obstacle);
  _obstacles.eraseObject(obstacle);
  obstacle->leaveMesh();
}

void NavMesh::adoptTree(Node* root) {
  // Visits a node before its children. Running it again over the same tree changes nothing for
  // members already here, because the add methods ignore them; those of another mesh move over.
  if (!root) return;
  if (auto* agent = dynamic_cast<NavMeshAgent*>(root->getComponent(NavMeshAgent::getNavMeshAgentComponentName())))
    addNavMeshAgent(agent);
  if (auto* obstacle =
          dynamic_cast<NavMeshObstacle*>(root->getComponent(NavMeshObstacle::getNavMeshObstacleComponentName())))
    addNavMeshObstacle(obstacle);
  for (Node* child : root->getChildren()) adoptTree(child);
}

NavMesh* NavMesh::ofScene(Node* node) {
  if (!node) return nullptr;
  // The node may be the scene itself; otherwise its scene is looked up, and null comes back if it
  // has none.
  auto* scene = dynamic_cast<Scene*>(node);
  if (!scene) scene = node->getScene();
  return scene ? scene->getNavMesh() : nullptr;
}

void NavMesh::update(float dt) {
  // Treating a bad step as 0 keeps _elapsed from running backwards or turning into NaN. The clock
  // advances even when no mesh is built.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  _elapsed += dt;
  if (!_crowd || !_tileCache) return;
  RefHold self(this);  // move callbacks run script, which may drop the mesh
  // Obstacles go first, so that the cache can rebuild the tiles they touch before the crowd steers
  // over them.
  for (NavMeshObstacle* obstacle : _obstacles) obstacle->preStep();
  _tileCache->update(dt, _navMesh);
  // Held through the step: a callback may remove agents.
  CallHeldList<NavMeshAgent> agents;
  agents.pushBackAll(_agents.items());
  for (NavMeshAgent* agent : agents) agent->preStep();
  _crowd->update(dt, nullptr);
  // A callback may have taken a later agent off this mesh or moved it to another, so membership is
  // checked again before each call.
  for (NavMeshAgent* agent : agents)
    if (agent->getNavMesh() == this) agent->postStep(dt);
}

void NavMesh::debugDraw(Renderer* renderer) {
  if (!renderer || !_navMesh) return;
  // Polygons (filled, translucent), agents and obstacles (upright lines).
  auto polys = std::make_shared<std::vector<float>>();
  const dtNavMesh* mesh = _navMesh;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      // A link has just two vertices and no area to fill.
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      for (int k = 2; k < poly.vertCount; ++k) {
        // Fans the convex polygon out from vertex 0: five corners give three triangles. The small
        // lift in y keeps the fill from flickering against the ground.
        for (int v : {0, k - 1, k}) {
          const float* q = &tile->verts[poly.verts[v] * 3];
          polys->insert(polys->end(), {q[0], q[1] + 0.02f, q[2]});
        }
      }
    }
  }
  auto lines = std::make_shared<std::vector<float>>();
  for (NavMeshAgent* agent : _agents) {
    // An agent without a slot in the crowd has no position there and is left out.
    const dtCrowdAgent* ag = agent->getAgentID() >= 0 ? _crowd->getAgent(agent->getAgentID()) : nullptr;
    if (!ag) continue;
    lines->insert(lines->end(), {ag->npos[0], ag->npos[1], ag->npos[2], ag->npos[0], ag->npos[1] + agent->getHeight(), ag->npos[2]});
  }
  for (NavMeshObstacle* obstacle : _obstacles) {
    const Vec3& p = obstacle->getPosition();
    const float r = obstacle->getRadius();
    for (int k = 0; k < 16; ++k) {
      // Draws a flat ring of 16 chords at the height of the obstacle's position, each ending where
      // the next one begins.
      const float a0 = k * 6.2831853f / 16, a1 = (k + 1) * 6.2831853f / 16;
      lines->insert(lines->end(), {p.x + r * std::cos(a0), p.y, p.z + r * std::sin(a0), p.x + r * std::cos(a1), p.y,
                                   p.z + r * std::sin(a1)});
    }
  }
  renderer->addFunction([renderer, polys, lines]() {
    // Without a current context the GL calls below have nothing to act on.
    if (!glfwGetCurrentContext()) return;
    // Uses the fixed pipeline, so shaders are switched off. The vertices are in world coordinates
    // and the model-view matrix is the identity, which leaves the placing to the renderer's
    // projection alone.
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(renderer->getProjection().m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // While a buffer is bound, glVertexPointer takes its last argument as an offset into that
    // buffer and not as an address in memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4f(0.0f, 0.75f, 1.0f, 0.5f);
    if (!polys->empty()) {
      glVertexPointer(3, GL_FLOAT, 0, polys->data());
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(polys->size() / 3));
    }
    glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
    if (!lines->empty()) {
      glVertexPointer(3, GL_FLOAT, 0, lines->data());
      glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines->size() / 3));
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    // The current colour outlasts this function, so white keeps the orange from tinting later
    // fixed-pipeline drawing.
    glColor4f(1, 1, 1, 1);
    glDisable(GL_DEPTH_TEST);
  });
}

NS_CC_END
