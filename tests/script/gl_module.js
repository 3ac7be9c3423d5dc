// The `gl` module and cc.GLNode in the headless host (no GL context): the
// functions' table, counts, argument checks and messages, which all come
// before any GL call; calls that pass them report the missing context.
// Drawing for real is tests/program/gl_draw.sh.

const NO_CONTEXT = "OpenGL is not available: no current GL context";

test("gl: a fresh object of 127 read-only, permanent functions", () => {
  const names = Object.keys(gl);
  assert.eq(names.length, 127);
  assert.eq(names.slice(0, 3), ["getSupportedExtensions", "activeTexture", "_attachShader"]);
  assert.eq(names[names.length - 1], "viewport");
  const viewport = gl.viewport;
  gl.viewport = 1;
  delete gl.viewport;
  assert.eq(gl.viewport, viewport);
  assert.eq(Object.getOwnPropertyNames(gl).filter((n) => typeof gl[n] !== "function"), []);
});

test("declared lengths differ from the counts that are checked", () => {
  for (const [name, declared, required] of [
    ["bufferData", 4, 3], ["_createBuffer", 2, 0], ["_deleteTexture", 2, 1], ["_getActiveAttrib", 7, 2],
    ["uniformMatrix4fv", 4, 3], ["getTexParameter", 3, 2], ["_getUniform", 3, 2], ["_shaderSource", 4, 2],
    ["clearColor", 4, 4], ["getError", 0, 0],
  ]) {
    assert.eq(gl[name].length, declared, name);
    const args = new Array(required + 1).fill(0);
    const expected = name === "getTexParameter" ? "JSB_glGetTexParameterfv: Invalid number of arguments"
      : name === "_getUniform" ? "JSB_glGetUniformfv: Invalid number of arguments" : "Invalid number of arguments";
    assert.throws(() => gl[name](...args), expected, name);
  }
});

test("conversions: NaN and wrong kinds fail before GL", () => {
  assert.throws(() => gl.clearColor(0.5, "x", 0, 1), "Error processing arguments");
  assert.throws(() => gl.uniform1f(0, NaN), "Error processing arguments");
  assert.throws(() => gl.uniform2fv(0, 1, new Int32Array(2)), "TypedArray type different than expected type");
  assert.throws(() => gl._texImage2D(0x0DE1, 0, 0x1908, 1, 1, 0, 0x1908, 0x1401, null), "Error converting value to object");
  assert.throws(() => gl.bufferData(0x8892, {}, 0x88E4), "Not an ArrayBufferView object");
  const logs = harness.call(() => gl.clear("nope")).logs;
  assert.ok(/Function: JSB_glClear$/.test(logs[0]), logs.join("\n"));
  assert.eq(logs[1], "Error processing arguments");
});

test("valid calls without a context report it instead of calling GL", () => {
  for (const call of [
    () => gl.clear(0), () => gl.getError(), () => gl._createBuffer(), () => gl.getSupportedExtensions(),
    () => gl.readPixels(0, 0, 1, 1, 0x1908, 0x1401, new Uint8Array(4)), () => gl._shaderSource(1, {}),
    () => gl.colorMask(256, 1, 1, 1), () => gl.uniform1fv(0, 1, [0.5]),
  ]) {
    assert.throws(call, NO_CONTEXT);
  }
});

test("cc.GLNode: constructor, create, ctor and the inherited class name", () => {
  assert.throws(() => new cc.GLNode(1), "wrong number of arguments: 1, was expecting 0");
  const node = new cc.GLNode();
  assert.ok(node instanceof cc.Node);
  assert.ok(cc.GLNode.create(1, 2) instanceof cc.GLNode);
  assert.eq(cc.GLNode.prototype._className, "Node");
  assert.ok(!cc.GLNode.prototype.hasOwnProperty("_className"));
  assert.eq(typeof cc.GLNode.extend, "function");
  const Sub = cc.GLNode.extend({ ctor() { this._super(); this.made = true; } });
  const sub = new Sub();
  assert.ok(sub.made && sub instanceof cc.GLNode);
  sub.setPosition(5, 6);
  assert.eq(sub.getPosition(), { x: 5, y: 6 });
});

test("a script draw runs once per frame with the node's transform, and throws are reported", () => {
  const director = cc.Director.getInstance();
  const scene = new cc.Scene();
  let draws = 0, matrix = null, depth = null;
  const Drawn = cc.GLNode.extend({
    draw() {
      draws++;
      matrix = director.getMatrix(0);
      if (draws === 2) throw new Error("draw failed");
    },
  });
  const node = new Drawn();
  node.setPosition(30, 40);
  scene.addChild(node);
  const plain = new (cc.GLNode.extend({}))();
  scene.addChild(plain);
  director.runWithScene(scene);
  harness.step(1);
  assert.eq(draws, 1);
  assert.eq([matrix[12], matrix[13]], [30, 40]);
  const result = harness.call(() => harness.step(1));
  assert.eq(result.status, "ok");
  assert.eq(draws, 2);
  harness.step(1);
  assert.eq(draws, 3);
  scene.removeAllChildren();
});

test("a node drawn by two cameras runs its script draw once per pass, each with its pass's projection", () => {
  const director = cc.Director.getInstance();
  const scene = new cc.Scene();
  const projections = [];
  const Drawn = cc.GLNode.extend({ draw() { projections.push(director.getMatrix(1)[12]); } });
  const node = new Drawn();
  node.setCameraMask(3);
  scene.addChild(node);
  const size = director.getWinSize();
  const second = cc.Camera.createOrthographic(size.width, size.height, -1024, 1024);
  second.setCameraFlag(2);
  second.setPosition(-200, 0);
  scene.addChild(second);
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(2);
  projections.length = 0;
  harness.step(1);
  assert.eq(projections.length, 2);
  assert.ok(projections[0] !== projections[1], "two passes, two projections: " + projections);
});
