// Cost of 3D sprites.
//   BM_LoadObjScript / BM_LoadObjNative: a 50,000-triangle textured OBJ
//     (written once, with its MTL and a 64 x 64 texture) loaded with the
//     cache cleared before every load: jsb.Sprite3D.create from script
//     against Sprite3D::create in C++, each followed by a drain of the
//     autorelease pool (the sprite itself is freed outside the timing).
//   BM_SkinnedFrameScript / BM_SkinnedFrameNative: one frame (actions
//     stepped, bones posed, scene walked) of 200 skinned sprites with 32
//     bones each running Animate3D; the scene is built and the actions
//     started from script or in C++ (no GL: the walk and the posing only).
//   BM_GetAABB / BM_GetMeshCount: the hand-written getAABB against the
//     generated getter getMeshCount, per call (items/s is calls/s).
//   BM_LitFrame/<lights>/<skinned>: one drawn frame (in a window: run under
//     xvfb-run) of 200 sprites in the running scene, static (a 1,152-triangle
//     ball with normals) or skinned (the strip above, animated), lit by
//     nothing (0), ambient and directional (1), ambient and two point lights
//     (2), ambient and two spot lights (3), or all of these (4).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "2d/CCLight.h"
#include "3d/CC3D.h"
#include "2d/CCScene.h"
#include "base/CCAutoreleasePool.h"
#include "base/CCDirector.h"
#include "base/CCScheduler.h"
#include "bench_support.h"
#include "jsb_proxy.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "renderer/CCRenderer.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

constexpr int kCalls = 1000;
// The script's `skinned` function in kSetup has its own literal 200. Change both together, or the
// script case reports items for sprites it did not build.
constexpr int kSkinned = 200;
constexpr int kBones = 32;

// File names are appended straight to this path, so it has to end with a separator.
std::string workDir() { return FileUtils::getInstance()->getWritablePath(); }

// 50,000 triangles: a grid of 125 x 200 quads, positions, normals and
// texture coordinates, one material with a texture.
std::string writeBigObj() {
  const std::string dir = workDir();
  const std::string path = dir + "bench_big.obj";
  std::ofstream mtl(dir + "bench_big.mtl");
  mtl << "newmtl grid\nKd 1 1 1\nmap_Kd bench_big.png\n";
  // Every channel, alpha included, is 128: 64 * 64 * 4 = 16,384 bytes, which matches the size and
  // the 8 bits per channel given below.
  std::string pixels(64 * 64 * 4, '\x80');
  Image image;
  image.initWithRawData(reinterpret_cast<const unsigned char*>(pixels.data()), static_cast<ssize_t>(pixels.size()),
                        64, 64, 8);
  // The `false` keeps the alpha channel instead of reducing the image to RGB.
  image.saveToFile(dir + "bench_big.png", false);
  std::ofstream obj(path);
  obj << "mtllib bench_big.mtl\no grid\n";
  // 125 * 200 quads of two triangles give the 50,000 triangles, over 126 * 201 = 25,326 vertices.
  const int w = 125, h = 200;
  for (int y = 0; y <= h; ++y)
    for (int x = 0; x <= w; ++x) obj << "v " << x << " " << y << " " << ((x * y) % 7) * 0.1 << "\n";
  // Written in the same order as the positions, so one index serves for both in the faces below.
  for (int y = 0; y <= h; ++y)
    for (int x = 0; x <= w; ++x) obj << "vt " << x / double(w) << " " << y / double(h) << "\n";
  obj << "vn 0 0 1\nusemtl grid\n";
  // OBJ indices start at 1 and a row holds w + 1 = 126 vertices: at(0, 0) is 1 and at(0, 1) is
  // 127.
  auto at = [&](int x, int y) { return y * (w + 1) + x + 1; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Both triangles share the diagonal a-c. The first quad has a = 1, b = 2, c = 128, d = 127
      // and gives 1 2 128 and 1 128 127. The trailing /1 is the single normal.
      int a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
      obj << "f " << a << "/" << a << "/1 " << b << "/" << b << "/1 " << c << "/" << c << "/1\n";
      obj << "f " << a << "/" << a << "/1 " << c << "/" << c << "/1 " << d << "/" << d << "/1\n";
    }
  return path;
}

