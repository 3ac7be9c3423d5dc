// A long game that never asks for a collection: rounds, each a scene whose
// parts reach back to it the ways games write them (a request whose handler
// reads the request, a sequence kept on its node whose CallFunc moves the
// node, a 3D physics sprite whose collision callback counts on the scene,
// listeners made with their callbacks, a toggle whose sub-items' callbacks
// set the scene's mode, a builder reader kept with an owner that reaches the
// scene, a RepeatForever kept on the scene whose CallFunc counts on it),
// with labels and a recorded draw node. Each round's scene replaces the last
// one; the host's collections alone take what is dropped: the resident size
// levels off.
const ROUNDS = 30;
const director = cc.Director.getInstance();
const dispatcher = director.getEventDispatcher();
const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const peer = testPeer.start();
models3d.cube("cycles_cube.obj", 1, { Kd: [0.5, 0.5, 1] });
harness.writeFile("cycles_doc.ccbj", JSON.stringify({
  root: {
    class: "", name: "root", children: [
      { class: "Sprite", name: "logo", image: "images/quad.png", outlet: { target: "owner", name: "logo" } },
      { class: "Menu", name: "menu", children: [
        { class: "MenuItemImage", name: "play", image: "images/quad.png",
          callback: { target: "owner", selector: "onPlay:", events: 1 } }] }],
  },
}));

const translation = (x, y, z) => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];

// The parts of a round, each reaching the scene (or its own holder).
const FAMILIES = {
  request(scene, n) {
    const xhr = new XMLHttpRequest();
    xhr.onreadystatechange = () => {
      if (xhr.readyState === 4) scene.loaded = xhr.responseText.length;
    };
    xhr.open("GET", `http://127.0.0.1:${peer.port}/size/20000?round=${n}`);
    xhr.send();
    return () => scene.loaded === 20000;
  },
  sequence(scene) {
    const mover = new cc.Node();
    scene.addChild(mover);
    mover.steps = 0;
    mover.seq = cc.Sequence.create(cc.DelayTime.create(0.05), cc.CallFunc.create(() => { mover.steps++; }));
    mover.runAction(mover.seq);
    return () => mover.steps === 1;
  },
  physics3d(scene) {
    scene.hits = 0;
    const world = scene.getPhysics3DWorld();
    world.addPhysics3DObject(jsb.Physics3DRigidBody.create({
      mass: 0, shape: jsb.Physics3DShape.createBox({ x: 20, y: 1, z: 20 }), originalTransform: translation(0, -0.5, 0) }));
    const sprite = jsb.PhysicsSprite3D.create("cycles_cube.obj", {
      mass: 1, shape: jsb.Physics3DShape.createBox({ x: 1, y: 1, z: 1 }), originalTransform: translation(0, 1, 0) });
    sprite.getPhysicsObj().setCollisionCallback(() => { scene.hits++; }, scene);
    scene.addChild(sprite);
    return () => scene.hits > 0;
  },
  listeners(scene, n) {
    scene.heard = 0;
    const custom = cc.EventListenerCustom.create(`cycles ${n}`, () => { scene.heard++; });
    dispatcher.addEventListenerWithSceneGraphPriority(custom, scene);
    const tilt = cc.EventListenerAcceleration.create((acc) => { scene.tilt = acc.x; });
    dispatcher.addEventListenerWithSceneGraphPriority(tilt, scene);
    // One added by name is taken off by the game when the round ends.
    scene.tick = dispatcher.addCustomListener("cycles tick", () => { scene.heard++; });
    scene.leave = () => dispatcher.removeListener(scene.tick);
    return () => {
      dispatcher.dispatchEvent(new cc.EventCustom(`cycles ${n}`));
      dispatcher.dispatchEvent(new cc.EventCustom("cycles tick"));
      engineInput.acceleration(n, 0, 0, n);
      return scene.heard >= 2 && scene.tilt === n;
    };
  },
  toggle(scene) {
    const item = (mode) => {
      const sub = new cc.MenuItemSprite();
      const box = new cc.Node();
      box.setContentSize(40, 20);
      sub.initWithNormalSprite(box, null, null, () => { scene.mode = mode; });
      return sub;
    };
    const toggle = new cc.MenuItemToggle();
    toggle.initWithItem(item("on"));
    toggle.addSubItem(item("off"));
    toggle.setCallback((t) => { scene.toggled = t.getSelectedIndex(); });
    const menu = new cc.Menu();
    menu.addChild(toggle);
    scene.addChild(menu);
    toggle.activate();
    toggle.getSelectedItem().activate();
    return () => scene.toggled === 1 && scene.mode === "off";
  },
  builder(scene) {
    const owner = { onPlay() { scene.played = true; } };
    scene.reader = cc._Reader.create();
    const root = scene.reader.load("cycles_doc.ccbj", owner);
    scene.addChild(root);
    scene.reader.getAnimationManager().setCompletedAnimationCallback(owner, owner.onPlay);
    return () => scene.reader.getOwnerOutletNodes()[0] instanceof cc.Sprite;
  },
  forever(scene) {
    scene.beats = 0;
    scene.pulse = cc.RepeatForever.create(
      cc.Sequence.create(cc.DelayTime.create(0.05), cc.CallFunc.create(() => { scene.beats++; })));
    scene.runAction(scene.pulse);
    return () => scene.beats >= 2;
  },
};

// What every round shows: text and a recorded picture.
function decorate(scene, n) {
  for (let i = 0; i < 4; i++) {
    const label = cc.Label.createWithTTF({ fontFilePath: SANS, fontSize: 20, outlineSize: 0, glyphs: 0, customGlyphs: "",
                                           distanceFieldEnable: false }, `Round ${n} line ${i}`);
    label.setPosition(100, 30 * i);
    scene.addChild(label);
  }
  const picture = new cc.DrawNode();
  for (let i = 0; i < 2000; i++)
    picture.drawSegment({ x: i % 300, y: (i * 7) % 200 }, { x: (i * 3) % 300, y: i % 200 }, 1, { r: 1, g: i % 2, b: 0, a: 1 });
  scene.addChild(picture);
}

function round(n) {
  const scene = new cc.Scene();
  scene.initWithPhysics();
  scene.getPhysics3DWorld().setGravity({ x: 0, y: -10, z: 0 });
  decorate(scene, n);
  const checks = Object.entries(FAMILIES).map(([name, make]) => [name, make(scene, n)]);
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(2);
  for (const [name, check] of checks) assert.ok(stepUntil(check), `round ${n}: ${name}`);
  harness.step(10);
  if (scene.leave) scene.leave();
}

test(`${ROUNDS} rounds without a forced collection: resident size within 2 MB a round from round 5 on`, () => {
  const sizes = [];
  for (let n = 1; n <= ROUNDS; n++) {
    round(n);
    sizes.push(harness.residentBytes());
  }
  director.replaceScene(new cc.Scene());
  assert.ok(stepUntil(() => testPeer.pending() === 0), "requests ended");
  const mb = (bytes) => (bytes / 1048576).toFixed(2);
  const perRound = (sizes[ROUNDS - 1] - sizes[4]) / (ROUNDS - 5);
  assert.ok(perRound < 2 * 1048576,
            `grew ${mb(perRound)} MB a round from round 5 to round ${ROUNDS}; sizes ${sizes.map(mb).join(" ")}`);
  testPeer.stop();
});
