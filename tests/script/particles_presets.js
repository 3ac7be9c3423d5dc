// The ready-made emitters: registration, statics, own ctor natives, their
// looks, and the batch node and particle data record.

const director = cc.Director.getInstance();
const textures = director.getTextureCache();
const PRESETS = ["Explosion", "Fire", "Fireworks", "Flower", "Galaxy", "Meteor", "Rain", "Smoke", "Snow", "Spiral", "Sun"];

for (const name of PRESETS) {
  test(`cc.Particle${name}: statics, chain and a look of its own`, () => {
    const cls = cc["Particle" + name];
    const p = cls.create();
    assert.eq(p._className, "Particle" + name);
    assert.ok(p instanceof cc.ParticleSystem);
    assert.ok(p.getTotalParticles() > 0);
    assert.ok(p.getEmissionRate() > 0);
    assert.ok(p.getLife() > 0);
    assert.eq(cls.extend, undefined);
    const few = cls.createWithTotalParticles(10.9);
    assert.eq(few.getTotalParticles(), 10);
    assert.eq(few.getLife(), p.getLife());
    assert.throws(() => cls.create(1), `js_cocos2dx_Particle${name}_create : wrong number of arguments`);
    assert.throws(() => cls.createWithTotalParticles(NaN),
                  `js_cocos2dx_Particle${name}_createWithTotalParticles : Error processing arguments`);
  });
}

test("presets differ from one another", () => {
  const looks = new Set(PRESETS.map((n) => {
    const p = cc["Particle" + n].create();
    return JSON.stringify([p.getTotalParticles(), p.getGravity(), p.getSpeed(), p.getStartColor(), p.getAngleVar()]);
  }));
  assert.eq(looks.size, PRESETS.length);
});

test("a constructed preset runs no init until asked", () => {
  const rain = new cc.ParticleRain();
  assert.eq(rain._className, "ParticleRain");
  assert.eq(rain.getTotalParticles(), 0);
  assert.eq(rain.init(), true);
  assert.eq(rain.getTotalParticles(), cc.ParticleRain.create().getTotalParticles());
  assert.eq(rain.initWithTotalParticles(3), true);
  assert.eq(rain.getTotalParticles(), 3);
});

test("the fire preset's init comes from cc.Node and still sets the fire's look", () => {
  const fire = new cc.ParticleFire();
  assert.eq(fire.init(), true);
  assert.eq(fire.getTotalParticles(), cc.ParticleFire.create().getTotalParticles());
  assert.throws(() => fire.init(1), "js_cocos2dx_Node_init : wrong number of arguments: 1, was expecting 0");
  assert.throws(() => fire.initWithTotalParticles(NaN), "js_cocos2dx_ParticleSystem_initWithTotalParticles : Error processing arguments");
});

test("snow answers the quad's and the base system's methods", () => {
  const snow = cc.ParticleSnow.create();
  snow.setTextureWithRect(null, { x: 0, y: 0, width: 1, height: 1 });
  assert.ok(snow.getEmissionRate() > 0);
});

test("a script subclass of the quad system or a preset binds a native of its class", () => {
  const Quad = cc.Class.extend.call(cc.ParticleSystem, { ctor() { this._super(); } });
  const Sun = cc.Class.extend.call(cc.ParticleSun, { ctor() { this._super(); } });
  assert.eq(new Quad().getTotalParticles(), 0);
  const sun = new Sun();
  assert.eq(sun.init(), true);
  assert.eq(sun.getTotalParticles(), cc.ParticleSun.create().getTotalParticles());
});

test("presets emit in a running scene", () => {
  const p = cc.ParticleGalaxy.create();
  const scene = new cc.Scene();
  scene.addChild(p);
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(30, 1 / 30);
  assert.ok(p.getParticleCount() > 20);
  assert.ok(p.getParticleCount() <= p.getTotalParticles());
});

// --- batch node ----------------------------------------------------------------------

