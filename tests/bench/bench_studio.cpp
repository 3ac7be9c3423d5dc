// Editor timelines.
//   BM_TimelineStep: 200 nodes, each played by its own action timeline of
//     four tweened timelines (position, rotation, scale, opacity) of 20 key
//     frames; one iteration steps every action by 1/60 s (items: nodes).
//   BM_BareTimelineStep: the same key frames held in plain arrays; one
//     iteration moves each node one frame with the same key-frame search,
//     interpolation and node setters (the baseline).
//   BM_FrameEventCallback: an action timeline whose one-frame looping range
//     holds an event frame; one iteration is one step, which enters the frame
//     and calls the script's frame-event callback (items: calls).
//   BM_CallScriptFunction: the same script function called from C++ with
//     the same frame object and this (the baseline).
#include <benchmark/benchmark.h>

#include <vector>

#include "2d/CCNode.h"
#include "2d/CCTweenFunction.h"
#include "cocostudio/timeline/CCActionTimeline.h"
#include "jsb_generated_support.h"
#include "bench_support.h"
#include "test_host.h"

using namespace cocos2d;
using namespace cocostudio::timeline;

namespace {

// The bare baseline shares these sizes with the engine run, so a change here alters both sides of
// the comparison together.
constexpr int kNodes = 200;
constexpr int kKeys = 20;
constexpr int kSpacing = 20;
// Last frame of the loop: 20 * 20 - 1 = 399. The last key sits at 19 * 20 = 380, so frames 380 to
// 399 have no following key and hold the last value.
constexpr int kDuration = kKeys * kSpacing - 1;

// The remainder binds to key * 7 alone: track 2, key 3 gives 62 + 21 % 13 = 70. Neighbouring keys
// differ by 7 or -6, so there is a change to interpolate between any two of them. The largest
// result is 93 + 12 = 105, which fits the opacity byte.
float keyValue(int track, int key) { return float(track * 31 + key * 7 % 13); }

// On failure the state is already marked as skipped, so a caller only has to return.
bool startHost(benchmark::State& state) {
  if (testhost::start()) return true;
  state.SkipWithError("the host did not start");
  return false;
}

// Each node gets its own action, timelines and frames. Nodes and actions are made with new, so the
// benchmark holds a reference to each until the release calls at the end.
void BM_TimelineStep(benchmark::State& state) {
  if (!startHost(state)) return;
  std::vector<ActionTimeline*> actions;
  std::vector<Node*> nodes;
  for (int n = 0; n < kNodes; ++n) {
    Node* node = new Node();
    auto* action = new ActionTimeline();
    for (int track = 0; track < 4; ++track) {
      Timeline* timeline = Timeline::create();
      for (int key = 0; key < kKeys; ++key) {
        Frame* frame = nullptr;
        float v = keyValue(track, key);
        switch (track) {
          case 0: { auto* f = PositionFrame::create(); f->setPosition(Vec2(v, -v)); frame = f; break; }
          case 1: { auto* f = RotationFrame::create(); f->setRotation(v); frame = f; break; }
          case 2: { auto* f = ScaleFrame::create(); f->setScale(v / 10); frame = f; break; }
          default: { auto* f = AlphaFrame::create(); f->setAlpha(GLubyte(v)); frame = f; break; }
        }
        frame->setFrameIndex(key * kSpacing);
        timeline->addFrame(frame);
      }
      // The actions are never started on a target here, so each timeline is given its node
      // directly.
      timeline->setNode(node);
      action->addTimeline(timeline);
    }
    // The duration is set before play starts, because the looping call below passes only a start
    // frame and no end.
    action->setDuration(kDuration);
    action->gotoFrameAndPlay(0, true);
    actions.push_back(action);
    nodes.push_back(node);
  }
  for (auto _ : state) {
    for (ActionTimeline* action : actions) action->step(1.0f / 60);
  }
  benchmark::DoNotOptimize(nodes[0]->getPositionX());
  state.SetItemsProcessed(state.iterations() * kNodes);
  for (ActionTimeline* action : actions) action->release();
  for (Node* node : nodes) node->release();
}
BENCHMARK(BM_TimelineStep)->Unit(benchmark::kMicrosecond);

// One key frame of the baseline: its frame number, the value, and a second coordinate that only
// the position track reads.
struct BareKey {
  unsigned index;
  float a, b;
};

// All nodes read the same four key arrays, and only the current frame is kept per node. Building
// arrays and nodes stays outside the timed loop.
void BM_BareTimelineStep(benchmark::State& state) {
  if (!startHost(state)) return;
  std::vector<Node*> nodes;
  std::vector<std::vector<BareKey>> tracks(4);
  for (int track = 0; track < 4; ++track) {
    for (int key = 0; key < kKeys; ++key) {
      float v = keyValue(track, key);
      // Scale keys are divided by 10 as in the engine run, giving 6.2 to 7.4. The negated value is
      // y for the position track.
      tracks[track].push_back(BareKey{unsigned(key * kSpacing), track == 2 ? v / 10 : v, -v});
    }
  }
  std::vector<int> frames(kNodes, 0);
  for (int n = 0; n < kNodes; ++n) nodes.push_back(new Node());
  for (auto _ : state) {
    for (int n = 0; n < kNodes; ++n) {
      // Each node starts at 0, so the first pass shows frame 1; after 399 it wraps to 0.
      int frame = frames[n] = frames[n] >= kDuration ? 0 : frames[n] + 1;
      Node* node = nodes[n];
      for (int track = 0; track < 4; ++track) {
        const std::vector<BareKey>& keys = tracks[track];
        const BareKey* key = nullptr;
        const BareKey* next = nullptr;
        // Finds the latest key at or before the frame by scanning all keys, so their order does
        // not matter. The key at index 0 matches every frame, which is why key is not checked for
        // null afterwards.
        for (const BareKey& k : keys) {
          if (k.index <= unsigned(frame) && (!key || k.index >= key->index)) key = &k;
        }
        // Finds the nearest later key. It stays null from frame 380 on, and the code below then
        // uses the current key's value unchanged.
        for (const BareKey& k : keys) {
          if (k.index > key->index && (!next || k.index < next->index)) next = &k;
        }
        // At frame 30 the keys are 20 and 40, so p = 10 / 20 = 0.5; track 0 then goes from 7 to 1
        // and gives 4. The divisor cannot be zero because next lies strictly after key.
        float p = next ? float(frame - int(key->index)) / float(next->index - key->index) : 0;
        p = tweenfunc::tweenTo(p, tweenfunc::Linear, nullptr, 0);
        float a = next ? key->a + (next->a - key->a) * p : key->a;
        switch (track) {
          case 0: node->setPosition(a, next ? key->b + (next->b - key->b) * p : key->b); break;
          case 1: node->setRotation(a); break;
          case 2: node->setScaleX(a); node->setScaleY(a); break;
          // Adding 0.5 before the cast rounds to the nearest integer: halfway between 93 and 100,
          // 96.5 becomes 97.
          default: node->setOpacity(GLubyte(a + 0.5f)); break;
        }
      }
    }
  }
  benchmark::DoNotOptimize(nodes[0]->getPositionX());
  state.SetItemsProcessed(state.iterations() * kNodes);
  for (Node* node : nodes) node->release();
}
BENCHMARK(BM_BareTimelineStep)->Unit(benchmark::kMicrosecond);

// The objects are script globals so that C++ can look them up by name. The callback adds the frame
// index plus one, so the counter equals the number of calls only while the event frame stays at
// index 0.
const char* const kEventScript = R"(
  var benchHits = 0;
  var benchAction = ccs.ActionTimeline.create();
  var benchTimeline = ccs.Timeline.create();
  var benchFrame = ccs.EventFrame.create();
  benchFrame.setEvent("tick");
  benchTimeline.addFrame(benchFrame);
  benchAction.addTimeline(benchTimeline);
  var benchCallback = function (frame) { benchHits += frame.getFrameIndex() + 1; };
  benchAction.setFrameEventCallFunc(benchCallback);
  benchAction.gotoFrameAndPlay(0, 0, true);
  null;
)";

