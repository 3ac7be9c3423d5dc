// Armatures.
//   BM_LoadArmatureFile: an armature file of 50 bones, 10 movements and 20
//     key frames a track, read, parsed and registered (then removed again).
//   BM_ParseArmatureJson: the same text parsed by RapidJSON alone (baseline).
//   BM_ArmatureUpdate: 20 armatures of 50 bones (chains of 5) playing; one
//     iteration updates each by 1/60 s: key-frame search, tween, pose and the
//     armature-space transforms ready for drawing (items: bones).
//   BM_BareArmatureUpdate: the same key frames in plain arrays, the same
//     search, interpolation and matrix products in bare C++ (baseline).
//   BM_ArmatureFrameEvent: a one-frame looping movement whose key frame
//     holds an event; one iteration is one update, which reaches the frame
//     and calls the script's frame-event callback (items: calls).
//   BM_CallFrameEventFunction: the same script function called from C++ with
//     the same four arguments (baseline).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cocostudio/CocoStudio.h"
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

bool startHost(benchmark::State& state) {
  if (testhost::start()) return true;
  state.SkipWithError("the host did not start");
  return false;
}

float keyValue(int bone, int key, int axis) { return float((bone * 13 + key * 7 + axis * 3) % 17) - 8.0f; }

// The armature file: bones in chains of five, each movement a track per bone.
std::string armatureText(const std::string& name) {
  std::ostringstream out;
  out << "{\"version\": 1.5, \"armatures\": [{\"name\": \"" << name << "\", \"bones\": [";
  for (int b = 0; b < kBones; ++b) {
    out << (b ? "," : "") << "{\"name\": \"b" << b << "\"";
    if (b % 5) out << ", \"parent\": \"b" << (b - 1) << "\"";
    out << ", \"x\": " << (b % 5 ? 10 : b * 3) << ", \"y\": 1, \"displays\": []}";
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

std::string writeArmatureFile(const std::string& name) {
  std::string path = testhost::scratchDir() + name + ".json";
  std::ofstream(path) << armatureText(name);
  return path;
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

void BM_ParseArmatureJson(benchmark::State& state) {
  std::string text = armatureText("benchLoad");
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(doc.IsObject());
  }
}
BENCHMARK(BM_ParseArmatureJson)->Unit(benchmark::kMillisecond);

void BM_ArmatureUpdate(benchmark::State& state) {
  if (!startHost(state)) return;
  ArmatureDataManager::getInstance()->addArmatureFileInfo(writeArmatureFile("benchPlay"));
  std::vector<Armature*> armatures;
  for (int a = 0; a < kArmatures; ++a) {
    Armature* armature = Armature::create("benchPlay");
    armature->retain();
    armature->getAnimation()->play("m" + std::to_string(a % kMovements));
    armatures.push_back(armature);
  }
  for (auto _ : state) {
    for (Armature* armature : armatures) armature->update(1.0f / 60);
  }
  benchmark::DoNotOptimize(armatures[0]->getBone("b4")->getNodeToArmatureTransform().m[12]);
  state.SetItemsProcessed(state.iterations() * kArmatures * kBones);
  for (Armature* armature : armatures) armature->release();
}
BENCHMARK(BM_ArmatureUpdate)->Unit(benchmark::kMicrosecond);

struct BareKey {
  int index;
  float x, y, skew, scaleX, scaleY;
};

void BM_BareArmatureUpdate(benchmark::State& state) {
  // Per bone: bind pose, parent, key frames; per armature: frame and matrices.
  std::vector<std::vector<BareKey>> tracks(kBones);
  std::vector<float> bindX(kBones);
  std::vector<int> parent(kBones);
  for (int b = 0; b < kBones; ++b) {
    for (int k = 0; k < kKeys; ++k)
      tracks[b].push_back(BareKey{k * kSpacing, keyValue(b, k, 0), keyValue(b, k, 1), keyValue(b, k, 2), 1.5f, 1});
    bindX[b] = float(b % 5 ? 10 : b * 3);
    parent[b] = b % 5 ? b - 1 : -1;
  }
  const float duration = float((kKeys - 1) * kSpacing);
  std::vector<float> frames(kArmatures, 0);
  std::vector<std::vector<Mat4>> matrices(kArmatures, std::vector<Mat4>(kBones));
  for (auto _ : state) {
    for (int a = 0; a < kArmatures; ++a) {
      float frame = frames[a] = std::fmod(frames[a] + 1, duration);
      for (int b = 0; b < kBones; ++b) {
        const std::vector<BareKey>& keys = tracks[b];
        size_t i = 0;
        while (i + 1 < keys.size() && float(keys[i + 1].index) <= frame) ++i;
        const BareKey& k0 = keys[i];
        const BareKey& k1 = i + 1 < keys.size() ? keys[i + 1] : k0;
        float t = k1.index > k0.index ? (frame - float(k0.index)) / float(k1.index - k0.index) : 0;
        t = tweenfunc::tweenTo(t, tweenfunc::Linear, nullptr, 0);
        float x = bindX[b] + k0.x + (k1.x - k0.x) * t, y = 1 + k0.y + (k1.y - k0.y) * t;
        float skew = -(k0.skew + (k1.skew - k0.skew) * t) * float(M_PI) / 180.0f;
        float sx = k0.scaleX + (k1.scaleX - k0.scaleX) * t, sy = k0.scaleY + (k1.scaleY - k0.scaleY) * t;
        Mat4 m;
        m.m[0] = std::cos(skew) * sx;
        m.m[1] = std::sin(skew) * sx;
        m.m[4] = -std::sin(skew) * sy;
        m.m[5] = std::cos(skew) * sy;
        m.m[12] = x;
        m.m[13] = y;
        matrices[a][b] = parent[b] >= 0 ? matrices[a][parent[b]] * m : m;
      }
    }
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
  for (auto _ : state) animation->update(1.0f / 60);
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
  for (auto _ : state) {
    argv[1].set(jsb_make_std_string(cx, name));
    argv[2].setInt32(0);
    argv[3].setInt32(0);
    if (!JS::Call(cx, JS::NullHandleValue, fn, argv, &rval)) {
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
