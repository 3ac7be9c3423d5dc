// Scroll, list and page views: the inner container, jumps and timed scrolls
// over frames, drags through the engine's input road with inertia and
// bounce, scroll bars, list items and their layout, selection, magnetic
// stops, and pages turned by drag and by index.

const director = cc.Director.getInstance();
if (!director.getRunningScene()) {
  director.runWithScene(new cc.Scene());
  harness.step();
}
const winHeight = director.getWinSize().height;
const VERTICAL = 1, HORIZONTAL = 2;
const E = { TOP: 0, BOTTOM: 1, LEFT: 2, RIGHT: 3, SCROLLING: 4, BOUNCE_TOP: 5, BOUNCE_BOTTOM: 6,
  MOVED: 9, BEGAN: 10, ENDED: 11, AUTO_ENDED: 12 };
const half = { x: 0.5, y: 0.5 };
const pos = (node) => [node.getPositionX(), node.getPositionY()];

// A drag at GL points (origin bottom left), one frame per step.
function drag(points, { release = true } = {}) {
  const at = ([x, y]) => [[0, x, winHeight - y]];
  engineInput.touchesBegin(at(points[0]));
  for (const p of points.slice(1)) {
    harness.step();
    engineInput.touchesMove(at(p));
  }
  if (release) engineInput.touchesEnd(at(points[points.length - 1]));
}

// A vertical scroll view of 100 x 100 at the origin over `inner` points.
function scrollView(inner = 300, cls = ccui.ScrollView) {
  const view = cls.create();
  view.setContentSize(100, 100);
  view.setInnerContainerSize({ width: 100, height: inner });
  const events = [];
  view.addEventListener((sender, type) => events.push(type));
  return [view, events];
}
const innerY = (view) => view.getInnerContainerPosition().y;

// --- natives --------------------------------------------------------------------------------

test("scroll view natives: counts, readers and the same inner container", () => {
  const view = ccui.ScrollView.create();
  view.scrollToBottom(0.5, true);
  view.scrollToBottom(0.5, "");
  assert.throws(() => view.scrollToBottom(0.5), "js_cocos2dx_ui_ScrollView_scrollToBottom : wrong number of arguments: 1, was expecting 2");
  assert.throws(() => view.scrollToBottom(NaN, true), "js_cocos2dx_ui_ScrollView_scrollToBottom : Error processing arguments");
  assert.throws(() => view.scrollToPercentBothDirection({ x: 1, y: NaN }, 1, true), "js_cocos2dx_ui_ScrollView_scrollToPercentBothDirection : Error processing arguments");
  view.setScrollBarOpacity(511);
  assert.eq(view.getScrollBarOpacity(), 255);
  view.setScrollBarOpacity(256);
  assert.eq(view.getScrollBarOpacity(), 0);
  assert.ok(view.getInnerContainer() === view.getInnerContainer());
  assert.ok(view.getInnerContainer() instanceof ccui.Layout);
  assert.throws(() => ccui.ScrollView.create(1), "js_cocos2dx_ui_ScrollView_create : wrong number of arguments");
  const names = Object.getOwnPropertyNames(ccui.ScrollView.prototype).filter((k) => k !== "constructor" && k[0] !== "_");
  assert.eq(names.length, 55);
});

test("scroll view settings read back", () => {
  const view = ccui.ScrollView.create();
  assert.eq([view.getDirection(), view.isBounceEnabled(), view.isInertiaScrollEnabled(), view.isScrollBarEnabled()],
    [VERTICAL, false, true, true]);
  view.setDirection(3);
  view.setBounceEnabled(true);
  view.setInertiaScrollEnabled(0);
  view.setTouchTotalTimeThreshold(0.25);
  view.setScrollBarPositionFromCorner({ x: 3, y: 4 });
  view.setScrollBarPositionFromCornerForVertical({ x: 5, y: 6 });
  view.setScrollBarWidth(9);
  view.setScrollBarColor({ r: 1, g: 2, b: 3 });
  view.setScrollBarAutoHideEnabled(false);
  view.setScrollBarAutoHideTime(2);
  assert.eq([view.getDirection(), view.isBounceEnabled(), view.isInertiaScrollEnabled(), view.getTouchTotalTimeThreshold()],
    [3, true, false, 0.25]);
  assert.eq([view.getScrollBarPositionFromCornerForHorizontal(), view.getScrollBarPositionFromCornerForVertical()],
    [{ x: 3, y: 4 }, { x: 5, y: 6 }]);
  assert.eq([view.getScrollBarWidth(), view.getScrollBarColor(), view.isScrollBarAutoHideEnabled(), view.getScrollBarAutoHideTime()],
    [9, { r: 1, g: 2, b: 3 }, false, 2]);
});

