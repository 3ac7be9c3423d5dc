// cc.TableView and cc.TableViewCell: the hand-written create, _init and
// setters with their messages, the data-source rules (count, cell, size),
// layout in both fill orders, visible cells only, recycling, insert /
// remove / update, and taps through the engine's input road.

const director = cc.Director.getInstance();
if (!director.getRunningScene()) {
  director.runWithScene(new cc.Scene());
  harness.step();
}
const TOP_DOWN = 0, BOTTOM_UP = 1;

// A data source of `rows` labels (an array that tests may change), cells
// of 100 x 20 made by script, reusing dequeued cells.
function source(rows, { size = { width: 100, height: 20 } } = {}) {
  const made = [];
  return {
    rows, made,
    numberOfCellsInTableView: () => rows.length,
    tableCellSizeForIndex: () => size,
    tableCellAtIndex(table, idx) {
      let cell = table.dequeueCell();
      if (!cell) {
        cell = new cc.TableViewCell();
        made.push(cell);
      }
      cell.label = rows[idx];
      return cell;
    },
  };
}
const shown = (table) => {
  const out = [];
  for (let i = 0; i < 200; i++) {
    const cell = table.cellAtIndex(i);
    if (cell) out.push([i, cell.label, cell.getPositionY()]);
  }
  return out;
};
const labels = (n) => Array.from({ length: n }, (_, i) => "row " + i);

// --- create and the setters -------------------------------------------------------------------

test("create: a table laid out from its data source", () => {
  const ds = source(labels(3));
  const table = cc.TableView.create(ds, { width: 100, height: 100 });
  assert.ok(table instanceof cc.TableView);
  assert.ok(table._dataSource === ds);
  assert.eq(table.getContentSize(), { width: 100, height: 60 });
  assert.eq(shown(table), [[0, "row 0", 0], [1, "row 1", 20], [2, "row 2", 40]], "bottom up by default");
  assert.eq(table.getVerticalFillOrder(), BOTTOM_UP);
  assert.eq(table.getDirection(), 1);
  const cell = table.cellAtIndex(1);
  assert.eq([cell.getIdx(), cell.getAnchorPoint()], [1, { x: 0, y: 0 }]);
  assert.ok(cell.getParent() === table.getContainer());
});

test("create and _init: counts and argument messages", () => {
  const ds = source(labels(2));
  const size = { width: 100, height: 100 };
  assert.throws(() => cc.TableView.create(ds), "wrong number of arguments");
  assert.throws(() => cc.TableView.create(ds, size, new cc.Node(), 4), "wrong number of arguments");
  assert.throws(() => cc.TableView.create(ds, size, null), "Invalid Native Object");
  assert.throws(() => cc.TableView.create(ds, 5), "Error processing arguments");
  assert.throws(() => cc.TableView.create(5, size), "Error processing arguments");
  const container = new cc.Layer();
  const withContainer = cc.TableView.create(ds, size, container);
  assert.ok(withContainer.getContainer() === container);
  const bare = cc.TableView.create(null, size);
  assert.eq([bare.cellAtIndex(0), bare._dataSource], [null, null]);

  const table = new cc.TableView();
  assert.eq(table._init(ds, size), undefined);
  assert.ok(table._dataSource === ds);
  assert.eq(shown(table).length, 2);
  assert.throws(() => table._init(ds), "wrong number of arguments");
  assert.throws(() => table._init(ds, size, {}), "Invalid Native Object");
  assert.throws(() => cc.TableView.prototype._init.call({}, ds, size), "Invalid Native Object");
});

