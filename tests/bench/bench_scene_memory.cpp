// What a game that changes scenes keeps, without ever asking for a
// collection itself; needs a display (Xvfb's software GL under xvfb-run,
// whose textures live in the process) and is skipped without one.
//   BM_SceneChangesWithRenderTexture: 40 scene changes, each new scene
//     holding a 1024 x 768 render texture drawn into once and a few sprites
//     and labels, ten frames each. Counters: kB_per_change, the growth of
//     the resident size from the 10th change to the 40th divided by 30;
//     longest_frame_ms, the longest frame from the 10th change on (collections
//     included; the first frames also make the GL's programs);
//     collections, the major collections that ran; longest_slice_ms, the
//     longest slice of them.
//   BM_TypingRoundsWithCollections, BM_TextureRounds: see below.
// Every frame is finished (glFinish), as a window's buffer swap finishes it:
// the director's view here is headless and never swaps, and a software
// driver left unflushed keeps the textures a frame drew, deleted or not,
// until its command queue fills: the resident size then rises by MBs a
// round and falls back by tens of MB at each flush, a driver's queue and
// not a leak.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_support.h"
#include "test_host.h"

namespace {

constexpr int kChanges = 40;
constexpr int kFramesPerChange = 10;

const char* const kSetup = R"JS(
var bench = {
  director: cc.Director.getInstance(),
  change(n) {
    const scene = new cc.Scene();
    const canvas = cc.RenderTexture.create(1024, 768);
    canvas.beginWithClear(0.1, 0.2, 0.3, 1);
    for (let i = 0; i < 20; i++) {
      const dot = new cc.Sprite("images/quad.png");
      dot.setPosition(i * 40, i * 30);
      dot.visit();
    }
    canvas.end();
    canvas.setPosition(512, 384);
    scene.addChild(canvas);
    scene.canvas = canvas;
    for (let i = 0; i < 10; i++) {
      const label = cc.LabelTTF.create("change " + n + " line " + i, "DejaVu Sans", 16);
      label.setPosition(100, 20 + i * 24);
      scene.addChild(label);
    }
    if (this.director.getRunningScene()) this.director.replaceScene(scene);
    else this.director.runWithScene(scene);
  },
  // A typing round: a field typed into letter by letter, the word to type
  // and the score shown by labels whose text changes at every key.
  typing(n) {
    const scene = new cc.Scene();
    const field = cc.TextFieldTTF.create("type here", "DejaVu Sans Mono", 20);
    field.setPosition(300, 300);
    scene.addChild(field);
    const score = cc.LabelTTF.create("0", "DejaVu Sans", 18);
    score.setPosition(100, 700);
    scene.addChild(score);
    const target = cc.Label.createWithSystemFont("", "DejaVu Sans", 24);
    target.setPosition(500, 500);
    scene.addChild(target);
    scene.typed = 0;
    scene.word = (i) => {
      let word = "";
      for (let j = 0; j < 6; j++) word += String.fromCharCode(97 + ((n * 31 + i * 7 + j * 13) % 26));
      target.setString(word);
      field.setString("");
      for (const ch of word) {
        field.setString(field.getString() + ch);
        score.setString(`Score ${n * 1000 + i} ${++scene.typed}`);
      }
    };
    this.round = scene;
    if (this.director.getRunningScene()) this.director.replaceScene(scene);
    else this.director.runWithScene(scene);
  },
  // A scene of labels (system-font, outlined, TTF) and a render texture
  // with a depth-stencil buffer, all made for it.
  textures(n) {
    const scene = new cc.Scene();
    for (let i = 0; i < 10; i++) {
      const label = cc.LabelTTF.create("round " + n + " line " + i, "DejaVu Sans", 16);
      label.setPosition(100, 20 + i * 24);
      scene.addChild(label);
    }
    for (let i = 0; i < 4; i++) {
      const label = cc.Label.createWithSystemFont("score " + n * 7 + " " + i, "DejaVu Sans", 18);
      if (i === 0) label.enableOutline({ r: 0, g: 0, b: 255, a: 255 }, 2);
      label.setPosition(400, 20 + i * 24);
      scene.addChild(label);
    }
    const canvas = cc.RenderTexture.create(256, 256, 2, 0x88f0)  // RGBA8888, depth 24 stencil 8;
    canvas.beginWithClear(0.1, 0.2, 0.3, 1);
    const dot = new cc.Sprite("images/quad.png");
    dot.setPosition(40, 30);
    dot.visit();
    canvas.end();
    canvas.setPosition(600, 384);
    scene.addChild(canvas);
    if (this.director.getRunningScene()) this.director.replaceScene(scene);
    else this.director.runWithScene(scene);
  },
};
)JS";

// A window and the host with the benchmark's script; false (the benchmark
// skipped) without them.
bool startHost(benchmark::State& state) {
  if (!testhost::benchWindow("bench_scene_memory")) {
    state.SkipWithError("no display: run under xvfb-run");
    return false;
  }
  if (!testhost::prepareScript(kSetup, "bench_scene_memory.js")) {
    state.SkipWithError("the host did not start");
    return false;
  }
  return true;
}