// A skinned strip of kBones segments, one joint each (a chain), and an
// animation turning every joint over a second.
std::string writeSkinnedGltf() {
  const std::string path = workDir() + "bench_skinned.gltf";
  // All float data goes into one buffer view and all 16-bit data into another. The order of the
  // pushes here is the layout that the accessor offsets further down assume, so a change to one
  // needs the same change to the other.
  std::vector<float> floats;
  std::vector<unsigned short> shorts;
  // Two vertices on each of the 33 levels, 66 in all: the left one of level i is number 2i, the
  // right one 2i + 1.
  const int verts = (kBones + 1) * 2;
  auto pushVec = [&](std::initializer_list<float> v) { floats.insert(floats.end(), v); };
  for (int i = 0; i <= kBones; ++i) pushVec({-0.5f, float(i), 0, 0.5f, float(i), 0});            // positions
  for (int i = 0; i < verts; ++i) pushVec({0, 0, 1});                                           // normals
  for (int i = 0; i < verts; ++i) pushVec({1, 0, 0, 0});                                        // weights
  // Column-major, so the translation stands in the last four numbers. Joint j rests at height j,
  // because each joint but the first sits 1 above its parent; its inverse bind therefore moves
  // down by j.
  for (int j = 0; j < kBones; ++j) pushVec({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -float(j), 0, 1});  // inverse binds
  pushVec({0, 1});                                                                               // times
  for (int k = 0; k < 2; ++k) pushVec({0, 0, k * 0.2f, 1});                                      // rotations
  // A level follows the joint of the same number. Level 32 has none, as joints end at 31, so the
  // top level is clamped to the last joint. The three other indices go with zero weights.
  for (int i = 0; i <= kBones; ++i)
    for (int s = 0; s < 2; ++s) shorts.insert(shorts.end(), {(unsigned short)std::min(i, kBones - 1), 0, 0, 0});
  for (int i = 0; i < kBones; ++i) {
    // Segment 0 gives the triangles 0 1 3 and 0 3 2. The highest index is 65, well within 16 bits.
    unsigned short a = i * 2, b = a + 1, c = a + 3, d = a + 2;
    shorts.insert(shorts.end(), {a, b, c, a, c, d});
  }
  // The floats come first, so they start at offset 0 and stay aligned to 4 bytes. The copies keep
  // the host's byte order; glTF buffers are little-endian, so this relies on a little-endian host.
  std::string bytes(floats.size() * 4 + shorts.size() * 2, '\0');
  memcpy(&bytes[0], floats.data(), floats.size() * 4);
  memcpy(&bytes[floats.size() * 4], shorts.data(), shorts.size() * 2);
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Base64: three bytes make 24 bits, cut into four groups of 6. Bytes past the end count as 0
    // and their characters become '=', so one leftover byte gives two characters and "==". The
    // 5,640 bytes written here divide by 3 and need no padding.
    unsigned n = (unsigned char)bytes[i] << 16 | (i + 1 < bytes.size() ? (unsigned char)bytes[i + 1] << 8 : 0) |
                 (i + 2 < bytes.size() ? (unsigned char)bytes[i + 2] : 0);
    b64 += abc[(n >> 18) & 63];
    b64 += abc[(n >> 12) & 63];
    b64 += i + 1 < bytes.size() ? abc[(n >> 6) & 63] : '=';
    b64 += i + 2 < bytes.size() ? abc[n & 63] : '=';
  }
  const size_t fb = floats.size() * 4;
  size_t off = 0;
  std::string acc;
  // Appends one accessor. Its index is simply the order of the calls, 0 to 7, and the JSON below
  // refers to accessors by these numbers, so a new one belongs at the end.
  auto accessor = [&](int view, size_t offset, int comp, int count, const char* type) {
    if (!acc.empty()) acc += ",";
    acc += "{\"bufferView\":" + std::to_string(view) + ",\"byteOffset\":" + std::to_string(offset) +
           ",\"componentType\":" + std::to_string(comp) + ",\"count\":" + std::to_string(count) + ",\"type\":\"" +
           type + "\"}";
  };
  // In glTF, 5126 is a 32-bit float and 5123 an unsigned 16-bit integer. The float offsets run 0,
  // 792, 1584, 2640, 4688, 4696; the last accessor takes 32 bytes and ends at 4,728, which is
  // exactly `fb`.
  accessor(0, off, 5126, verts, "VEC3"); off += verts * 12;
  accessor(0, off, 5126, verts, "VEC3"); off += verts * 12;
  accessor(0, off, 5126, verts, "VEC4"); off += verts * 16;
  accessor(0, off, 5126, kBones, "MAT4"); off += kBones * 64;
  accessor(0, off, 5126, 2, "SCALAR"); off += 8;
  accessor(0, off, 5126, 2, "VEC4");
  accessor(1, 0, 5123, verts, "VEC4");
  // The triangle indices follow the joint indices, which take 66 * 4 * 2 = 528 bytes.
  accessor(1, verts * 8, 5123, kBones * 6, "SCALAR");
  std::string nodes, joints, channels, samplers;
  // Bones become nodes 0 to 31, so a bone's number is its node index in the children, joints and
  // channel targets alike. The strip's own node comes after them for that reason.
  for (int j = 0; j < kBones; ++j) {
    if (j) nodes += ",", joints += ",", channels += ",";
    nodes += "{\"name\":\"b" + std::to_string(j) + "\",\"translation\":[0," + (j ? "1" : "0") + ",0]" +
             (j + 1 < kBones ? ",\"children\":[" + std::to_string(j + 1) + "]" : "") + "}";
    joints += std::to_string(j);
    // Every channel uses the same sampler, so each joint makes the same turn, and as each is the
    // child of the one before, the turns add up along the chain and the strip curls.
    channels += "{\"sampler\":0,\"target\":{\"node\":" + std::to_string(j) + ",\"path\":\"rotation\"}}";
  }
  std::ofstream out(path);
  out << "{\"asset\":{\"version\":\"2.0\"},\"nodes\":[" << nodes << ",{\"name\":\"strip\",\"mesh\":0,\"skin\":0}]"
      << ",\"meshes\":[{\"name\":\"strip\",\"primitives\":[{\"attributes\":{\"POSITION\":0,\"NORMAL\":1,"
      << "\"WEIGHTS_0\":2,\"JOINTS_0\":6},\"indices\":7}]}],\"skins\":[{\"joints\":[" << joints
      << "],\"inverseBindMatrices\":3}],\"animations\":[{\"name\":\"bend\",\"samplers\":[{\"input\":4,\"output\":5}],"
      << "\"channels\":[" << channels << "]}],\"buffers\":[{\"byteLength\":" << bytes.size()
      << ",\"uri\":\"data:application/octet-stream;base64," << b64 << "\"}],\"bufferViews\":[{\"buffer\":0,"
      << "\"byteOffset\":0,\"byteLength\":" << fb << "},{\"buffer\":0,\"byteOffset\":" << fb
      << ",\"byteLength\":" << shorts.size() * 2 << "}],\"accessors\":[" << acc << "]}";
  return path;
}

