// Small inputs that used to ask for work or memory out of proportion; each
// case should end within 5 s and 1.5 GB on one core, or be refused (its
// counters: "refused" 1 when the engine gave nothing, "rss_mb" the process's
// resident size after the case). The fixtures are made on first use.
//   BM_NavMeshFineCells: a 5.12 x 5.12 plane of two triangles with cells of
//     0.01 and tiles of 8 cells (4,096 tiles): refused by the cell limit.
//   BM_NavMeshFineCells100: the same over 100 triangles (50 strips).
//   BM_NavMeshWideAgent: agentRadius 30 with cells of 0.01.
//   BM_NavMeshNearLimit: a 100 x 100 plane, cells of 0.05, tiles of 64
//     (1,024 tiles, about 27 million cells): built.
//   BM_AutoPolygonCheckerboard: generatePolygon over an 8192 x 8192 PNG
//     whose every other pixel is opaque.
//   BM_JpegRepeatedScans/N: decoding a 512 x 512 progressive JPEG whose AC
//     scan is repeated N times (1,000 and 10,000; 39 KB a scan): refused
//     past the scan limit; "rss_mb" taken once the file is let go.
//   BM_JpegEmptyRefinements: decoding an 8192 x 8192 grey progressive JPEG
//     (3 KB) of 24 AC refinement scans (the most a picture that large may
//     have), each one run of empty blocks: every scan passes over all 64
//     coefficients of the million blocks; refused at the end (the scans do
//     not follow a first one). /25: one scan more, refused before decoding.
//   BM_AsyncJpegQuit: waitForQuit of a texture cache whose worker has been
//     decoding that JPEG for 200 ms (the time the caller is kept waiting).
//   BM_ObjFace/N: loading an OBJ of one N-corner face (100,000: refused by
//     the face limit; 255: a star, concave, cut ear by ear).
//   BM_LabelHugeGlyphs: the first texture of a 200 x 200 label of 2,000
//     letters at 4,096 points.
//   BM_LabelOutline64: a 4096 x 4096 label's texture with an outline of 64.
//   BM_LabelTenMillion: laying out and rendering 10 million characters in a
//     label of 400 x 300.
//   BM_TextureFourLarge: four 8192 x 8192 PNGs made into textures (needs a
//     display: run under xvfb-run; skipped without).
//   BM_LocalStorageSetItem: 10,000 sys.localStorage.setItem calls from
//     script and the frame that commits them.
#include <png.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "2d/CCAutoPolygon.h"
#include "2d/CCLabel.h"
#include "3d/CCBundle3D.h"
#include "bench_support.h"
#include "jpeg_sample.h"
#include "navmesh/CCNavMesh.h"
#include "platform/CCFileUtils.h"
#include "platform/CCGLView.h"
#include "platform/CCImage.h"
#include "renderer/CCTexture2D.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string dir() { return testhost::scratchDir(); }

void writeText(const std::string& name, const std::string& text) { std::ofstream(dir() + name) << text; }

bool fileExists(const std::string& name) { return std::ifstream(dir() + name).good(); }

void finish(benchmark::State& state, bool refused) {
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["rss_mb"] = static_cast<double>(testhost::residentBytes()) / (1 << 20);
}

// --- navigation meshes ---

// Strips of a size x size plane at y = 0, two triangles each.
std::string planeObj(float size, int strips) {
  std::ostringstream out;
  for (int i = 0; i <= strips; ++i) {
    const float z = size * i / strips;
    out << "v 0 0 " << z << "\nv " << size << " 0 " << z << "\n";
  }
  for (int i = 0; i < strips; ++i) {
    const int a = 2 * i + 1;
    out << "f " << a << " " << a + 2 << " " << a + 3 << "\nf " << a << " " << a + 3 << " " << a + 1 << "\n";
  }
  return out.str();
}

void navMesh(benchmark::State& state, const std::string& obj, const std::string& settings) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  writeText("bench_nav.obj", obj);
  writeText("bench_nav.json", settings);
  bool refused = false;
  for (auto _ : state) {
    NavMesh* mesh = NavMesh::create("bench_nav.obj", "bench_nav.json");
    refused = mesh == nullptr;
    if (mesh) mesh->retain(), mesh->release();
    testhost::step(1);
  }
  finish(state, refused);
}

const char* const kFineSettings = R"({"cellSize": 0.01, "cellHeight": 0.01, "tileSize": 8})";

void BM_NavMeshFineCells(benchmark::State& state) { navMesh(state, planeObj(5.12f, 1), kFineSettings); }
void BM_NavMeshFineCells100(benchmark::State& state) { navMesh(state, planeObj(5.12f, 50), kFineSettings); }
void BM_NavMeshWideAgent(benchmark::State& state) {
  navMesh(state, planeObj(5.12f, 1), R"({"cellSize": 0.01, "cellHeight": 0.01, "agentRadius": 30})");
}
void BM_NavMeshNearLimit(benchmark::State& state) {
  navMesh(state, planeObj(100, 1), R"({"cellSize": 0.05, "cellHeight": 0.05, "tileSize": 64})");
}

