// Cost of terrains, navigation agents and 3D particles.
//   BM_NavStepCallbacks / BM_NavStepPlain: one navigation step (tile cache,
//     crowd, node sync) of 64 agents crossing a 40 x 40 mesh, each moved from
//     script with a script callback, against the same crowd moved without
//     callbacks (items/s is agents/s).
//   BM_TerrainGetHeight / BM_TerrainGetMaxHeight: terrain.getHeight(x, z)
//     against the generated getter getMaxHeight, per call from script.
//   BM_ForceUpdateScript / BM_ForceUpdateNative: forceUpdate(1/60) of a
//     system holding 10,000 particles, from script against the C++ call.
//   BM_TerrainAtLimits/<side>/<chunk>: a terrain made over a side x side
//     height map (one value) in chunks of chunk x chunk quads (one run):
//     2,048 / 1 (4 million chunks) and 8,192 / 1 (67 million points) are
//     refused, 2,048 / 32 is made; "made" says which, "peak_MB" the peak
//     resident size so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "2d/CCScene.h"
#include "base/CCAutoreleasePool.h"
#include "3d/CCParticleSystem3D.h"
#include "3d/CCTerrain.h"
#include "bench_support.h"
#include "jsb_proxy.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

constexpr int kCalls = 1000;
// Must match the 64 written into the crowd script, since the item count is computed from this
// constant.
constexpr int kAgents = 64;
// 600 steps are 10 s of walking. With the 30 untimed steps an agent covers at most 10.5 * 0.5 =
// 5.25 units of a path at least 36 long, so none arrives while being timed.
constexpr int kSteps = 600;

// File names are appended to this path directly, so it has to end with a separator.
std::string workDir() { return FileUtils::getInstance()->getWritablePath(); }

// Writes a flat 40 x 40 plane of two triangles, a 64 x 64 height picture and a particle
// description. The streams close when the function returns, so the files are complete before the
// script in prepare() loads them.
void writeFixtures() {
  const std::string dir = workDir();
  std::ofstream obj(dir + "bench_plane.obj");
  obj << "v -20 0 -20\nv -20 0 20\nv 20 0 20\nv 20 0 -20\nf 1 2 3\nf 1 3 4\n";
  std::string pixels(64 * 64 * 4, '\0');
  for (int i = 0; i < 64 * 64; ++i) {
    // Only red varies: pixel 40 gets 280 % 256 = 24. Green and blue stay 0, and alpha is set to
    // opaque.
    pixels[i * 4] = static_cast<char>((i * 7) % 256);
    pixels[i * 4 + 3] = '\xff';
  }
  Image image;
  image.initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()), static_cast<ssize_t>(pixels.size()),
                        64, 64, 8);
  image.saveToFile(dir + "bench_heights.png", false);
  std::ofstream particles(dir + "bench_particles.json");
  // In the 0.1 s warm-up of prepare() the rate asks for 600,000 * 0.1 = 60,000 particles, far
  // above the quota, so the system fills to its 10,000.
  particles << R"({"quota": 10000, "defaultWidth": 1, "defaultHeight": 1,
    "emitters": [{"type": "box", "size": [10, 10, 10], "rate": 600000, "velocity": 1, "direction": [0, 1, 0], "angle": 20}],
    "affectors": [{"type": "force", "force": [0, -1, 0]}, {"type": "scale", "rate": 0.01}]})";
}

