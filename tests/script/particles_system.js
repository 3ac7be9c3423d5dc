// cc.ParticleSystem: the two registrations, the parameter natives, creation
// from a property list or a value map, and the simulation stepped frame by
// frame (counts, and particle positions, colours and sizes as drawn quads).

const director = cc.Director.getInstance();
const textures = director.getTextureCache();

// Puts `nodes` on a fresh running scene.
function stage(...nodes) {
  const scene = new cc.Scene();
  for (const n of nodes) scene.addChild(n);
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(1, 0);
  return scene;
}

// A quad system with one fixed look: no variance, a texture, no emission.
function emitter(params) {
  const p = cc.ParticleSystem.createWithTotalParticles(params.total || 10);
  p.setTexture(textures.addImage("images/quad.png"));
  p.setLife(params.life || 10);
  p.setStartSize(params.size || 2);
  p.setEndSize(params.endSize === undefined ? -1 : params.endSize);
  p.setStartColor(params.startColor || { r: 255, g: 255, b: 255, a: 255 });
  p.setEndColor(params.endColor || { r: 255, g: 255, b: 255, a: 255 });
  p.setEmissionRate(params.rate || 0);
  p.setAngle(params.angle || 0);
  p.setSpeed(params.speed || 0);
  p.setGravity(params.gravity || { x: 0, y: 0 });
  if (params.mode !== undefined) p.setEmitterMode(params.mode);
  if (params.positionType !== undefined) p.setPositionType(params.positionType);
  p.setPosition(params.x || 0, params.y || 0);
  return p;
}

function centre(q) {
  return [(q.bl[0] + q.tr[0]) / 2, (q.bl[1] + q.tr[1]) / 2];
}

test("registration: quad constructor, first prototype, no extend", () => {
  const p = new cc.ParticleSystem();
  assert.eq(p._className, "ParticleSystemQuad");
  assert.eq(Object.getPrototypeOf(Object.getPrototypeOf(p))._className, "ParticleSystem");
  assert.eq(p.getAngle(), 0);
  assert.eq(cc.ParticleSystem.extend, undefined);
  const first = Object.getPrototypeOf(cc.ParticleSystem.prototype).constructor;
  assert.eq(typeof first.extend, "function");
  const plain = first.createWithTotalParticles(5);
  assert.eq(plain._className, "ParticleSystem");
  assert.eq(plain.getTotalParticles(), 5);
});

test("parameters round-trip", () => {
  const p = cc.ParticleSystem.create();
  p.setStartColor({ r: 255, g: 128, b: 0, a: 255 });
  assert.eq(p.getStartColor(), { r: 255, g: 128, b: 0, a: 255 });
  p.setAngle("45");
  assert.eq(p.getAngle(), 45);
  p.setGravity({ x: 1, y: -2 });
  assert.eq(p.getGravity(), { x: 1, y: -2 });
  p.setEmitterMode(7);
  assert.eq(p.getEmitterMode(), 7);
  p.setAutoRemoveOnFinish("");
  assert.eq(p.isAutoRemoveOnFinish(), false);
  p.setAutoRemoveOnFinish({});
  assert.eq(p.isAutoRemoveOnFinish(), true);
  p.setBlendAdditive(true);
  assert.eq(p.isBlendAdditive(), true);
  assert.eq(p.getBlendFunc(), { src: 0x0302, dst: 1 });
  const t = textures.addImage("images/quad.png");
  p.setTexture(t);
  assert.eq(p.getTexture(), t);
  p.setTexture(null);
  assert.eq(p.getTexture(), null);
});

for (const [name, call, message] of [
  ["setAngle NaN", (p) => p.setAngle(NaN), "js_cocos2dx_ParticleSystem_setAngle : Error processing arguments"],
  ["setAngle text", (p) => p.setAngle("wide"), "js_cocos2dx_ParticleSystem_setAngle : Error processing arguments"],
  ["setTexture number", (p) => p.setTexture(5), "js_cocos2dx_ParticleSystem_setTexture : Error processing arguments"],
  ["setTexture bare object", (p) => p.setTexture({}), "Invalid Native Object"],
  ["getAngle count", (p) => p.getAngle(1), "js_cocos2dx_ParticleSystem_getAngle : wrong number of arguments: 1, was expecting 0"],
  ["initWithDictionary three", (p) => p.initWithDictionary({}, "a", 1), "js_cocos2dx_ParticleSystem_initWithDictionary : wrong number of arguments"],
  ["initWithDictionary number", (p) => p.initWithDictionary(3, "dir"), "js_cocos2dx_ParticleSystem_initWithDictionary : wrong number of arguments"],
  ["create true", () => cc.ParticleSystem.create(true), "js_cocos2dx_ParticleSystemQuad_create : wrong number of arguments"],
  ["create two", () => cc.ParticleSystem.create("a", "b"), "js_cocos2dx_ParticleSystemQuad_create : wrong number of arguments"],
  ["setTextureWithRect number", (p) => p.setTextureWithRect(5, { x: 0, y: 0, width: 1, height: 1 }), "js_cocos2dx_ParticleSystemQuad_setTextureWithRect : Error processing arguments"],
  ["setTextureWithRect bare", (p) => p.setTextureWithRect({}, { x: 0, y: 0, width: 1, height: 1 }), "Invalid Native Object"],
]) {
  test(`refused: ${name}`, () => {
    const p = cc.ParticleSystem.create();
    assert.throws(() => call(p), message);
    assert.eq(p.getAngle(), 0);
  });
}

