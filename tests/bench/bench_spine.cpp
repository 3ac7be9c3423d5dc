// Skeleton nodes: a 30-bone, 20-slot skeleton playing two looping tracks
// (every bone rotated, moved and scaled, every slot recoloured).
//   BM_UpdateFromScript: node.update(1/60) called from script (items: updates).
//   BM_UpdateNative: the same update of an equal node called in C++.
//   BM_FindBoneDeep: node.findBone of a bone 10 levels below the root, a fresh
//     snapshot of the whole chain each call (items: calls).
//   BM_BuildNestedObject: a script building the same nested object itself
//     (the same properties, permanent, through Object.defineProperty).
//   BM_BuildNestedLiteral: the same shape as object literals (configurable
//     properties), for scale.
//   BM_LoadChain/N: a skeleton whose N bones stand in one chain, each with a
//     slot, an attachment of the default skin and timelines of one
//     animation, loaded into a node that plays the animation, with its
//     deepest bone found by name: the cost per bone stays flat as N grows
//     (items: bones; instructions: --count-in BM_LoadChain/N=loadChainOnce).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_support.h"
#include "base/CCAutoreleasePool.h"
#include "spine/SkeletonAnimation.h"
#include "test_host.h"

namespace {

constexpr int kBones = 30;
constexpr int kSlots = 20;
constexpr int kCalls = 100;

std::string num(double v) { return std::to_string(v); }

// Bones b0 (the root) .. b29: b1..b10 a chain below the root, the others
// hung on them; slots s0..s19 on b10..b29; animations "a" and "b".
std::string skeletonJson() {
  std::string bones, slots, attachments, timelinesA, timelinesB, colours;
  for (int i = 0; i < kBones; ++i) {
    int parent = i <= 10 ? i - 1 : i % 10;
    bones += std::string(i ? "," : "") + "{\"name\": \"b" + std::to_string(i) + "\"" +
             (i ? ", \"parent\": \"b" + std::to_string(parent) + "\"" : "") + ", \"x\": 3, \"y\": 2, \"length\": 5}";
    std::string keys = "{\"rotate\": [{\"time\": 0, \"angle\": 0}, {\"time\": 0.5, \"angle\": 40}, {\"time\": 1, \"angle\": 0}],"
                       " \"translate\": [{\"time\": 0, \"x\": 0}, {\"time\": 1, \"x\": 4, \"y\": 2}],"
                       " \"scale\": [{\"time\": 0}, {\"time\": 1, \"x\": 1.5, \"y\": 0.5}]}";
    timelinesA += std::string(i ? "," : "") + "\"b" + std::to_string(i) + "\": " + keys;
    timelinesB += std::string(i ? "," : "") + "\"b" + std::to_string(i) + "\": " + keys;
  }
  for (int i = 0; i < kSlots; ++i) {
    std::string s = "s" + std::to_string(i);
    slots += std::string(i ? "," : "") + "{\"name\": \"" + s + "\", \"bone\": \"b" + std::to_string(i + 10) +
             "\", \"attachment\": \"box\"}";
    attachments += std::string(i ? "," : "") + "\"" + s + "\": {\"box\": {\"region\": \"all\", \"width\": 8, \"height\": 8}}";
    colours += std::string(i ? "," : "") + "\"" + s +
               "\": {\"color\": [{\"time\": 0, \"color\": [1, 1, 1, 1]}, {\"time\": 1, \"color\": [0, 0.5, 1, 0.5]}]}";
  }
  return "{\"bones\": [" + bones + "], \"slots\": [" + slots + "], \"skins\": {\"default\": {" + attachments +
         "}}, \"animations\": {\"a\": {\"bones\": {" + timelinesA + "}, \"slots\": {" + colours + "}}, \"b\": {\"bones\": {" +
         timelinesB + "}, \"slots\": {" + colours + "}}}}";
}

// Bones c0 .. c<count - 1>, each the parent of the next; slot s<i> on bone
// c<i> shows its box; animation "a" rotates every bone and recolours every
// slot.
std::string chainJson(int count) {
  std::string bones, slots, attachments, rotations, colours;
  for (int i = 0; i < count; ++i) {
    std::string c = "c" + std::to_string(i), s = "s" + std::to_string(i), sep = i ? "," : "";
    bones += sep + "{\"name\": \"" + c + "\"" + (i ? ", \"parent\": \"c" + std::to_string(i - 1) + "\"" : "") +
             ", \"x\": 1}";
    slots += sep + "{\"name\": \"" + s + "\", \"bone\": \"" + c + "\", \"attachment\": \"box\"}";
    attachments += sep + "\"" + s + "\": {\"box\": {\"region\": \"all\", \"width\": 2, \"height\": 2}}";
    rotations += sep + "\"" + c + "\": {\"rotate\": [{\"time\": 0, \"angle\": 0}, {\"time\": 1, \"angle\": 1}]}";
    colours += sep + "\"" + s + "\": {\"color\": [{\"time\": 1, \"color\": [1, 0, 0, 1]}]}";
  }
  return "{\"bones\": [" + bones + "], \"slots\": [" + slots + "], \"skins\": {\"default\": {" + attachments +
         "}}, \"animations\": {\"a\": {\"bones\": {" + rotations + "}, \"slots\": {" + colours + "}}}}";
}

bool writeFiles() {
  std::ofstream(testhost::scratchDir() + "bench_spine.json") << skeletonJson();
  std::ofstream(testhost::scratchDir() + "bench_spine.atlas.json")
      << "{\"pages\": [{\"image\": \"" LORVENHALL_SOURCE_DIR "/tests/fixtures/game/images/quad.png\", "
         "\"regions\": {\"all\": [0, 0, 4, 4]}}]}";
  return true;
}

// Tracks 0 and 1 loop "a" and "b"; a node that has run for a while.
const char* const kSetup = R"(
  function benchNode() {
    var node = new sp.SkeletonAnimation("bench_spine.json", "bench_spine.atlas.json");
    node.setAnimation(0, "a", true);
    node.setAnimation(1, "b", true);
    node.update(0.3);
    return node;
  }
  var benchSpine = benchNode();
  // The same nested object as findBone gives: the same properties in the
  // same order, enumerable, writable and permanent.
  function define(fields) {
    var o = {};
    for (var i = 0; i < fields.length; i += 2)
      Object.defineProperty(o, fields[i], { value: fields[i + 1], enumerable: true, writable: true, configurable: false });
    return o;
  }
  function boneData(d) {
    return define(["name", "b" + d, "parent", d > 0 ? boneData(d - 1) : undefined, "length", 5, "x", 3, "y", 2,
                   "rotation", 0, "scaleX", 1, "scaleY", 1, "inheritScale", 1, "inheritRotation", 1]);
  }
  function bone(d) {
    return define(["data", boneData(d), "parent", d > 0 ? bone(d - 1) : undefined, "x", 3, "y", 2, "rotation", 0,
                   "scaleX", 1, "scaleY", 1, "m00", 1, "m01", 0, "worldX", 3 * d, "m10", 0, "m11", 1, "worldY", 2 * d,
                   "worldRotation", 0, "worldScaleX", 1, "worldScaleY", 1]);
  }
  // The same shape as plain literals (configurable properties), for scale.
  function literalData(d) {
    return { name: "b" + d, parent: d > 0 ? literalData(d - 1) : undefined, length: 5, x: 3, y: 2, rotation: 0,
             scaleX: 1, scaleY: 1, inheritScale: 1, inheritRotation: 1 };
  }
  function literal(d) {
    return { data: literalData(d), parent: d > 0 ? literal(d - 1) : undefined, x: 3, y: 2, rotation: 0, scaleX: 1,
             scaleY: 1, m00: 1, m01: 0, worldX: 3 * d, m10: 0, m11: 1, worldY: 2 * d, worldRotation: 0,
             worldScaleX: 1, worldScaleY: 1 };
  }
  var bench = {
    update: function (n) { for (var i = 0; i < n; i++) benchSpine.update(1 / 60); },
    findBone: function (n) { var b; for (var i = 0; i < n; i++) b = benchSpine.findBone("b10"); return b; },
    build: function (n) { var b; for (var i = 0; i < n; i++) b = bone(10); return b; },
    literal: function (n) { var b; for (var i = 0; i < n; i++) b = literal(10); return b; },
  };
)";