// crowd() only builds the scene and stores each agent with its target; moveAll() sends them off
// later, once the scene has been entered. Targets mirror the start: agent 0 goes from (-18, -16)
// to (18, 16) in x and z. The height loop varies x from -25 to 24 at z = 3.
const char* kSetup = R"(
var bench = {
  // 64 agents in two rows crossing to the other side, slowly enough to walk
  // through every timed step.
  crowd: function (dir, withCallbacks) {
    var scene = new cc.Scene();
    scene.setNavMesh(jsb.NavMesh.create(dir + "bench_plane.obj", ""));
    var agents = [];
    for (var i = 0; i < 64; i++) {
      var node = new cc.Node();
      var side = i % 2 ? 1 : -1;
      node.setPosition3D({x: side * 18, y: 0, z: -16 + Math.floor(i / 2)});
      var agent = jsb.NavMeshAgent.create({radius: 0.4, height: 2, maxSpeed: 0.5, maxAcceleration: 8});
      node.addComponent(agent);
      scene.addChild(node);
      agents.push([agent, {x: -side * 18, y: 0, z: 16 - Math.floor(i / 2)}]);
    }
    bench.calls = 0;
    bench.agents = agents;
    bench.withCallbacks = withCallbacks;
    return scene;
  },
  moveAll: function () {
    bench.agents.forEach(function (a) {
      if (bench.withCallbacks) a[0].move(a[1], function (agent, t) { bench.calls++; });
      else a[0].move(a[1]);
    });
  },
  height: function (n) { var t = bench.terrain; for (var i = 0; i < n; i++) t.getHeight(i % 50 - 25, 3); },
  maxHeight: function (n) { var t = bench.terrain; for (var i = 0; i < n; i++) t.getMaxHeight(); },
  update: function (n) { for (var i = 0; i < n; i++) bench.system.forceUpdate(1 / 60); },
};
)";

// The set-up runs once per process and its result is kept, including a failure, which is not
// retried. The terrain and particle system it makes are shared by the benchmarks that call it.
bool prepare() {
  static bool ready = [] {
    if (!testhost::prepareScript(kSetup, "bench_terrain")) {
      std::fprintf(stderr, "bench_terrain: the setup script failed\n");
      return false;
    }
    writeFixtures();  // into the writable path of the started host
    const std::string dir = workDir();
    // The value of the last expression is the result: true only if both objects exist and exactly
    // 10,000 particles are alive. This guarantees the particle load before anything is timed.
    const std::string text =
        "bench.terrain = jsb.Terrain.create({heightMap: \"" + dir + "bench_heights.png\", alphaMap: \"\", " +
        "chunkSize: {width: 16, height: 16}, mapHeight: 10, mapScale: 1, detailMap: []});" +
        "bench.system = jsb.PUParticleSystem3D.create(\"" + dir + "bench_particles.json\");" +
        "bench.system.startParticleSystem(); bench.system.forceUpdate(0.1);" +
        "bench.terrain !== null && bench.system !== null && bench.system.getAliveParticleCount() === 10000;";
    JSContext* cx = testhost::cx();
    JS::RootedObject global(cx, testhost::global());
    JSAutoRealm realm(cx, global);
    JS::RootedValue rval(cx);
    if (!testhost::evaluate(cx, text.c_str(), "bench_terrain_objects", &rval) || !rval.isTrue()) {
      JS::RootedValue why(cx);
      // Asks the script which condition failed. A result such as [true,0] means the terrain was
      // made but no particle is alive; "?" is printed if no string comes back.
      testhost::evaluate(cx, "JSON.stringify([bench.terrain !== null, bench.system && bench.system.getAliveParticleCount()])",
                         "bench_terrain_why", &why);
      JS::RootedString str(cx, why.isString() ? why.toString() : nullptr);
      JS::UniqueChars chars(str ? JS_EncodeStringToUTF8(cx, str) : nullptr);
      std::fprintf(stderr, "bench_terrain: the terrain or the particle system was not made: %s\n", chars ? chars.get() : "?");
      return false;
    }
    return true;
  }();
  return ready;
}

// Builds a new crowd for each run, so every measurement starts from the same positions. The two
// variants differ only in whether move() is given a callback.
void navStep(benchmark::State& state, bool withCallbacks) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  const std::string text = "bench.crowd(\"" + workDir() + "\", " + (withCallbacks ? "true" : "false") + ")";
  if (!testhost::evaluate(cx, text.c_str(), "bench_crowd", &rval) || !rval.isObject())
    return state.SkipWithError("the crowd was not built");
  auto* scene = jsb_native_of<Scene>(&rval.toObject());
  // rval is overwritten by the evaluations below and then no longer roots the scene's script
  // object, so the native scene needs a reference of its own.
  scene->retain();
  // The scene is entered before the agents get their targets and before the first step.
  scene->onEnter();
  if (!testhost::evaluate(cx, "bench.moveAll(); true", "bench_move", &rval)) return state.SkipWithError("no move");
  for (int i = 0; i < 30; ++i) scene->stepPhysicsAndNavigation(1.0f / 60);  // paths planned, agents walking
  for (auto _ : state) scene->stepPhysicsAndNavigation(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * kAgents);
  if (withCallbacks) {
    testhost::evaluate(cx, "bench.calls", "bench_calls", &rval);
    // The script counter starts at zero when the crowd is built, so it also includes calls made
    // during the 30 untimed steps. -1 marks a count that could not be read.
    state.counters["callbacks"] = rval.isNumber() ? rval.toNumber() : -1;
  }
  // Balances the onEnter() above before the reference is given up.
  scene->onExit();
  scene->release();
}

