// cc.DrawNode: every drawing form records its shape (read through testDraw:
// triangles and line pieces as [x, y, r, g, b, a] vertices, points with their
// size), conversions and counts are checked before anything is recorded,
// and a node with shapes is drawn once a frame until clear() empties it.

const director = cc.Director.getInstance();
const RED = { r: 255, g: 0, b: 0, a: 255 };
const BLUE = { r: 0, g: 0, b: 255, a: 128 };
const p = (x, y) => ({ x, y });

function recorded(node) {
  return { t: testDraw.triangles(node).length, l: testDraw.lines(node).length, p: testDraw.points(node).length };
}
function bounds(vertices) {
  const xs = vertices.map((v) => v[0]), ys = vertices.map((v) => v[1]);
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
}

test("construction, line width and blend function", () => {
  const made = new cc.DrawNode();
  assert.eq(made._className, "DrawNode");
  assert.eq(made.getLineWidth(), 2);
  assert.eq(cc.DrawNode.create().getLineWidth(), 2);
  assert.eq(cc.DrawNode.create(5).getLineWidth(), 5);
  assert.eq(typeof cc.DrawNode.extend, "function");
  made.setLineWidth(2.7);
  assert.eq(made.getLineWidth(), 2);
  assert.eq(made.getBlendFunc(), { src: 1, dst: 771 });
  made.setBlendFunc({ src: 770, dst: 1 });
  assert.eq(made.getBlendFunc(), { src: 770, dst: 1 });
  const Sub = cc.DrawNode.extend({ ctor() { this._super(); } });
  assert.eq(new Sub().getLineWidth(), 2);
});

const spline = () => testDraw.pointArray([p(0, 0), p(10, 10), p(20, 0)]);
// [form, arguments, triangle vertices, line vertices, points]
for (const [name, args, t, l, pts] of [
  ["drawLine", [p(0, 0), p(10, 0), RED], 0, 2, 0],
  ["drawPoints", [[p(0, 0), p(1, 1), p(2, 2)], 2, RED], 0, 0, 2],
  ["drawPoints", [[p(0, 0), p(1, 1), p(2, 2)], 3, 4, RED], 0, 0, 3],
  ["drawRect", [p(0, 0), p(10, 5), RED], 0, 8, 0],
  ["drawRect", [p(0, 0), p(10, 0), p(10, 5), p(0, 5), RED], 0, 8, 0],
  ["drawSolidCircle", [p(0, 0), 10, 0, 8, RED], 18, 0, 0],
  ["drawSolidCircle", [p(0, 0), 10, 0, 8, 2, 1, RED], 18, 0, 0],
  ["drawPolygon", [[p(0, 0), p(10, 0), p(10, 10), p(0, 10)], 4, RED, 0, BLUE], 6, 0, 0],
  ["drawPolygon", [[p(0, 0), p(10, 0), p(10, 10), p(0, 10)], 4, RED, 1, BLUE], 30, 0, 0],
  ["drawPolygon", [[p(0, 0), p(10, 0), p(10, 10), p(0, 10)], 3, RED, 0, BLUE], 3, 0, 0],
  ["drawCatmullRom", [spline(), 10, RED], 0, 20, 0],
  ["drawCatmullRom", [null, 10, RED], 0, 0, 0],
  ["drawCircle", [p(0, 0), 10, 0, 8, false, RED], 0, 16, 0],
  ["drawCircle", [p(0, 0), 10, 0, 8, true, 1, 1, RED], 0, 18, 0],
  ["drawQuadBezier", [p(0, 0), p(5, 10), p(10, 0), 10, RED], 0, 20, 0],
  ["drawSolidPoly", [[p(0, 0), p(10, 0), p(5, 5)], 3, RED], 3, 0, 0],
  ["drawSolidPoly", [[], 0, RED], 0, 0, 0],
  ["drawTriangle", [p(0, 0), p(10, 0), p(5, 5), RED], 3, 0, 0],
  ["drawCardinalSpline", [spline(), 0, 6, RED], 0, 12, 0],
  ["drawSolidRect", [p(0, 0), p(10, 5), RED], 6, 0, 0],
  ["drawPoint", [p(3, 4), 5, RED], 0, 0, 1],
  ["drawCubicBezier", [p(0, 0), p(0, 10), p(10, 10), p(10, 0), 8, RED], 0, 16, 0],
]) {
  test(`${name}(${args.length} arguments) records its shape`, () => {
    const node = new cc.DrawNode();
    assert.eq(node[name](...args), undefined);
    assert.eq(recorded(node), { t, l, p: pts });
  });
}

