// Layouts and what they read: layout parameters (with the hand-written
// margin natives), the four layout kinds placing children, backgrounds,
// clipping, focus moves, layout components and the Helper statics.

const director = cc.Director.getInstance();
if (!director.getRunningScene()) {
  director.runWithScene(new cc.Scene());
  harness.step();
}
const VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3;
const pos = (node) => [node.getPositionX(), node.getPositionY()];
// The protected children that paint a layout's background (by their tags).
const colorPainter = (layout) => layout.getProtectedChildByTag(0x55490001);
const imagePainter = (layout) => layout.getProtectedChildByTag(0x55490002);

function widget(w, h, param) {
  const made = new ccui.Widget();
  made.setContentSize(w, h);
  if (param) made.setLayoutParameter(param);
  return made;
}
function linear(gravity, margin) {
  const p = ccui.LinearLayoutParameter.create();
  p.setGravity(gravity);
  if (margin) p.setMargin(margin);
  return p;
}
function relative(align, name, to, margin) {
  const p = ccui.RelativeLayoutParameter.create();
  p.setAlign(align);
  if (name) p.setRelativeName(name);
  if (to) p.setRelativeToWidgetName(to);
  if (margin) p.setMargin(margin);
  return p;
}
const m = (left, top, right, bottom) => ({ left, top, right, bottom });

// --- layout parameters ------------------------------------------------------------------

test("getMargin gives a fresh record of four permanent numbers in order", () => {
  const p = ccui.LayoutParameter.create();
  const a = p.getMargin();
  assert.eq(Object.keys(a), ["left", "top", "right", "bottom"]);
  assert.eq(a, m(0, 0, 0, 0));
  assert.ok(a !== p.getMargin());
  assert.eq(delete a.left, false);
  assert.eq(Object.getOwnPropertyDescriptor(a, "top").enumerable, true);
  assert.eq(ccui.LayoutParameter.prototype.setMargin.length, 1);
  assert.eq(ccui.LayoutParameter.prototype.getMargin.length, 0);
});

for (const [args, expected] of [
  [[{ left: 1, top: 2 }], m(1, 2, 0, 0)],
  [[{ left: 1.5, top: 2, right: 3, bottom: 4 }], m(1.5, 2, 3, 4)],
  [[{ left: true, top: null, right: "7", bottom: undefined }], m(1, 0, 7, 0)],
  [[1, 2, 3, 4], m(1, 2, 3, 4)],
  [["5", "6", 7, 8], m(5, 6, 7, 8)],
]) {
  test(`setMargin(${JSON.stringify(args)})`, () => {
    for (const cls of [ccui.LayoutParameter, ccui.LinearLayoutParameter, ccui.RelativeLayoutParameter]) {
      const p = cls.create();
      p.setMargin(...args);
      assert.eq(p.getMargin(), expected, cls.prototype._className);
    }
  });
}

test("setMargin and getMargin refuse bad counts and values with their bare messages", () => {
  const p = ccui.LayoutParameter.create();
  p.setMargin(1, 2, 3, 4);
  assert.throws(() => p.setMargin(1, 2), "Invalid number of arguments");
  assert.throws(() => p.getMargin(0), "Invalid number of arguments");
  assert.stops(() => p.setMargin(5));
  assert.throws(() => p.setMargin({ get left() { throw new Error("getter"); } }), "getter");
  assert.eq(p.getMargin(), m(1, 2, 3, 4), "failed calls change nothing");
  const stray = Object.create(ccui.LayoutParameter.prototype);
  const r = harness.call(() => stray.getMargin());
  assert.eq([r.status, r.message], ["threw", "Invalid Native Object"]);
  assert.ok(r.logs.some((line) => line.includes("Invalid Native Object")));
});

