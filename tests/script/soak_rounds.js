// A long game: rounds, each a new scene holding text labels, two table views
// of sixty labelled rows, a skeleton, an armature, a lit 3D sprite, a 3D
// physics world with a dozen rigid bodies, a Chipmunk level (physics
// sprites, a debug node, collision handlers that reach the scene),
// local-storage writes, an XMLHttpRequest and a WebSocket. What a round makes goes with its scene:
// the process's resident size levels off.
require("spine_files.js");

const ROUNDS = 20;
const director = cc.Director.getInstance();
const store = sys.localStorage;
const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const peer = testPeer.start();
const wsPort = testNet.start("ws_server.js");
const [SKEL, ATLAS] = spineFiles.write("soak_skeleton");
models3d.cube("soak_cube.obj", 2, { Kd: [0.5, 0.5, 1] });
harness.writeFile("soak_hero.json", JSON.stringify({
  version: 1.5, spriteSheets: ["images/sheet.plist"],
  armatures: [{ name: "soak_hero", bones: [
    { name: "body", x: 10, y: 20, displays: [{ name: "a.png" }, { name: "b.png" }] },
    { name: "arm", parent: "body", x: 5, displays: [{ name: "c.png" }] }] }],
  animations: [{ name: "soak_hero", movements: [
    { name: "walk", duration: 10, loop: true, bones: [
      { name: "body", frames: [{ frameIndex: 0, displayIndex: 0 }, { frameIndex: 5, x: 40, displayIndex: 1 },
                               { frameIndex: 10 }] }] }] }],
}));
ccs.ArmatureDataManager.getInstance().addArmatureFileInfo("soak_hero.json");

// Frames (1/60 s, a millisecond of sleep between them) until cond() holds, at most 5 s.
function until(cond) {
  const end = Date.now() + 5000;
  while (!cond() && Date.now() < end) {
    harness.step(1);
    testNet.sleep(1);
  }
  return cond();
}

// A table of `rows` cells, each holding a label, scrolled through so that
// every row is shown once.
function table(round, name, rows) {
  const source = {
    numberOfCellsInTableView: () => rows,
    tableCellSizeForIndex: () => ({ width: 200, height: 20 }),
    tableCellAtIndex(view, idx) {
      let cell = view.dequeueCell();
      if (!cell) {
        cell = new cc.TableViewCell();
        cell.label = new cc.LabelTTF("", "DejaVu Sans", 12);
        cell.addChild(cell.label);
      }
      cell.label.setString(`${name} ${idx} of round ${round}`);
      return cell;
    },
  };
  const view = cc.TableView.create(source, { width: 200, height: 300 });
  view.setDelegate({ tableCellTouched() {} });
  return view;
}

// A Chipmunk level on the scene: balls shown by physics sprites fall on a
// ground, the scene steps the space, and the handlers reach the scene
// through their closures (as a game's scoring does).
function chipmunkLevel(scene) {
  const v0 = { x: 0, y: 0 };
  const space = new cp.Space();
  space.setGravity({ x: 0, y: -400 });
  const ground = new cp.SegmentShape(space.getStaticBody(), { x: -500, y: 0 }, { x: 500, y: 0 }, 0);
  ground.setCollisionType(2);
  space.addShape(ground);
  for (let i = 0; i < 20; i++) {
    const body = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 5, v0)));
    body.setPosition({ x: i * 12 - 120, y: 10 + i * 3 });
    space.addShape(new cp.CircleShape(body, 5, v0)).setCollisionType(1);
    const sprite = cc.PhysicsSprite.create("images/quad.png");
    sprite._setCPBody(body.getHandle());
    scene.addChild(sprite);
  }
  scene.addChild(cc.PhysicsDebugNode._create(space.getHandle()));
  scene.contacts = 0;
  space.addCollisionHandler(1, 2, () => { scene.contacts++; return true; }, null, null, null);
  space.setDefaultCollisionHandler(null, null, () => { scene.getChildrenCount(); }, null);
  scene.schedule(() => space.step(1 / 60));
  return () => scene.contacts;
}