void BM_SceneChangesWithRenderTexture(benchmark::State& state) {
  if (!startHost(state)) return;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  benchsupport::CollectorSlices slices;
  double perChange = 0, longest = 0;
  for (auto _ : state) {
    slices.install(cx);
    std::vector<size_t> resident;
    longest = 0;
    for (int n = 1; n <= kChanges; ++n) {
      JS::RootedValue rval(cx);
      JS::RootedValue arg(cx, JS::Int32Value(n));
      JS::RootedObject bench(cx, benchsupport::globalObject(cx, "bench"));
      if (!bench || !JS_CallFunctionName(cx, bench, "change", JS::HandleValueArray(arg), &rval)) {
        state.SkipWithError("the script failed");
        JS_ClearPendingException(cx);
        break;
      }
      for (int f = 0; f < kFramesPerChange; ++f) {
        auto start = std::chrono::steady_clock::now();
        testhost::step(1);
        glFinish();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (n >= 10) longest = std::max(longest, ms);
      }
      resident.push_back(testhost::residentBytes());
    }
    if (resident.size() == kChanges) perChange = (static_cast<double>(resident[kChanges - 1]) - resident[9]) / 30.0;
  }
  slices.uninstall(cx);
  state.counters["kB_per_change"] = perChange / 1024.0;
  state.counters["longest_frame_ms"] = longest;
  state.counters["collections"] = slices.collections;
  state.counters["longest_slice_ms"] = slices.longestSliceMs;
}
BENCHMARK(BM_SceneChangesWithRenderTexture)->Iterations(1)->Unit(benchmark::kMillisecond);

// Frames drawn and finished, as a window's swap finishes them.
void finishedFrames(int frames) {
  for (int f = 0; f < frames; ++f) {
    testhost::step(1);
    glFinish();
  }
}

constexpr int kRounds = 120;
constexpr int kSettleRounds = 20;

// Runs `kRounds` rounds of `round(n)`, each followed by a title scene and
// garbageCollect(), as a game that collects at its title screen; gives the
// growth of the resident size a round from the end of round `kSettleRounds`
// to the last (in kB), or leaves the benchmark skipped when the script failed.
template <class Round>
void roundsWithCollections(benchmark::State& state, const char* fileName, Round round) {
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  double perRound = 0;
  for (auto _ : state) {
    std::vector<size_t> resident;
    for (int n = 1; n <= kRounds; ++n) {
      JS::RootedValue rval(cx);
      if (!round(cx, n)) break;
      if (!testhost::evaluate(cx, "bench.round = null; bench.director.replaceScene(new cc.Scene());", fileName, &rval))
        break;
      finishedFrames(3);
      if (!testhost::evaluate(cx, "garbageCollect();", fileName, &rval)) break;
      resident.push_back(testhost::residentBytes());
    }
    if (resident.size() != kRounds) {
      JS_ClearPendingException(cx);
      state.SkipWithError("the script failed");
      return;
    }
    perRound = (static_cast<double>(resident[kRounds - 1]) - resident[kSettleRounds - 1]) / (kRounds - kSettleRounds);
  }
  state.counters["kB_per_round"] = perRound / 1024.0;
}

// 120 typing rounds (40 words of labels changing at every letter, a frame a
// word). Counter: kB_per_round, the growth of the resident size from the
// 20th round to the 120th divided by 100.
void BM_TypingRoundsWithCollections(benchmark::State& state) {
  if (!startHost(state)) return;
  roundsWithCollections(state, "typing", [](JSContext* cx, int n) {
    JS::RootedValue rval(cx);
    if (!testhost::evaluate(cx, "bench.typing(" + std::to_string(n) + ");", "typing", &rval)) return false;
    finishedFrames(2);
    for (int i = 0; i < 40; ++i) {
      if (!testhost::evaluate(cx, "bench.round.word(" + std::to_string(i) + ");", "typing", &rval)) return false;
      finishedFrames(1);
    }
    return true;
  });
}
BENCHMARK(BM_TypingRoundsWithCollections)->Iterations(1)->Unit(benchmark::kMillisecond);

// 120 rounds, each a scene of 14 labels (one outlined) and a render texture
// with a depth-stencil buffer, shown for ten frames and dropped: each round
// makes and deletes about 16 textures, a frame buffer and a render buffer.
// Counter: kB_per_round, as above.
void BM_TextureRounds(benchmark::State& state) {
  if (!startHost(state)) return;
  roundsWithCollections(state, "textures", [](JSContext* cx, int n) {
    JS::RootedValue rval(cx);
    if (!testhost::evaluate(cx, "bench.textures(" + std::to_string(n) + ");", "textures", &rval)) return false;
    finishedFrames(10);
    return true;
  });
}
BENCHMARK(BM_TextureRounds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