test("scroll view bar: constructor forms and its place for the view's scroll", () => {
  assert.throws(() => new ccui.ScrollViewBar(), "js_cocos2dx_ui_ScrollViewBar_constructor : Error processing arguments");
  assert.throws(() => new ccui.ScrollViewBar({}, 1), "Invalid Native Object");
  assert.ok(new ccui.ScrollViewBar(null, 1) instanceof ccui.ScrollViewBar);
  assert.throws(() => ccui.ScrollViewBar.create(null), "js_cocos2dx_ui_ScrollViewBar_create : wrong number of arguments");
  assert.eq(ccui.ScrollViewBar.prototype.ctor.length, 0);
  const [view] = scrollView(400);
  const bar = ccui.ScrollViewBar.create(view, VERTICAL);
  bar.setPositionFromCorner({ x: 20, y: 20 });
  bar.setWidth(4);
  bar.onScrolled({ x: 0, y: 0 });
  // 60 points of room, a quarter of the content in view, at the top.
  assert.eq([bar.getContentSize(), pos(bar)], [{ width: 4, height: 15 }, [80, 65]]);
  view.jumpToBottom();
  bar.onScrolled({ x: 0, y: 0 });
  assert.eq(pos(bar), [80, 20]);
  assert.eq([bar.getWidth(), bar.getPositionFromCorner(), bar.isAutoHideEnabled()], [4, { x: 20, y: 20 }, true]);
  onTouchStage((scene) => {
    scene.addChild(bar);
    bar.setAutoHideTime(0.125);
    assert.eq(bar.getAutoHideTime(), 0.125);
    bar.onScrolled({ x: 0, y: 0 });
    assert.ok(bar.getOpacity() > 0);
    harness.step(10);
    assert.eq(bar.getOpacity(), 0, "hidden again after its time");
  });
});

test("views made with new work as created ones", () => {
  const scroll = new ccui.ScrollView();
  assert.ok(scroll.getInnerContainer() instanceof ccui.Layout);
  assert.eq([scroll.isClippingEnabled(), scroll.isTouchEnabled(), scroll.getDirection()], [true, true, VERTICAL]);
  const list = new ccui.ListView();
  list.setContentSize(100, 100);
  list.pushBackCustomItem(new ccui.Widget());
  assert.eq(list.getItems().length, 1);
  const child = new ccui.Widget();
  child.setTag(4);
  scroll.addChild(child);
  const copy = scroll.clone();
  assert.ok(copy instanceof ccui.ScrollView);
  assert.eq(copy.getInnerContainer().getChildren().map((c) => c.getTag()), [4], "a clone copies the content");
  const paged = new ccui.PageView();
  assert.eq([paged.getDirection(), paged.getMagneticType(), paged.isInertiaScrollEnabled()], [HORIZONTAL, 1, false]);
});

// --- jumps and timed scrolls ----------------------------------------------------------------

test("the inner container starts at the top and jumps to edges and percentages", () => {
  const [view, events] = scrollView(300);
  assert.eq(view.getInnerContainerSize(), { width: 100, height: 300 });
  assert.eq(innerY(view), -200, "top aligned");
  view.jumpToBottom();
  assert.eq(innerY(view), 0);
  view.jumpToPercentVertical(25);
  assert.eq(innerY(view), -150);
  view.jumpToTop();
  assert.eq(innerY(view), -200);
  view.setInnerContainerSize({ width: 10, height: 10 });
  assert.eq(view.getInnerContainerSize(), { width: 100, height: 100 }, "never smaller than the view");
  view.setInnerContainerPosition({ x: 0, y: -7 });
  assert.eq(innerY(view), -7);
  assert.ok(events.includes(E.MOVED));
  const wide = ccui.ScrollView.create();
  wide.setDirection(3);
  wide.setContentSize(100, 100);
  wide.setInnerContainerSize({ width: 500, height: 300 });
  wide.jumpToBottomRight();
  assert.eq(wide.getInnerContainerPosition(), { x: -400, y: 0 });
  wide.jumpToPercentBothDirection({ x: 50, y: 50 });
  assert.eq(wide.getInnerContainerPosition(), { x: -200, y: -100 });
});

