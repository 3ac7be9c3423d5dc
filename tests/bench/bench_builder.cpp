// Editor action lists and builder documents: loading from script against
// loading the same text in C++.
//   BM_ActionListScript: ccs.ActionManager's initWithDictionaryEx of 200
//     actions (5 nodes of 20 key frames each), called from script.
//   BM_ActionListNative: the manager parsing and loading the same text.
//   BM_BuilderLoadScript: cc._Reader's load of a 500-node document.
//   BM_BuilderLoadNative: the reader loading the same file in C++.
// Autoreleased nodes are let go after every iteration, and a collection
// (which frees the script forms' results) runs outside the timing in both
// forms alike.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "base/ccJson.h"

#include "2d/CCNode.h"
#include "base/CCAutoreleasePool.h"
#include "cocosbuilder/CocosBuilder.h"
#include "cocostudio/CocoStudio.h"
#include "test_host.h"

namespace {

bool startHost(benchmark::State& state) {
  if (testhost::start()) return true;
  state.SkipWithError("the host did not start");
  return false;
}

std::string actionListText() {
  std::string text = "{\"actionlist\": [";
  for (int a = 0; a < 200; ++a) {
    text += (a ? ",{" : "{") + std::string("\"name\": \"a") + std::to_string(a) +
            "\", \"loop\": false, \"unittime\": 0.05, \"actionnodelist\": [";
    for (int n = 0; n < 5; ++n) {
      text += (n ? ",{" : "{") + std::string("\"tag\": ") + std::to_string(n + 1) + ", \"frames\": [";
      for (int f = 0; f < 20; ++f) {
        text += (f ? "," : "") + std::string("{\"frame\": ") + std::to_string(f * 3) + ", \"position\": [" +
                std::to_string(f) + ", " + std::to_string(f * 2) + "], \"rotation\": " + std::to_string(f * 5) +
                ", \"opacity\": " + std::to_string(f * 10) + "}";
      }
      text += "]}";
    }
    text += "]}";
  }
  return text + "]}";
}

// 500 nodes: a root layer of 10 groups of 49 sprites, with two tracks.
std::string documentPath() {
  std::string text = "{\"root\": {\"class\": \"Layer\", \"name\": \"root\", \"children\": [";
  for (int g = 0; g < 10; ++g) {
    text += (g ? ",{" : "{") + std::string("\"class\": \"Node\", \"name\": \"g") + std::to_string(g) + "\", \"children\": [";
    for (int s = 0; s < 49; ++s) {
      text += (s ? ",{" : "{") + std::string("\"class\": \"Sprite\", \"name\": \"s") + std::to_string(g * 49 + s) +
              "\", \"tag\": " + std::to_string(s) + ", \"position\": [" + std::to_string(s) + ", " + std::to_string(g) +
              "], \"opacity\": 200, \"color\": [10, 20, 30]}";
    }
    text += "]}";
  }
  text += "]}, \"sequences\": [{\"id\": 0, \"name\": \"intro\", \"duration\": 1, \"tracks\": ["
          "{\"node\": \"s1\", \"property\": \"position\", \"keyframes\": [{\"time\": 0, \"value\": [0, 0]}, {\"time\": 1, \"value\": [5, 5]}]}]}]}";
  std::string path = testhost::scratchDir() + "/bench.ccbj";
  std::ofstream(path) << text;
  return path;
}

void drainPool() { cocos2d::PoolManager::getInstance()->getCurrentPool()->clear(); }

// Between iterations, outside the timing, in both forms alike: a collection
// (which frees the script forms' results) and the autorelease pool.
void settle(benchmark::State& state) {
  state.PauseTiming();
  JS_GC(testhost::cx());
  drainPool();
  state.ResumeTiming();
}

// Evaluates `setup` (which defines benchRun) and gives benchRun.
bool scriptRun(benchmark::State& state, const std::string& setup, JS::MutableHandleValue fn) {
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JS::RootedValue ignored(cx);
  if (!testhost::evaluate(cx, setup, "(bench)", &ignored) || !JS_GetProperty(cx, global, "benchRun", fn)) {
    JS_ClearPendingException(cx);
    state.SkipWithError("the set-up script failed");
    return false;
  }
  return true;
}

void runScript(benchmark::State& state, const std::string& setup) {
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue fn(cx);
  if (!scriptRun(state, setup, &fn)) return;
  JS::RootedValue rval(cx);
  for (auto _ : state) {
    if (!JS_CallFunctionValue(cx, global, fn, JS::HandleValueArray::empty(), &rval)) {
      JS_ClearPendingException(cx);
      state.SkipWithError("the call failed");
      break;
    }
    drainPool();
    settle(state);
  }
}

void BM_ActionListScript(benchmark::State& state) {
  if (!startHost(state)) return;
  std::string setup = "var benchText = " + std::string("'") + actionListText() + "';\n"
                      "var benchRoot = new cc.Node();\n"
                      "for (let i = 1; i <= 5; i++) { const n = new cc.Node(); n.setTag(i); benchRoot.addChild(n); }\n"
                      "var benchManager = ccs.ActionManager.getInstance();\n"
                      "var benchRun = () => benchManager.initWithDictionaryEx('bench.json', benchText, benchRoot);\n";
  runScript(state, setup);
  cocostudio::ActionManagerEx::getInstance()->releaseActions();
}
BENCHMARK(BM_ActionListScript)->Unit(benchmark::kMillisecond);

void BM_ActionListNative(benchmark::State& state) {
  if (!startHost(state)) return;
  std::string text = actionListText();
  cocos2d::Node* root = cocos2d::Node::create();
  root->retain();
  for (int i = 1; i <= 5; ++i) {
    cocos2d::Node* n = cocos2d::Node::create();
    n->setTag(i);
    root->addChild(n);
  }
  cocostudio::ActionManagerEx* manager = cocostudio::ActionManagerEx::getInstance();
  for (auto _ : state) {
    cocos2d::json::Document doc;
    doc.Parse(text.c_str(), text.size());
    manager->initWithDictionary("bench.json", doc, root);
    drainPool();
    settle(state);
  }
  manager->releaseActions();
  root->release();
}
BENCHMARK(BM_ActionListNative)->Unit(benchmark::kMillisecond);

void BM_BuilderLoadScript(benchmark::State& state) {
  if (!startHost(state)) return;
  std::string setup = "var benchReader = cc._Reader.create();\n"
                      "var benchRun = () => benchReader.load('" + documentPath() + "');\n";
  runScript(state, setup);
}
BENCHMARK(BM_BuilderLoadScript)->Unit(benchmark::kMillisecond);

void BM_BuilderLoadNative(benchmark::State& state) {
  if (!startHost(state)) return;
  std::string path = documentPath();
  auto* reader = new cocosbuilder::CCBReader(cocosbuilder::NodeLoaderLibrary::getInstance());
  for (auto _ : state) {
    if (!reader->readNodeGraphFromFile(path.c_str())) {
      state.SkipWithError("the load failed");
      break;
    }
    drainPool();
    settle(state);
  }
  reader->release();
}
BENCHMARK(BM_BuilderLoadNative)->Unit(benchmark::kMillisecond);

}  // namespace