// One round: a scene made, played for a while and left.
function round(n) {
  const scene = new cc.Scene();
  scene.initWithPhysics();
  scene.getPhysics3DWorld().setGravity({ x: 0, y: -10, z: 0 });

  const labels = [
    cc.Label.createWithTTF({ fontFilePath: SANS, fontSize: 24, outlineSize: 0, glyphs: 0, customGlyphs: "",
                             distanceFieldEnable: false }, `Round ${n}`),
    cc.Label.createWithSystemFont(`Score ${n * 1234}`, "DejaVu Sans", 18),
    cc.LabelTTF.create(`Best ${n * 77}`, "DejaVu Sans", 16),
    cc.Label.createWithBMFont("fonts/tiny.fnt", `AB ${n}`),
  ];
  labels.forEach((label, i) => { label.setPosition(100, 40 * i); scene.addChild(label); });

  const tables = [table(n, "left", 60), table(n, "right", 60)];
  tables.forEach((view, i) => { view.setPosition(300 * i, 0); scene.addChild(view); });

  const skeleton = new sp.SkeletonAnimation(SKEL, ATLAS);
  skeleton.setAnimation(0, "walk", true);
  skeleton.setCompleteListener(() => {});
  scene.addChild(skeleton);

  const armature = ccs.Armature.create("soak_hero");
  armature.getAnimation().play("walk");
  armature.getAnimation().setMovementEventCallFunc(() => {});
  scene.addChild(armature);

  const cube = jsb.Sprite3D.create("soak_cube.obj");
  cube.setPosition3D({ x: 0, y: 0, z: -10 });
  cube.setLightMask(2);
  scene.addChild(cube);
  const light = cc.DirectionLight.create({ x: 0, y: 0, z: -1 }, { r: 200, g: 100, b: 0 });
  light.setLightFlag(2);
  scene.addChild(light);
  const ambient = cc.AmbientLight.create({ r: 40, g: 40, b: 40 });
  ambient.setLightFlag(2);
  scene.addChild(ambient);

  const world = scene.getPhysics3DWorld();
  const translation = (x, y, z) => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];
  world.addPhysics3DObject(jsb.Physics3DRigidBody.create({
    mass: 0, shape: jsb.Physics3DShape.createBox({ x: 20, y: 1, z: 20 }), originalTransform: translation(0, -0.5, 0) }));
  for (let i = 0; i < 12; i++) {
    const body = jsb.Physics3DRigidBody.create({
      mass: 1, shape: i % 2 ? jsb.Physics3DShape.createSphere(0.5) : jsb.Physics3DShape.createBox({ x: 1, y: 1, z: 1 }),
      originalTransform: translation(i - 6, 2 + i, 0) });
    body.setCollisionCallback(function () {}, scene);
    world.addPhysics3DObject(body);
  }

  const contacts = chipmunkLevel(scene);

  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(2);

  for (let i = 0; i < 10; i++) store.setItem(`round ${n} key ${i}`, `value ${i} `.repeat(20));
  store.setItem("last round", String(n));
  store.removeItem(`round ${n - 1} key 0`);

  const xhr = new XMLHttpRequest();
  let loaded = false;
  xhr.onload = () => { loaded = true; };
  xhr.open("GET", `http://127.0.0.1:${peer.port}/size/20000?round=${n}`);
  xhr.send();

  const ws = new WebSocket(`ws://127.0.0.1:${wsPort}/echo`);
  const heard = [];
  let closed = false;
  ws.onopen = () => ws.send(`hello from round ${n}`);
  ws.onmessage = (e) => { heard.push(e.data); ws.close(); };
  ws.onclose = () => { closed = true; };

  for (let y = 0; y <= 900; y += 150) {
    tables.forEach((view) => view.setContentOffset({ x: 0, y: -y }));
    harness.step(3);
  }
  assert.ok(until(() => loaded && closed), `round ${n}: the request and the socket ended`);
  assert.eq([xhr.responseText.length, heard], [20000, [`hello from round ${n}`]], `round ${n}`);
  harness.step(20);
  assert.ok(contacts() >= 20, `round ${n}: ${contacts()} contacts`);
}

test(`${ROUNDS} rounds: resident size after the last within 2 MB of its size after the fifth`, () => {
  const sizes = [];
  for (let n = 1; n <= ROUNDS; n++) {
    round(n);
    // The next round's scene replaces this one; until then it is left on an empty one.
    director.replaceScene(new cc.Scene());
    harness.step(2);
    // A compacting collection, which also drops the compiled code of this
    // script: a collection asked for from running script keeps it, and its
    // inline caches keep a few objects of the rounds in which they were
    // made (a fixed number, after which the caches stop growing).
    harness.gc(true);
    sizes.push(harness.residentBytes());
  }
  assert.ok(until(() => testPeer.pending() === 0 && testNet.liveSockets() === 0), "connections ended");
  const mb = (bytes) => (bytes / 1048576).toFixed(2);
  const grown = sizes[ROUNDS - 1] - sizes[4];
  assert.ok(grown < 2 * 1048576,
            `grew ${mb(grown)} MB from round 5 to round ${ROUNDS}; sizes ${sizes.map(mb).join(" ")}`);
  testNet.stop();
  testPeer.stop();
});