test("timed scrolls move over frames, attenuated or not, and report", () => {
  onTouchStage((scene) => {
    const [view, events] = scrollView(300);
    scene.addChild(view);
    view.scrollToBottom(1, false);
    harness.step(30);
    assert.near(innerY(view), -100, 1e-3, "half way after half the time");
    harness.step(31);
    assert.eq(innerY(view), 0);
    assert.ok(events.includes(E.SCROLLING) && events.includes(E.BOTTOM) && events.includes(E.AUTO_ENDED));
    view.scrollToTop(1, true);
    harness.step(30);
    assert.near(innerY(view), -200 * (1 - Math.pow(0.5, 5)), 1e-3, "attenuated: fast first");
    view.stopAutoScroll();
    const stopped = innerY(view);
    harness.step(10);
    assert.eq(innerY(view), stopped);
    view.scrollToPercentVertical(50, 0, false);
    assert.eq(innerY(view), -100, "no time: at once");
  });
});

// --- drags ----------------------------------------------------------------------------------

test("a drag moves the container with the finger; without inertia it stops on release", () => {
  onTouchStage((scene) => {
    const [view, events] = scrollView(300);
    view.setInertiaScrollEnabled(false);
    scene.addChild(view);
    drag([[50, 50], [50, 60], [50, 70], [50, 80]]);
    assert.eq(innerY(view), -170);
    harness.step(20);
    assert.eq(innerY(view), -170);
    assert.eq(events[0], E.BEGAN);
    assert.ok(events.includes(E.ENDED));
  });
});

test("with inertia the container goes on after a quick drag and comes to rest", () => {
  onTouchStage((scene) => {
    const [view, events] = scrollView(1000);
    scene.addChild(view);
    drag([[50, 20], [50, 40], [50, 60], [50, 80]]);
    const released = innerY(view);
    assert.eq(released, -840);
    harness.step(5);
    const moving = innerY(view);
    assert.ok(moving > released, "still moving");
    harness.step(200);
    const rest = innerY(view);
    assert.ok(rest > moving && rest <= 0);
    harness.step(5);
    assert.eq(innerY(view), rest);
    assert.eq(events.filter((e) => e === E.ENDED).length, 1);
  });
});

test("beyond an edge a bouncing view follows half way and bounces back", () => {
  onTouchStage((scene) => {
    const [view, events] = scrollView(300);
    view.setBounceEnabled(true);
    view.setInertiaScrollEnabled(false);
    view.jumpToBottom();
    scene.addChild(view);
    drag([[50, 20], [50, 40], [50, 60]]);
    assert.eq(innerY(view), 20, "40 points of finger, 20 of container");
    assert.ok(events.includes(E.BOUNCE_BOTTOM));
    harness.step(60);
    assert.eq(innerY(view), 0);
    const still = scrollView(300)[0];
    still.setInertiaScrollEnabled(false);
    still.jumpToBottom();
    scene.addChild(still);
    drag([[50, 20], [50, 60]]);
    assert.eq(innerY(still), 0, "without bounce it stops at the edge");
  });
});

test("a drag that starts on a child scrolls and takes the press from it", () => {
  onTouchStage((scene) => {
    const [view] = scrollView(300);
    view.setInertiaScrollEnabled(false);
    const child = new ccui.Widget();
    child.setContentSize(100, 300);
    child.setAnchorPoint(0, 0);
    child.setTouchEnabled(true);
    const clicks = [];
    child.addClickEventListener(() => clicks.push("click"));
    view.addChild(child);
    assert.ok(child.getParent() === view.getInnerContainer());
    scene.addChild(view);
    drag([[50, 50], [50, 52]]);
    assert.eq([clicks.length, innerY(view)], [1, -200], "a tap clicks");
    drag([[50, 50], [50, 70], [50, 90]]);
    assert.eq([clicks.length, innerY(view)], [1, -160], "a drag scrolls");
  });
});

// --- list views -----------------------------------------------------------------------------

function item(w = 50, h = 40) {
  const made = new ccui.Widget();
  made.setContentSize(w, h);
  return made;
}
function listOf(n, margin = 10) {
  const list = ccui.ListView.create();
  list.setContentSize(100, 100);
  list.setItemsMargin(margin);
  const items = [];
  for (let i = 0; i < n; i++) {
    items.push(item());
    list.pushBackCustomItem(items[i]);
  }
  list.doLayout();
  return [list, items];
}