// Each run of a benchmark evaluates the script again, which resets benchHits and replaces the
// objects. A failed script's exception is cleared so that it does not stay pending on the shared
// context.
bool prepareEvents(benchmark::State& state) {
  if (!startHost(state)) return false;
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

double hits(JSContext* cx) { return benchsupport::globalNumber(cx, "benchHits"); }

void BM_FrameEventCallback(benchmark::State& state) {
  if (!prepareEvents(state)) return;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  // The rooted script object stays reachable for as long as the native pointer taken from it is in
  // use.
  JS::RootedObject actionObject(cx, benchsupport::globalObject(cx, "benchAction"));
  auto* action = actionObject ? jsb_gen_native_as<ActionTimeline>(actionObject) : nullptr;
  if (!action) {
    state.SkipWithError("no action timeline");
    return;
  }
  action->step(1.0f / 60);  // the first step enters the start frame twice
  // Read after the warm-up step, so its extra calls stay out of the check below.
  double before = hits(cx);
  for (auto _ : state) action->step(1.0f / 60);
  if (hits(cx) - before != double(state.iterations())) state.SkipWithError("the callback did not run once a step");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameEventCallback);

void BM_CallScriptFunction(benchmark::State& state) {
  if (!prepareEvents(state)) return;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  // A global that is not found becomes null here, and calling null makes JS::Call fail in the
  // loop.
  JS::RootedValue fn(cx, JS::ObjectOrNullValue(benchsupport::globalObject(cx, "benchCallback")));
  JS::RootedValue thisv(cx, JS::ObjectOrNullValue(benchsupport::globalObject(cx, "benchAction")));
  JS::RootedValueArray<1> argv(cx);
  argv[0].set(JS::ObjectOrNullValue(benchsupport::globalObject(cx, "benchFrame")));
  JS::RootedValue rval(cx);
  double before = hits(cx);
  for (auto _ : state) {
    if (!JS::Call(cx, thisv, fn, argv, &rval)) {
      JS_ClearPendingException(cx);
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("the call failed");
      break;
    }
  }
  if (hits(cx) - before != double(state.iterations())) state.SkipWithError("the function did not run once a call");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallScriptFunction);

}  // namespace