void BM_NavStepCallbacks(benchmark::State& state) { navStep(state, true); }
void BM_NavStepPlain(benchmark::State& state) { navStep(state, false); }

void BM_TerrainGetHeight(benchmark::State& state) { benchsupport::callEach(state, prepare(), "height", kCalls); }
void BM_TerrainGetMaxHeight(benchmark::State& state) { benchsupport::callEach(state, prepare(), "maxHeight", kCalls); }

// One update per iteration, to match the single forceUpdate() in each iteration of the native
// benchmark.
void BM_ForceUpdateScript(benchmark::State& state) { benchsupport::callEach(state, prepare(), "update", 1); }

// Steps the same system as the script benchmark, so its particles carry over from whatever ran
// before. The native pointer is looked up once, outside the timing, and the bench global keeps the
// script object reachable.
void BM_ForceUpdateNative(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  if (!testhost::evaluate(cx, "bench.system", "bench_system", &rval) || !rval.isObject())
    return state.SkipWithError("no system");
  auto* system = jsb_native_of<PUParticleSystem3D>(&rval.toObject());
  for (auto _ : state) system->forceUpdate(1.0f / 60);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Needs only the started host, not the objects of prepare(). A refused terrain is an expected
// outcome, reported through the "made" counter and not as an error.
void BM_TerrainAtLimits(benchmark::State& state) {
  if (!testhost::start()) {
    state.SkipWithError("the host did not start");
    return;
  }
  const int side = static_cast<int>(state.range(0)), chunk = static_cast<int>(state.range(1));
  const std::string path = workDir() + "bench_limit_" + std::to_string(side) + ".png";
  // The picture depends only on the side, so both cases with side 2,048 share one file, and later
  // runs reuse it.
  if (!FileUtils::getInstance()->isFileExist(path)) {
    std::string pixels(static_cast<size_t>(side) * side * 3, '\x40');
    Image image;
    image.initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()), static_cast<ssize_t>(pixels.size()),
                          side, side, 8);
    image.saveToFile(path, true);
  }
  for (auto _ : state) {
    Terrain::TerrainData data;
    data._heightMapSrc = path;
    // The chunk size sets the number of chunks: side 2,048 gives 2,048 * 2,048 = 4,194,304 chunks
    // at size 1, but only 64 * 64 = 4,096 at size 32.
    data._chunkSize = Size(static_cast<float>(chunk), static_cast<float>(chunk));
    data._mapHeight = 10;
    data._mapScale = 1;
    Terrain* terrain = Terrain::create(data, Terrain::CrackFixedType::SKIRT);
    state.counters["made"] = terrain ? 1 : 0;
    // Empties the autorelease pool inside the timed loop, so the time includes letting go of the
    // terrain. The pointer must not be used after this.
    PoolManager::getInstance()->getCurrentPool()->clear();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports this value in kilobytes. It is a high-water mark for the whole process and never
  // falls, so a case also shows the peak of anything heavier that ran before it.
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The fixed count keeps both variants on the same stretch of the walk; a freely chosen, larger one
// could run on after the agents have arrived.
BENCHMARK(BM_NavStepCallbacks)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavStepPlain)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainGetHeight);
BENCHMARK(BM_TerrainGetMaxHeight);
BENCHMARK(BM_ForceUpdateScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForceUpdateNative)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainAtLimits)->Args({2048, 1})->Args({8192, 1})->Args({2048, 32})->Iterations(1)->Unit(benchmark::kMillisecond);
