// 3D particle systems read from files: registration, emission by rate and
// quota, ageing, affectors, states, child systems, copies, materials and
// the messages of the natives.

// Runs `scene` as the director's scene (replacing the one running) and draws a frame.
function show(scene, frames) {
  const director = cc.Director.getInstance();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(frames === undefined ? 1 : frames);
}

const FOUNTAIN = {
  quota: 100, material: "spark", defaultWidth: 0.5, defaultHeight: 0.25, defaultDepth: 0.1,
  emitters: [{ type: "point", position: [0, 0, 0], rate: 20, life: 1, velocity: 2, direction: [0, 1, 0] }],
  affectors: [{ type: "force", force: [0, 4, 0] }],
};
harness.writeFile("p3d_fountain.json", JSON.stringify(FOUNTAIN));
harness.writeFile("p3d_materials.json", JSON.stringify({
  spark: { texture: "p3d_spark.png", blend: { src: "GL_SRC_ALPHA", dst: "one" } },
  plain: {} }));
images3d.png("p3d_spark.png", 2, 2, () => [255, 255, 255, 255]);
harness.writeFile("p3d_bad.json", "{ quota: ");
harness.writeFile("p3d_badtype.json", JSON.stringify({ emitters: [{ type: "comet" }] }));
function writeSystem(name, def) {
  harness.writeFile(`p3d_${name}.json`, JSON.stringify(def));
  return `p3d_${name}.json`;
}
const started = (path, material) => {
  const s = material ? jsb.PUParticleSystem3D.create(path, material) : jsb.PUParticleSystem3D.create(path);
  s.startParticleSystem();
  return s;
};

test("registration: prototype chain, marks, no extend or ctor, statics", () => {
  assert.ok(Object.getPrototypeOf(jsb.PUParticleSystem3D.prototype) === jsb.ParticleSystem3D.prototype);
  assert.ok(Object.getPrototypeOf(jsb.ParticleSystem3D.prototype) === cc.Node.prototype);
  for (const name of ["ParticleSystem3D", "PUParticleSystem3D"]) {
    const proto = jsb[name].prototype;
    assert.eq([proto._className, proto.__nativeObj, proto.__is_ref, jsb[name].extend,
               Object.prototype.hasOwnProperty.call(proto, "ctor")], [name, true, true, undefined, false]);
  }
  assert.eq(Object.keys(jsb.ParticleSystem3D).filter((k) => typeof jsb.ParticleSystem3D[k] === "function"), []);
  assert.eq([jsb.PUParticleSystem3D.create.length, jsb.PUParticleSystem3D.prototype.forceUpdate.length,
             jsb.PUParticleSystem3D.prototype.initWithFilePathAndMaterialPath.length], [0, 1, 2]);
  let seen = null;
  jsb.PUParticleSystem3D.prototype._ctor = function (...a) { seen = a; };
  try {
    const s = new jsb.PUParticleSystem3D(1, "x");
    assert.eq([seen, s.getState(), s.getAliveParticleCount()], [[1, "x"], 2, 0]);
    assert.eq(s.initWithFilePath("p3d_fountain.json"), true);
  } finally {
    delete jsb.PUParticleSystem3D.prototype._ctor;
  }
});

test("create: three forms; a missing or malformed file gives null", () => {
  assert.ok(jsb.PUParticleSystem3D.create() instanceof jsb.PUParticleSystem3D);
  assert.ok(jsb.PUParticleSystem3D.create("p3d_fountain.json") instanceof jsb.PUParticleSystem3D);
  assert.ok(jsb.PUParticleSystem3D.create("p3d_fountain.json", "p3d_materials.json") instanceof jsb.PUParticleSystem3D);
  for (const args of [["p3d_none.json"], ["p3d_bad.json"], ["p3d_badtype.json"], ["p3d_fountain.json", "p3d_none.json"]]) {
    let s;
    const logs = harness.logs(() => { s = jsb.PUParticleSystem3D.create(...args); });
    assert.eq(s, null, args.join());
    assert.ok(logs.length > 0);
  }
  assert.eq(new jsb.PUParticleSystem3D().initSystem("p3d_bad.json"), false);
  assert.throws(() => jsb.PUParticleSystem3D.create(1, 2, 3),
                "js_cocos2dx_3d_extension_PUParticleSystem3D_create : wrong number of arguments");
});

