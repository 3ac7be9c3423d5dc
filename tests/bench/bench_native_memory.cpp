// What a game keeps when it drops, every frame, objects whose native memory
// is made after their wrapper (text textures, render targets made by the
// constructor form, recorded vertices), without ever asking for a
// collection; and how long the frames around the host's collections take.
// Needs a display (Xvfb's software GL under xvfb-run, whose textures live in
// the process) and is skipped without one. Each loop runs 1,800 frames of
// 1/60 s (the slower ones 4,800), each finished with glFinish (see
// bench_scene_memory.cpp). Run from tests/fixtures/game.
//   BM_FloatingLabels: five cc.LabelTTF.create(text, "Arial", 64) a frame,
//     each removed by its own MoveBy + RemoveSelf after 0.2 s.
//   BM_ConstructedRenderTextures: new cc.RenderTexture(1024, 768) dropped
//     each frame.
//   BM_DrawNodeDots: a new cc.DrawNode() of 2,000 dots dropped each frame.
//   BM_DroppedNodes: a scene of 100 sprites; 2,000 new cc.Node() dropped
//     each frame.
//   BM_DroppedTerrains: a jsb.Terrain over a 257 x 257 height map (chunks of
//     32 x 32 quads, all drawn) made every 10 frames, the one before dropped.
//   BM_ParticleData: a new cc.ParticleData() with init(20000) each frame.
//   BM_ParticleSystems3D: a jsb.PUParticleSystem3D whose 20,000 quota is
//     filled by one forceUpdate, made every 10 frames.
//   BM_MotionStreaks (4,800 frames): three cc.MotionStreak a frame, each
//     moved and removed by its own MoveBy + RemoveSelf after 0.3 s.
//   BM_BitmapFontLabels (4,800 frames): five cc.LabelBMFont a frame (a font
//     of 95 characters), each removed by its own action after 0.2 s.
//   BM_AnimatedSprites (4,800 frames): four sprites a frame running an
//     Animate of a new animation of eight sprite-sheet frames, removed after
//     it (0.5 s).
//   BM_SkeletonAnimations: new sp.SkeletonAnimation(skeleton, atlas) of a
//     100-bone skeleton (tests/fixtures/game/big_rigs.js) dropped each frame.
//   BM_Armatures: every 2 frames, an 80-bone armature file added,
//     ccs.Armature.create of it dropped, and the file removed.
//   BM_ChipmunkSpaces: a new cp.Space with a ground and 300 circle bodies,
//     stepped once, dropped each frame.
//   BM_SmallRigs (4,800 frames): three of the tests' skeleton
//     (spine_files.js) and three armatures of 3 bones dropped each frame.
//   BM_LongGame: levels of 600 frames each (terrains, particle data, a
//     menu of floating labels), then an animation level of 4,800 frames
//     (BM_AnimatedSprites' loop), each in a new scene. Its own counters:
//     anim_rss_600_MB and anim_rss_4800_MB, the resident size at the
//     animation level's frames 600 and 4,800; anim_collections, the
//     collections that ended in it; anim_first_collection_frame, the
//     level's frame at which the first one that started after its frame 60
//     (past the scene change's) ended (0: none).
// Counters: rss_600_MB and rss_<last frame>_MB, the resident size at frame
// 600 and at the last (as /proc/self/statm gives it: free pages malloc keeps count);
// rss_range_MB, its highest less its lowest between them (sampled
// every 30 frames); longest_frame_ms and frames_over_33ms from frame 60 on,
// and the same of the frames in which the collector ran a slice
// (longest_slice_frame_ms, slice_frames_over_33ms); longest_frame_cpu_ms and
// longest_slice_frame_cpu_ms, the same in the main thread's CPU time (which
// leaves out what other processes took on a loaded machine);
// collections, the major collections that ran; longest_slice_ms, the
// longest slice of them, and longest_slice_cpu_ms, the most CPU time the
// main thread spent in one (the rest of a slice it waits for the
// collector's helper threads or for a core); slices, the slices that ran,
// slices_over_4ms those longer than the host's 4 ms budget, and
// slices_over_4ms_cpu those in which the main thread spent more than 4 ms of
// CPU time.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench_support.h"
#include "platform/CCImage.h"
#include "test_host.h"