test("layout parameters: types, gravity, alignment, names, clones and copies", () => {
  const lin = ccui.LinearLayoutParameter.create();
  const rel = ccui.RelativeLayoutParameter.create();
  assert.eq([ccui.LayoutParameter.create().getLayoutType(), lin.getLayoutType(), rel.getLayoutType()], [0, 1, 2]);
  lin.setGravity(3);
  lin.setMargin(1, 2, 3, 4);
  const copy = lin.clone();
  assert.ok(copy instanceof ccui.LinearLayoutParameter && copy !== lin);
  assert.eq([copy.getGravity(), copy.getMargin()], [3, m(1, 2, 3, 4)]);
  assert.ok(lin.createCloneInstance() instanceof ccui.LinearLayoutParameter);
  rel.setAlign(12);
  rel.setRelativeName("a");
  rel.setRelativeToWidgetName(7);
  const other = ccui.RelativeLayoutParameter.create();
  other.copyProperties(rel);
  assert.eq([other.getAlign(), other.getRelativeName(), other.getRelativeToWidgetName()], [12, "a", "7"]);
  other.copyProperties(null);
  assert.throws(() => other.copyProperties(5), "js_cocos2dx_ui_LayoutParameter_copyProperties : Error processing arguments");
  assert.throws(() => other.copyProperties({}), "Invalid Native Object");
  assert.throws(() => ccui.LayoutParameter.create(1), "js_cocos2dx_ui_LayoutParameter_create : wrong number of arguments");
  assert.eq(ccui.LayoutParameter.extend, undefined);
});

test("a widget's clone takes a copy of its layout parameter", () => {
  const w = widget(10, 10, linear(2, m(1, 1, 1, 1)));
  const c = w.clone();
  assert.ok(c.getLayoutParameter() !== w.getLayoutParameter());
  assert.eq(c.getLayoutParameter().getGravity(), 2);
});

// --- layouts placing their children ---------------------------------------------------------

test("absolute layout leaves its children where they are", () => {
  const layout = ccui.Layout.create();
  layout.setContentSize(200, 100);
  const a = widget(10, 10, linear(3, m(5, 5, 5, 5)));
  a.setPosition(33, 44);
  layout.addChild(a);
  layout.forceDoLayout();
  assert.eq(pos(a), [33, 44]);
});

test("vertical layout stacks from the top with gravity and margins", () => {
  const layout = ccui.Layout.create();
  layout.setContentSize(200, 300);
  layout.setLayoutType(VERTICAL);
  assert.eq(layout.getLayoutType(), VERTICAL);
  // Gravity: 0 none, 1 left, 3 right, 6 centre horizontal.
  const a = widget(40, 20, linear(1, m(5, 10, 0, 4)));
  const b = widget(60, 30, linear(3, m(0, 2, 7, 0)));
  const c = widget(50, 40, linear(6));
  const d = widget(20, 10);
  d.setAnchorPoint(0, 0);
  for (const w of [a, b, c, d]) layout.addChild(w);
  layout.forceDoLayout();
  assert.eq(pos(a), [25, 280]);            // x = 20 + 5, y = 300 - 10 - 10
  assert.eq(pos(b), [163, 249]);           // top 266, -2; x = 200 - 7 - 30
  assert.eq(pos(c), [100, 214]);           // top 234
  assert.eq(pos(d), [0, 184]);             // top 194, anchor at the bottom left
});

test("horizontal layout lines up from the left with gravity and margins", () => {
  const box = ccui.HBox.create({ width: 300, height: 100 });
  assert.eq(box.getLayoutType(), HORIZONTAL);
  // Gravity: 2 top, 4 bottom, 5 centre vertical.
  const a = widget(40, 20, linear(2, m(5, 3, 6, 0)));
  const b = widget(60, 30, linear(4, m(0, 0, 0, 8)));
  const c = widget(50, 40, linear(5));
  for (const w of [a, b, c]) box.addChild(w);
  box.forceDoLayout();
  assert.eq(pos(a), [25, 87]);
  assert.eq(pos(b), [81, 23]);             // left 51
  assert.eq(pos(c), [136, 50]);            // left 111
});