test("list items: push, insert, get, index, remove; outside indices give null or nothing", () => {
  const list = ccui.ListView.create();
  assert.eq(list.getItems(), []);
  const [a, b, c] = [item(), item(), item()];
  list.pushBackCustomItem(a);
  list.pushBackCustomItem(b);
  const one = list.getItems(), two = list.getItems();
  assert.ok(one !== two && one[0] === a && one[1] === b && two[1] === b && one.length === 2);
  list.insertCustomItem(c, 1.9);
  assert.eq([list.getIndex(c), list.getItem("2") === b, list.getItem(1.7) === c], [1, true, true]);
  assert.eq([list.getItem(3), list.getItem(-1), list.getIndex(item())], [null, null, -1]);
  list.insertCustomItem(item(), 9);
  list.removeItem(9);
  list.removeItem(-1);
  assert.eq(list.getItems().length, 3, "outside indices are ignored");
  list.removeItem(0);
  assert.eq(list.getItems()[0], c);
  list.removeLastItem();
  assert.eq(list.getItems(), [c]);
  list.removeAllItems();
  assert.eq(list.getItems(), []);
  assert.throws(() => list.getItem(NaN), "js_cocos2dx_ui_ListView_getItem : Error processing arguments");
  assert.throws(() => list.pushBackCustomItem({}), "Invalid Native Object");
  assert.throws(() => list.pushBackCustomItem(5), "js_cocos2dx_ui_ListView_pushBackCustomItem : Error processing arguments");
  assert.throws(() => list.insertCustomItem(5, 0), "js_cocos2dx_ui_ListView_insertCustomItem : Error processing arguments");
  assert.throws(() => list.jumpToItem(0, half), "js_cocos2dx_ui_ListView_jumpToItem : wrong number of arguments: 2, was expecting 3");
  for (const bad of [[0, half], [0, half, half, 1, 2], [0, half, half, NaN]])
    assert.throws(() => list.scrollToItem(...bad), "js_cocos2dx_ui_ListView_scrollToItem : wrong number of arguments");
  assert.eq(list.scrollToItem.length, 3);
});

test("default items are clones of the model", () => {
  const list = ccui.ListView.create();
  list.pushBackDefaultItem();
  assert.eq(list.getItems().length, 0, "no model, no item");
  const model = ccui.Layout.create();
  model.setContentSize(30, 20);
  model.setTag(5);
  list.setItemModel(model);
  list.pushBackDefaultItem();
  list.insertDefaultItem(0);
  list.insertDefaultItem(7);
  const items = list.getItems();
  assert.eq(items.length, 2);
  assert.ok(items[0] !== model && items[1] !== items[0] && items[0] instanceof ccui.Layout);
  assert.eq([items[1].getTag(), items[1].getContentSize()], [5, { width: 30, height: 20 }]);
});

test("a list lays its items out with margin and gravity and grows its container", () => {
  const [list, items] = listOf(3);
  assert.eq(list.getInnerContainerSize(), { width: 100, height: 140 });
  assert.eq(items.map(pos), [[50, 120], [50, 70], [50, 20]]);
  assert.eq(innerY(list), -40);
  list.setGravity(0);  // left
  list.doLayout();
  assert.eq(items.map(pos)[0], [25, 120]);
  list.setGravity(1);  // right
  list.setItemsMargin(0);
  list.doLayout();
  assert.eq(items.map(pos), [[75, 100], [75, 60], [75, 20]]);
  assert.eq(list.getItemsMargin(), 0);
  list.setDirection(HORIZONTAL);
  list.doLayout();
  assert.eq(list.getInnerContainerSize(), { width: 150, height: 100 });
  assert.eq(items.map(pos), [[25, 50], [75, 50], [125, 50]]);
  assert.eq([list.getLeftmostItemInCurrentView() === items[0], list.getTopmostItemInCurrentView()], [true, null]);
});

test("jumping and scrolling to items; items in view", () => {
  onTouchStage((scene) => {
    const [list, items] = listOf(5);  // 240 high
    scene.addChild(list);
    list.jumpToItem(2, half, half);
    assert.eq(innerY(list), -70, "item 2's centre in the middle of the view");
    assert.ok(list.getCenterItemInCurrentView() === items[2]);
    assert.ok(list.getTopmostItemInCurrentView() === items[1]);
    assert.ok(list.getBottommostItemInCurrentView() === items[3]);
    assert.eq(list.getRightmostItemInCurrentView(), null);
    assert.ok(list.getClosestItemToPosition({ x: 50, y: -75 }, half) === items[4]);
    assert.ok(list.getClosestItemToPositionInCurrentView({ x: 0.5, y: 1 }, { x: 0.5, y: 1 }) === items[1]);
    list.jumpToItem(4, { x: 0, y: 0 }, { x: 0, y: 0 });
    assert.eq(innerY(list), 0, "held within the edges");
    list.jumpToItem(40, half, half);
    assert.eq(innerY(list), 0, "an index outside the list is ignored");
    list.scrollToItem(0, { x: 0.5, y: 1 }, { x: 0.5, y: 1 }, 0.5);
    harness.step(40);
    assert.eq(innerY(list), -140);
    list.scrollToItem(2, half, half);
    harness.step(70);
    assert.eq(innerY(list), -70);
  });
});

