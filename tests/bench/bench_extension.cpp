// Cost of the extension views' and controls' calls into script.
//   BM_Table10000ScriptSourceFrame: one director frame of a table of 10,000
//     rows whose data source is a script object, scrolled by one row before
//     each frame (a cell leaves, one is asked for).
//   BM_Table10000NativeSourceFrame: the same table with a C++ data source.
//   BM_SendActions100ScriptTargets: sendActionsForControlEvents reaching 100
//     script targets of a control (items/s: target calls per second).
//   BM_PlainScriptCall100: 100 calls of a script function from native, with
//     the same two arguments (items/s: calls per second).
#include <benchmark/benchmark.h>

#include <js/CallAndConstruct.h>

#include "2d/CCScene.h"
#include "base/CCDirector.h"
#include "bench_support.h"
#include "extensions/cocos-ext.h"
#include "jsb_proxy.h"
#include "test_host.h"

namespace {

using cocos2d::extension::TableView;
using cocos2d::extension::TableViewCell;

// This has to equal the 10000 that benchSource returns in kSetup. The script holds its own
// literal, so the two tables stay comparable only if both are changed together.
constexpr int kRows = 10000;
// The kSetup loop adds this many targets from its own literal 100. Here the number is the
// multiplier for items/s and the length of the plain call loop.
constexpr int kTargets = 100;

// The top-level vars become script globals, which the benchmarks look up by name. benchPlain has
// the same body as the control's targets, so the plain calls do the same script work without the
// control in between.
const char* kSetup = R"(
  var benchScene = new cc.Scene();
  cc.Director.getInstance().runWithScene(benchScene);
  var benchSource = {
    numberOfCellsInTableView: function () { return 10000; },
    tableCellSizeForIndex: function () { return { width: 200, height: 20 }; },
    tableCellAtIndex: function (table, idx) {
      var cell = table.dequeueCell() || new cc.TableViewCell();
      cell.row = idx;
      return cell;
    },
  };
  var benchTable = cc.TableView.create(benchSource, { width: 200, height: 400 });
  benchTable.setVerticalFillOrder(0);
  benchScene.addChild(benchTable);
  var benchControl = cc.Control.create();
  var benchHits = 0;
  for (var i = 0; i < 100; i++)
    benchControl.addTargetWithActionForControlEvents({ n: i }, function (sender, event) { benchHits += event; }, 1);
  var benchPlain = function (sender, event) { benchHits += event; };
  var benchPlainThis = { n: 0 };
)";

bool prepare() { return testhost::prepareScript(kSetup, "bench_extension"); }

// The native behind a script global.
template <class T>
T* nativeOf(JSContext* cx, const char* name) {
  JS::RootedValue v(cx);
  if (!testhost::evaluate(cx, name, "bench_extension", &v) || !v.isObject()) return nullptr;
  ProxyRecord* record = jsb_find_proxy_by_jsobject(&v.toObject());
  // A global whose native is of another class gives nullptr, just like a failed evaluation, a
  // value that is no object or an object without a proxy record. Callers therefore need one null
  // check.
  return record ? dynamic_cast<T*>(record->ref()) : nullptr;
}

// Mirrors benchSource: cells of 200 by 20, the same row count, and a dequeued cell reused before a
// new one is made.
class NativeSource : public cocos2d::extension::TableViewDataSource {
 public:
  cocos2d::Size tableCellSizeForIndex(TableView*, ssize_t) override { return cocos2d::Size(200, 20); }
  TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override {
    TableViewCell* cell = table->dequeueCell();
    return cell ? cell : TableViewCell::create();
  }
  ssize_t numberOfCellsInTableView(TableView*) override { return kRows; }
};

// One row further each frame; back to the top at the end.
void scrollFrames(benchmark::State& state, TableView* table) {
  const float top = table->getContentOffset().y;
  float y = top;
  for (auto _ : state) {
    y += 20;
    // The step of 20 is the row height of both sources. Content of 10000 * 20 = 200000 in a view
    // of 400 leaves 199600 / 20 = 9980 one-row steps before y starts again at the offset read on
    // entry.
    if (y > table->maxContainerOffset().y) y = top;
    table->setContentOffset(cocos2d::Vec2(0, y));
    testhost::step(1);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

static void BM_Table10000ScriptSourceFrame(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  // The realm is entered before the first lookup and stays entered while the frames run, as script
  // calls on this context need a current realm.
  JSAutoRealm realm(cx, global);
  TableView* table = nativeOf<TableView>(cx, "benchTable");
  if (!table) return state.SkipWithError("no table");
  scrollFrames(state, table);
}

static void BM_Table10000NativeSourceFrame(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  // Static, so it outlives every table that is given its address. Google Benchmark may enter this
  // function several times while it settles the iteration count.
  static NativeSource source;
  TableView* table = TableView::create(&source, cocos2d::Size(200, 400));
  table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
  table->reloadData();
  cocos2d::Director::getInstance()->getRunningScene()->addChild(table);
  scrollFrames(state, table);
  // Taken out again so that repeated entries do not pile up tables in the shared scene, where
  // benchTable stays throughout.
  table->removeFromParent();
}

static void BM_SendActions100ScriptTargets(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  auto* control = nativeOf<cocos2d::extension::Control>(cx, "benchControl");
  if (!control) return state.SkipWithError("no control");
  // The 1 is the event the targets were registered for in kSetup, so one send reaches all 100.
  for (auto _ : state) control->sendActionsForControlEvents(1);
  state.SetItemsProcessed(state.iterations() * kTargets);
}

static void BM_PlainScriptCall100(benchmark::State& state) {
  if (!prepare()) return state.SkipWithError("the host did not start");
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue fn(cx), self(cx), sender(cx);
  testhost::evaluate(cx, "benchPlain", "bench_extension", &fn);
  testhost::evaluate(cx, "benchPlainThis", "bench_extension", &self);
  testhost::evaluate(cx, "benchControl", "bench_extension", &sender);
  // toObject does not convert, so the value must already be an object; benchPlainThis is an object
  // literal for that reason.
  JS::RootedObject thisObject(cx, &self.toObject());
  JS::RootedValueArray<2> argv(cx);
  JS::RootedValue rval(cx);
  for (auto _ : state) {
    for (int i = 0; i < kTargets; ++i) {
      // Both arguments are written for each call, so the time per item includes filling them.
      argv[0].set(sender);
      argv[1].setInt32(1);
      JS_CallFunctionValue(cx, thisObject, fn, argv, &rval);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTargets);
}

BENCHMARK(BM_Table10000ScriptSourceFrame);
BENCHMARK(BM_Table10000NativeSourceFrame);
BENCHMARK(BM_SendActions100ScriptTargets);
BENCHMARK(BM_PlainScriptCall100);