namespace {

constexpr int kFrames = 1800;
constexpr int kLongFrames = 4800;
constexpr int kWindowStart = 600;

// The loops' files, in the host's scratch directory: a 257 x 257 height
// map, a 3D particle system of a 20,000 quota, a bitmap font of 95
// characters on the fixtures' quad image.
bool writeFixtures() {
  const std::string& dir = testhost::scratchDir();
  constexpr int kSide = 257;
  std::string pixels(static_cast<size_t>(kSide) * kSide * 4, '\xff');
  for (int i = 0; i < kSide * kSide; ++i) pixels[i * 4] = static_cast<char>((i * 7 + i / kSide * 13) % 256);
  cocos2d::Image heights;
  if (!heights.initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()),
                               static_cast<ssize_t>(pixels.size()), kSide, kSide, 8) ||
      !heights.saveToFile(dir + "bench_memory_heights.png", false))
    return false;
  std::FILE* particles = std::fopen((dir + "bench_memory_particles.json").c_str(), "w");
  if (!particles) return false;
  std::fputs(R"({"quota": 20000, "defaultWidth": 1, "defaultHeight": 1,
    "emitters": [{"type": "box", "size": [10, 10, 10], "rate": 2000000, "velocity": 1, "direction": [0, 1, 0]}]})",
             particles);
  std::fclose(particles);
  std::FILE* font = std::fopen((dir + "bench_memory.fnt").c_str(), "w");
  if (!font) return false;
  std::fprintf(font,
               "info face=\"Bench\" size=16\ncommon lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
               "page id=0 file=\"" LORVENHALL_SOURCE_DIR "/tests/fixtures/game/images/quad.png\"\nchars count=95\n");
  for (int c = 32; c < 127; ++c)
    std::fprintf(font, "char id=%d x=%d y=%d width=6 height=8 xoffset=0 yoffset=2 xadvance=7 page=0 chnl=15\n", c,
                 (c % 8) * 8, (c / 8 % 8) * 8);
  std::fclose(font);
  return true;
}

const char* const kSetup = R"JS(
var bench = {
  director: cc.Director.getInstance(),
  n: 0,
  fresh() {
    const scene = new cc.Scene();
    if (this.director.getRunningScene()) this.director.replaceScene(scene);
    else this.director.runWithScene(scene);
    this.scene = scene;
  },
  labels() {
    for (let i = 0; i < 5; i++) {
      const label = cc.LabelTTF.create("+" + (++this.n * 10), "Arial", 64);
      label.setPosition(100 + i * 150, 300);
      this.scene.addChild(label);
      label.runAction(cc.Sequence.create(cc.MoveBy.create(0.2, { x: 0, y: 80 }), cc.RemoveSelf.create()));
    }
  },
  renderTexture() {
    const canvas = new cc.RenderTexture(1024, 768);
    canvas.setPosition(512, 384);
  },
  dots() {
    const node = new cc.DrawNode();
    for (let i = 0; i < 2000; i++) node.drawDot({ x: i % 800, y: (i * 7) % 600 }, 3, { r: 255, g: 200, b: 0, a: 255 });
  },
  sprites() {
    for (let i = 0; i < 100; i++) {
      const sprite = new cc.Sprite("images/quad.png");
      sprite.setPosition((i % 10) * 80 + 40, Math.floor(i / 10) * 60 + 30);
      this.scene.addChild(sprite);
    }
  },
  nodes() {
    for (let i = 0; i < 2000; i++) {
      const node = new cc.Node();
      node.setPosition(i, i);
    }
  },
  terrain() {
    if (this.n++ % 10) return;
    if (this.land) this.land.removeFromParent();
    this.land = jsb.Terrain.create({ heightMap: "bench_memory_heights.png", alphaMap: "", detailMap: [],
                                     chunkSize: { width: 32, height: 32 }, mapHeight: 40, mapScale: 1 });
    this.land.setIsEnableFrustumCull(false);
    this.scene.addChild(this.land);
  },
  particleData() {
    const data = new cc.ParticleData();
    data.init(20000);
  },
  particles3D() {
    if (this.n++ % 10) return;
    const system = jsb.PUParticleSystem3D.create("bench_memory_particles.json");
    system.startParticleSystem();
    system.forceUpdate(1 / 60);
  },
  streaks() {
    for (let i = 0; i < 3; i++) {
      const streak = cc.MotionStreak.create(0.5, 2, 12, { r: 255, g: 255, b: 255 }, "images/quad.png");
      streak.setPosition(100 + i * 200, 100);
      this.scene.addChild(streak);
      streak.runAction(cc.Sequence.create(cc.MoveBy.create(0.3, { x: 120, y: 300 }), cc.RemoveSelf.create()));
    }
  },
  bitmapLabels() {
    for (let i = 0; i < 5; i++) {
      const label = cc.LabelBMFont.create("+" + (++this.n * 10), "bench_memory.fnt");
      label.setPosition(100 + i * 150, 300);
      this.scene.addChild(label);
      label.runAction(cc.Sequence.create(cc.MoveBy.create(0.2, { x: 0, y: 80 }), cc.RemoveSelf.create()));
    }
  },
  sheet() {
    cc.SpriteFrameCache.getInstance().addSpriteFrames("res/lantern.plist");
  },
  animated() {
    const cache = cc.SpriteFrameCache.getInstance();
    for (let i = 0; i < 4; i++) {
      const frames = [];
      for (let f = 0; f < 8; f++) frames.push(cache.getSpriteFrame("lantern" + (f % 4) + ".png"));
      const sprite = new cc.Sprite();
      sprite.initWithSpriteFrame(frames[0]);
      sprite.setPosition(100 + i * 200, 300);
      this.scene.addChild(sprite);
      const walk = cc.Animation.createWithSpriteFrames(frames, 0.5 / 8);
      sprite.runAction(cc.Sequence.create(cc.Animate.create(walk), cc.RemoveSelf.create()));
    }
  },
};
)JS";