test("a tap on an item selects it and reports start and end", () => {
  onTouchStage((scene) => {
    const [list, items] = listOf(3);
    for (const it of items) it.setTouchEnabled(true);
    const seen = [];
    list.addEventListener((sender, type) => seen.push([type, sender.getCurSelectedIndex()]));
    scene.addChild(list);
    assert.eq(list.getCurSelectedIndex(), -1);
    drag([[50, 30], [50, 31]]);  // item 1 is at 30 in the view (70 - 40)
    assert.eq(seen, [[0, 1], [1, 1]]);
    list.removeItem(0);
    assert.eq(list.getCurSelectedIndex(), 0, "the selection follows its item");
  });
});

test("a magnetic list brings the nearest item to its point when it comes to rest", () => {
  onTouchStage((scene) => {
    const [list, items] = listOf(5);
    list.setMagneticType(1);  // centre
    list.setInertiaScrollEnabled(false);
    assert.eq(list.getMagneticType(), 1);
    list.setMagneticAllowedOutOfBoundary(false);
    assert.eq(list.getMagneticAllowedOutOfBoundary(), false);
    scene.addChild(list);
    list.jumpToItem(2, half, half);
    drag([[50, 50], [50, 60], [50, 70]]);
    assert.eq(innerY(list), -50);
    harness.step(30);
    assert.eq(innerY(list), -70, "item 2 back in the centre");
    drag([[50, 50], [50, 65], [50, 80]]);
    harness.step(30);
    assert.eq(innerY(list), -20, "item 3 in the centre");
    assert.ok(list.getCenterItemInCurrentView() === items[3]);
  });
});

// --- page views -----------------------------------------------------------------------------

function pages(n) {
  const view = ccui.PageView.create();
  view.setContentSize(100, 100);
  const made = [];
  for (let i = 0; i < n; i++) {
    made.push(ccui.Layout.create());
    view.addPage(made[i]);
  }
  const turns = [];
  view.addEventListener((sender, type) => turns.push([type, sender.getCurrentPageIndex()]));
  return [view, made, turns];
}
const innerX = (view) => view.getInnerContainerPosition().x;

test("pages take the view's size and are shown by index", () => {
  const [view, made] = pages(3);
  view.doLayout();
  assert.eq(made[1].getContentSize(), { width: 100, height: 100 });
  assert.eq(view.getCurrentPageIndex(), 0);
  view.setCurrentPageIndex(2);
  assert.eq([view.getCurrentPageIndex(), innerX(view)], [2, -200]);
  view.setCurrentPageIndex(7);
  view.setCurrentPageIndex(-1);
  assert.eq(view.getCurrentPageIndex(), 2, "outside indices are ignored");
  const extra = ccui.Layout.create();
  view.insertPage(extra, 1.9);
  assert.eq(view.getItems()[1], extra);
  view.removePage(extra);
  view.removePageAtIndex(-1);
  view.removePageAtIndex(5);
  assert.eq(view.getItems().length, 3);
  view.removeAllPages();
  view.doLayout();
  assert.eq([view.getItems().length, view.getCurrentPageIndex()], [0, -1]);
  assert.throws(() => view.scrollToPage("two"), "js_cocos2dx_ui_PageView_scrollToPage : Error processing arguments");
  assert.throws(() => view.addPage(42), "js_cocos2dx_ui_PageView_addPage : Error processing arguments");
  assert.throws(() => view.addPage({}), "Invalid Native Object");
  assert.throws(() => view.setIndicatorPosition({ x: 0 }), "js_cocos2dx_ui_PageView_setIndicatorPosition : Error processing arguments");
  assert.throws(() => view.getCurrentPageIndex(1), "js_cocos2dx_ui_PageView_getCurrentPageIndex : wrong number of arguments: 1, was expecting 0");
});

