// Materials, techniques, passes and their render states: made from a
// ".material" file, from a properties tree and from a program state; the tree
// walked with the getters; forms and messages of the natives.

const FILE = "res/materials/box.material";
const GL = {SRC_ALPHA: 0x302, ONE_MINUS_SRC_ALPHA: 0x303, LEQUAL: 0x203, FRONT: 0x404, CW: 0x900};
const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
const load = () => cc.Material.createWithFilename(FILE);

function writeMaterial(body) {
  harness.writeFile("data/m.material", body);
  return harness.call(() => cc.Material.createWithFilename("data/m.material"));
}
const shader = "shader\n{\nvertexShader = res/materials/tint.vert\nfragmentShader = res/materials/tint.frag\n}\n";

test("registration: classes, prototypes and refused construction", () => {
  for (const [cls, name, parent] of [[cc.RenderState, "RenderState", Object.prototype],
    [cc.Material, "Material", cc.RenderState.prototype], [cc.Technique, "Technique", cc.RenderState.prototype],
    [cc.Pass, "Pass", cc.RenderState.prototype]]) {
    assert.eq(Object.getPrototypeOf(cls.prototype), parent, name);
    assert.eq([cls.prototype._className, cls.prototype.__is_ref], [name, true], name);
    assert.throws(() => new cls(), "Constructor for the requested class is not available, please refer to the API reference.");
  }
  assert.eq(typeof cc.RenderState.initialize, "function");
  cc.RenderState.initialize();
  cc.RenderState.finalize();
  cc.RenderState.initialize();
});

test("a material file gives the tree of techniques and passes", () => {
  const m = load();
  assert.ok(m instanceof cc.Material);
  assert.eq([m.getName(), m.getTechniqueCount()], ["box", 2]);
  assert.eq(m.getTechniques().map((t) => t.getName()), ["lit", "plain"]);
  const lit = m.getTechnique();
  assert.eq(m.getTechnique(), lit, "the linked object");
  assert.eq(m.getTechniqueByIndex(0), lit);
  assert.eq(m.getTechniqueByName("plain"), m.getTechniqueByIndex(1));
  for (const missing of [m.getTechniqueByIndex(2), m.getTechniqueByIndex(-1), m.getTechniqueByName("x")]) {
    assert.eq(missing, null);
  }
  assert.eq([lit.getPassCount(), lit.getPasses().map((p) => p.getName())], [2, ["base", "glow"]]);
  assert.eq(lit.getPassByIndex(5), null);
  assert.eq(m.getTechniqueByIndex(1).getPassByIndex(0).getName(), "");
});

test("render states read from the file", () => {
  const m = load();
  const [base, glow] = m.getTechnique().getPasses();
  for (const [state, expected] of [
    [m, {blend: true, blendSrc: GL.SRC_ALPHA, blendDst: GL.ONE_MINUS_SRC_ALPHA}],
    [m.getTechnique(), {}],
    [base, {cullFace: true, cullFaceSide: GL.FRONT, depthTest: true, depthFunc: GL.LEQUAL}],
    [glow, {blend: false, depthWrite: false, frontFace: GL.CW}],
  ]) {
    assert.eq(state.getStateBlock(), expected, state.getName());
  }
});

test("each pass has a program state of its own", () => {
  const [base, glow] = load().getTechnique().getPasses();
  assert.ok(base.getGLProgramState() instanceof cc.GLProgramState);
  assert.ok(base.getGLProgramState() !== glow.getGLProgramState());
  assert.eq(base.getGLProgramState(), base.getGLProgramState());
});

test("getTopmost walks up from a pass; setParent relinks", () => {
  const m = load();
  const t = m.getTechnique();
  const p = t.getPassByIndex(0);
  for (const [below, expected] of [[null, m], [m, t], [t, p], [p, null]]) {
    assert.eq(p.getTopmost(below), expected);
  }
  p.setParent(null);
  assert.eq(p.getTopmost(null), p);
});

