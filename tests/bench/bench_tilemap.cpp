// Cost of tile maps: a 256 x 256 tile layer.
//   BM_LoadTileLayer/<encoding>: TMX text read into a map node (parse,
//     decode, layer built; the tileset texture comes from the cache after the
//     first run), encodings 0 = base64 + zlib, 1 = CSV, 2 = XML tiles.
//   BM_TileLayerFrame: one frame's draw preparation of the map (scene walk,
//     65,536 tile quads handed to the renderer in world space; no GL), the
//     map moved before each frame.
//   BM_TileLayerFrameAfterEdit: the same with one tile changed before each
//     frame, so the layer's quads are built again.
//   BM_TileLayerInWindow/<side>: one frame's draw preparation of a layer of
//     32 px cells seen in the 1,024 x 768 window of the test host, the map
//     moved before each frame: 0 = a 40 x 25 layer (about the window), 1 = a
//     256 x 256 layer (only the tiles in the window are handed on).
//     "quads" counts the tile quads handed to the renderer.
//   BM_HugeMap/<kind>: a map at the size limits read from TMX text and its
//     first frame prepared in the window (one run): 0 = two orthogonal
//     4,096 x 4,096 layers of one tile, 1 = one isometric 4,096 x 4,096
//     layer, 2 = one staggered one (zlib + base64 of a uniform layer, about
//     90 KB a layer), the window over its middle; "quads" as above,
//     "peak_MB" the process's peak resident size so far.
//   BM_HugeTileMapAtlas/<side>: a tile-map atlas read from a run-length
//     TGA of side x side cells of one value, and its first frame in the
//     window: 1,024 (the cell limit) is made, 2,048 refused.
//   BM_TileMapAtlasSetTile/<kind>: 1,000 setTile calls on a 256 x 256
//     tile-map atlas of 16 px cells, every cell holding a tile, then one
//     frame's draw preparation: 0 = each call changes a cell's tile, 1 = each
//     call empties a cell or fills an empty one (the atlas gains or loses a
//     quad); "quads" the quads to draw after the last round.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "2d/CCAtlasNode.h"
#include "2d/CCTMXTiledMap.h"
#include "base/CCAutoreleasePool.h"
#include "base/CCDirector.h"
#include "platform/CCImage.h"
#include "renderer/CCRenderer.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

constexpr int kSide = 256;

// A 64 x 64 tileset of 16 tiles, written once to a scratch directory.
const std::string& resourceDir() {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/bench_tilemap_XXXXXX";
    if (!mkdtemp(pattern)) return dir;
    std::vector<unsigned char> pixels(64 * 64 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 13);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 64, 64, 8);
    image->saveToFile(std::string(pattern) + "/tiles.png", false);
    image->release();
    dir = pattern;
  }
  return dir;
}

std::string base64(const std::string& bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string mapText(int encoding, int width = kSide, int height = kSide, int tile = 16) {
  std::vector<uint32_t> gids(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < gids.size(); ++i) gids[i] = 1 + static_cast<uint32_t>((i * 7 + i / width) % 16);
  std::string data;
  if (encoding == 0) {
    std::string raw(reinterpret_cast<const char*>(gids.data()), gids.size() * 4);
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);
    data = "<data encoding=\"base64\" compression=\"zlib\">" + base64(packed) + "</data>";
  } else if (encoding == 1) {
    data = "<data encoding=\"csv\">";
    for (size_t i = 0; i < gids.size(); ++i) data += (i ? "," : "") + std::to_string(gids[i]);
    data += "</data>";
  } else {
    data = "<data>";
    for (uint32_t gid : gids) data += "<tile gid=\"" + std::to_string(gid) + "\"/>";
    data += "</data>";
  }
  // The map's cells are `tile` wide; the tileset's 16 tiles are 16 x 16.
  const std::string w = std::to_string(width), h = std::to_string(height), t = std::to_string(tile);
  return "<map orientation=\"orthogonal\" width=\"" + w + "\" height=\"" + h + "\" tilewidth=\"" + t +
         "\" tileheight=\"" + t + "\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\">"
         "<image source=\"tiles.png\" width=\"64\" height=\"64\"/>"
         "</tileset><layer name=\"ground\" width=\"" + w + "\" height=\"" + h + "\">" + data + "</layer></map>";
}