test("pages turn by index over frames and by drag, reporting each turn", () => {
  onTouchStage((scene) => {
    const [view, , turns] = pages(3);
    scene.addChild(view);
    harness.step();
    view.scrollToPage("2");
    harness.step(30);
    assert.eq([innerX(view), view.getCurrentPageIndex()], [-200, 2]);
    assert.eq(turns, [[0, 2]]);
    view.scrollToItem(0);
    harness.step(30);
    assert.eq(innerX(view), 0);
    drag([[80, 50], [60, 50], [40, 50]]);  // 40 points to the left: next page
    harness.step(30);
    assert.eq([innerX(view), view.getCurrentPageIndex()], [-100, 1]);
    drag([[50, 50], [55, 50]]);  // too short: back to the same page
    harness.step(30);
    assert.eq([innerX(view), view.getCurrentPageIndex()], [-100, 1]);
    drag([[20, 50], [50, 50], [80, 50]]);
    harness.step(30);
    assert.eq(view.getCurrentPageIndex(), 0);
    assert.eq(turns.map((t) => t[1]), [2, 0, 1, 1, 0]);
  });
});

// Collections and frames until dropped views and what they held are gone.
function settleRefs() {
  for (let i = 0; i < 3; i++) {
    harness.gc();
    harness.step();
  }
}

test("dropped scroll, list and page views leave nothing behind", () => {
  for (const View of [ccui.ScrollView, ccui.ListView, ccui.PageView]) {
    settleRefs();
    const before = harness.liveRefs();
    (function () {
      for (let i = 0; i < 100; i++) {
        const view = new View();
        view.setContentSize(50, 50);
        view.addChild(new ccui.Widget());
      }
    })();
    settleRefs();
    assert.eq(harness.liveRefs(), before, View.prototype._className);
  }
});

test("a view whose protected children a script removed keeps its scroll bars until it goes", () => {
  for (const View of [ccui.ScrollView, ccui.ListView, ccui.PageView]) {
    settleRefs();
    const before = harness.liveRefs();
    (function () {
      const view = new View();
      view.setDirection(3);  // both bars
      view.setContentSize(50, 50);
      view.setInnerContainerSize({ width: 200, height: 200 });
      cc.ProtectedNode.prototype.removeAllProtectedChildrenWithCleanup.call(view, true);
      settleRefs();
      // The bars are reached again: colours, widths, a scroll, frames.
      view.setScrollBarWidth(5);
      view.setScrollBarColor({ r: 255, g: 0, b: 0 });
      view.setScrollBarOpacity(40);
      view.scrollToBottom(0.1, false);
      harness.step(10);
      view.setScrollBarEnabled(false);
      view.setScrollBarEnabled(true);
      cc.ProtectedNode.prototype.removeAllProtectedChildrenWithCleanup.call(view, true);
    })();
    settleRefs();
    assert.eq(harness.liveRefs(), before, View.prototype._className);
  }
});

test("the indicator's position reads back as it was set, whatever the view's size", () => {
  for (const size of [{ width: 0, height: 0 }, { width: 100, height: 100 }, { width: 333, height: 77 }]) {
    const view = new ccui.PageView();
    view.setContentSize(size);
    view.setIndicatorEnabled(true);
    view.setIndicatorPosition({ x: 5, y: 6 });
    assert.eq(view.getIndicatorPosition(), { x: 5, y: 6 }, JSON.stringify(size));
    view.addPage(new ccui.Layout());
    assert.eq(view.getIndicatorPosition(), { x: 5, y: 6 }, "after a page was added");
  }
});

test("the indicator: switch, position, anchor, spacing and selected colour", () => {
  const [view] = pages(3);
  assert.eq(view.getIndicatorEnabled(), false);
  view.setIndicatorEnabled(true);
  view.setIndicatorPositionAsAnchorPoint({ x: 0.5, y: 0.2 });
  assert.eq(view.getIndicatorPosition(), { x: 50, y: 20 });
  view.setIndicatorPosition({ x: 25, y: 75 });
  assert.eq(view.getIndicatorPositionAsAnchorPoint(), { x: 0.25, y: 0.75 });
  view.setIndicatorSpaceBetweenIndexNodes(12.5);
  assert.eq(view.getIndicatorSpaceBetweenIndexNodes(), 12.5);
  view.setIndicatorSelectedIndexColor({ r: 9, g: 8, b: 7 });
  assert.eq(view.getIndicatorSelectedIndexColor(), { r: 9, g: 8, b: 7 });
  view.setIndicatorEnabled("");
  assert.eq(view.getIndicatorEnabled(), false);
});