// A ball of 24 x 24 quads with a normal per vertex.
std::string writeBall() {
  const std::string path = workDir() + "bench_ball.obj";
  std::ofstream obj(path);
  const int n = 24;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      // The radius is 1, so a vertex's position is also its normal. Columns 0 and 24 fall on the
      // same points, and each pole row is one point repeated, so 48 of the 1,152 triangles
      // collapse to no area there.
      const double theta = 3.14159265358979 * i / n, phi = 2 * 3.14159265358979 * j / n;
      const double x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
      obj << "v " << x << " " << y << " " << z << "\nvn " << x << " " << y << " " << z << "\n";
    }
  // A row holds 25 vertices and indices start at 1: at(1, 0) is 26.
  auto at = [&](int i, int j) { return i * (n + 1) + j + 1; };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      obj << "f " << a << "//" << a << " " << b << "//" << b << " " << c << "//" << c << "\n";
      obj << "f " << a << "//" << a << " " << c << "//" << c << " " << d << "//" << d << "\n";
    }
  return path;
}

const std::string& bigObj() {
  // The static writes the file on the first call only; later calls return the same path. The other
  // two path functions work the same way.
  static const std::string path = writeBigObj();
  return path;
}
const std::string& skinnedGltf() {
  static const std::string path = writeSkinnedGltf();
  return path;
}

// `load` empties the cache before each create, since a cached model would skip the parsing being
// measured. `skinned` lays its sprites out as the native case does, with Math.floor standing in
// for integer division. `bench.obj` and `bench.sprite` are not set here but by prepare(), and
// `load`, `aabb` and `count` need them.
const char* kSetup = R"(
var bench = {
  load: function (n) {
    for (var i = 0; i < n; i++) {
      jsb.Sprite3DCache.getInstance().removeAllSprite3DData();
      if (!jsb.Sprite3D.create(bench.obj)) throw new Error("no sprite");
    }
  },
  skinned: function (path) {
    var scene = new cc.Scene();
    var anim = jsb.Animation3D.create(path);
    for (var i = 0; i < 200; i++) {
      var s = jsb.Sprite3D.create(path);
      s.setPosition3D({x: i % 20, y: Math.floor(i / 20), z: -50});
      scene.addChild(s);
      var a = jsb.Animate3D.create(anim);
      s.runAction(cc.RepeatForever.create(a));
    }
    return scene;
  },
  aabb: function (n) { for (var i = 0; i < n; i++) bench.sprite.getAABB(); },
  count: function (n) { for (var i = 0; i < n; i++) bench.sprite.getMeshCount(); },
};
)";

