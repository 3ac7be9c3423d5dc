// Program states in the headless host: registration, the statics, the
// location-or-name forms and their messages. What a state records is checked
// natively (tests/unit/render_natives_test.cpp); applying it when a sprite
// draws is tests/program/shader_draw.js.

const N = "js_cocos2dx_GLProgramState_";

function freshState() {
  return cc.GLProgramState.create(new cc.GLProgram());
}

test("registration and the statics", () => {
  assert.throws(() => new cc.GLProgramState(),
    "Constructor for the requested class is not available, please refer to the API reference.");
  assert.eq(cc.GLProgramState.prototype._className, "GLProgramState");
  assert.eq(cc.GLProgramState.extend, undefined);
  const program = new cc.GLProgram();
  const a = cc.GLProgramState.create(program);
  assert.ok(a instanceof cc.GLProgramState && a !== cc.GLProgramState.create(program), "create makes a new object");
  assert.eq(a.getGLProgram(), program);
  assert.eq(cc.GLProgramState.create(null).getGLProgram(), null);
  const shared = cc.GLProgramState.getOrCreateWithGLProgramName("ShaderPositionTextureColor");
  assert.ok(shared instanceof cc.GLProgramState);
  assert.eq(cc.GLProgramState.getOrCreateWithGLProgramName("ShaderPositionTextureColor"), shared);
  assert.eq(shared.getGLProgram(), cc.ShaderCache.getInstance().getProgram("ShaderPositionTextureColor"));
  assert.eq(cc.GLProgramState.getOrCreateWithGLProgramName("no such program"), null);
  assert.eq(cc.GLProgramState.getOrCreateWithGLProgram(program), cc.GLProgramState.getOrCreateWithGLProgram(program));
  assert.eq(cc.GLProgramState.getOrCreateWithGLProgram(null), null);
  assert.eq(cc.GLProgramState.getOrCreateWithShaders("a.vsh", "a.fsh", ""), null, "nothing compiles headless");
  const copy = a.clone();
  assert.ok(copy !== a && copy.getGLProgram() === program);
  for (const [call, message] of [
    [() => cc.GLProgramState.create(5), N + "create : Error processing arguments"],
    [() => cc.GLProgramState.create({}), "Invalid Native Object"],
    [() => cc.GLProgramState.create(), N + "create : wrong number of arguments"],
    [() => cc.GLProgramState.getOrCreateWithGLProgram("x"), N + "getOrCreateWithGLProgram : Error processing arguments"],
    [() => a.setGLProgram(5), N + "setGLProgram : Error processing arguments"],
    [() => a.setGLProgram({}), "Invalid Native Object"],
    [() => a.setNodeBinding(1), N + "setNodeBinding : Error processing arguments"],
  ]) {
    assert.throws(call, message);
  }
});

test("node binding, program, counts and flags", () => {
  const state = freshState();
  const node = new cc.Node();
  assert.eq(state.getNodeBinding(), null);
  state.setNodeBinding(node);
  assert.eq(state.getNodeBinding(), node);
  state.setNodeBinding(null);
  assert.eq(state.getNodeBinding(), null);
  assert.eq(state.getUniformCount(), 0);
  state.setUniformFloat("u_a", 1);
  state.setUniformFloat(3, 1);
  state.setUniformInt("u_a", 2);
  assert.eq(state.getUniformCount(), 2, "one by name, one by location");
  state.setVertexAttribCallback("a_extra", () => {});
  state.setVertexAttribPointer("a_other", 2, 0x1406, false, 0, 0);
  assert.eq(state.getVertexAttribCount(), 2);
  state.setVertexAttribCallback("a_extra", null);
  assert.eq(state.getVertexAttribCount(), 1, "a non-function clears the callback");
  assert.eq(state.getVertexAttribsFlags(), 0, "no attribute has a location without a linked program");
  const other = new cc.GLProgram();
  state.setGLProgram(other);
  assert.eq(state.getGLProgram(), other);
  state.setGLProgram(null);
  assert.eq(state.getGLProgram(), null);
});

test("applying without a context does nothing, in every form", () => {
  const state = freshState();
  const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
  for (const call of [() => state.apply(identity), () => state.applyGLProgram(identity), () => state.applyUniforms(),
    () => state.applyAttributes(), () => state.applyAttributes(""), () => state.applyAttributes({}),
    () => state.applyAutoBinding("u", "MODEL_VIEW"), () => state.setParameterAutoBinding("u", "MODEL_VIEW")]) {
    assert.eq(call(), undefined, String(call));
  }
  assert.throws(() => state.applyAttributes(1, 2), N + "applyAttributes : wrong number of arguments: 2, was expecting 0");
  assert.throws(() => state.apply([1, 2]), "array length error: 2, was expecting 16");
  assert.throws(() => state.apply(5), N + "apply : Error processing arguments");
  assert.eq(cc.GLProgramState.prototype.applyAttributes.length, 0);
});