test("parents: a cycle is refused; a parent that goes away leaves no link", () => {
  const m = load();
  const t = m.getTechnique();
  const r = harness.call(() => m.setParent(t.getPassByIndex(0)));
  assert.eq(r.logs, ["RenderState: a render state cannot be its own parent"]);
  assert.eq(m.getTopmost(null), m);
  const loose = cc.Technique.create(cc.Material.createWithFilename(FILE));
  const pass = cc.Pass.create(loose);
  harness.gc();
  harness.step(2);
  harness.gc();
  harness.step(2);
  assert.eq([loose.getTopmost(null), pass.getTopmost(null)], [loose, loose]);
});

test("setTechnique chooses by name; an unknown name keeps the current one", () => {
  const m = load();
  m.setTechnique("plain");
  assert.eq(m.getTechnique().getName(), "plain");
  m.setTechnique("nothing");
  assert.eq(m.getTechnique().getName(), "plain");
});

test("clones are new objects with the same content", () => {
  const m = load();
  const a = m.clone(), b = m.clone();
  assert.ok(a !== m && b !== a && a instanceof cc.Material);
  assert.eq(a.getTechniques().map((t) => t.getName()), ["lit", "plain"]);
  assert.ok(a.getTechnique() !== m.getTechnique());
  assert.eq(a.getStateBlock(), m.getStateBlock());
  const pass = m.getTechnique().getPassByIndex(0);
  const copy = pass.clone();
  assert.ok(copy !== pass.clone());
  assert.eq(copy.getStateBlock(), pass.getStateBlock());
  assert.ok(copy.getGLProgramState() !== pass.getGLProgramState());
  assert.ok(m.getTechnique().clone() !== m.getTechnique());
});

test("a material from a properties tree, from a program state, and none from null", () => {
  const fromTree = cc.Material.createWithProperties(cc.Properties.createNonRefCounted(FILE));
  assert.eq([fromTree.getName(), fromTree.getTechniqueCount()], ["box", 2]);
  const state = load().getTechnique().getPassByIndex(0).getGLProgramState();
  const m = cc.Material.createWithGLStateProgram(state);
  assert.eq(m.getTechniqueCount(), 1);
  assert.eq(m.getTechnique().getPassByIndex(0).getGLProgramState(), state);
  assert.eq(cc.Material.createWithGLStateProgram(null), null);
  assert.eq(cc.Material.createWithProperties(null), null);
  const r = harness.call(() => cc.Material.createWithFilename(123));
  assert.eq([r.value, r.logs], [null, ["Properties: cannot read '123'"]]);
});

test("techniques and passes made by scripts", () => {
  const m = load();
  const state = m.getTechnique().getPassByIndex(0).getGLProgramState();
  const t = cc.Technique.create(m);
  assert.eq([t.getTopmost(null), m.getTechniqueCount(), t.getPassCount()], [m, 2, 0]);
  m.addTechnique(t);
  assert.eq([m.getTechniqueCount(), m.getTechniqueByIndex(2)], [3, t]);
  const withState = cc.Technique.createWithGLProgramState(m, state);
  assert.eq(withState.getPassByIndex(0).getGLProgramState(), state);
  const p = cc.Pass.create(t);
  assert.eq([p.getGLProgramState(), p.getTopmost(m), p.getVertexAttributeBinding()], [null, t, null]);
  t.addPass(p);
  assert.eq(t.getPasses(), [p]);
  assert.eq(cc.Pass.createWithGLProgramState(t, state).getGLProgramState(), state);
  assert.eq(cc.Pass.createWithGLProgramState(t, null), null);
  assert.eq(cc.Technique.createWithGLProgramState(m, null), null);
  assert.ok(cc.Pass.create(null) instanceof cc.Pass);
});

test("textures, binding and hashes", () => {
  const m = load();
  const pass = m.getTechnique().getPassByIndex(0);
  const texture = cc.Director.getInstance().getTextureCache().addImage("res/grey_2x1.png");
  m.setTexture(texture);
  assert.eq(m.getTexture(), texture);
  m.setTexture(null);
  assert.eq(m.getTexture(), null);
  pass.bind(identity, 0);
  pass.bind(identity);
  pass.unbind();
  m.bind(pass);
  m.bind(null);
  assert.eq(typeof pass.getHash(), "number");
  assert.eq(pass.getHash(), pass.getHash());
  pass.setVertexAttribBinding(null);
});

