// Scroll- and table-view delegates and data sources stay while they are set:
// a view that only script keeps (in no scene) still calls them after its
// "_delegate" / "_dataSource" property is overwritten and a collection ran.
// A replaced one is let go, and a view that script drops goes together with
// the object it calls (no cycle keeps either alive).

const director = cc.Director.getInstance();
if (!director.getRunningScene()) {
  director.runWithScene(new cc.Scene());
  harness.step();
}

const VIEW_SIZE = { width: 100, height: 100 };
const rows = (count) => ({
  numberOfCellsInTableView: () => count,
  tableCellSizeForIndex: () => ({ width: 100, height: 20 }),
  tableCellAtIndex: (table) => table.dequeueCell() || new cc.TableViewCell(),
});

const setDelegate = (v, o) => v.setDelegate(o);
const setDataSource = (v, o) => v.setDataSource(o);
const made = (create, set) => (o) => { const v = create(); set(v, o); return v; };
const scrollView = () => cc.ScrollView.create(VIEW_SIZE);

// name | a new view holding the object | sets another | the view's property |
// the method called | makes the view call it
const HOLDERS = [
  ["scroll view delegate", made(scrollView, setDelegate), setDelegate, "_delegate",
    "scrollViewDidScroll", (v) => v.setContentOffset({ x: -1, y: 0 })],
  ["table view delegate", made(() => cc.TableView.create(rows(20), VIEW_SIZE), setDelegate), setDelegate, "_delegate",
    "scrollViewDidScroll", (v) => v.setContentOffset({ x: 0, y: -5 })],
  ["table view data source", made(() => cc.TableView.create(null, VIEW_SIZE), setDataSource), setDataSource,
    "_dataSource", "numberOfCellsInTableView", (v) => v.reloadData()],
  ["table view data source of create", (o) => cc.TableView.create(o, VIEW_SIZE), setDataSource, "_dataSource",
    "numberOfCellsInTableView", (v) => v.reloadData()],
];

// A view holding an object whose `method` counts its calls in `calls`
// (and that keeps a node of its own, so that liveRefs shows it alive).
function holding(make, method, calls) {
  return make({ node: new cc.Node(), [method]() { calls.push(method); return 0; } });
}

function settle() {
  harness.step();  // the autorelease pool lets go of what was made
  harness.gc();
  harness.gc(true);
  harness.step();  // natives let go by collected objects go
}

for (const [name, make, set, property, method, provoke] of HOLDERS) {
  test(`${name}: called after its property is overwritten and a collection ran`, () => {
    const calls = [];
    const view = holding(make, method, calls);
    view[property] = null;
    settle();
    calls.length = 0;
    provoke(view);
    assert.ok(calls.length > 0, "called");
  });

  test(`${name}: a replaced one is let go, and a dropped view goes with the one it holds`, () => {
    settle();
    const before = [harness.liveRefs(), testNet.counts().keptValues];
    let view = holding(make, method, []);
    settle();
    const live = harness.liveRefs();
    set(view, { [method]: () => 0 });
    settle();
    assert.eq(harness.liveRefs(), live - 1, "the replaced object's node is collected");
    // The object refers to the view: the cycle goes with the view.
    set(view, { view, [method]: () => 0 });
    view = null;
    settle();
    assert.eq([harness.liveRefs(), testNet.counts().keptValues], before);
  });
}

test("a view in a running scene keeps calling, and goes with its delegate once removed and dropped", () => {
  settle();
  const before = [harness.liveRefs(), testNet.counts().keptValues];
  widgetStage.run((scene) => {
    const calls = [];
    const view = holding(made(scrollView, setDelegate), "scrollViewDidScroll", calls);
    scene.addChild(view);
    view._delegate = null;
    settle();
    view.setContentOffset({ x: -2, y: 0 });
    assert.eq(calls.length, 1);
    view.removeFromParent();
  });
  settle();
  assert.eq([harness.liveRefs(), testNet.counts().keptValues], before);
});