test("location-or-name forms: what converts and what is refused", () => {
  const state = freshState();
  const texture = new cc.Texture2D();
  const ok = [
    () => state.setUniformInt("3", 7), () => state.setUniformInt("u_count", 7), () => state.setUniformFloat(null, 0.5),
    () => state.setUniformVec2("u_v", { x: 1, y: 2 }), () => state.setUniformVec3(1, { x: 1, y: 2, z: 3 }),
    () => state.setUniformMat4("u_m", [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]),
    () => state.setUniformTexture(5, 12), () => state.setUniformTexture("u_t", texture),
    () => state.setUniformTexture("u_t", null), () => state.setUniformTexture(2, texture),
    () => state.setUniformVec2v("u_v2", 2, [{ x: 1, y: 2 }, { x: 3, y: 4 }, { x: 5, y: 6 }]),
    () => state.setUniformVec3v(4, 1, [{ x: 1, y: 2, z: 3 }]), () => state.setUniformVec3v(4, 0, []),
    () => state.setUniformFloatv("u_f", 2, [0.5, 1.5]), () => state.setUniformCallback("u_c", 42),
    () => state.setUniformCallback(2, () => {}), () => state.setVertexAttribCallback("a_x", "not a function"),
  ];
  for (const call of ok) assert.eq(call(), undefined, String(call));
  for (const [call, name] of [
    [() => state.setUniformInt(2, "abc"), "setUniformInt"],
    [() => state.setUniformInt(2), "setUniformInt"],
    [() => state.setUniformFloat(undefined, 0.5), "setUniformFloat"],
    [() => state.setUniformVec2("u", { x: NaN, y: 1 }), "setUniformVec2"],
    [() => state.setUniformVec3({}, { x: 1, y: 2, z: 3 }), "setUniformVec3"],
    [() => state.setUniformMat4("u", [1, 2]), "setUniformMat4"],
    [() => state.setUniformTexture("u", "x"), "setUniformTexture"],
    [() => state.setUniformTexture("u"), "setUniformTexture"],
    [() => state.setUniformCallback(undefined, () => {}), "setUniformCallback"],
    // A count larger than the list is refused: the engine would read past it.
    [() => state.setUniformVec2v(0, 3, [{ x: 1, y: 2 }]), "setUniformVec2v"],
    [() => state.setUniformVec3v("u", 2, [{ x: 1, y: 2, z: 3 }]), "setUniformVec3v"],
    [() => state.setUniformVec3v("u", -1, []), "setUniformVec3v"],
    [() => state.setUniformVec2v("u", 1, new Array(2 ** 32 - 1)), "setUniformVec2v"],
    [() => state.setUniformVec2v("u", 1, [{ x: 1 }]), "setUniformVec2v"],
    [() => state.setUniformVec2v("u", 1, { length: 1, 0: { x: 1, y: 2 } }), "setUniformVec2v"],
    [() => state.setUniformFloatv("u", 3, [1, 2]), "setUniformFloatv"],
    [() => state.setUniformFloatv("u", 1, ["x"]), "setUniformFloatv"],
    [() => state.setUniformFloatv("u", 1), "setUniformFloatv"],
  ]) {
    assert.throws(call, N + name + " : wrong number of arguments", String(call));
  }
  assert.throws(() => state.setUniformTexture("u", {}), "Invalid Native Object");
  assert.throws(() => state.setVertexAttribCallback({}, () => {}), N + "setVertexAttribCallback : Error processing arguments");
  assert.throws(() => state.setVertexAttribCallback("a"),
    N + "setVertexAttribCallback : wrong number of arguments: 1, was expecting 2");
  assert.throws(() => cc.GLProgramState.prototype.setUniformVec2v.call({}, 0, 0, []), N + "setUniformVec2v : Invalid Native Object");
  for (const name of ["setUniformVec2v", "setUniformVec3v", "setUniformFloatv", "setUniformCallback", "setUniformTexture"])
    assert.eq(cc.GLProgramState.prototype[name].length, name.startsWith("setUniformCallback") || name === "setUniformTexture" ? 2 : 3, name);
});