// Files that do not make a material: null and a log line.
for (const [name, body, logs] of [
  ["no material namespace", "thing a\n{\n}\n", ["Material: no 'material' namespace"]],
  ["missing shader file", "material m\n{\ntechnique\n{\npass\n{\nshader\n{\nvertexShader = nope.vert\nfragmentShader = res/materials/tint.frag\n}\n}\n}\n}\n",
    ["Material: vertexShader 'nope.vert' not found"]],
  ["sampler without image", `material m\n{\ntechnique\n{\npass\n{\n${shader.replace("}\n", "sampler s\n{\npath = none.png\n}\n}\n")}}\n}\n}\n`,
    ["Material: sampler 's' has no image"]],
  ["malformed file", "material m\n{\n", ["Properties: missing '}' of namespace 'material' in 'data/m.material' line 1"]],
]) {
  test(`no material: ${name}`, () => {
    const r = writeMaterial(body);
    assert.eq([r.status, r.value, r.logs], ["ok", null, logs]);
  });
}

test("unknown render states and values are logged and skipped", () => {
  const r = writeMaterial(`material m\n{\nrenderState\n{\nblend = maybe\nshine = true\ndepthTest = true\n}\ntechnique\n{\npass\n{\n${shader}}\n}\n}\n`);
  assert.eq(r.logs, ["RenderState: bad value 'maybe' for 'blend'", "RenderState: unknown state 'shine'"]);
  assert.eq(r.value.getStateBlock(), {depthTest: true});
});

test("a material without techniques", () => {
  const m = writeMaterial("material empty\n{\n}\n").value;
  assert.eq([m.getName(), m.getTechniques(), m.getTechnique(), m.getTechniqueCount()], ["empty", [], null, 0]);
});

// Forms and messages.
for (const [call, message] of [
  [(m) => m.getTechniqueByIndex("x"), "js_cocos2dx_Material_getTechniqueByIndex : Error processing arguments"],
  [(m) => m.getTechniqueByIndex(), "js_cocos2dx_Material_getTechniqueByIndex : wrong number of arguments: 0, was expecting 1"],
  [(m) => m.addTechnique({}), "Invalid Native Object"],
  [(m) => m.addTechnique(5), "js_cocos2dx_Material_addTechnique : Error processing arguments"],
  [(m) => m.getTechnique().getPassByIndex(0).bind([1, 2, 3]), "js_cocos2dx_Pass_bind : wrong number of arguments"],
  [(m) => m.getTechnique().getPassByIndex(0).bind(), "js_cocos2dx_Pass_bind : wrong number of arguments"],
  [(m) => m.getTechnique().getPassByIndex(0).bind(identity, 1, 2), "js_cocos2dx_Pass_bind : wrong number of arguments"],
  [(m) => m.getTechnique().getPassByIndex(0).setVertexAttribBinding({}), "Invalid Native Object"],
  [(m) => m.getTechnique().getPassByIndex(0).setVertexAttribBinding(m), "Invalid Native Object"],
  [(m) => m.getTechnique().getPassByIndex(0).setVertexAttribBinding(3),
    "js_cocos2dx_Pass_setVertexAttribBinding : Error processing arguments"],
  [(m) => m.getStateBlock(1), "js_cocos2dx_RenderState_getStateBlock : wrong number of arguments: 1, was expecting 0"],
  [(m) => cc.RenderState.prototype.getStateBlock.call({}), "js_cocos2dx_RenderState_getStateBlock : Invalid Native Object"],
  [(m) => m.getTopmost(7), "js_cocos2dx_RenderState_getTopmost : Error processing arguments"],
  [() => cc.Technique.createWithGLProgramState(5, {}), "Invalid Native Object"],
  [() => cc.Technique.createWithGLProgramState(5, null), "js_cocos2dx_Technique_createWithGLProgramState : Error processing arguments"],
  [() => cc.Pass.createWithGLProgramState(5, null), "js_cocos2dx_Pass_createWithGLProgramState : Error processing arguments"],
  [() => cc.Material.createWithFilename(), "js_cocos2dx_Material_createWithFilename : wrong number of arguments"],
  [() => cc.Material.createWithProperties({}), "Invalid Native Object"],
  [() => cc.Pass.create(1, 2), "js_cocos2dx_Pass_create : wrong number of arguments"],
]) {
  test(`message: ${message} from ${call}`, () => assert.throws(() => call(load()), message));
}