void BM_LoadTileLayer(benchmark::State& state) {
  const std::string text = mapText(static_cast<int>(state.range(0)));
  const std::string& dir = resourceDir();
  for (auto _ : state) {
    TMXTiledMap* map = TMXTiledMap::createWithXML(text, dir);
    if (!map || map->getLayer("ground")->getTileGIDAt(Vec2(255, 255)) == 0) {
      state.SkipWithError("the map was not read");
      return;
    }
    state.PauseTiming();
    PoolManager::getInstance()->getCurrentPool()->clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void frames(benchmark::State& state, bool edit) {
  TMXTiledMap* map = TMXTiledMap::createWithXML(mapText(0), resourceDir());
  if (!map) {
    state.SkipWithError("the map was not read");
    return;
  }
  map->retain();
  TMXLayer* layer = map->getLayer("ground");
  Renderer renderer;
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++frame;
    map->setPosition(static_cast<float>(-(frame % 512)), 0);
    if (edit) layer->setTileGID(1 + frame % 16, Vec2(static_cast<float>(frame % kSide), 0));
    state.ResumeTiming();
    map->visit(&renderer, Mat4::IDENTITY, 0);
    benchmark::DoNotOptimize(renderer.getPendingQuads());
    state.PauseTiming();
    state.counters["quads"] = static_cast<double>(renderer.getPendingQuads());
    renderer.clear();
    state.ResumeTiming();
  }
  map->release();
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_TileLayerInWindow(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  const bool large = state.range(0) != 0;
  TMXTiledMap* map = TMXTiledMap::createWithXML(mapText(1, large ? 256 : 40, large ? 256 : 25, 32), resourceDir());
  if (!map) {
    state.SkipWithError("the map was not read");
    return;
  }
  map->retain();
  Renderer renderer;
  // The layer's quads are built once, at its first draw: not a frame's cost.
  map->visit(&renderer, Mat4::IDENTITY, 0);
  renderer.clear();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    map->setPosition(static_cast<float>(-(frame % 200)), static_cast<float>(-(frame % 30)));
    map->visit(&renderer, Mat4::IDENTITY, 0);
    benchmark::DoNotOptimize(renderer.getPendingQuads());
    state.counters["quads"] = static_cast<double>(renderer.getPendingQuads());
    renderer.clear();
  }
  map->release();
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A run-length TGA map of side x side cells all of red `value`, written to
// `path`; its size in bytes (0 when it cannot be written).
size_t writeUniformTga(const std::string& path, int side, char value) {
  std::string bytes = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<char>(side & 255), static_cast<char>(side >> 8),
                       static_cast<char>(side & 255), static_cast<char>(side >> 8), 24, 0};
  for (size_t left = static_cast<size_t>(side) * side; left > 0; left -= std::min<size_t>(left, 128)) {
    bytes += static_cast<char>(0x80 | (std::min<size_t>(left, 128) - 1));
    bytes += std::string("\0\0", 2) + value;
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written ? bytes.size() : 0;
}

// A layer of side x side cells all of GID 1, as zlib + base64 <data>.
std::string uniformLayer(const std::string& name, int side) {
  const std::vector<uint32_t> gids(static_cast<size_t>(side) * side, 1u);
  uLongf size = compressBound(gids.size() * 4);
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(gids.data()), gids.size() * 4);
  packed.resize(size);
  const std::string n = std::to_string(side);
  return "<layer name=\"" + name + "\" width=\"" + n + "\" height=\"" + n +
         "\"><data encoding=\"base64\" compression=\"zlib\">" + base64(packed) + "</data></layer>";
}

void BM_HugeMap(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  constexpr int kHuge = 4096;
  const int kind = static_cast<int>(state.range(0));
  const char* orientation = kind == 0 ? "orthogonal" : kind == 1 ? "isometric" : "staggered";
  std::string text = std::string("<map orientation=\"") + orientation + "\" width=\"4096\" height=\"4096\" " +
                     "tilewidth=\"32\" tileheight=\"" + (kind == 0 ? "32" : "16") + "\">" +
                     "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\">" +
                     "<image source=\"tiles.png\" width=\"64\" height=\"64\"/></tileset>" + uniformLayer("a", kHuge);
  if (kind == 0) text += uniformLayer("b", kHuge);
  text += "</map>";
  for (auto _ : state) {
    TMXTiledMap* map = TMXTiledMap::createWithXML(text, resourceDir());
    if (!map) {
      state.SkipWithError("the map was not read");
      return;
    }
    // The window over the middle of the map.
    const Size size = map->getContentSize();
    map->setPosition(512 - size.width / 2, 384 - size.height / 2);
    Renderer renderer;
    map->visit(&renderer, Mat4::IDENTITY, 0);
    state.counters["quads"] = static_cast<double>(renderer.getPendingQuads());
    renderer.clear();
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  state.counters["peak_MB"] = peakMegabytes();
  state.counters["text_KB"] = static_cast<double>(text.size()) / 1024.0;
}

void BM_HugeTileMapAtlas(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  const int side = static_cast<int>(state.range(0));
  const std::string path = resourceDir() + "/huge_map.tga";
  const size_t fileBytes = writeUniformTga(path, side, 1);
  if (fileBytes == 0) {
    state.SkipWithError("the map cannot be written");
    return;
  }
  for (auto _ : state) {
    TileMapAtlas* atlas = TileMapAtlas::create(resourceDir() + "/tiles.png", path, 16, 16);
    Renderer renderer;
    if (atlas) atlas->visit(&renderer, Mat4::IDENTITY, 0);
    state.counters["made"] = atlas ? 1 : 0;
    state.counters["quads"] = static_cast<double>(renderer.getPendingQuads());
    renderer.clear();
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  state.counters["peak_MB"] = peakMegabytes();
  state.counters["file_KB"] = static_cast<double>(fileBytes) / 1024.0;
}

void BM_TileMapAtlasSetTile(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  const std::string path = resourceDir() + "/edit_map.tga";
  if (writeUniformTga(path, kSide, 1) == 0) {
    state.SkipWithError("the map cannot be written");
    return;
  }
  TileMapAtlas* atlas = TileMapAtlas::create(resourceDir() + "/tiles.png", path, 16, 16);
  if (!atlas) {
    state.SkipWithError("the atlas was not made");
    return;
  }
  atlas->retain();
  const bool emptying = state.range(0) != 0;
  Renderer renderer;
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < 1000; ++i) {
      // Cells spread over the map, a different one each call.
      const int cell = (i * 65 + round * 7) % (kSide * kSide);
      const Vec2 at(static_cast<float>(cell % kSide), static_cast<float>(cell / kSide));
      const GLubyte value = emptying ? (atlas->getTileAt(at).r == 0 ? 1 : 0) : static_cast<GLubyte>(1 + (i + round) % 15);
      atlas->setTile(Color3B(value, 0, 0), at);
    }
    atlas->visit(&renderer, Mat4::IDENTITY, 0);
    benchmark::DoNotOptimize(renderer.getPendingQuads());
    renderer.clear();
  }
  state.counters["quads"] = static_cast<double>(atlas->getQuadsToDraw());
  atlas->release();
  PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_TileLayerFrame(benchmark::State& state) { frames(state, false); }
void BM_TileLayerFrameAfterEdit(benchmark::State& state) { frames(state, true); }

}  // namespace

BENCHMARK(BM_LoadTileLayer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileLayerFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileLayerFrameAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileLayerInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HugeMap)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeTileMapAtlas)->Arg(1024)->Arg(2048)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileMapAtlasSetTile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