test("a system starts stopped; running, it emits rate x dt (fractions carried) up to the quota", () => {
  const s = jsb.PUParticleSystem3D.create("p3d_fountain.json");
  assert.eq(s.getState(), 2);
  s.forceUpdate(0.5);
  assert.eq(s.getAliveParticleCount(), 0, "stopped: nothing");
  s.startParticleSystem();
  assert.eq(s.getState(), 0);
  s.forceUpdate(0.5);
  assert.eq(s.getAliveParticleCount(), 10);
  const counts = [];
  for (let i = 0; i < 3; i++) {
    s.forceUpdate(0.03);
    counts.push(s.getAliveParticleCount());
  }
  assert.eq(counts, [10, 11, 11], "0.6, 1.2, 1.8 particles owed");
  assert.near(s.getTimeElapsedSinceStart(), 0.59, 1e-5);
  s.setParticleQuota(12);
  s.forceUpdate(0.3);
  assert.eq([s.getAliveParticleCount(), s.getParticleQuota()], [12, 12]);
});

test("particles age and die at their life; velocity and the force move them", () => {
  const s = started("p3d_fountain.json");
  s.forceUpdate(0.05);  // one particle, at the emitter
  const [first] = testParticles3D.particles(s);
  assert.eq([first.x, first.y, first.z, first.w, first.h], [0, 0, 0, 0.5, 0.25]);
  s.forceUpdate(0.5);
  const p = testParticles3D.particles(s)[0];
  // v = 2 + 4 t, stepped once: y = (2 + 4 * 0.5) * 0.5
  assert.near([p.y, p.age], [2, 0.5], 1e-4);
  for (let i = 0; i < 40; i++) s.forceUpdate(0.03);
  assert.ok(testParticles3D.particles(s).every((q) => q.age < 1), "none past its life");
  const alive = s.getAliveParticleCount();
  assert.ok(alive >= 19 && alive <= 21, "a second's emission alive: " + alive);
});

test("scale and colour affectors; emitter shapes, duration and spread", () => {
  const path = writeSystem("affected", {
    defaultWidth: 1, defaultHeight: 1,
    emitters: [{ type: "box", position: [5, 0, 0], size: [2, 0, 2], rate: 100, life: 2, duration: 0.1,
                 colour: [1, 0, 0, 1], velocity: 1, direction: [0, 1, 0], angle: 30 }],
    affectors: [{ type: "scale", rate: 2 }, { type: "colour", keys: [[0, [1, 0, 0, 1]], [1, [0, 0, 1, 0]]] }] });
  const s = started(path);
  s.forceUpdate(0.1);
  let list = testParticles3D.particles(s);
  assert.eq(list.length, 10);
  assert.ok(list.every((q) => q.x >= 4 && q.x <= 6 && q.z >= -1 && q.z <= 1 && q.y === 0), "inside the box");
  s.forceUpdate(1);
  list = testParticles3D.particles(s);
  assert.eq(list.length, 10, "the emission lasted 0.1 s");
  assert.near(list[0].w, 3, 1e-4, "scaled");
  assert.near([list[0].r, list[0].b, list[0].a], [0.5, 0.5, 0.5], 1e-4, "coloured by age");
  const sphere = started(writeSystem("sphere", { emitters: [{ type: "sphere", position: [0, 0, 0], radius: 3, rate: 50 }] }));
  sphere.forceUpdate(0.2);
  assert.ok(testParticles3D.particles(sphere).every((q) => Math.abs(Math.hypot(q.x, q.y, q.z) - 3) < 1e-3), "on the sphere");
});

test("stop removes the particles and resets the time; pause and resume", () => {
  const s = started("p3d_fountain.json");
  s.forceUpdate(0.5);
  s.pauseParticleSystem();
  assert.eq(s.getState(), 1);
  s.forceUpdate(0.5);
  assert.eq(s.getAliveParticleCount(), 10, "paused: unchanged");
  s.resumeParticleSystem();
  s.stopParticleSystem();
  assert.eq([s.getState(), s.getAliveParticleCount(), s.getTimeElapsedSinceStart()], [2, 0, 0]);
});

test("a running scene steps a running system every frame; node transforms: derived values and local particles", () => {
  const s = started("p3d_fountain.json");
  const parent = new cc.Node();
  parent.setPosition3D({ x: 10, y: 0, z: 0 });
  parent.setScale(2);
  parent.addChild(s);
  const scene = new cc.Scene();
  scene.addChild(parent);
  show(scene, 30);
  assert.ok(s.getAliveParticleCount() >= 9, "emitted over the frames: " + s.getAliveParticleCount());
  assert.ok(testParticles3D.particles(s).every((q) => Math.abs(q.x - 10) < 1e-4), "world positions");
  assert.eq([s.getDerivedPosition(), s.getDerivedScale()], [{ x: 10, y: 0, z: 0 }, { x: 2, y: 2, z: 2 }]);
  assert.near(s.getDerivedOrientation().w, 1, 1e-6);
  s.setKeepLocal(true);
  s.stopParticleSystem();
  s.startParticleSystem();
  harness.step(10);
  assert.ok(testParticles3D.particles(s).every((q) => Math.abs(q.x) < 1e-4), "node positions");
  show(new cc.Scene());
});