test("setDataSource and setDelegate: counts, values, replacement", () => {
  const table = cc.TableView.create(source(labels(1)), { width: 100, height: 100 });
  assert.throws(() => table.setDataSource(), "wrong number of arguments");
  assert.throws(() => table.setDelegate(), "wrong number of arguments: 0, was expecting 1");
  assert.throws(() => table.setDataSource("x"), "Error processing arguments");
  assert.throws(() => table.setDelegate(3), "Error processing arguments");
  assert.throws(() => cc.TableView.prototype.setDelegate.call(new cc.ScrollView(), {}), "Invalid Native Object");
  const second = source(labels(4));
  table.setDataSource(second);
  table.reloadData();
  assert.eq(shown(table).map((r) => r[1]), labels(4));
  const log = [];
  table.setDelegate({ scrollViewDidScroll: () => log.push("first") });
  table.setDelegate({ scrollViewDidScroll: (t) => log.push(t === table ? "second" : "other") });
  table.setContentOffset({ x: 0, y: -10 });
  assert.eq(log, ["second"]);
  table.setUserObject(new cc.Node());
  table.setContentOffset({ x: 0, y: -11 });
  assert.eq(log, ["second", "second"], "a user object takes nothing away");
  table.setDelegate(null);
  table.setDataSource(undefined);
  table.setContentOffset({ x: 0, y: -12 });
  assert.eq(log.length, 2);
  table.reloadData();
  assert.eq(shown(table), []);
});

// --- data-source rules ------------------------------------------------------------------------

test("count: numbers through conversion, anything else 0", () => {
  for (const [count, rows] of [[3, 3], ["3", 3], [{}, 0], [undefined, 0], [-2, 0]]) {
    const ds = source(labels(5));
    ds.numberOfCellsInTableView = () => count;
    const table = cc.TableView.create(ds, { width: 100, height: 200 });
    assert.eq(shown(table).length, rows, JSON.stringify(count));
  }
  const throwing = source(labels(5));
  throwing.numberOfCellsInTableView = () => { throw new Error("no count"); };
  const r = harness.call(() => cc.TableView.create(throwing, { width: 100, height: 100 }));
  assert.eq(r.status, "ok");
  assert.eq(shown(r.value).length, 0);
});

test("sizes: per index, else cellSizeForTable, else zero", () => {
  const ds = source(labels(3));
  delete ds.tableCellSizeForIndex;
  ds.cellSizeForTable = () => ({ width: 50, height: 30 });
  const table = cc.TableView.create(ds, { width: 100, height: 200 });
  assert.eq(table.getContentSize(), { width: 100, height: 90 });
  const failing = source(labels(3));
  failing.tableCellSizeForIndex = () => { throw new Error("size"); };
  failing.cellSizeForTable = () => ({ width: 50, height: 10 });
  assert.eq(cc.TableView.create(failing, { width: 100, height: 200 }).getContentSize(), { width: 100, height: 30 });
  const none = source(labels(3));
  delete none.tableCellSizeForIndex;
  assert.eq(cc.TableView.create(none, { width: 100, height: 200 }).getContentSize(), { width: 100, height: 0 });
});

test("a data source returning no cell gives the table none, reported", () => {
  for (const wrong of [{}, new cc.Node(), 5]) {
    const ds = source(labels(2));
    ds.tableCellAtIndex = () => wrong;
    let table;
    const logs = harness.logs(() => { table = cc.TableView.create(ds, { width: 100, height: 100 }); });
    assert.ok(logs.some((l) => l.includes("Invalid Native Object")), logs);
    assert.eq(shown(table), []);
  }
});

// --- layout, visible cells, recycling ----------------------------------------------------------

test("top-down fill order; the first reload shows the top", () => {
  const table = cc.TableView.create(source(labels(3)), { width: 100, height: 100 });
  table.setVerticalFillOrder(TOP_DOWN);
  assert.eq(shown(table), [[0, "row 0", 40], [1, "row 1", 20], [2, "row 2", 0]]);
  const long = cc.TableView.create(source(labels(50)), { width: 100, height: 60 });
  long.setVerticalFillOrder(TOP_DOWN);
  assert.eq(long.getContentOffset().y, long.minContainerOffset().y, "the top of the container in view");
  assert.eq(shown(long).map((r) => r[0]), [0, 1, 2]);
});