// The rigs' loops, added to `bench` once the setup above has run.
const char* const kRigs = R"JS(
require("spine_files.js");
require("big_rigs.js");
Object.assign(bench, {
  skeletons() {
    if (!this.skeletonFiles) this.skeletonFiles = bigRigs.skeleton(100);
    new sp.SkeletonAnimation(this.skeletonFiles[0], this.skeletonFiles[1]);
  },
  armatures() {
    if (this.n++ % 2) return;
    const manager = ccs.ArmatureDataManager.getInstance();
    if (!this.armatureFile) this.armatureFile = bigRigs.armature("bench_armature", 80);
    manager.addArmatureFileInfo(this.armatureFile);
    ccs.Armature.create("bench_armature");
    manager.removeArmatureFileInfo(this.armatureFile);
  },
  spaces() {
    bigRigs.space(300).step(1 / 60);
  },
  smallRigs() {
    if (!this.smallFiles) {
      this.smallFiles = spineFiles.write("bench_small_skeleton");
      ccs.ArmatureDataManager.getInstance().addArmatureFileInfo(bigRigs.armature("bench_small_armature", 3));
    }
    for (let i = 0; i < 3; i++) {
      new sp.SkeletonAnimation(this.smallFiles[0], this.smallFiles[1]);
      ccs.Armature.create("bench_small_armature");
    }
  },
});
)JS";

// The main thread's CPU time in ms: frames timed by it leave out the time
// other processes of a loaded machine took the core.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The resident size as the game sees it (/proc/self/statm, without the
// malloc_trim of testhost::residentBytes, which would give back free pages
// that the next frames fault in again), in MB.
double residentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool call(JSContext* cx, const char* name) {
  JS::RootedObject bench(cx, benchsupport::globalObject(cx, "bench"));
  JS::RootedValue rval(cx);
  if (bench && JS_CallFunctionName(cx, bench, name, JS::HandleValueArray::empty(), &rval)) return true;
  JS_ClearPendingException(cx);
  return false;
}

