// Armatures.
//   BM_LoadArmatureFile: an armature file of 50 bones, 10 movements and 20
//     key frames a track, read, parsed and registered (then removed again).
//   BM_ParseArmatureJson: the same text parsed by RapidJSON alone (baseline).
//   BM_LoadArmatureChain/N: an armature file whose N bones stand in one
//     chain, with a movement keying every bone, read and registered, an
//     armature made of it playing the movement for one update, its deepest
//     bone found by name, then all of it freed again: the cost per bone
//     stays flat as N grows (10,000, 40,000 and 80,000 bones: 80,000 should
//     cost at most 9 times what 10,000 cost) (items: bones; instructions:
//     --count-in BM_LoadArmatureChain/N=loadArmatureChainOnce).
//   BM_ArmatureUpdate: 20 armatures of 50 bones (chains of 5), each bone
//     showing a 32 x 32 sprite, playing at their places in a grid; one
//     iteration updates each by 1/60 s (key-frame search, tween, pose,
//     armature-space transforms) and walks it into a renderer (the bones'
//     quads placed in the scene; CPU only, no GL) (items: bones).
//   BM_BareArmatureUpdate: the same key frames in plain arrays, the same
//     search, interpolation, easing, matrix products (each armature's place
//     taken into its top bones) and quads in bare C++ (baseline).
//   BM_ArmatureFrameEvent: a one-frame looping movement whose key frame
//     holds an event; one iteration is one update, which reaches the frame
//     and calls the script's frame-event callback (items: calls).
//   BM_CallFrameEventFunction: the same script function called from C++ with
//     the same four arguments (baseline).
#include <benchmark/benchmark.h>
#include "base/ccJson.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "2d/CCSpriteFrame.h"
#include "base/CCAutoreleasePool.h"
#include "cocostudio/CocoStudio.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"
#include "jsb_generated_support.h"
#include "bench_support.h"
#include "test_host.h"

using namespace cocos2d;
using namespace cocostudio;

namespace {

constexpr int kBones = 50;
constexpr int kMovements = 10;
constexpr int kKeys = 20;
constexpr int kSpacing = 5;
constexpr int kArmatures = 20;

// Where armature `a` stands in the scene (a grid of five columns).
Vec2 armaturePosition(int a) { return Vec2(float(a % 5) * 200, float(a / 5) * 150); }

bool startHost(benchmark::State& state) {
  if (testhost::start()) return true;
  state.SkipWithError("the host did not start");
  return false;
}

float keyValue(int bone, int key, int axis) { return float((bone * 13 + key * 7 + axis * 3) % 17) - 8.0f; }

// The display every bone of the playing armatures shows.
constexpr int kSkinSize = 32;
const char* const kSkinFrame = "benchSkin.png";

// The armature file: bones in chains of five, each movement a track per bone.
std::string armatureText(const std::string& name, const char* display = nullptr) {
  std::ostringstream out;
  out << "{\"version\": 1.5, \"armatures\": [{\"name\": \"" << name << "\", \"bones\": [";
  for (int b = 0; b < kBones; ++b) {
    out << (b ? "," : "") << "{\"name\": \"b" << b << "\"";
    if (b % 5) out << ", \"parent\": \"b" << (b - 1) << "\"";
    out << ", \"x\": " << (b % 5 ? 10 : b * 3) << ", \"y\": 1, \"displays\": [";
    if (display) out << "{\"name\": \"" << display << "\"}";
    out << "]}";
  }
  out << "]}], \"animations\": [{\"name\": \"" << name << "\", \"movements\": [";
  for (int m = 0; m < kMovements; ++m) {
    out << (m ? "," : "") << "{\"name\": \"m" << m << "\", \"duration\": " << (kKeys - 1) * kSpacing
        << ", \"loop\": true, \"bones\": [";
    for (int b = 0; b < kBones; ++b) {
      out << (b ? "," : "") << "{\"name\": \"b" << b << "\", \"frames\": [";
      for (int k = 0; k < kKeys; ++k) {
        out << (k ? "," : "") << "{\"frameIndex\": " << k * kSpacing << ", \"x\": " << keyValue(b, k, 0)
            << ", \"y\": " << keyValue(b, k, 1) << ", \"skewX\": " << keyValue(b, k, 2)
            << ", \"skewY\": " << keyValue(b, k, 2) << ", \"scaleX\": 1.5, \"scaleY\": 1}";
      }
      out << "]}";
    }
    out << "]}";
  }
  out << "]}]}";
  return out.str();
}

std::string writeArmatureFile(const std::string& name, const char* display = nullptr) {
  std::string path = testhost::scratchDir() + name + ".json";
  std::ofstream(path) << armatureText(name, display);
  return path;
}

// A sprite frame of a small texture made in memory, named kSkinFrame.
void addSkinFrame() {
  std::vector<unsigned char> pixels(kSkinSize * kSkinSize * 4, 200);
  auto* texture = new Texture2D();
  texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888,
                        kSkinSize, kSkinSize, Size(kSkinSize, kSkinSize));
  SpriteFrameCache::getInstance()->addSpriteFrame(
      SpriteFrame::createWithTexture(texture, Rect(0, 0, kSkinSize, kSkinSize)), kSkinFrame);
  texture->release();
}