bool prepare() {
  // Runs once per process, and a failure is remembered too: every later case is then skipped
  // without another try.
  static bool ready = [] {
    if (!testhost::prepareScript(kSetup, "bench_sprite3d")) return false;
    // This has to follow kSetup, which defines `bench`. The paths go into double-quoted literals
    // unescaped, so they must hold no quote or backslash. The final comparison makes the script's
    // value false when no sprite was made.
    std::string text = "bench.obj = " + std::string("\"") + bigObj() + "\"; bench.sprite = jsb.Sprite3D.create(\"" +
                       skinnedGltf() + "\"); bench.sprite !== null;";
    JSContext* cx = testhost::cx();
    JS::RootedObject global(cx, testhost::global());
    JSAutoRealm realm(cx, global);
    JS::RootedValue rval(cx);
    return testhost::evaluate(cx, text.c_str(), "bench_sprite3d_paths", &rval) && rval.isTrue();
  }();
  return ready;
}

// Both variants time the load and the drain of the autorelease pool, and
// free the dropped sprite outside the timing (the script's by a collection,
// which finalizes its wrapper), so every load starts from the same memory.
void BM_LoadObjScript(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue benchValue(cx);
  if (!JS_GetProperty(cx, global, "bench", &benchValue) || !benchValue.isObject())
    return state.SkipWithError("the script has no bench object");
  JS::RootedObject bench(cx, &benchValue.toObject());
  JS::RootedValueArray<1> argv(cx);
  // One load per call, so an iteration matches one pass of the native loop.
  argv[0].setInt32(1);
  JS::RootedValue rval(cx);
  for (auto _ : state) {
    if (!JS_CallFunctionName(cx, bench, "load", argv, &rval)) {
      JS_ClearPendingException(cx);
      return state.SkipWithError("the load failed");
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    state.PauseTiming();
    JS_GC(cx);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LoadObjNative(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  for (auto _ : state) {
    Sprite3DCache::getInstance()->removeAllSprite3DData();
    Sprite3D* sprite = Sprite3D::create(bigObj());
    if (!sprite) return state.SkipWithError("no sprite");
    benchmark::DoNotOptimize(sprite);
    // Keeps the sprite alive through the pool's clear, so that it is freed by the release in the
    // paused part. Without it the clear would free the sprite and the release would touch a dead
    // object.
    sprite->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    state.PauseTiming();
    sprite->release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

// One frame of the skinned scene: the director's scheduler and action
// manager step, then the scene is walked (no GL context).
void runFrames(benchmark::State& state, Scene* scene) {
  Director* director = Director::getInstance();
  Renderer* renderer = director->getRenderer();
  for (auto _ : state) {
    director->getScheduler()->update(1.0f / 60);
    scene->render(renderer);
    // Takes the commands that the walk has just queued, so they do not pile up from one frame to
    // the next.
    renderer->render(1024, 768);
  }
  // An item is one sprite in one frame, 200 per iteration.
  state.SetItemsProcessed(state.iterations() * kSkinned);
}

void BM_SkinnedFrameScript(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  std::string text = "bench.skinned(\"" + skinnedGltf() + "\")";
  if (!testhost::evaluate(cx, text.c_str(), "bench_skinned", &rval) || !rval.isObject())
    return state.SkipWithError("the scene was not built");
  // This is a plain pointer that holds no reference. `rval` keeps the script object rooted until
  // the function ends, so it must outlive every use of `scene`.
  auto* scene = jsb_native_of<Scene>(&rval.toObject());
  // This scene is never handed to the director, so it is entered by hand. Actions started on a
  // node that has not been entered wait paused; entering sets them going, and onExit pauses them
  // again.
  scene->onEnter();
  runFrames(state, scene);
  scene->onExit();
}

void BM_SkinnedFrameNative(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  Scene* scene = Scene::create();
  // create returns an autoreleased object that nothing else holds here; the release at the end
  // pairs with this.
  scene->retain();
  Animation3D* anim = Animation3D::create(skinnedGltf());
  // 20 columns by 10 rows. One Animation3D is shared, while each sprite gets an Animate3D of its
  // own.
  for (int i = 0; i < kSkinned; ++i) {
    Sprite3D* s = Sprite3D::create(skinnedGltf());
    s->setPosition3D(Vec3(float(i % 20), float(i / 20), -50));
    scene->addChild(s);
    s->runAction(RepeatForever::create(Animate3D::create(anim)));
  }
  scene->onEnter();
  runFrames(state, scene);
  scene->onExit();
  scene->release();
}

const std::string& ball() {
  static const std::string path = writeBall();
  return path;
}

// The lights of BM_LitFrame's kinds, added to `scene`.
void addLights(Scene* scene, int kind) {
  // Kind 0 leaves the scene without lights; every other kind gets the ambient one. Kind 4 passes
  // all the tests below and ends up with 1 + 1 + 2 + 2 = 6 lights.
  if (kind == 0) return;
  scene->addChild(AmbientLight::create(Color3B(40, 40, 40)));
  if (kind == 1 || kind == 4) scene->addChild(DirectionLight::create(Vec3(-1, -1, -1), Color3B(200, 180, 160)));
  // The kind is tested in the loop's condition, so for other kinds the body does not run. The two
  // lights stand at x = 300 and x = 700.
  for (int i = 0; (kind == 2 || kind == 4) && i < 2; ++i)
    scene->addChild(PointLight::create(Vec3(300.0f + 400 * i, 400, 200), Color3B(255, 200, 100), 600));
  for (int i = 0; (kind == 3 || kind == 4) && i < 2; ++i) {
    scene->addChild(SpotLight::create(Vec3(0, -0.5f, -1), Vec3(300.0f + 400 * i, 500, 400), Color3B(100, 200, 255), 0.4f,
                                      0.8f, 900));
  }
}

void BM_LitFrame(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  if (!testhost::benchWindow("bench_sprite3d")) return state.SkipWithError("no display: run under xvfb-run");
  const bool skinned = state.range(1) != 0;
  Director* director = Director::getInstance();
  Scene* scene = Scene::create();
  Animation3D* anim = skinned ? Animation3D::create(skinnedGltf()) : nullptr;
  for (int i = 0; i < kSkinned; ++i) {
    Sprite3D* s = Sprite3D::create(skinned ? skinnedGltf() : ball());
    if (!s) return state.SkipWithError("no sprite");
    // The grid runs from 40 to 990 across and from 60 to 690 up, which fits the 1024 x 768 given
    // to the renderer.
    s->setPosition3D(Vec3(40.0f + 50 * (i % 20), 60.0f + 70 * (i / 20), 0));
    // Brings the two models to a similar size: the strip is 32 units long and becomes 64, the ball
    // is 2 across and becomes 40.
    s->setScale(skinned ? 2.0f : 20.0f);
    s->setRotation3D(Vec3(20, 30.0f + i, 0));
    scene->addChild(s);
    if (anim) s->runAction(RepeatForever::create(Animate3D::create(anim)));
  }
  addLights(scene, static_cast<int>(state.range(0)));
  // An earlier run of this case leaves its scene running, and then the new one has to replace it.
  // The director holds the scene from here on, which is why there is no retain as in
  // BM_SkinnedFrameNative.
  if (director->getRunningScene()) {
    director->replaceScene(scene);
  } else {
    director->runWithScene(scene);
  }
  director->mainLoop(1.0f / 60);  // the scene becomes the running one
  Renderer* renderer = director->getRenderer();
  // Draws the scene directly instead of through mainLoop, and swaps no buffers.
  auto frame = [&] {
    director->getScheduler()->update(1.0f / 60);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->render(renderer);
    renderer->render(1024, 768);
    // GL may only queue the draw calls; waiting for them to finish puts the drawing itself inside
    // the timed frame.
    glFinish();
  };
  for (int i = 0; i < 3; ++i) frame();  // programs built, buffers made
  for (auto _ : state) frame();
  state.SetItemsProcessed(state.iterations() * kSkinned);
}

// The third argument names a function of the script's `bench` object, which does the looping
// itself, kCalls times per call.
void BM_GetAABB(benchmark::State& state) { benchsupport::callEach(state, prepare(), "aabb", kCalls); }
void BM_GetMeshCount(benchmark::State& state) { benchsupport::callEach(state, prepare(), "count", kCalls); }

}  // namespace

BENCHMARK(BM_LoadObjScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObjNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinnedFrameScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinnedFrameNative)->Unit(benchmark::kMillisecond);
// Five light kinds by two models give ten cases; the first argument is the kind passed to
// addLights, the second chooses the skinned strip.
BENCHMARK(BM_LitFrame)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetAABB);
BENCHMARK(BM_GetMeshCount);