test("child systems are child nodes; clone and copyAttributesTo", () => {
  const path = writeSystem("family", Object.assign({}, FOUNTAIN, { systems: [Object.assign({}, FOUNTAIN, { quota: 7 })] }));
  const s = jsb.PUParticleSystem3D.create(path, "p3d_materials.json");
  const kids = s.getChildren().filter((c) => c instanceof jsb.PUParticleSystem3D);
  assert.eq(kids.length, 1);
  assert.ok(kids[0].getParentParticleSystem() === s);
  assert.eq([s.getParentParticleSystem(), kids[0].getParticleQuota()], [null, 7]);
  s.startParticleSystem();
  s.forceUpdate(1);
  assert.eq([s.getAliveParticleCount(), kids[0].getAliveParticleCount()], [20, 7]);

  s.setMaxVelocity(9);
  s.setEmittedSystemQuota(3);
  s.setDefaultWidth(2);
  const copy = s.clone();
  assert.ok(copy instanceof jsb.PUParticleSystem3D && copy !== s);
  assert.eq([copy.getMaxVelocity(), copy.getEmittedSystemQuota(), copy.getDefaultWidth(), copy.getMaterialName(),
             copy.getState(), copy.getAliveParticleCount()], [9, 3, 2, "spark", 2, 0]);
  copy.startParticleSystem();
  copy.forceUpdate(1);
  assert.eq(copy.getAliveParticleCount(), 20, "the same definition");

  const other = jsb.PUParticleSystem3D.create();
  s.setParticleQuota(42);
  s.setKeepLocal(true);
  s.setMarkedForEmission(true);
  s.copyAttributesTo(other);
  assert.eq([other.getParticleQuota(), other.getMaxVelocity(), other.getDefaultHeight(), other.getMaterialName(),
             other.isKeepLocal(), other.isMarkedForEmission(), other.getBlendFunc()],
            [42, 9, 0.25, "spark", true, true, { src: 0x302, dst: 1 }]);
  s.copyAttributesTo(null);
  assert.throws(() => s.copyAttributesTo(5), "js_cocos2dx_3d_extension_PUParticleSystem3D_copyAttributesTo : Error processing arguments");
  assert.throws(() => s.copyAttributesTo({}), "Invalid Native Object");
});

test("materials: name, blend and texture from the material file; unknown names draw untextured", () => {
  const s = jsb.PUParticleSystem3D.create("p3d_fountain.json", "p3d_materials.json");
  assert.eq([s.getMaterialName(), s.getBlendFunc()], ["spark", { src: 0x302, dst: 1 }]);
  s.setMaterialName("none");
  assert.eq(s.getMaterialName(), "none");
  s.setBlendFunc({ src: 1, dst: 0 });
  assert.eq(s.getBlendFunc(), { src: 1, dst: 0 });
  assert.eq(jsb.PUParticleSystem3D.create("p3d_fountain.json").getMaterialName(), "spark");
});

test("getters, setters and messages", () => {
  const s = started("p3d_fountain.json");
  assert.eq([s.getRender(), s.isEnabled(), s.isKeepLocal()], [null, true, false]);
  s.setEnabled(false);
  s.forceUpdate(1);
  assert.eq([s.isEnabled(), s.getAliveParticleCount()], [false, 0]);
  s.setParticleSystemScaleVelocity(2);
  s.setDefaultHeight(3);
  s.setDefaultDepth(4);
  s.setEmittedEmitterQuota(5);
  assert.eq([s.getParticleSystemScaleVelocity(), s.getDefaultHeight(), s.getDefaultDepth(), s.getEmittedEmitterQuota()],
            [2, 3, 4, 5]);
  s.rotationOffset({ x: 1, y: 2, z: 3 });
  s.calulateRotationOffset();
  s.removeAllListener();
  s.removeAllEmitter();
  s.clearAllParticles();
  s.setEnabled(true);
  s.forceUpdate(1);
  assert.eq(s.getAliveParticleCount(), 0, "no emitters left");
  assert.throws(() => s.forceUpdate(NaN), "js_cocos2dx_3d_extension_PUParticleSystem3D_forceUpdate : Error processing arguments");
  assert.throws(() => s.forceUpdate(),
                "js_cocos2dx_3d_extension_PUParticleSystem3D_forceUpdate : wrong number of arguments: 0, was expecting 1");
});