void BM_LoadArmatureFile(benchmark::State& state) {
  if (!startHost(state)) return;
  std::string path = writeArmatureFile("benchLoad");
  ArmatureDataManager* manager = ArmatureDataManager::getInstance();
  for (auto _ : state) {
    manager->addArmatureFileInfo(path);
    if (!manager->getAnimationData("benchLoad")) {
      state.SkipWithError("the file did not load");
      break;
    }
    manager->removeArmatureFileInfo(path);
  }
}
BENCHMARK(BM_LoadArmatureFile)->Unit(benchmark::kMillisecond);

// Bones c0 .. c<count - 1>, each the parent of the next, and movement "m"
// keying every bone.
std::string chainText(const std::string& name, int count) {
  std::ostringstream out;
  out << "{\"armatures\": [{\"name\": \"" << name << "\", \"bones\": [";
  for (int b = 0; b < count; ++b) {
    out << (b ? "," : "") << "{\"name\": \"c" << b << "\"";
    if (b) out << ", \"parent\": \"c" << (b - 1) << "\"";
    out << ", \"x\": 1}";
  }
  out << "]}], \"animations\": [{\"name\": \"" << name << "\", \"movements\": [{\"name\": \"m\", \"duration\": 10,"
      << " \"loop\": true, \"bones\": [";
  for (int b = 0; b < count; ++b)
    out << (b ? "," : "") << "{\"name\": \"c" << b << "\", \"frames\": [{\"frameIndex\": 0}, {\"frameIndex\": 10, \"x\": 1}]}";
  out << "]}]}]}";
  return out.str();
}

// The file registered, an armature made of it, played, searched and freed,
// and the file removed again (out of line: instruction counts take it
// alone); false when the chain did not load.
__attribute__((noinline)) bool loadArmatureChainOnce(const std::string& path, const std::string& name,
                                                     const std::string& tip) {
  ArmatureDataManager* manager = ArmatureDataManager::getInstance();
  manager->addArmatureFileInfo(path);
  auto* armature = new Armature();
  bool made = armature->init(name) && armature->getBone(tip);
  armature->getAnimation()->play("m");
  armature->update(1.0f / 60);
  armature->release();
  PoolManager::getInstance()->getCurrentPool()->clear();  // the bones go
  manager->removeArmatureFileInfo(path);
  return made;
}