// --- AutoPolygon ---

void BM_AutoPolygonCheckerboard(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  const int side = 8192;
  if (!fileExists("bench_checker.png")) {
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 2, 255);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) pixels[(static_cast<size_t>(y) * side + x) * 2 + 1] = (x + y) % 2 ? 255 : 0;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = side;
    image.format = PNG_FORMAT_GA;
    png_image_write_to_file(&image, (dir() + "bench_checker.png").c_str(), 0, pixels.data(), 0, nullptr);
  }
  size_t vertices = 0;
  for (auto _ : state) vertices = AutoPolygon::generatePolygon("bench_checker.png").getVertCount();
  state.counters["vertices"] = static_cast<double>(vertices);
  finish(state, vertices == 0);
}

// --- JPEG scans ---

// A progressive 512 x 512 grey JPEG: a DC scan, then its AC scan `repeats` times.
std::vector<unsigned char> repeatedScanJpeg(int repeats) {
  std::vector<unsigned char> bytes = testhost::encodeJpeg(
      512, 512, 1, true, [](int x, int y, int) { return static_cast<unsigned char>((x * 3 + y * 5) % 256); },
      {{0, 0}, {1, 63}});
  // The last scan: from its SOS marker to the EOI at the end.
  size_t last = 0;
  for (size_t i = 0; i + 1 < bytes.size() - 2; ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) last = i;
  std::vector<unsigned char> scan(bytes.begin() + last, bytes.end() - 2);
  bytes.resize(bytes.size() - 2);
  for (int i = 1; i < repeats; ++i) bytes.insert(bytes.end(), scan.begin(), scan.end());
  bytes.insert(bytes.end(), {0xFF, 0xD9});
  return bytes;
}

void BM_JpegRepeatedScans(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  std::vector<unsigned char> jpeg = repeatedScanJpeg(static_cast<int>(state.range(0)));
  bool refused = false;
  for (auto _ : state) {
    Image image;
    refused = !image.initWithImageData(jpeg.data(), static_cast<ssize_t>(jpeg.size()));
  }
  state.counters["kb"] = static_cast<double>(jpeg.size()) / 1024;
  // The file itself (380 MB of 10,000 scans) is let go first: what stays is
  // what the decoding left.
  std::vector<unsigned char>().swap(jpeg);
  finish(state, refused);
}

// An 8192 x 8192 grey progressive JPEG of `scans` AC refinement scans (bands
// 1..63, from bit 1 to bit 0), each coding the million blocks as 64 runs of
// 16,384 empty ones: little data, a full pass over the blocks per scan.
std::vector<unsigned char> emptyRefinementJpeg(int scans = 24) {
  std::vector<unsigned char> bytes = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
  bytes.insert(bytes.end(), 64, 1);
  bytes.insert(bytes.end(), {0xFF, 0xC2, 0, 11, 8, 0x20, 0, 0x20, 0, 1, 1, 0x11, 0});
  // AC table 0: one code, "0", for a run of 2^14 (+ 14 bits) empty blocks.
  bytes.insert(bytes.end(), {0xFF, 0xC4, 0, 20, 0x10, 1});
  bytes.insert(bytes.end(), 15, 0);
  bytes.push_back(0xE0);
  for (int scan = 0; scan < scans; ++scan) {
    bytes.insert(bytes.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 1, 63, 0x10});
    bytes.insert(bytes.end(), 64 * 15 / 8, 0);
  }
  bytes.insert(bytes.end(), {0xFF, 0xD9});
  return bytes;
}

void BM_JpegEmptyRefinements(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  const std::vector<unsigned char> jpeg = emptyRefinementJpeg(static_cast<int>(state.range(0)));
  bool refused = false;
  for (auto _ : state) {
    Image image;
    refused = !image.initWithImageData(jpeg.data(), static_cast<ssize_t>(jpeg.size()));
  }
  state.counters["kb"] = static_cast<double>(jpeg.size()) / 1024;
  finish(state, refused);
}