test("children are placed on the next frame after a change", () => {
  const scene = director.getRunningScene();
  const box = ccui.VBox.create({ width: 100, height: 100 });
  scene.addChild(box);
  const a = widget(10, 10);
  box.addChild(a);
  harness.step();
  assert.eq(pos(a), [5, 95]);
  a.setContentSize(10, 30);
  harness.step();
  assert.eq(pos(a), [5, 85], "a child's size change lays out again");
  a.setLayoutParameter(linear(3));
  harness.step();
  assert.eq(pos(a), [95, 85]);
  box.removeFromParent();
});

test("relative layout aligns to the parent and to named siblings", () => {
  const box = ccui.RelativeBox.create({ width: 400, height: 300 });
  const base = widget(100, 50, relative(5, "base"));                       // centre in parent
  const corner = widget(20, 20, relative(9, null, null, m(0, 0, 10, 6)));  // right bottom
  const above = widget(40, 10, relative(10, "above", "base", m(3, 0, 0, 2))); // above, left aligned
  const right = widget(30, 30, relative(17, null, "base", m(4, 0, 0, 0)));  // right of, centre
  const onAbove = widget(10, 10, relative(21, null, "above"));             // below-right aligned
  const dangling = widget(10, 10, relative(19, null, "nobody"));
  dangling.setPosition(1, 2);
  // Dependants first: the layout places the named siblings before them.
  for (const w of [onAbove, right, above, dangling, base, corner]) box.addChild(w);
  box.forceDoLayout();
  assert.eq(pos(base), [200, 150]);
  assert.eq(pos(corner), [380, 16]);
  assert.eq(pos(above), [173, 182]);       // left 150 + 3 + 20, top of base 175 + 2 + 5
  assert.eq(pos(right), [269, 150]);       // base right 250 + 4 + 15
  assert.eq(pos(onAbove), [188, 172]);     // right of above 193 - 5, below 177 - 5
  assert.eq(pos(dangling), [1, 2], "an unknown name leaves the child alone");
});

for (const [align, expected] of [
  [1, [10, 90]], [2, [50, 90]], [3, [90, 90]], [4, [10, 50]], [6, [90, 50]], [7, [10, 10]], [8, [50, 10]],
]) {
  test(`relative alignment ${align} to the parent`, () => {
    const layout = ccui.Layout.create();
    layout.setLayoutType(RELATIVE);
    layout.setContentSize(100, 100);
    const w = widget(20, 20, relative(align));
    layout.addChild(w);
    layout.forceDoLayout();
    assert.eq(pos(w), expected);
  });
}

// --- the natives' shapes --------------------------------------------------------------------