test("recorded geometry: colours, corners, curves and sizes", () => {
  const node = new cc.DrawNode();
  node.drawLine(p(1, 2), p(3, 4), RED);
  assert.eq(testDraw.lines(node), [[1, 2, 1, 0, 0, 1], [3, 4, 1, 0, 0, 1]]);
  node.clear();
  node.drawRect(p(0, 0), p(10, 5), BLUE);
  const corners = testDraw.lines(node).filter((_, i) => i % 2 === 0).map((v) => [v[0], v[1]]);
  assert.eq(corners, [[0, 0], [10, 0], [10, 5], [0, 5]]);
  assert.near(testDraw.lines(node)[0].slice(2), [0, 0, 1, 128 / 255]);
  node.clear();
  node.drawPoints([p(1, 1), p(2, 2)], 2, 6, RED);
  assert.eq(testDraw.points(node).map((q) => q[6]), [6, 6]);
  node.clear();
  node.drawQuadBezier(p(0, 0), p(5, 10), p(10, 0), 2, RED);
  assert.eq(testDraw.lines(node).map((v) => [v[0], v[1]]), [[0, 0], [5, 5], [5, 5], [10, 0]]);
  node.clear();
  node.drawCardinalSpline(spline(), 0.5, 4, RED);
  const path = testDraw.lines(node);
  assert.near([path[0][0], path[0][1], path[path.length - 1][0], path[path.length - 1][1]], [0, 0, 20, 0]);
  node.clear();
  node.drawSolidCircle(p(100, 50), 10, 0, 16, 2, 1, RED);
  assert.near(bounds(testDraw.triangles(node)), [80, 40, 120, 60], 0.5);
  node.clear();
  node.drawDot(p(10, 10), 4, RED);
  const dot = testDraw.triangles(node);
  assert.ok(dot.every((v) => Math.hypot(v[0] - 10, v[1] - 10) <= 4 + 1e-4));
  assert.near(bounds(dot), [6, 6, 14, 14], 0.2);
  node.clear();
  node.drawSegment(p(0, 0), p(20, 0), 3, RED);
  assert.near(bounds(testDraw.triangles(node)), [-3, -3, 23, 3], 1e-3);
  node.clear();
  node.drawPolygon([p(0, 0), p(10, 0), p(10, 10), p(0, 10)], 4, RED, 1, BLUE);
  const border = testDraw.triangles(node).slice(6);
  assert.near(bounds(border), [-1, -1, 11, 11], 1e-3);
  assert.ok(border.every((v) => v[4] === 1 && v[2] === 0));
});

test("segments are capped; a huge count does not exhaust memory", () => {
  const node = new cc.DrawNode();
  node.drawCircle(p(0, 0), 10, 0, 4294967295, false, RED);
  assert.eq(testDraw.lines(node).length, 2 * 16384);
  node.drawSolidCircle(p(0, 0), 10, 0, 0, RED);
  assert.eq(testDraw.triangles(node).length, 0);
});