void BM_AsyncJpegQuit(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  const std::vector<unsigned char> jpeg = emptyRefinementJpeg();
  writeText("bench_refinements.jpg", std::string(jpeg.begin(), jpeg.end()));
  for (auto _ : state) {
    state.PauseTiming();
    auto* cache = new TextureCache();
    bool delivered = false;
    cache->addImageAsync(dir() + "bench_refinements.jpg", [&](Texture2D*) { delivered = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    state.ResumeTiming();
    cache->waitForQuit();
    state.PauseTiming();
    benchsupport::stepUntil([&] { return delivered; });
    cache->release();
    state.ResumeTiming();
  }
}

// --- OBJ faces ---

void BM_ObjFace(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  const int corners = static_cast<int>(state.range(0));
  const std::string name = "bench_face_" + std::to_string(corners) + ".obj";
  std::ostringstream obj;
  // A star (every other corner pulled in) below the limit, a circle above.
  const bool star = corners <= 255;
  for (int i = 0; i < corners; ++i) {
    const double a = 2 * M_PI * i / corners, r = star && i % 2 ? 40 : 100;
    obj << "v " << r * std::cos(a) << " " << r * std::sin(a) << " 0\n";
  }
  obj << "f";
  for (int i = 1; i <= corners; ++i) obj << " " << i;
  obj << "\n";
  writeText(name, obj.str());
  bool refused = false;
  for (auto _ : state) {
    Bundle3D* bundle = Bundle3D::createBundle();
    refused = !bundle->load(name);
    Bundle3D::destroyBundle(bundle);
  }
  finish(state, refused);
}

// --- labels ---

Label* ttfLabel(const std::string& text, float size, int outline, float width, float height) {
  TTFConfig config(kFont, size);
  config.outlineSize = outline;
  Label* label = Label::createWithTTF(config, text);
  if (label && width > 0) label->setDimensions(width, height);
  return label;
}

void renderLabel(benchmark::State& state, const std::string& text, float size, int outline, float width,
                 float height) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  bool refused = false;
  for (auto _ : state) {
    Label* label = ttfLabel(text, size, outline, width, height);
    refused = !label || !label->getDrawTexture();
    testhost::step(1);  // drains the autorelease pool
  }
  finish(state, refused);
}

void BM_LabelHugeGlyphs(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += static_cast<char>('A' + i % 26);
  renderLabel(state, text, 4096, 0, 200, 200);
}

void BM_LabelOutline64(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += i % 20 == 19 ? ' ' : static_cast<char>('a' + i % 26);
  renderLabel(state, text, 180, 64, 4096, 4096);
}

void BM_LabelTenMillion(benchmark::State& state) {
  std::string text(10000000, 'x');
  for (size_t i = 7; i < text.size(); i += 8) text[i] = ' ';
  renderLabel(state, text, 24, 0, 400, 300);
}

// --- textures ---

void BM_TextureFourLarge(benchmark::State& state) {
  if (!testhost::start()) return state.SkipWithError("the host did not start");
  if (!testhost::benchWindow("bench_inputs")) return state.SkipWithError("no display (run under xvfb-run)");
  const int side = 8192;
  for (int k = 0; k < 4; ++k) {
    const std::string name = "bench_large_" + std::to_string(k) + ".png";
    if (fileExists(name)) continue;
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i / 4096 + k) % 7 * 36);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = side;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, (dir() + name).c_str(), 0, pixels.data(), 0, nullptr);
  }
  bool refused = false;
  for (auto _ : state) {
    std::vector<Texture2D*> textures;
    for (int k = 0; k < 4; ++k) {
      Image image;
      auto* texture = new Texture2D();
      if (!image.initWithImageFile("bench_large_" + std::to_string(k) + ".png") || !texture->initWithImage(&image))
        refused = true;
      textures.push_back(texture);
    }
    state.PauseTiming();
    state.counters["rss_mb_with_four"] = static_cast<double>(testhost::residentBytes()) / (1 << 20);
    for (Texture2D* texture : textures) texture->release();
    state.ResumeTiming();
  }
  finish(state, refused);
}

// --- local storage ---

const char* kStorageSetup = R"(
var benchStore = {
  setMany: function (n) {
    var store = sys.localStorage;
    for (var i = 0; i < n; i++) store.setItem("bench key " + (i % 1000), "value " + i);
  },
};
)";

void BM_LocalStorageSetItem(benchmark::State& state) {
  if (!testhost::prepareScript(kStorageSetup, "bench_inputs_storage")) return state.SkipWithError("no host");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  for (auto _ : state) {
    JS::RootedValue result(cx);
    if (!testhost::evaluate(cx, "benchStore.setMany(10000)", "bench_inputs_storage", &result))
      return state.SkipWithError("setItem failed");
    testhost::step(1);  // commits
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

}  // namespace

BENCHMARK(BM_NavMeshFineCells)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NavMeshFineCells100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NavMeshWideAgent)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NavMeshNearLimit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AutoPolygonCheckerboard)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JpegRepeatedScans)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JpegEmptyRefinements)->Arg(24)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AsyncJpegQuit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ObjFace)->Arg(100000)->Arg(255)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LabelHugeGlyphs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LabelOutline64)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LabelTenMillion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TextureFourLarge)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorageSetItem)->Unit(benchmark::kMillisecond);