test("layout natives: colour overloads, image counts, opacity and clipping", () => {
  const layout = ccui.Layout.create();
  layout.setBackGroundColor({ r: 1, g: 2, b: 3 });
  layout.setBackGroundColor({ r: 4, g: 5, b: 6 }, { r: 7, g: 8, b: 9 });
  assert.eq([layout.getBackGroundColor(), layout.getBackGroundStartColor(), layout.getBackGroundEndColor()],
    [{ r: 1, g: 2, b: 3 }, { r: 4, g: 5, b: 6 }, { r: 7, g: 8, b: 9 }]);
  for (const bad of [[], [1], [{ r: 1, g: 1, b: 1 }, 5], [{}, {}, {}]])
    assert.throws(() => layout.setBackGroundColor(...bad), "js_cocos2dx_ui_Layout_setBackGroundColor : wrong number of arguments");
  assert.eq(layout.setBackGroundColor.length, 1);
  layout.setBackGroundColorOpacity(256);
  assert.eq(layout.getBackGroundColorOpacity(), 0);
  layout.setBackGroundColorOpacity(300);
  assert.eq(layout.getBackGroundColorOpacity(), 44);
  assert.throws(() => layout.setBackGroundColorOpacity(NaN), "js_cocos2dx_ui_Layout_setBackGroundColorOpacity : Error processing arguments");
  assert.throws(() => layout.setBackGroundImage(), "js_cocos2dx_ui_Layout_setBackGroundImage : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => layout.setBackGroundImage({}), "js_cocos2dx_ui_Layout_setBackGroundImage : Error processing arguments");
  layout.setClippingEnabled({});
  assert.eq(layout.isClippingEnabled(), true);
  layout.setClippingEnabled("");
  assert.eq(layout.isClippingEnabled(), false);
  const insets = layout.getBackGroundImageCapInsets();
  insets.x = 99;
  assert.eq(layout.getBackGroundImageCapInsets().x, 0, "record getters give copies");
  const stray = Object.create(ccui.Layout.prototype);
  assert.throws(() => stray.getLayoutType(), "js_cocos2dx_ui_Layout_getLayoutType : Invalid Native Object");
});

test("boxes: create forms and refusals", () => {
  for (const name of ["HBox", "VBox", "RelativeBox"]) {
    const cls = ccui[name];
    assert.ok(cls.create() instanceof cls);
    const sized = cls.create({ width: 100, height: 50 });
    assert.ok(sized instanceof cls);
    assert.eq(sized.getContentSize(), { width: 100, height: 50 });
    assert.ok(cls.create({}) instanceof cls, "missing sizes read as NaN");
    for (const bad of [[5], [{ width: 1, height: 1 }, 2]])
      assert.throws(() => cls.create(...bad), `js_cocos2dx_ui_${name}_create : wrong number of arguments`);
    const made = new cls();
    assert.eq(made.initWithSize({ width: 30, height: 40 }), true);
    assert.eq(made.getContentSize(), { width: 30, height: 40 });
  }
});

// --- backgrounds and clipping ---------------------------------------------------------------

test("background colour renderers follow type, colours, opacity, vector and size", () => {
  const layout = ccui.Layout.create();
  layout.setContentSize(120, 80);
  assert.eq(layout.getBackGroundColorType(), 0);
  layout.setBackGroundColorType(1);
  layout.setBackGroundColor({ r: 10, g: 20, b: 30 });
  layout.setBackGroundColorOpacity(128);
  let painter = colorPainter(layout);
  assert.ok(painter instanceof cc.LayerColor);
  assert.eq([painter.getColor(), painter.getOpacity()], [{ r: 10, g: 20, b: 30 }, 128]);
  assert.eq(painter.getContentSize(), { width: 120, height: 80 });
  layout.setBackGroundColorType(2);
  layout.setBackGroundColor({ r: 255, g: 0, b: 0 }, { r: 0, g: 0, b: 255 });
  layout.setBackGroundColorVector({ x: 1, y: 0 });
  layout.setContentSize(60, 40);
  painter = colorPainter(layout);
  assert.ok(painter instanceof cc.LayerGradient);
  assert.eq([painter.getStartColor(), painter.getEndColor(), painter.getVector()],
    [{ r: 255, g: 0, b: 0 }, { r: 0, g: 0, b: 255 }, { x: 1, y: 0 }]);
  assert.eq(painter.getContentSize(), { width: 60, height: 40 });
  assert.eq(layout.getBackGroundColorVector(), { x: 1, y: 0 });
  layout.setBackGroundColorType(0);
  assert.eq(colorPainter(layout), null);
});

test("background image: file, type, size and removal", () => {
  const layout = ccui.Layout.create();
  layout.setContentSize(64, 32);
  layout.setBackGroundImage("res/poly_frame.png");
  assert.eq(layout.getRenderFile(), { type: 0, file: "res/poly_frame.png", plist: "" });
  const texture = layout.getBackGroundImageTextureSize();
  assert.eq(texture, { width: 24, height: 24 });
  const image = imagePainter(layout);
  assert.ok(image instanceof ccui.Scale9Sprite);
  assert.eq([image.getContentSize(), pos(image)], [{ width: 64, height: 32 }, [32, 16]]);
  layout.setBackGroundImageColor({ r: 1, g: 2, b: 3 });
  layout.setBackGroundImageOpacity(511);
  assert.eq([layout.getBackGroundImageColor(), layout.getBackGroundImageOpacity()], [{ r: 1, g: 2, b: 3 }, 255]);
  assert.eq([image.getColor(), image.getOpacity()], [{ r: 1, g: 2, b: 3 }, 255]);
  layout.setBackGroundImageCapInsets({ x: 1, y: 2, width: 3, height: 4 });
  layout.setBackGroundImageScale9Enabled(true);
  assert.eq([layout.getBackGroundImageCapInsets(), layout.isBackGroundImageScale9Enabled()],
    [{ x: 1, y: 2, width: 3, height: 4 }, true]);
  layout.removeBackGroundImage();
  assert.eq(imagePainter(layout), null);
  assert.eq(layout.getRenderFile(), { type: 0, file: "", plist: "" });
  assert.eq(layout.getBackGroundImageTextureSize(), { width: 0, height: 0 });
  layout.setBackGroundImage("no/such.png");
  assert.eq(imagePainter(layout), null);
});

test("the background image is drawn stretched whole, or in nine slices by its cap insets", () => {
  onTouchStage((scene) => {
    const layout = ccui.Layout.create();
    layout.setContentSize(64, 32);
    layout.setBackGroundImage("res/poly_frame.png");
    scene.addChild(layout);
    harness.step();
    const bounds = (quads) => {
      const xs = quads.flatMap((q) => [q.bl[0], q.tr[0]]), ys = quads.flatMap((q) => [q.bl[1], q.tr[1]]);
      return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
    };
    let quads = renderProbe.quads();
    assert.eq([quads.length, bounds(quads)], [1, [0, 0, 64, 32]]);
    const { width, height } = layout.getBackGroundImageTextureSize();
    layout.setBackGroundImageCapInsets({ x: 2, y: 1, width: width - 4, height: height - 2 });
    layout.setBackGroundImageScale9Enabled(true);
    harness.step();
    quads = renderProbe.quads();
    assert.eq([quads.length, bounds(quads)], [9, [0, 0, 64, 32]]);
    assert.ok(quads.some((q) => q.bl[0] === 0 && q.bl[1] === 0 && q.tr[0] === 2 && q.tr[1] === 1),
      "the bottom left corner keeps its size");
  });
});

test("a stencil-clipping layout marks its own rectangle when it does not fill its box; scissor ones never do", () => {
  // (type, rotation, skew): whether a stencil quad of the rectangle is drawn.
  for (const [type, rotation, skewX, stencil] of [
    [0, 45, 0, true], [0, 30, 0, true], [0, 0, 20, true], [0, 0, 0, false], [0, 90, 0, false], [1, 45, 0, false],
  ]) {
    const layout = ccui.Layout.create();
    layout.setContentSize(100, 60);
    layout.setAnchorPoint(0.5, 0.5);
    layout.setPosition(200, 150);
    layout.setRotation(rotation);
    layout.setSkewX(skewX);
    layout.setClippingEnabled(true);
    layout.setClippingType(type);
    assert.eq(layout.getClippingType(), type);
    const quads = drawnQuads(layout);
    assert.eq(quads.length, stencil ? 1 : 0, `${type}/${rotation}/${skewX}`);
    assert.eq(testDraw.clipLayers(), 0, "no level left open");
    if (!stencil) continue;
    // The quad's corners are the rectangle's corners in world space.
    const world = (x, y) => { const p = layout.convertToWorldSpace({ x, y }); return [p.x, p.y]; };
    const q = quads[0];
    assert.near([q.bl, q.br, q.tl, q.tr].flatMap((p) => p.slice(0, 2)),
                [...world(0, 0), ...world(100, 0), ...world(0, 60), ...world(100, 60)], 1e-3);
  }
});

test("a clipping layout scissors its children to its rectangle, nested ones to the overlap", () => {
  const scene = director.getRunningScene();
  const outer = ccui.Layout.create();
  outer.setContentSize(100, 80);
  outer.setPosition(10, 20);
  outer.setClippingEnabled(true);
  const inner = ccui.Layout.create();
  inner.setContentSize(100, 100);
  inner.setPosition(50, 40);
  inner.setClippingEnabled(true);
  inner.setClippingType(1);
  assert.eq(inner.getClippingType(), 1);
  outer.addChild(inner);
  scene.addChild(outer);
  const view = director.getOpenGLView();
  // Script-drawn nodes read the scissor box their draw runs in.
  const seen = [];
  const probe = (into) => {
    const node = new cc.GLNode();
    node.draw = () => seen.push([into, view.getScissorRect()]);
    return node;
  };
  inner.addChild(probe("inner"));
  outer.addChild(probe("outer"));
  harness.step();
  assert.eq(seen, [
    ["inner", { x: 60, y: 60, width: 50, height: 40 }],
    ["outer", { x: 10, y: 20, width: 100, height: 80 }],
  ]);
  outer.removeFromParent();
});

// --- focus ----------------------------------------------------------------------------------

test("focus moves along a linear layout, loops when asked, passes into child layouts", () => {
  const UP = 2, DOWN = 3, LEFT = 0, RIGHT = 1;
  const column = ccui.VBox.create();
  const [a, b] = [widget(10, 10), widget(10, 10)];
  const row = ccui.HBox.create();
  const [c, d] = [widget(10, 10), widget(10, 10)];
  row.addChild(c);
  row.addChild(d);
  column.addChild(a);
  column.addChild(b);
  column.addChild(row);
  assert.eq(column.findNextFocusedWidget(DOWN, a), b);
  assert.eq(column.findNextFocusedWidget(DOWN, b), c, "focus passes to the row's first child");
  assert.eq(column.findNextFocusedWidget(UP, a), a, "no loop: it stays");
  column.setLoopFocus(true);
  assert.eq(column.isLoopFocus(), true);
  assert.eq(column.findNextFocusedWidget(UP, a), c);
  assert.eq(row.findNextFocusedWidget(RIGHT, c), d);
  assert.eq(row.findNextFocusedWidget(RIGHT, d), d);
  assert.eq(row.findNextFocusedWidget(DOWN, c), a, "across the row the column moves on (looping)");
  row.setPassFocusToChild(false);
  assert.eq(row.isPassFocusToChild(), false);
  assert.eq(column.findNextFocusedWidget(DOWN, b), row);
  assert.eq(column.findNextFocusedWidget(LEFT, b), b);
});

// --- layout components ----------------------------------------------------------------------

test("bindLayoutComponent gives one component per node", () => {
  const node = new cc.Node();
  const c = ccui.LayoutComponent.bindLayoutComponent(node);
  assert.ok(c instanceof ccui.LayoutComponent);
  assert.ok(ccui.LayoutComponent.bindLayoutComponent(node) === c);
  assert.eq(c.getOwner(), node);
  assert.eq(ccui.LayoutComponent.bindLayoutComponent(null), null);
  assert.throws(() => ccui.LayoutComponent.bindLayoutComponent(), "js_cocos2dx_ui_LayoutComponent_bindLayoutComponent : wrong number of arguments");
  assert.throws(() => ccui.LayoutComponent.bindLayoutComponent(5), "js_cocos2dx_ui_LayoutComponent_bindLayoutComponent : Error processing arguments");
  assert.throws(() => ccui.LayoutComponent.create(1), "js_cocos2dx_ui_LayoutComponent_create : wrong number of arguments");
});

test("layout component: percent and absolute positions and sizes against the parent", () => {
  const parent = new cc.Node();
  parent.setContentSize(400, 200);
  const node = new cc.Node();
  node.setAnchorPoint(0.5, 0.5);
  parent.addChild(node);
  const c = ccui.LayoutComponent.bindLayoutComponent(node);
  c.setSize({ width: 40, height: 20 });
  c.setPosition({ x: 100, y: 50 });
  assert.eq([c.getPosition(), c.getSize()], [{ x: 100, y: 50 }, { width: 40, height: 20 }]);
  assert.eq([c.getPositionPercentX(), c.getPositionPercentY()], [0.25, 0.25]);
  assert.eq([c.getLeftMargin(), c.getRightMargin(), c.getBottomMargin(), c.getTopMargin()], [80, 280, 40, 140]);
  c.setPercentContentSize({ x: 0.5, y: 0.25 });
  c.setUsingPercentContentSize(true);
  c.setPositionPercentXEnabled(true);
  c.setPositionPercentYEnabled(1);
  c.setPositionPercentX(0.5);
  c.setPositionPercentY(0.75);
  assert.eq([node.getContentSize(), pos(node)], [{ width: 200, height: 50 }, [200, 150]]);
  parent.setContentSize(800, 400);
  c.refreshLayout();
  assert.eq([node.getContentSize(), pos(node)], [{ width: 400, height: 100 }, [400, 300]]);
  assert.eq([c.getPercentWidth(), c.getPercentHeight(), c.getUsingPercentContentSize()], [0.5, 0.25, true]);
});

test("layout component: edges, margins and stretching", () => {
  const parent = new cc.Node();
  parent.setContentSize(300, 200);
  const node = new cc.Node();
  node.setAnchorPoint(0, 0);
  node.setContentSize(50, 20);
  parent.addChild(node);
  const c = ccui.LayoutComponent.bindLayoutComponent(node);
  c.setHorizontalEdge(2);   // right
  c.setVerticalEdge(2);     // top
  c.setRightMargin(10);
  c.setTopMargin("12");
  assert.eq(pos(node), [240, 168]);
  assert.eq([c.getHorizontalEdge(), c.getVerticalEdge()], [2, 2]);
  parent.setContentSize(500, 300);
  ccui.Helper.doLayout(parent);
  assert.eq(pos(node), [440, 268], "Helper.doLayout refreshes the children's components");
  c.setHorizontalEdge(1);   // left
  c.setLeftMargin(7);
  c.setStretchWidthEnabled(true);
  c.setStretchHeightEnabled("x");
  c.setBottomMargin(5);
  assert.eq([c.isStretchWidthEnabled(), c.isStretchHeightEnabled()], [true, true]);
  assert.eq([pos(node), node.getContentSize()], [[7, 5], { width: 50, height: 283 }], "stretching keeps both margins");
  parent.setContentSize(600, 300);
  c.refreshLayout();
  assert.eq(node.getContentSize().width, 150);
  c.setStretchWidthEnabled(0);
  assert.eq(c.isStretchWidthEnabled(), false);
  ccui.Helper.changeLayoutSystemActiveState(false);
  parent.setContentSize(100, 100);
  ccui.Helper.doLayout(parent);
  c.refreshLayout();
  assert.eq(node.getContentSize().height, 283, "the layout system is off");
  ccui.Helper.changeLayoutSystemActiveState(true);
});

test("layout component: each margin reads back as it was set", () => {
  const parent = new cc.Node();
  parent.setContentSize(300, 200);
  const node = new cc.Node();
  node.setContentSize(50, 20);
  node.setPosition(40, 30);
  parent.addChild(node);
  const c = ccui.LayoutComponent.bindLayoutComponent(node);
  for (const side of ["Left", "Right", "Top", "Bottom"]) {
    c["set" + side + "Margin"]("12");
    assert.eq(c["get" + side + "Margin"](), 12, side);
    c["set" + side + "Margin"](-3.5);
    assert.eq(c["get" + side + "Margin"](), -3.5, side);
  }
  const loose = ccui.LayoutComponent.create();
  loose.setLeftMargin("12");
  assert.eq(loose.getLeftMargin(), 12, "without an owner");
});

test("layout component natives: readers and counts", () => {
  const c = ccui.LayoutComponent.create();
  c.setPosition({ x: NaN, y: 0 });
  assert.throws(() => c.setPercentContentSize({ x: NaN, y: 0 }), "js_cocos2dx_ui_LayoutComponent_setPercentContentSize : Error processing arguments");
  assert.throws(() => c.setLeftMargin("a"), "js_cocos2dx_ui_LayoutComponent_setLeftMargin : Error processing arguments");
  assert.throws(() => c.setPosition(), "js_cocos2dx_ui_LayoutComponent_setPosition : wrong number of arguments: 0, was expecting 1");
  const p = c.getSize();
  p.width = 5;
  assert.eq(c.getSize().width, 0);
  const table = Object.getOwnPropertyNames(ccui.LayoutComponent.prototype).filter((k) => typeof ccui.LayoutComponent.prototype[k] === "function" && k !== "constructor");
  assert.eq(table.length, 50);
});

// --- Helper ---------------------------------------------------------------------------------

test("Helper searches widget trees by tag, name and action tag", () => {
  const root = ccui.Layout.create();
  const mid = new ccui.Widget();
  const leaf = ccui.Layout.create();
  root.addChild(mid);
  mid.addChild(leaf);
  leaf.setTag(7);
  leaf.setName("12");
  leaf.setActionTag(3);
  assert.ok(ccui.Helper.seekWidgetByTag(root, "7") === leaf);
  assert.ok(ccui.Helper.seekWidgetByName(root, 12) === leaf);
  assert.ok(ccui.Helper.seekActionWidgetByActionTag(root, 3) === leaf);
  assert.eq(ccui.Helper.seekWidgetByTag(root, 99), null);
  assert.eq(ccui.Helper.seekWidgetByName(null, "x"), null);
  assert.throws(() => ccui.Helper.seekWidgetByName(undefined, "x"), "js_cocos2dx_ui_Helper_seekWidgetByName : Error processing arguments");
  assert.throws(() => ccui.Helper.seekWidgetByTag({}, 1), "Invalid Native Object");
  assert.stops(() => new ccui.Helper());
});

test("Helper UTF-8 substrings count characters", () => {
  const sub = ccui.Helper.getSubStringOfUTF8String;
  assert.eq(sub("héllo wörld", 1, 4), "éllo");
  assert.eq(sub("日本語テキスト", 2, 3), "語テキ");
  assert.eq(sub("abc", 1, 100), "bc");
  assert.eq(sub("abc", 5, 1), "");
  assert.eq(sub(12345, 1, 2), "23");
  assert.throws(() => sub("abc", NaN, 1), "js_cocos2dx_ui_Helper_getSubStringOfUTF8String : Error processing arguments");
});

test("Helper rectangles and argument counts", () => {
  assert.eq(ccui.Helper.restrictCapInsetRect({ x: 5, y: 5, width: 100, height: 3 }, { width: 20, height: 10 }),
    { x: 5, y: 5, width: 15, height: 3 });
  assert.throws(() => ccui.Helper.restrictCapInsetRect("r", { width: 1, height: 1 }), "js_cocos2dx_ui_Helper_restrictCapInsetRect : Error processing arguments");
  const node = new cc.Node();
  node.setContentSize(30, 20);
  node.setPosition(10, 5);
  const view = director.getOpenGLView();
  const sx = view.getScaleX(), sy = view.getScaleY();
  assert.eq(ccui.Helper.convertBoundingBoxToScreen(node), { x: 10 * sx, y: 5 * sy, width: 30 * sx, height: 20 * sy });
  assert.eq(ccui.Helper.convertBoundingBoxToScreen(null), { x: 0, y: 0, width: 0, height: 0 });
  assert.throws(() => ccui.Helper.changeLayoutSystemActiveState(), "js_cocos2dx_ui_Helper_changeLayoutSystemActiveState : wrong number of arguments");
  assert.throws(() => ccui.Helper.doLayout(3), "js_cocos2dx_ui_Helper_doLayout : Error processing arguments");
  ccui.Helper.doLayout(null);
});