bool prepared() {
  static bool ok = testhost::start() && writeFiles() && testhost::prepareScript(kSetup, "bench_spine.js");
  return ok;
}

void BM_UpdateFromScript(benchmark::State& state) { benchsupport::callEach(state, prepared(), "update", kCalls); }
BENCHMARK(BM_UpdateFromScript)->Unit(benchmark::kMicrosecond);

void BM_UpdateNative(benchmark::State& state) {
  if (!prepared()) return state.SkipWithError("the host did not start");
  auto* node = spine::SkeletonAnimation::createWithFile("bench_spine.json", "bench_spine.atlas.json");
  if (!node) return state.SkipWithError("the files did not load");
  node->retain();
  node->setAnimation(0, "a", true);
  node->setAnimation(1, "b", true);
  node->update(0.3f);
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) node->update(1.0f / 60);
  }
  node->release();
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_UpdateNative)->Unit(benchmark::kMicrosecond);

// One node of the chain made, played, searched and freed (out of line:
// instruction counts take it alone); false when it did not load.
__attribute__((noinline)) bool loadChainOnce(const std::string& file, const std::string& tip) {
  auto* node = new spine::SkeletonAnimation(file, "bench_spine.atlas.json");
  bool loaded = node->isLoaded() && node->setAnimation(0, "a", true) && node->findBone(tip);
  node->update(0.5f);
  node->release();
  cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
  return loaded;
}

void BM_LoadChain(benchmark::State& state) {
  if (!prepared()) return state.SkipWithError("the host did not start");
  int count = static_cast<int>(state.range(0));
  std::string file = "bench_chain_" + std::to_string(count) + ".json";
  std::ofstream(testhost::scratchDir() + file) << chainJson(count);
  std::string tip = "c" + std::to_string(count - 1);
  for (auto _ : state) {
    if (!loadChainOnce(file, tip)) {
      state.SkipWithError("the chain did not load");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadChain)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_FindBoneDeep(benchmark::State& state) { benchsupport::callEach(state, prepared(), "findBone", kCalls); }
BENCHMARK(BM_FindBoneDeep)->Unit(benchmark::kMicrosecond);

void BM_BuildNestedObject(benchmark::State& state) { benchsupport::callEach(state, prepared(), "build", kCalls); }
BENCHMARK(BM_BuildNestedObject)->Unit(benchmark::kMicrosecond);

void BM_BuildNestedLiteral(benchmark::State& state) { benchsupport::callEach(state, prepared(), "literal", kCalls); }
BENCHMARK(BM_BuildNestedLiteral)->Unit(benchmark::kMicrosecond);

}  // namespace