test("initWithDictionary(null) reaches the engine with an empty map", () => {
  const p = new cc.ParticleSystem();
  assert.eq(p.initWithDictionary(null), true);
  assert.eq(p.getTotalParticles(), 0);
});

test("created from a particle property list", () => {
  const p = cc.ParticleSystem.create("res/fire.plist");
  assert.eq(p._className, "ParticleSystemQuad");
  assert.eq(p.getTotalParticles(), 40);
  assert.eq(p.getEmissionRate(), 20);
  assert.eq(p.getLife(), 2);
  assert.eq(p.getGravity(), { x: 0, y: -20 });
  assert.eq(p.getStartColor(), { r: 255, g: 51, b: 0, a: 255 });
  assert.eq(p.getBlendFunc(), { src: 770, dst: 1 });
  assert.eq(p.getPosition(), { x: 120, y: 80 });
  assert.ok(p.getResourceFile().endsWith("res/fire.plist"));
  const quad = textures.addImage("images/quad.png");
  assert.eq(p.getTexture().getContentSize(), quad.getContentSize());
});

test("a texture embedded in the particle file (gzip, base64)", () => {
  const p = cc.ParticleSystem.create("res/fire_embedded.plist");
  assert.eq(p.getTexture().getContentSize(), { width: 4, height: 4 });
  let bad;
  const logs = harness.logs(() => {
    bad = cc.ParticleSystem.create({ maxParticles: 3, textureFileName: "x.png", textureImageData: "H4sI!!" });
  });
  assert.eq(bad.getTexture(), null);
  assert.ok(logs.some((l) => l.includes("embedded texture \"x.png\"")));
});

test("a missing or malformed particle file gives null and a log line", () => {
  for (const file of ["res/none.plist", "res/broken.plist"]) {
    let result;
    const logs = harness.logs(() => { result = cc.ParticleSystem.create(file); });
    assert.eq(result, null, file);
    assert.ok(logs.some((l) => l.includes(file)), file);
  }
});

for (const [key, value] of [["speed", NaN], ["gravityx", -Infinity], ["startParticleSize", 1e38], ["startColorRed", Infinity]]) {
  test(`a particle dictionary with ${key} = ${value} gives null and a log line`, () => {
    const r = harness.call(() => cc.ParticleSystem.create({ maxParticles: 3, [key]: value }));
    assert.eq(r.value, null);
    assert.ok(r.logs.length === 1 && r.logs[0].startsWith(`ParticleSystem: a particle dictionary has a number out of range (${key} = `),
              JSON.stringify(r.logs));
  });
}

test("a particle file with a number that is not finite gives null and a log line naming it", () => {
  harness.writeFile("h_inf.plist", '<?xml version="1.0"?><plist version="1.0"><dict><key>maxParticles</key><integer>3</integer>' +
    "<key>speed</key><real>inf</real></dict></plist>");
  const r = harness.call(() => cc.ParticleSystem.create("h_inf.plist"));
  harness.removeFile("h_inf.plist");
  assert.eq(r.value, null);
  assert.ok(r.logs.some((l) => /h_inf\.plist has a number out of range \(speed = inf; at most 1e\+07, and finite\)/.test(l)),
            JSON.stringify(r.logs));
});

test("created from a value map", () => {
  const p = cc.ParticleSystem.create({ maxParticles: 12, particleLifespan: 3, emitterType: 1, maxRadius: 40, minRadius: 5, rotatePerSecond: 90 });
  assert.eq(p.getTotalParticles(), 12);
  assert.eq(p.getEmissionRate(), 4);
  assert.eq(p.getEmitterMode(), 1);
  assert.eq([p.getStartRadius(), p.getEndRadius(), p.getRotatePerSecond()], [40, 5, 90]);
});