// Runs `frames` frames, calling `bench.<perFrame>()` before each, in a fresh
// scene prepared by `bench.<prepare>()` (if any) after a collection that
// clears what earlier loops left.
void frameLoop(benchmark::State& state, const char* perFrame, const char* prepare = nullptr, int frames = kFrames) {
  if (!testhost::benchWindow("bench_native_memory")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  static const bool written = testhost::start() && writeFixtures();
  if (!written || !testhost::prepareScript(kSetup, "bench_native_memory.js")) {
    state.SkipWithError("the host did not start");
    return;
  }
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  if (!call(cx, "fresh") || (prepare && !call(cx, prepare))) {
    state.SkipWithError("the script failed");
    return;
  }
  testhost::step(2);
  testhost::evaluate(cx, "garbageCollect();", "bench_native_memory", &rval);
  benchsupport::CollectorSlices slices;
  slices.install(cx);
  double longest = 0, longestCollecting = 0, atStart = 0, atEnd = 0, lowest = 1e30, highest = 0;
  double longestCpu = 0, longestCollectingCpu = 0;
  int over = 0, overCollecting = 0;
  bool failed = false;
  for (auto _ : state) {
    for (int f = 1; f <= frames && !failed; ++f) {
      auto start = std::chrono::steady_clock::now();
      double slicedBefore = slices.totalSliceMs;
      double cpuStart = threadCpuMs();
      failed = !call(cx, perFrame);
      testhost::step(1);
      glFinish();
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      double cpu = threadCpuMs() - cpuStart;
      if (f >= 60) {
        longest = std::max(longest, ms);
        longestCpu = std::max(longestCpu, cpu);
        if (slices.totalSliceMs > slicedBefore) longestCollectingCpu = std::max(longestCollectingCpu, cpu);
        if (ms > 1000.0 / 30) ++over;
        if (slices.totalSliceMs > slicedBefore) {
          longestCollecting = std::max(longestCollecting, ms);
          if (ms > 1000.0 / 30) ++overCollecting;
        }
      }
      if (f >= kWindowStart && f % 30 == 0) {
        double mb = residentMB();
        if (f == kWindowStart) atStart = mb;
        if (f == frames) atEnd = mb;
        lowest = std::min(lowest, mb);
        highest = std::max(highest, mb);
      }
    }
  }
  slices.uninstall(cx);
  if (failed) {
    state.SkipWithError("the script failed");
    return;
  }
  call(cx, "fresh");
  testhost::step(2);
  testhost::evaluate(cx, "garbageCollect();", "bench_native_memory", &rval);
  state.counters["rss_600_MB"] = atStart;
  state.counters["rss_" + std::to_string(frames) + "_MB"] = atEnd;
  state.counters["rss_range_MB"] = highest - lowest;
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames_over_33ms"] = over;
  state.counters["longest_slice_frame_ms"] = longestCollecting;
  state.counters["slice_frames_over_33ms"] = overCollecting;
  state.counters["longest_frame_cpu_ms"] = longestCpu;
  state.counters["longest_slice_frame_cpu_ms"] = longestCollectingCpu;
  state.counters["collections"] = slices.collections;
  state.counters["longest_slice_ms"] = slices.longestSliceMs;
  state.counters["longest_slice_cpu_ms"] = slices.longestSliceCpuMs;
  state.counters["slices"] = slices.slices;
  state.counters["slices_over_4ms"] = slices.slicesOver4Ms;
  state.counters["slices_over_4ms_cpu"] = slices.slicesOver4MsCpu;
}

// The rigs' functions on top of the setup (frameLoop prepares the rest).
bool prepareRigs(benchmark::State& state) {
  if (!testhost::benchWindow("bench_native_memory")) {
    state.SkipWithError("no display: run under xvfb-run");
    return false;
  }
  if (!testhost::prepareScript(kSetup, "bench_native_memory.js") ||
      !testhost::prepareScript(kRigs, "bench_native_memory_rigs.js")) {
    state.SkipWithError("the host did not start");
    return false;
  }
  return true;
}

// Levels one after the other, each in a new scene, the last an animation
// level; counters of the animation level.
void longGame(benchmark::State& state) {
  if (!prepareRigs(state)) return;
  static const bool written = writeFixtures();
  if (!written) {
    state.SkipWithError("the fixtures were not written");
    return;
  }
  struct Level {
    const char* perFrame;
    const char* prepare;
    int frames;
  };
  const Level levels[] = {{"terrain", nullptr, 600}, {"particleData", nullptr, 600}, {"labels", nullptr, 600},
                          {"animated", "sheet", kLongFrames}};
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  testhost::evaluate(cx, "garbageCollect();", "bench_native_memory", &rval);
  benchsupport::CollectorSlices slices;
  slices.install(cx);
  double atStart = 0, atEnd = 0;
  int animCollections = 0, firstFrame = 0;
  bool failed = false;
  for (auto _ : state) {
    for (const Level& level : levels) {
      bool animation = &level == &levels[3];
      if (!call(cx, "fresh") || (level.prepare && !call(cx, level.prepare))) failed = true;
      int collectionsBefore = slices.collections, afterFrame60 = 0;
      for (int f = 1; f <= level.frames && !failed; ++f) {
        int before = slices.collections;
        failed = !call(cx, level.perFrame);
        testhost::step(1);
        glFinish();
        if (!animation) continue;
        if (f == 60) afterFrame60 = slices.collections + (JS::IsIncrementalGCInProgress(cx) ? 1 : 0);
        if (f > 60 && !firstFrame && slices.collections > before && slices.collections > afterFrame60) firstFrame = f;
        if (f == kWindowStart) atStart = residentMB();
        if (f == level.frames) atEnd = residentMB();
      }
      if (animation) animCollections = slices.collections - collectionsBefore;
    }
  }
  slices.uninstall(cx);
  if (failed) {
    state.SkipWithError("the script failed");
    return;
  }
  call(cx, "fresh");
  testhost::step(2);
  testhost::evaluate(cx, "garbageCollect();", "bench_native_memory", &rval);
  state.counters["anim_rss_600_MB"] = atStart;
  state.counters["anim_rss_4800_MB"] = atEnd;
  state.counters["anim_collections"] = animCollections;
  state.counters["anim_first_collection_frame"] = firstFrame;
  state.counters["collections"] = slices.collections;
  state.counters["longest_slice_ms"] = slices.longestSliceMs;
}

void BM_FloatingLabels(benchmark::State& state) { frameLoop(state, "labels"); }
BENCHMARK(BM_FloatingLabels)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ConstructedRenderTextures(benchmark::State& state) { frameLoop(state, "renderTexture"); }
BENCHMARK(BM_ConstructedRenderTextures)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DrawNodeDots(benchmark::State& state) { frameLoop(state, "dots"); }
BENCHMARK(BM_DrawNodeDots)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DroppedNodes(benchmark::State& state) { frameLoop(state, "nodes", "sprites"); }
BENCHMARK(BM_DroppedNodes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DroppedTerrains(benchmark::State& state) { frameLoop(state, "terrain"); }
BENCHMARK(BM_DroppedTerrains)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ParticleData(benchmark::State& state) { frameLoop(state, "particleData"); }
BENCHMARK(BM_ParticleData)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ParticleSystems3D(benchmark::State& state) { frameLoop(state, "particles3D"); }
BENCHMARK(BM_ParticleSystems3D)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MotionStreaks(benchmark::State& state) { frameLoop(state, "streaks", nullptr, kLongFrames); }
BENCHMARK(BM_MotionStreaks)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BitmapFontLabels(benchmark::State& state) { frameLoop(state, "bitmapLabels", nullptr, kLongFrames); }
BENCHMARK(BM_BitmapFontLabels)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AnimatedSprites(benchmark::State& state) { frameLoop(state, "animated", "sheet", kLongFrames); }
BENCHMARK(BM_AnimatedSprites)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SkeletonAnimations(benchmark::State& state) {
  if (prepareRigs(state)) frameLoop(state, "skeletons");
}
BENCHMARK(BM_SkeletonAnimations)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Armatures(benchmark::State& state) {
  if (prepareRigs(state)) frameLoop(state, "armatures");
}
BENCHMARK(BM_Armatures)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ChipmunkSpaces(benchmark::State& state) {
  if (prepareRigs(state)) frameLoop(state, "spaces");
}
BENCHMARK(BM_ChipmunkSpaces)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SmallRigs(benchmark::State& state) {
  if (prepareRigs(state)) frameLoop(state, "smallRigs", nullptr, kLongFrames);
}
BENCHMARK(BM_SmallRigs)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongGame(benchmark::State& state) { longGame(state); }
BENCHMARK(BM_LongGame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Loops of what the libraries under the engine hold, each dropped without a
// forced collection (1,800 frames):
//   BM_PhysicsWorlds: a new jsb.Physics3DWorld() with a ground and 200
//     spheres every 2 frames.
//   BM_NavMeshes: jsb.NavMesh.create over 40 x 40 squares every 10 frames.
//   BM_HttpBodies: XMLHttpRequest bodies of 1, 3, 5 and 8 MB from the
//     loopback peer that the script never reads, 2 in flight, at 16 ms of
//     wall time a frame.
#include "http_peer.h"

namespace {

const char* const kLibrarySetup = R"JS(
Object.assign(bench, {
  inFlight: 0,
  physicsWorlds() {
    if (this.n++ % 2) return;
    const at = (x, y, z) => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];
    const world = new jsb.Physics3DWorld();
    world.addPhysics3DObject(jsb.Physics3DRigidBody.create({
      mass: 0, shape: jsb.Physics3DShape.createBox({ x: 50, y: 0.5, z: 50 }), originalTransform: at(0, -0.5, 0) }));
    const ball = jsb.Physics3DShape.createSphere(0.5);
    for (let i = 0; i < 200; i++) {
      world.addPhysics3DObject(jsb.Physics3DRigidBody.create({
        mass: 1, shape: ball, originalTransform: at((i % 20) * 1.5 - 15, 1 + Math.floor(i / 20) * 1.5, 0) }));
    }
  },
  navMeshes() {
    if (this.n++ % 10) return;
    jsb.NavMesh.create("bench_memory_squares.obj", "");
  },
  httpBodies() {
    testPeer.sleep(16);  // a game's frame time: the bodies arrive as they would
    while (this.inFlight < 2) {
      const xhr = new XMLHttpRequest();
      this.inFlight++;
      xhr.onloadend = () => { this.inFlight--; };
      xhr.open("GET", `${this.httpBase}/size/${[1, 3, 5, 8][this.n++ % 4] * 1000000}`);
      xhr.send();
    }
  },
});
)JS";

// 40 x 40 unit squares side by side, as an OBJ (y up, faces up).
bool writeSquares() {
  std::FILE* obj = std::fopen((testhost::scratchDir() + "bench_memory_squares.obj").c_str(), "w");
  if (!obj) return false;
  constexpr int kSide = 40;
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) {
      std::fprintf(obj, "v %d 0 %d\nv %d 0 %d\nv %d 0 %d\nv %d 0 %d\n", x, z, x, z + 1, x + 1, z + 1, x + 1, z);
      const int b = (z * kSide + x) * 4 + 1;
      std::fprintf(obj, "f %d %d %d\nf %d %d %d\n", b, b + 1, b + 2, b, b + 2, b + 3);
    }
  std::fclose(obj);
  return true;
}

// Adds the library loops to the benchmark's script (once), and the peer's
// address for the HTTP one.
bool addLibraryLoops() {
  static const bool added = [] {
    if (!testhost::benchWindow("bench_native_memory") || !testhost::start() ||
        !testhost::prepareScript(kSetup, "bench_native_memory.js") || !writeSquares())
      return false;
    testhost::HttpPeer peer;
    if (!testhost::startHttpPeer(&peer)) return false;
    JSContext* cx = testhost::cx();
    JS::RootedObject global(cx, testhost::global());
    JSAutoRealm realm(cx, global);
    JS::RootedValue rval(cx);
    return testhost::evaluate(cx, kLibrarySetup, "bench_native_memory_libraries.js", &rval) &&
           testhost::evaluate(cx, "bench.httpBase = 'http://127.0.0.1:" + std::to_string(peer.port) + "';",
                              "bench_native_memory_libraries.js", &rval);
  }();
  return added;
}

void libraryLoop(benchmark::State& state, const char* perFrame) {
  if (!addLibraryLoops()) {
    state.SkipWithError("the library loops could not be set up (a display and the HTTP peer are needed)");
    return;
  }
  frameLoop(state, perFrame);
}

void BM_PhysicsWorlds(benchmark::State& state) { libraryLoop(state, "physicsWorlds"); }
BENCHMARK(BM_PhysicsWorlds)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NavMeshes(benchmark::State& state) { libraryLoop(state, "navMeshes"); }
BENCHMARK(BM_NavMeshes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HttpBodies(benchmark::State& state) { libraryLoop(state, "httpBodies"); }
BENCHMARK(BM_HttpBodies)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
