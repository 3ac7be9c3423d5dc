// Cost of text widgets.
//   BM_Type10000Characters: 10,000 characters typed one by one into an
//     attached ccui.TextField through the engine's input road (the attached
//     input-method delegate, the inner field's delegate steps, the widget's
//     insert event relayed to a script listener), from an empty field.
//   BM_LayOut2000WordRichText: a ccui.RichText 400 wide holding 2,000 words
//     in 20 text elements (varied words, two fonts sizes, some line breaks)
//     laid out again from scratch: words measured, lines wrapped per word,
//     one label per line piece.
//   BM_TypeKeyAt/<n>: 1,000 keys typed the same way into the field holding n
//     characters already (n = 100, 1,000, 5,000; the text set untimed
//     before each batch); BM_TypeKeyAtTtf: the same into a cc.TextFieldTTF. The
//     cost of a key should not grow with n.
//   BM_TypeEditBoxAt/<n>: 1,000 keys typed the same way into an attached
//     ccui.EditBox of 200 x 40 (one line) holding n characters already (n =
//     0, 100, 1,000): from n = 100 on its text is wider than the box, and
//     each key lays out a line cut at the box's edge with its end in view.
//     Counted with --count-in BM_TypeEditBoxAt/<n>=typeIntoEditBox (the text
//     set again before each batch is not the typing's).
// items/s is characters typed, or words laid out, per second.
#include <benchmark/benchmark.h>

#include <string>

#include "base/CCDirector.h"
#include "platform/CCInputDispatch.h"
#include "ui/UIEditBox.h"
#include "test_host.h"

namespace {

constexpr int kCharacters = 10000;

const char* kSetup = R"(
  var benchInserts = 0;
  var benchTextScene = new cc.Scene();
  cc.Director.getInstance().runWithScene(benchTextScene);
  var benchField = ccui.TextField.create("Name", "Arial", 20);
  benchField.addEventListener(function (sender, type) { if (type === 2) benchInserts++; });
  benchTextScene.addChild(benchField);
  var benchRich = ccui.RichText.create();
  benchRich.ignoreContentAdaptWithSize(false);
  benchRich.setContentSize(400, 300);
  (function () {
    var vocabulary = ["lorem", "ipsum", "a", "dolor", "sit", "amet,", "consectetur", "adipiscing", "elit.", "sed",
                      "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore", "magna", "aliqua."];
    for (var e = 0; e < 20; e++) {
      var words = [];
      for (var w = 0; w < 100; w++) words.push(vocabulary[(e * 7 + w * 13) % vocabulary.length]);
      if (e % 5 === 4) words[50] += "\n";
      benchRich.pushBackElement(ccui.RichElementText.create(e, { r: 255, g: 255, b: 255 }, 255, words.join(" ") + " ",
                                                            "Arial", e % 2 ? 16 : 20));
    }
  })();
  benchTextScene.addChild(benchRich);
  var benchTtf = cc.TextFieldTTF.create("Name", "Arial", 20);
  benchTextScene.addChild(benchTtf);
  function benchFill(field, n) {
    var text = "";
    for (var i = 0; i < n; i++) text += String.fromCharCode(97 + i % 26);
    field.setString(text);
    field.attachWithIME();
  }
)";

double evaluateNumber(JSContext* cx, const char* text) {
  JS::RootedValue rval(cx);
  if (!testhost::evaluate(cx, text, "bench_ui_text", &rval) || !rval.isNumber()) return -1;
  return rval.toNumber();
}

}  // namespace

static void BM_Type10000Characters(benchmark::State& state) {
  if (!testhost::prepareScript(kSetup, "bench_ui_text")) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  double inserts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    evaluateNumber(cx, "benchField.setString(''); benchField.attachWithIME(); benchInserts = 0");
    state.ResumeTiming();
    for (int i = 0; i < kCharacters; ++i) cocos2d::InputDispatch::handleCharacter('a' + i % 26);
    state.PauseTiming();
    inserts = evaluateNumber(cx, "benchInserts === benchField.getStringLength() ? benchInserts : -1");
    state.ResumeTiming();
  }
  if (inserts != kCharacters) state.SkipWithError("characters were lost");
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_Type10000Characters)->Unit(benchmark::kMillisecond);

static void typeKeysAt(benchmark::State& state, const char* field) {
  if (!testhost::prepareScript(kSetup, "bench_ui_text")) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  const std::string fill = std::string("benchFill(") + field + ", " + std::to_string(state.range(0)) + "); 0";
  const std::string length = std::string(field) + ".getString().length";
  constexpr int kKeys = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    evaluateNumber(cx, fill.c_str());
    state.ResumeTiming();
    for (int i = 0; i < kKeys; ++i) cocos2d::InputDispatch::handleCharacter('a' + i % 26);
  }
  if (evaluateNumber(cx, length.c_str()) != state.range(0) + kKeys) state.SkipWithError("characters were lost");
  state.SetItemsProcessed(state.iterations() * kKeys);
}

static void BM_TypeKeyAt(benchmark::State& state) { typeKeysAt(state, "benchField"); }
BENCHMARK(BM_TypeKeyAt)->Arg(100)->Arg(1000)->Arg(5000);
static void BM_TypeKeyAtTtf(benchmark::State& state) { typeKeysAt(state, "benchTtf"); }
BENCHMARK(BM_TypeKeyAtTtf)->Arg(100)->Arg(1000)->Arg(5000);

namespace {
// The timed body of BM_TypeEditBoxAt, out of line for tools/bench_rounds.py --count-in.
__attribute__((noinline)) void typeIntoEditBox(int keys) {
  for (int i = 0; i < keys; ++i) cocos2d::InputDispatch::handleCharacter('a' + i % 26);
}
}  // namespace

static void BM_TypeEditBoxAt(benchmark::State& state) {
  if (!testhost::prepareScript(kSetup, "bench_ui_text")) return state.SkipWithError("the host did not start");
  cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
  cocos2d::ui::EditBox* box = cocos2d::ui::EditBox::create(cocos2d::Size(200, 40), std::string());
  if (!scene || !box) return state.SkipWithError("no scene or edit box");
  scene->addChild(box);
  std::string fill;
  for (int64_t i = 0; i < state.range(0); ++i) fill += static_cast<char>('a' + i % 26);
  constexpr int kKeys = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    box->setText(fill.c_str());
    box->openKeyboard();
    state.ResumeTiming();
    typeIntoEditBox(kKeys);
  }
  const bool lost = std::string(box->getText()).size() != fill.size() + kKeys;
  box->closeKeyboard();
  box->removeFromParent();
  if (lost) state.SkipWithError("characters were lost");
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_TypeEditBoxAt)->Arg(0)->Arg(100)->Arg(1000);

static void BM_LayOut2000WordRichText(benchmark::State& state) {
  if (!testhost::prepareScript(kSetup, "bench_ui_text")) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  for (auto _ : state) evaluateNumber(cx, "benchRich.formatText(); 0");
  if (evaluateNumber(cx, "benchRich.getContentSize().height") <= 0) state.SkipWithError("nothing was laid out");
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LayOut2000WordRichText)->Unit(benchmark::kMillisecond);