test("emits at its emission rate up to the total", () => {
  const p = emitter({ total: 6, rate: 4 });
  stage(p);
  const counts = [];
  for (let i = 0; i < 4; i++) {
    harness.step(1, 0.5);
    counts.push(p.getParticleCount());
  }
  assert.eq(counts, [1, 3, 5, 6]);
  assert.eq(p.isFull(), true);
});

test("particles die at the end of their life; duration stops the emitter", () => {
  const p = emitter({ total: 100, rate: 4, life: 1 });
  p.setDuration(1);
  stage(p);
  harness.step(2, 0.5);
  assert.eq(p.getParticleCount(), 2);  // the first one has lived its second
  assert.eq(p.isActive(), true);
  harness.step(1, 0.5);
  assert.eq(p.isActive(), false);
  harness.step(3, 0.5);
  assert.eq(p.getParticleCount(), 0);
  p.resetSystem();
  assert.eq(p.isActive(), true);
});

test("auto remove on finish leaves the parent", () => {
  const p = emitter({ total: 2, life: 0.5 });
  p.setAutoRemoveOnFinish(true);
  const scene = stage(p);
  p.addParticles(2);
  p.stopSystem();
  harness.step(2, 0.5);
  assert.eq(p.getParent(), null);
  assert.eq(scene.getChildren().indexOf(p), -1);
});

test("gravity mode: speed and gravity move a particle", () => {
  const p = emitter({ speed: 100, gravity: { x: 0, y: -100 }, x: 100, y: 100 });
  stage(p);
  p.addParticles(1);
  harness.step(1, 0.5);
  const quads = renderProbe.quads();
  assert.eq(quads.length, 1);
  assert.near(centre(quads[0]), [150, 75], 1e-3);
});

test("gravity mode: radial and tangential acceleration", () => {
  const p = emitter({ x: 0, y: 0 });
  p.setSourcePosition({ x: 10, y: 0 });
  p.setRadialAccel(20);
  p.setTangentialAccel(40);
  stage(p);
  p.addParticles(1);
  harness.step(1, 1);
  // radial (1, 0) * 20 plus tangential (0, 1) * 40 for one second
  assert.near(centre(renderProbe.quads()[0]), [30, 40], 1e-3);
});

test("radius mode: a particle turns around the emitter", () => {
  const p = emitter({ mode: 1, x: 200, y: 100 });
  p.setStartRadius(50);
  p.setEndRadius(-1);
  p.setRotatePerSecond(90);
  stage(p);
  p.addParticles(1);
  harness.step(1, 1);
  assert.near(centre(renderProbe.quads()[0]), [200, 50], 1e-3);
});

test("size, colour and spin go from start to end over the life", () => {
  const p = emitter({ life: 1, size: 10, endSize: 30, startColor: { r: 255, g: 0, b: 0, a: 255 }, endColor: { r: 0, g: 0, b: 255, a: 255 } });
  stage(p);
  p.addParticles(1);
  harness.step(1, 0.5);
  const q = renderProbe.quads()[0];
  assert.near(q.tr[0] - q.bl[0], 20, 1e-3);
  assert.eq(q.color, [127, 0, 127, 255]);
});

// Emitted at (100, 100) inside a layer; then the emitter and the layer move.
for (const [type, afterNodeMove, afterParentMove] of [
  [0, [100, 100], [100, 100]],  // free: stays where it was emitted
  [1, [100, 100], [130, 100]],  // relative: follows the parent, not the emitter
  [2, [150, 100], [180, 100]],  // grouped: follows the emitter
]) {
  test(`position type ${type}`, () => {
    const p = emitter({ positionType: type, x: 100, y: 100 });
    const layer = new cc.Node();
    layer.addChild(p);
    stage(layer);
    p.addParticles(1);
    harness.step(1, 0.1);
    p.setPosition(150, 100);
    harness.step(1, 0.1);
    assert.near(centre(renderProbe.quads()[0]), afterNodeMove, 1e-3);
    layer.setPosition(30, 0);
    harness.step(1, 0.1);
    assert.near(centre(renderProbe.quads()[0]), afterParentMove, 1e-3);
  });
}

test("quads draw with the system's texture and blend function", () => {
  const p = cc.ParticleSystem.create("res/fire.plist");
  stage(p);
  harness.step(10, 0.1);
  const batches = renderProbe.batches();
  assert.eq(batches.length, 1);
  assert.eq(batches[0].count, p.getParticleCount());
  assert.eq([batches[0].src, batches[0].dst], [770, 1]);
  assert.eq(batches[0].texture, p.getTexture());
});