test("only visible cells exist; cells leaving the view are recycled and dequeued", () => {
  const ds = source(labels(100));
  const table = cc.TableView.create(ds, { width: 100, height: 60 });
  table.setVerticalFillOrder(TOP_DOWN);
  const recycled = [];
  table.setDelegate({ tableCellWillRecycle: (t, cell) => recycled.push(cell.getIdx()) });
  assert.eq(shown(table).map((r) => r[0]), [0, 1, 2]);
  const madeBefore = ds.made.length;
  table.setContentOffset({ x: 0, y: table.getContentOffset().y + 40 });
  assert.eq(shown(table).map((r) => r[0]), [2, 3, 4]);
  assert.eq(recycled, [0, 1]);
  assert.eq(ds.made.length, madeBefore + 0, "the recycled cells were handed back");
  assert.eq(table.cellAtIndex(0), null);
  table.setContentOffset({ x: 0, y: table.getContentOffset().y + 1000 });
  assert.eq(shown(table).map((r) => r[1]), ["row 52", "row 53", "row 54"]);
  assert.ok(ds.made.length <= 8, `cells made: ${ds.made.length}`);
});

test("insert, remove and update follow the data source", () => {
  const ds = source(labels(4));
  const table = cc.TableView.create(ds, { width: 100, height: 200 });
  table.setVerticalFillOrder(TOP_DOWN);
  table.setContentOffset({ x: 0, y: 0 });
  ds.rows.splice(1, 0, "new");
  table.insertCellAtIndex(1);
  assert.eq(shown(table).map((r) => r[1]), ["row 0", "new", "row 1", "row 2", "row 3"]);
  assert.eq(shown(table).map((r) => r[2]), [80, 60, 40, 20, 0]);
  ds.rows.splice(2, 1);
  table.removeCellAtIndex(2);
  assert.eq(shown(table).map((r) => r[1]), ["row 0", "new", "row 2", "row 3"]);
  ds.rows[0] = "changed";
  table.updateCellAtIndex(0);
  assert.eq(table.cellAtIndex(0).label, "changed");
  for (const bad of [-1, 99]) {
    table.insertCellAtIndex(bad);
    table.updateCellAtIndex(bad);
    table.removeCellAtIndex(bad);
  }
  assert.eq(shown(table).length, 4);
  assert.throws(() => table.cellAtIndex(NaN), "js_cocos2dx_extension_TableView_cellAtIndex : Error processing arguments");
});

// --- taps -----------------------------------------------------------------------------------

test("a tap highlights at touch down, then unhighlights and touches; a drag only unhighlights", () => {
  widgetStage.run((scene) => {
    const table = cc.TableView.create(source(labels(10)), { width: 100, height: 100 });
    table.setVerticalFillOrder(TOP_DOWN);
    scene.addChild(table);
    const log = [];
    const delegate = {};
    for (const m of ["tableCellHighlight", "tableCellUnhighlight", "tableCellTouched"])
      delegate[m] = (t, cell) => log.push([m, t === table, cell.label]);
    table.setDelegate(delegate);
    // Row 1 of the top-down table spans y 60..80 of the view.
    engineInput.touchesBegin(widgetStage.at(0, 50, 70));
    assert.eq(log, [["tableCellHighlight", true, "row 1"]]);
    engineInput.touchesEnd(widgetStage.at(0, 50, 70));
    assert.eq(log.slice(1), [["tableCellUnhighlight", true, "row 1"], ["tableCellTouched", true, "row 1"]]);
    log.length = 0;
    widgetStage.drag(50, 30, [[50, 40], [50, 55], [50, 70]]);
    assert.eq(log, [["tableCellHighlight", true, "row 3"], ["tableCellUnhighlight", true, "row 3"]]);
  });
});

test("a data source stays while set, though its property is overwritten and a collection ran", () => {
  const table = cc.TableView.create(source(labels(3)), { width: 100, height: 100 });
  (() => table.setDataSource({ numberOfCellsInTableView() { throw new Error("called"); } }))();
  table._dataSource = null;
  harness.step();  // the autorelease pool lets go of the new view
  harness.gc();
  harness.gc(true);
  const r = harness.call(() => table.reloadData());
  assert.eq(r.status, "ok");
  assert.ok(/called/.test(harness.lastFormattedLog() || ""), "called, its error reported");
  assert.eq(shown(table), []);
});
