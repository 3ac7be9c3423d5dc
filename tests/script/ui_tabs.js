// Tab controls and tab headers: natives, selection by header or index, the
// selection listener, header sizes and docking, and headers touched through
// the engine's input road.

const { run, drag, place } = widgetStage;
const REFUSED = "Constructor for the requested class is not available, please refer to the API reference.";
const TOP = 0, LEFT = 1, BOTTOM = 2, RIGHT = 3;

function header(title) {
  return ccui.TabHeader.create(title, "images/quad.png", "images/rgb.png");
}

// A 300 x 200 tab control with three tabs whose selections are logged.
function threeTabs(log) {
  const control = ccui.TabControl.create();
  control.setContentSize(300, 200);
  const headers = ["a", "b", "c"].map(header);
  headers.forEach((h, i) => control.insertTab(i, h, null));
  control.setTabChangedEventListener((index, type) => log.push([index, type]));
  return [control, headers];
}

test("construction: refused by new, made by create, own ctor for subclasses", () => {
  assert.throws(() => new ccui.TabControl(), REFUSED);
  assert.throws(() => new ccui.TabHeader(), REFUSED);
  assert.ok(ccui.TabControl.create() instanceof ccui.TabControl);
  assert.throws(() => ccui.TabControl.create(1), "js_cocos2dx_ui_TabControl_create : wrong number of arguments");
  const Tabs = ccui.TabControl.extend({});
  const tabs = new Tabs();
  tabs.insertTab(0, header("x"), null);
  assert.eq([tabs instanceof ccui.TabControl, tabs.getTabCount()], [true, 1]);
  const Header = ccui.TabHeader.extend({});
  const h = new Header();
  h.setTitleText("sub");
  assert.eq(h.getTitleText(), "sub");
});

test("TabHeader.create forms and title", () => {
  const h = header("Title");
  assert.eq([h.getTitleText(), h.getBackNormalFile().file, h.getCrossNormalFile().file],
            ["Title", "images/quad.png", "images/rgb.png"]);
  assert.eq(ccui.TabHeader.create("T", "a", "b", 1).getBackNormalFile(), { type: 1, file: "a", plist: "" });
  const seven = ccui.TabHeader.create("T", "a", "b", "c", "d", "e", 1);
  assert.eq([seven.getBackPressedFile().file, seven.getCrossNormalFile().file, seven.getCrossDisabledFile().type],
            ["b", "c", 1]);
  assert.ok(ccui.TabHeader.create() instanceof ccui.TabHeader);
  for (const args of [["Title", "bg.png"], ["a"], ["a", "b", "c", "d", "e"], ["a", "b", "c", "x"], [1, 2, 3, 4, 5, 6, 7, 8]])
    assert.throws(() => ccui.TabHeader.create(...args), "js_cocos2dx_ui_TabHeader_create : wrong number of arguments");
  h.setTitleColor({ r: 1, g: 2, b: 3, a: 4 });
  h.setTitleFontName("Arial");
  h.setTitleFontSize(17.5);
  assert.eq([h.getTitleColor(), h.getTitleFontName(), h.getTitleFontSize()], [{ r: 1, g: 2, b: 3, a: 4 }, "Arial", 17.5]);
  assert.ok(h.getTitleRenderer() instanceof cc.Label);
  h.setSelected(true);
  assert.eq([h.isSelected(), h.getIndexInTabControl()], [true, -1]);
});