test("batch node: create, capacity, texture, children drawn with its texture", () => {
  const t = textures.addImage("images/quad.png");
  const batch = cc.ParticleBatchNode.create("images/quad.png");
  assert.eq(batch._className, "ParticleBatchNode");
  assert.eq(batch.getTexture(), t);
  assert.eq(cc.ParticleBatchNode.create("images/quad.png", 0).getTexture(), t);
  assert.eq(cc.ParticleBatchNode.createWithTexture(null).getTexture(), null);
  assert.eq(typeof cc.ParticleBatchNode.extend, "function");

  const a = cc.ParticleSystem.createWithTotalParticles(5);
  const b = cc.ParticleSystem.createWithTotalParticles(5);
  for (const p of [a, b]) { p.setLife(5); p.setStartSize(4); p.setEndSize(-1); p.setStartColor({ r: 255, g: 255, b: 255, a: 255 }); }
  batch.addChild(a);
  batch.insertChild(b, 1);
  assert.eq(a.getBatchNode(), batch);
  assert.eq(b.getBatchNode(), batch);
  const scene = new cc.Scene();
  scene.addChild(batch);
  director.replaceScene(scene);
  harness.step(1, 0);
  a.addParticles(2);
  b.addParticles(3);
  harness.step(1, 0.1);
  const batches = renderProbe.batches();
  assert.eq(batches.map((x) => [x.count, x.texture === t]), [[5, true]]);  // one draw for both systems
  batch.removeChildAtIndex(0, true);
  assert.eq(a.getBatchNode(), null);
  assert.eq(batch.getChildrenCount(), 1);
  batch.removeAllChildrenWithCleanup(true);
  assert.eq(b.getBatchNode(), null);
  batch.setBlendFunc({ src: 1, dst: 0 });
  assert.eq(batch.getBlendFunc(), { src: 1, dst: 0 });
  batch.disableParticle(3);
});

for (const [name, call, message] of [
  ["create count", () => cc.ParticleBatchNode.create(), "js_cocos2dx_ParticleBatchNode_create : wrong number of arguments"],
  ["createWithTexture number", () => cc.ParticleBatchNode.createWithTexture(5), "js_cocos2dx_ParticleBatchNode_createWithTexture : Error processing arguments"],
  ["createWithTexture bare", () => cc.ParticleBatchNode.createWithTexture({}, 5), "Invalid Native Object"],
  ["insertChild number", () => new cc.ParticleBatchNode().insertChild(5, 0), "js_cocos2dx_ParticleBatchNode_insertChild : Error processing arguments"],
]) {
  test(`batch node refuses: ${name}`, () => assert.throws(call, message));
}

// --- particle data ---------------------------------------------------------------------

test("particle data: init, release, init on one record", () => {
  const d = new cc.ParticleData();
  assert.eq(d._className, "ParticleData");
  assert.eq(d.getMaxCount(), 0);
  assert.eq(d.init(8), true);
  assert.eq(d.getMaxCount(), 8);
  d.copyParticle(0, 7);
  d.copyParticle(-1, 99);
  d.release();
  assert.eq(d.getMaxCount(), 0);
  assert.eq(d.init(4), true);
  assert.eq(d.getMaxCount(), 4);
  assert.eq(d.init(-3), false);
});

test("particle data: the bare prototype has no native", () => {
  assert.throws(() => cc.ParticleData.prototype.getMaxCount(), "js_cocos2dx_ParticleData_getMaxCount : Invalid Native Object");
});

test("particle data dropped after init is freed by the collector", () => {
  for (let i = 0; i < 50; i++) new cc.ParticleData().init(1000);
  harness.gc();
  harness.gc();
  const d = new cc.ParticleData();
  assert.eq(d.init(2), true);
});

test("particle data relinked by another class's ctor is collected without harm", () => {
  for (let i = 0; i < 10; i++) {
    const d = new cc.ParticleData();
    d.init(4);
    cc.ParticleSun.prototype.ctor.call(d);
  }
  harness.gc();
  harness.gc();
  assert.eq(new cc.ParticleData().init(1), true);
});

// Each way a script-made record can lose its object's record: freed all the same.
for (const [how, take] of [
  ["relinked by cc.Node's ctor", (d) => cc.Node.prototype.ctor.call(d)],
  ["relinked by a particle system's ctor", (d) => cc.ParticleSun.prototype.ctor.call(d)],
  ["handed to a finalize hook", (d) => new jsb.FinalizeHook(d)],
  ["kept as it was", () => {}],
]) {
  test(`particle data ${how} is freed with its object`, () => {
    const settle = () => {
      for (let i = 0; i < 3; i++) {
        harness.gc();
        harness.step();
      }
    };
    settle();
    const before = harness.liveParticleData();
    (function () {
      for (let i = 0; i < 20; i++) {
        const d = new cc.ParticleData();
        d.init(16);
        take(d);
      }
    })();
    assert.eq(harness.liveParticleData(), before + 20);
    settle();
    assert.eq(harness.liveParticleData(), before);
  });
}