const W = "wrong number of arguments";
const E = "Error processing arguments";
for (const [name, call, message] of [
  ["drawCircle with 7 arguments", (n) => n.drawCircle(p(0, 0), 1, 0, 8, false, 1, RED), `js_cocos2dx_DrawNode_drawCircle : ${W}`],
  ["drawCircle with a NaN radius", (n) => n.drawCircle(p(0, 0), NaN, 0, 8, false, RED), `js_cocos2dx_DrawNode_drawCircle : ${W}`],
  ["drawRect with a number for a corner", (n) => n.drawRect(p(0, 0), p(1, 0), 5, p(0, 1), RED), `js_cocos2dx_DrawNode_drawRect : ${W}`],
  ["drawSolidCircle with 6 arguments", (n) => n.drawSolidCircle(p(0, 0), 1, 0, 8, 1, RED), `js_cocos2dx_DrawNode_drawSolidCircle : ${W}`],
  ["drawPoints with 2 arguments", (n) => n.drawPoints([p(0, 0)], 1), `js_cocos2dx_DrawNode_drawPoints : ${W}`],
  ["drawDot with a NaN radius", (n) => n.drawDot(p(0, 0), NaN, RED), `js_cocos2dx_DrawNode_drawDot : ${E}`],
  ["drawDot with 2 arguments", (n) => n.drawDot(p(0, 0), 1), `js_cocos2dx_DrawNode_drawDot : ${W}: 2, was expecting 3`],
  ["drawPolygon with a point without y", (n) => n.drawPolygon([p(0, 0), { x: 1 }, p(1, 1)], 3, RED, 0, RED), `js_cocos2dx_DrawNode_drawPolygon : ${E}`],
  ["drawCardinalSpline with a plain array", (n) => n.drawCardinalSpline([p(0, 0), p(1, 1)], 0.5, 4, RED), "Invalid Native Object"],
  ["drawCatmullRom with a number", (n) => n.drawCatmullRom(3, 4, RED), `js_cocos2dx_DrawNode_drawCatmullRom : ${E}`],
  ["drawSegment without a colour", (n) => n.drawSegment(p(0, 0), p(1, 1), 1, 5), `js_cocos2dx_DrawNode_drawSegment : ${E}`],
  ["setLineWidth with two arguments", (n) => n.setLineWidth(1, 2), `js_cocos2dx_DrawNode_setLineWidth : ${W}: 2, was expecting 1`],
  // Counts larger than the list (or negative) are refused, not read past.
  ["drawPoints counting past the list", (n) => n.drawPoints([p(0, 0)], 2, RED), `js_cocos2dx_DrawNode_drawPoints : ${W}`],
  ["drawPoints (sized) counting past the list", (n) => n.drawPoints([p(0, 0)], 9, 3, RED), `js_cocos2dx_DrawNode_drawPoints : ${W}`],
  ["drawPolygon counting past the list", (n) => n.drawPolygon([p(0, 0), p(1, 0), p(1, 1)], 4, RED, 0, RED), `js_cocos2dx_DrawNode_drawPolygon : ${E}`],
  ["drawPolygon with a negative count", (n) => n.drawPolygon([p(0, 0), p(1, 0), p(1, 1)], -1, RED, 0, RED), `js_cocos2dx_DrawNode_drawPolygon : ${E}`],
  ["drawSolidPoly counting past the list", (n) => n.drawSolidPoly([], 1, RED), `js_cocos2dx_DrawNode_drawSolidPoly : ${E}`],
  ["drawSolidPoly with -1 (read as 2^32 - 1)", (n) => n.drawSolidPoly([p(0, 0), p(1, 0), p(1, 1)], -1, RED), `js_cocos2dx_DrawNode_drawSolidPoly : ${E}`],
  ["drawSolidPoly with a sparse list of 2^32 - 1 holes", (n) => { const a = []; a.length = 2 ** 32 - 1; a[0] = p(0, 0); return n.drawSolidPoly(a, 1, RED); }, `js_cocos2dx_DrawNode_drawSolidPoly : ${E}`],
  ["drawPolygon with a point that is no point", (n) => n.drawPolygon([p(0, 0), 7, p(1, 1)], 3, RED, 0, RED), `js_cocos2dx_DrawNode_drawPolygon : ${E}`],
  ["create with a string", () => cc.DrawNode.create("wide"), `js_cocos2dx_DrawNode_create : ${E}`],
  ["create with two arguments", () => cc.DrawNode.create(1, 2), `js_cocos2dx_DrawNode_create : ${W}`],
]) {
  test(`refused: ${name}, nothing recorded`, () => {
    const node = new cc.DrawNode();
    assert.throws(() => call(node), message);
    assert.eq(recorded(node), { t: 0, l: 0, p: 0 });
  });
}

test("a matrix of the wrong length raises its own error and logs the native's", () => {
  const node = new cc.DrawNode();
  const r = harness.call(() => node.onDraw(new Array(15).fill(0), 0));
  assert.eq(r.status, "threw");
  assert.eq(r.message, "array length error: 15, was expecting 16");
  assert.ok(r.logs.some((l) => l.includes("js_cocos2dx_DrawNode_onDraw : Error processing arguments")), r.logs.join("\n"));
});

test("drawn once a frame while it has shapes; clear empties it", () => {
  const node = new cc.DrawNode();
  const scene = new cc.Scene();
  scene.addChild(node);
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(2);
  assert.eq(testDraw.draws(node), 0);  // nothing recorded: nothing queued
  node.drawDot(p(5, 5), 2, RED);
  node.drawLine(p(0, 0), p(5, 5), RED);
  harness.step(2);
  assert.eq(testDraw.draws(node), 4);  // triangles and lines, two frames
  node.drawPoint(p(1, 1), 3, RED);
  harness.step(1);
  assert.eq(testDraw.draws(node), 7);
  node.clear();
  assert.eq(recorded(node), { t: 0, l: 0, p: 0 });
  harness.step(2);
  assert.eq(testDraw.draws(node), 7);
  const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
  node.onDraw(identity, 0);
  node.onDrawGLLine(identity, 0);
  node.onDrawGLPoint(identity, 0);
  assert.eq(testDraw.draws(node), 10);
});