void BM_LoadArmatureChain(benchmark::State& state) {
  if (!startHost(state)) return;
  int count = static_cast<int>(state.range(0));
  std::string name = "benchChain" + std::to_string(count);
  std::string path = testhost::scratchDir() + name + ".json";
  std::ofstream(path) << chainText(name, count);
  std::string tip = "c" + std::to_string(count - 1);
  for (auto _ : state) {
    if (!loadArmatureChainOnce(path, name, tip)) {
      state.SkipWithError("the chain did not load");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadArmatureChain)->Arg(10000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_ParseArmatureJson(benchmark::State& state) {
  std::string text = armatureText("benchLoad");
  for (auto _ : state) {
    cocos2d::json::Document doc;
    doc.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(doc.IsObject());
  }
}
BENCHMARK(BM_ParseArmatureJson)->Unit(benchmark::kMillisecond);

// The playing armatures, made once for the process (the benchmark library
// calls a case several times: the set-up stays out of every count).
const std::vector<Armature*>& playingArmatures() {
  static const std::vector<Armature*> armatures = [] {
    addSkinFrame();
    ArmatureDataManager::getInstance()->addArmatureFileInfo(writeArmatureFile("benchPlay", kSkinFrame));
    std::vector<Armature*> made;
    for (int a = 0; a < kArmatures; ++a) {
      Armature* armature = Armature::create("benchPlay");
      armature->retain();
      armature->setPosition(armaturePosition(a));
      armature->getAnimation()->play("m" + std::to_string(a % kMovements));
      made.push_back(armature);
    }
    return made;
  }();
  return armatures;
}

void BM_ArmatureUpdate(benchmark::State& state) {
  if (!startHost(state)) return;
  const std::vector<Armature*>& armatures = playingArmatures();
  Renderer renderer;
  // One frame (out of line: instruction counts take it alone).
  auto frame = [&]() __attribute__((noinline)) {
    for (Armature* armature : armatures) {
      armature->update(1.0f / 60);
      armature->visit(&renderer, Mat4::IDENTITY, 0);
    }
  };
  for (auto _ : state) {
    frame();
    if (renderer.getPendingQuads() != size_t(kArmatures * kBones)) {
      state.SkipWithError("a bone's quad is missing");
      break;
    }
    renderer.clear();
  }
  benchmark::DoNotOptimize(armatures[0]->getBone("b4")->getNodeToArmatureTransform().m[12]);
  state.SetItemsProcessed(state.iterations() * kArmatures * kBones);
}
BENCHMARK(BM_ArmatureUpdate)->Unit(benchmark::kMicrosecond);

struct BareKey {
  int index;
  float x, y, skewX, skewY, scaleX, scaleY;
};

void BM_BareArmatureUpdate(benchmark::State& state) {
  // Per bone: bind pose, parent, key frames; per armature: frame and matrices.
  std::vector<std::vector<BareKey>> tracks(kBones);
  std::vector<float> bindX(kBones);
  std::vector<int> parent(kBones);
  for (int b = 0; b < kBones; ++b) {
    for (int k = 0; k < kKeys; ++k)
      tracks[b].push_back(
          BareKey{k * kSpacing, keyValue(b, k, 0), keyValue(b, k, 1), keyValue(b, k, 2), keyValue(b, k, 2), 1.5f, 1});
    bindX[b] = float(b % 5 ? 10 : b * 3);
    parent[b] = b % 5 ? b - 1 : -1;
  }
  const float duration = float((kKeys - 1) * kSpacing);
  std::vector<float> frames(kArmatures, 0);
  // Per armature and bone: the key frame the last pose started from.
  std::vector<std::vector<size_t>> keyFrames(kArmatures, std::vector<size_t>(kBones));
  std::vector<std::vector<Mat4>> matrices(kArmatures, std::vector<Mat4>(kBones));
  // Each armature's place in the scene, taken into its top bones.
  std::vector<Mat4> placement(kArmatures);
  for (int a = 0; a < kArmatures; ++a) {
    placement[a].m[12] = armaturePosition(a).x;
    placement[a].m[13] = armaturePosition(a).y;
  }
  // A bone's sprite: its corners about its centre, colours, texture corners.
  V3F_C4B_T2F_Quad model;
  const float half = kSkinSize / 2.0f;
  model.bl.vertices = Vec3(0, 0, 0);
  model.br.vertices = Vec3(kSkinSize, 0, 0);
  model.tl.vertices = Vec3(0, kSkinSize, 0);
  model.tr.vertices = Vec3(kSkinSize, kSkinSize, 0);
  model.bl.colors = model.br.colors = model.tl.colors = model.tr.colors = Color4B(255, 255, 255, 255);
  model.bl.texCoords = Tex2F(0, 1);
  model.br.texCoords = Tex2F(1, 1);
  model.tl.texCoords = Tex2F(0, 0);
  model.tr.texCoords = Tex2F(1, 0);
  Mat4 toCentre;
  toCentre.m[12] = -half;
  toCentre.m[13] = -half;
  std::vector<V3F_C4B_T2F_Quad> quads;
  // One frame (out of line: instruction counts take it alone).
  auto frame = [&]() __attribute__((noinline)) {
    quads.clear();
    for (int a = 0; a < kArmatures; ++a) {
      float frame = frames[a] = std::fmod(frames[a] + 1, duration);
      for (int b = 0; b < kBones; ++b) {
        const std::vector<BareKey>& keys = tracks[b];
        size_t& last = keyFrames[a][b];
        size_t i = float(keys[last].index) <= frame ? last : 0;
        while (i + 1 < keys.size() && float(keys[i + 1].index) <= frame) ++i;
        last = i;
        const BareKey& k0 = keys[i];
        const BareKey& k1 = i + 1 < keys.size() ? keys[i + 1] : k0;
        float t = k1.index > k0.index ? (frame - float(k0.index)) / float(k1.index - k0.index) : 0;
        t = tweenfunc::tweenTo(t, tweenfunc::Linear, nullptr, 0);
        float x = bindX[b] + k0.x + (k1.x - k0.x) * t, y = 1 + k0.y + (k1.y - k0.y) * t;
        float skewX = -(k0.skewX + (k1.skewX - k0.skewX) * t) * float(M_PI) / 180.0f;
        float skewY = -(k0.skewY + (k1.skewY - k0.skewY) * t) * float(M_PI) / 180.0f;
        float sx = k0.scaleX + (k1.scaleX - k0.scaleX) * t, sy = k0.scaleY + (k1.scaleY - k0.scaleY) * t;
        Mat4 m;
        m.m[0] = std::cos(skewY) * sx;
        m.m[1] = std::sin(skewY) * sx;
        m.m[4] = -std::sin(skewX) * sy;
        m.m[5] = std::cos(skewX) * sy;
        m.m[12] = x;
        m.m[13] = y;
        const Mat4& placed = matrices[a][b] = (parent[b] >= 0 ? matrices[a][parent[b]] : placement[a]) * m;
        // The sprite's quad: its corners under the bone, about its centre.
        const Mat4 toQuad = placed * toCentre;
        V3F_C4B_T2F_Quad& q = quads.emplace_back(model);
        for (V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
          const Vec3 c = v->vertices;
          toQuad.transformPoint(c, &v->vertices);
        }
      }
    }
  };
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(quads.data());
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(matrices[0][4].m[12]);
  state.SetItemsProcessed(state.iterations() * kArmatures * kBones);
}
BENCHMARK(BM_BareArmatureUpdate)->Unit(benchmark::kMicrosecond);

const char* const kEventText =
    "{\"armatures\": [{\"name\": \"benchEvent\", \"bones\": [{\"name\": \"b\"}]}],"
    " \"animations\": [{\"name\": \"benchEvent\", \"movements\": [{\"name\": \"tick\", \"duration\": 1, \"loop\": true,"
    " \"bones\": [{\"name\": \"b\", \"frames\": [{\"frameIndex\": 0, \"event\": \"hit\"}]}]}]}]}";

const char* const kEventScript = R"(
  var benchHits = 0;
  var benchArmature = ccs.Armature.create("benchEvent");
  var benchBone = benchArmature.getBone("b");
  var benchCallback = function (bone, name, origin, current) { benchHits += origin + 1; };
  benchArmature.getAnimation().setFrameEventCallFunc(benchCallback);
  benchArmature.getAnimation().play("tick");
  null;
)";

double hits(JSContext* cx) { return benchsupport::globalNumber(cx, "benchHits"); }

bool prepareEvents(benchmark::State& state) {
  if (!startHost(state)) return false;
  static bool prepared = false;  // once for the process, as playingArmatures
  if (prepared) return true;
  std::string path = testhost::scratchDir() + "benchEvent.json";
  std::ofstream(path) << kEventText;
  ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue ignored(cx);
  if (!testhost::evaluate(cx, kEventScript, "(bench)", &ignored)) {
    JS_ClearPendingException(cx);
    state.SkipWithError("the set-up script failed");
    return false;
  }
  prepared = true;
  return true;
}

void BM_ArmatureFrameEvent(benchmark::State& state) {
  if (!prepareEvents(state)) return;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedObject armatureObject(cx, benchsupport::globalObject(cx, "benchArmature"));
  auto* armature = armatureObject ? jsb_gen_native_as<Armature>(armatureObject) : nullptr;
  if (!armature) {
    state.SkipWithError("no armature");
    return;
  }
  ArmatureAnimation* animation = armature->getAnimation();
  animation->update(1.0f / 60);  // the first update also fires the start frame
  double before = hits(cx);
  // One update (out of line: instruction counts take it alone).
  auto step = [&]() __attribute__((noinline)) { animation->update(1.0f / 60); };
  for (auto _ : state) step();
  if (hits(cx) - before != double(state.iterations())) state.SkipWithError("the callback did not run once an update");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArmatureFrameEvent);

void BM_CallFrameEventFunction(benchmark::State& state) {
  if (!prepareEvents(state)) return;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue fn(cx, JS::ObjectOrNullValue(benchsupport::globalObject(cx, "benchCallback")));
  JS::RootedValueArray<4> argv(cx);
  argv[0].set(JS::ObjectOrNullValue(benchsupport::globalObject(cx, "benchBone")));
  std::string name = "hit";
  JS::RootedValue rval(cx);
  double before = hits(cx);
  // One call (out of line: instruction counts take it alone).
  auto step = [&]() __attribute__((noinline)) {
    argv[1].set(jsb_make_std_string(cx, name));
    argv[2].setInt32(0);
    argv[3].setInt32(0);
    return JS::Call(cx, JS::NullHandleValue, fn, argv, &rval);
  };
  for (auto _ : state) {
    if (!step()) {
      JS_ClearPendingException(cx);
      state.SkipWithError("the call failed");
      break;
    }
  }
  if (hits(cx) - before != double(state.iterations())) state.SkipWithError("the function did not run once a call");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallFrameEventFunction);

}  // namespace