test("tabs: insert, look up, select by header or index, remove", () => {
  const log = [];
  const [control, [a, b, c]] = threeTabs(log);
  assert.eq([control.getTabCount(), control.getSelectedTabIndex(), a.isSelected()], [3, 0, true]);
  assert.ok(control.getTabContainer(0) instanceof ccui.Layout);
  assert.eq([control.getTabHeader(5), control.getTabHeader(1) === b, control.indexOfTabHeader(c), c.getIndexInTabControl()],
            [null, true, 2, 2]);
  control.setSelectTab(1);
  control.setSelectTab("2");
  control.setSelectTab(a);
  control.setSelectTab(null);  // no header: nothing changes
  control.setSelectTab(a);     // already selected: no event
  assert.eq([log, control.getSelectedTabIndex()], [[[1, 0], [2, 0], [0, 0]], 0]);
  assert.eq([a.isSelected(), b.isSelected(), control.getTabContainer(0).isVisible(), control.getTabContainer(1).isVisible()],
            [true, false, true, false]);
  const name = "js_cocos2dx_ui_TabControl_";
  assert.throws(() => control.setSelectTab({}), "Invalid Native Object");
  assert.throws(() => control.setSelectTab(undefined), `${name}setSelectTab : wrong number of arguments`);
  assert.throws(() => control.insertTab(0, header("x")), `${name}insertTab : wrong number of arguments: 2, was expecting 3`);
  assert.throws(() => control.insertTab("x", header("x"), null), `${name}insertTab : Error processing arguments`);
  assert.throws(() => control.insertTab(0, {}, null), "Invalid Native Object");
  control.insertTab(0, a, null);  // already a tab: nothing changes
  control.insertTab(9, header("x"), null);
  assert.eq(control.getTabCount(), 3);
  const container = ccui.Layout.create();
  control.insertTab(1, header("d"), container);
  assert.eq([control.getTabContainer(1) === container, control.getSelectedTabIndex()], [true, 0]);
  control.removeTab(0);  // the selected one: the first left is selected
  assert.eq([control.getTabCount(), control.getSelectedTabIndex(), a.getIndexInTabControl(), a.isSelected()], [3, 0, -1, false]);
  harness.gc();
  assert.eq(control.getTabHeader(0).getTitleText(), "d");
});

test("header sizes, selected zoom and docking place headers and containers", () => {
  const [control, [a, b]] = threeTabs([]);
  control.setHeaderWidth(60);
  control.setHeaderHeight(30.5);
  control.setHeaderSelectedZoom(0.25);
  assert.eq([control.getHeaderWidth(), control.getHeaderHeight(), control.getHeaderSelectedZoom()], [60, 30, 0.25]);
  const box = (n) => [n.getPositionX(), n.getPositionY(), n.getContentSize().width, n.getContentSize().height];
  const container = control.getTabContainer(0);
  const cases = [
    [TOP, [90, 184.75, 60, 30.5], [0, 0, 300, 169.5]],
    [LEFT, [30, 154.25, 60, 30.5], [60, 0, 240, 200]],
    [BOTTOM, [90, 15.25, 60, 30.5], [0, 30.5, 300, 169.5]],
    [RIGHT, [270, 154.25, 60, 30.5], [0, 0, 240, 200]],
  ];
  for (const [dock, second, area] of cases) {
    control.setHeaderDockPlace(dock);
    assert.eq([control.getHeaderDockPlace(), box(b), box(container)], [dock, second, area], `dock ${dock}`);
  }
  assert.eq([a.getScale(), b.getScale()], [1.25, 1]);
  control.ignoreHeadersTextureSize(false);  // headers keep their images' size
  assert.eq([control.isIgnoreHeadersTextureSize(), a.getContentSize()], [false, { width: 4, height: 4 }]);
});

test("a touched header selects its tab", () => {
  run((scene) => {
    const log = [];
    const [control] = threeTabs(log);
    place(scene, control, 0, 0);
    drag(75, 190);  // the middle of the second header (50 wide, 20 high, at the top)
    drag(75, 190);
    assert.eq([log, control.getSelectedTabIndex()], [[[1, 0]], 1]);
    let removals = 0;
    control.setTabChangedEventListener((index) => removals++ || control.removeTab(index));
    drag(125, 190);
    harness.gc();
    assert.eq([control.getTabCount(), control.getSelectedTabIndex(), removals], [2, 0, 2]);
  });
});
