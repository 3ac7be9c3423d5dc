// Callbacks of a scene's parts (skeleton listeners, armature movement
// callbacks, collision callbacks of the scene's 3D physics objects, move
// callbacks of its nav-mesh agents, listeners made with their function,
// call-function actions of sequences the scene keeps, sub-items' callbacks,
// a builder load's owner) that close over the scene: a scene the director
// let go, or one dropped before it ran, goes with all of them, and a scene
// that script still keeps keeps them callable.
require("spine_files.js");

const director = cc.Director.getInstance();
const [SKEL, ATLAS] = spineFiles.write("part_skeleton");
// part_rider shows a part_hero inside its bone "seat" (a child armature).
harness.writeFile("part_hero.json", JSON.stringify({
  version: 1.5, spriteSheets: ["images/sheet.plist"],
  armatures: [
    { name: "part_hero", bones: [{ name: "body", displays: [{ name: "a.png" }] }] },
    { name: "part_rider", bones: [{ name: "seat", displays: [{ type: "armature", name: "part_hero" }] }] }],
  animations: [{ name: "part_hero", movements: [
    { name: "walk", duration: 2, loop: true, bones: [{ name: "body", frames: [
      { frameIndex: 0 }, { frameIndex: 1, event: "step" }, { frameIndex: 2, x: 4 }] }] }] }],
}));
ccs.ArmatureDataManager.getInstance().addArmatureFileInfo("part_hero.json");
harness.writeFile("part_plane.obj", "v -10 0 -10\nv -10 0 10\nv 10 0 10\nv 10 0 -10\nf 1 2 3\nf 1 3 4\n");

const translation = (x, y, z) => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];

// Each part is added to `scene` with a callback that closes over the scene
// and records into scene.heard (at least the kinds listed after it).
const PARTS = [
  ["a skeleton's listener", (scene) => {
    const skeleton = new sp.SkeletonAnimation(SKEL, ATLAS);
    skeleton.setAnimation(0, "walk", true);
    skeleton.setCompleteListener(() => scene.heard.push("complete"));
    scene.addChild(skeleton);
  }],
  ["an armature's movement callback", (scene) => {
    const armature = ccs.Armature.create("part_hero");
    armature.getAnimation().play("walk");
    armature.getAnimation().setMovementEventCallFunc(() => scene.heard.push("movement"));
    scene.addChild(armature);
  }],
  ["a child armature's callbacks that close over its parent armature", (scene) => {
    const rider = ccs.Armature.create("part_rider");
    const animation = rider.getBone("seat").getChildArmature().getAnimation();
    animation.play("walk");
    const heard = (kind) => () => rider.getParent().heard.push(kind);
    animation.setMovementEventCallFunc(heard("child movement"));
    animation.setFrameEventCallFunc(heard("child frame"));
    scene.addChild(rider);
  }, ["child movement", "child frame"]],
  ["an armature shown in a bone after its callback was set", (scene) => {
    const rider = ccs.Armature.create("part_rider");
    const child = ccs.Armature.create("part_hero");
    child.getAnimation().play("walk");
    child.getAnimation().setMovementEventCallFunc(() => rider.getParent().heard.push("shown movement"));
    const seat = rider.getBone("seat");
    seat.addDisplay(child, 1);
    seat.changeDisplayWithIndex(1, true);
    scene.addChild(rider);
  }, ["shown movement"]],
  ["a collision callback of a body in the scene's world", (scene) => {
    scene.initWithPhysics();
    const world = scene.getPhysics3DWorld();
    world.setGravity({ x: 0, y: -10, z: 0 });
    world.addPhysics3DObject(jsb.Physics3DRigidBody.create({
      mass: 0, shape: jsb.Physics3DShape.createBox({ x: 10, y: 1, z: 10 }), originalTransform: translation(0, -0.5, 0) }));
    const ball = jsb.Physics3DRigidBody.create({
      mass: 1, shape: jsb.Physics3DShape.createSphere(0.5), originalTransform: translation(0, 0.6, 0) });
    ball.setCollisionCallback(function () { this.heard.push("collision"); }, scene);
    world.addPhysics3DObject(ball);
  }],
  ["a nav-mesh agent's move callback", (scene) => {
    scene.setNavMesh(jsb.NavMesh.create("part_plane.obj", ""));
    const agent = jsb.NavMeshAgent.create({ radius: 0.5, height: 2, maxSpeed: 0.5, maxAcceleration: 20 });
    // Asked before the agent has a node (it starts when the agent joins the
    // mesh), and far enough not to arrive while the scene runs.
    agent.move({ x: 9, y: 0, z: 0 }, () => scene.heard.push("move"));
    const walker = new cc.Node();
    walker.setPosition3D({ x: -9, y: 0, z: 0 });
    walker.addComponent(agent);
    scene.addChild(walker);
  }],
];

const dispatcher = () => cc.Director.getInstance().getEventDispatcher();
models3d.cube("data/kept_cube.obj", 1);

// A world with a floor for a falling body.
function worldWithFloor(scene) {
  scene.initWithPhysics();
  const world = scene.getPhysics3DWorld();
  world.setGravity({ x: 0, y: -10, z: 0 });
  world.addPhysics3DObject(jsb.Physics3DRigidBody.create({
    mass: 0, shape: jsb.Physics3DShape.createBox({ x: 10, y: 1, z: 10 }), originalTransform: translation(0, -0.5, 0) }));
}

// A builder document whose sequence calls its owner's "onHalf" and whose
// menu item calls the owner's "onPlay".
harness.writeFile("kept_graph.ccbj", JSON.stringify({
  root: { class: "", name: "root", children: [
    { class: "Sprite", name: "logo", image: "images/quad.png", outlet: { target: "owner", name: "logo" } },
    { class: "Menu", name: "menu", children: [
      { class: "MenuItemImage", name: "play", image: "images/quad.png", callback: { target: "owner", selector: "onPlay:" } }] }] },
  sequences: [{ id: 0, name: "loop", duration: 0.1, autoPlay: true, next: 0,
    callbacks: [{ time: 0.05, target: "owner", selector: "onHalf" }],
    tracks: [{ node: "root", property: "rotation", keyframes: [{ time: 0, value: 0 }, { time: 0.1, value: 90 }] }] }],
}));

const fontItem = (text, callback) => {
  const item = new cc.MenuItemFont();
  item.initWithString(text, callback);
  return item;
};

// Values native code keeps for an engine object with that object's script
// object, strongly only while the engine uses it. Each: name, what adds it,
// what makes its callback run on a running scene (found from the scene),
// what it records then (null: it is never called), and whether a scene
// dropped before it ran goes (an action run on a node off the stage is kept
// by the action manager with its node until the node is cleaned up).
const KEPT = [
  ["a sequence kept in its layer, whose call-function action calls the layer", (scene) => {
    const layer = new cc.Layer();
    layer.done = function () { scene.heard.push("sequence"); };
    layer.seq = cc.Sequence.create(cc.DelayTime.create(0.05), cc.CallFunc.create(layer.done, layer));
    layer.runAction(layer.seq);
    scene.addChild(layer);
  }, null, ["sequence"], false],
  ["a sequence kept in its node, whose callback closes over the sequence", (scene) => {
    const node = new cc.Node();
    node.seq = cc.Sequence.create(cc.DelayTime.create(0.05), cc.CallFunc.create(() => {
      if (node.seq) scene.heard.push("closure");
    }));
    node.runAction(node.seq);
    scene.addChild(node);
  }, null, ["closure"], false],
  ["a repeat-forever kept in the scene and run on a child", (scene) => {
    const child = new cc.Node();
    scene.addChild(child);
    scene.forever = cc.RepeatForever.create(cc.Sequence.create(cc.DelayTime.create(0.05),
                                                               cc.CallFunc.create(() => scene.heard.push("forever"))));
    child.runAction(scene.forever);
  }, null, ["forever"], false],
  ["a physics sprite whose body's collision callback reaches the scene", (scene) => {
    worldWithFloor(scene);
    const sprite = jsb.PhysicsSprite3D.create("data/kept_cube.obj", {
      mass: 1, shape: jsb.Physics3DShape.createBox({ x: 0.5, y: 0.5, z: 0.5 }), originalTransform: translation(0, 1, 0) });
    sprite.getPhysicsObj().setCollisionCallback(function () { this.heard.push("sprite hit"); }, scene);
    scene.addChild(sprite);
  }, null, ["sprite hit"]],
  ["a node whose physics component's body has a collision callback", (scene) => {
    worldWithFloor(scene);
    const body = jsb.Physics3DRigidBody.create({
      mass: 1, shape: jsb.Physics3DShape.createSphere(0.5), originalTransform: translation(0, 1, 0) });
    body.setCollisionCallback(() => scene.heard.push("component hit"), null);
    const node = new cc.Node();
    node.addComponent(jsb.Physics3DComponent.create(body));
    scene.addChild(node);
  }, null, ["component hit"]],
  ["a custom listener made with its callback, added to the scene", (scene) => {
    dispatcher().addEventListenerWithSceneGraphPriority(
      cc.EventListenerCustom.create("kept_custom", () => scene.heard.push("custom")), scene);
  }, () => dispatcher().dispatchEvent(new cc.EventCustom("kept_custom")), ["custom"]],
  ["a custom listener kept in the scene, never added", (scene) => {
    scene.listener = cc.EventListenerCustom.create("kept_never", () => scene.heard.push("never"));
  }, null, null],
  ["an acceleration listener made with its callback, added to a child", (scene) => {
    const child = new cc.Node();
    scene.addChild(child);
    dispatcher().addEventListenerWithSceneGraphPriority(
      cc.EventListenerAcceleration.create(() => scene.heard.push("acceleration")), child);
  }, () => engineInput.acceleration(0.1, 0.2, 0.3, 1), ["acceleration"]],
  ["a dispatcher's custom listener kept in the scene after its removal", (scene) => {
    scene.listener = dispatcher().addCustomListener("kept_removed", () => scene.heard.push("removed"));
    dispatcher().removeListener(scene.listener);
  }, null, null],
  ["an asset-manager listener kept in the scene", (scene) => {
    scene.listener = cc.EventListenerAssetsManager.create(cc.AssetsManager.create("none.manifest", "kept_store/"),
                                                          () => scene.heard.push("assets"));
  }, null, null],
  ["a toggle whose sub-items' callbacks reach the scene", (scene) => {
    const toggle = new cc.MenuItemToggle();
    toggle.initWithItem(fontItem("a", () => scene.heard.push("first")));
    toggle.addSubItem(fontItem("b", () => scene.heard.push("second")));
    const menu = cc.Menu._create(toggle);
    menu.setName("menu");
    scene.addChild(menu);
  }, (scene) => {
    const toggle = scene.getChildByName("menu").getChildren()[0];
    toggle.setSelectedIndex(1);
    toggle.getSelectedItem().activate();
  }, ["second"]],
  ["a builder reader kept in the scene, the scene its owner", (scene) => {
    scene.onHalf = function () { this.heard.push("scene owner"); };
    scene.onPlay = function () {};
    scene.reader = cc._Reader.create();
    scene.addChild(scene.reader.load("kept_graph.ccbj", scene));
  }, null, ["scene owner"]],
  ["a builder reader kept in the root it read, its owner reaching the scene", (scene) => {
    const reader = cc._Reader.create();
    const root = reader.load("kept_graph.ccbj", { onHalf: () => scene.heard.push("plain owner"), onPlay() {} });
    root.reader = reader;
    scene.addChild(root);
  }, null, ["plain owner"]],
];

const collect = collectScenes;

if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

for (const [name, add, kinds = [], poke = null, droppable = true] of
  [...PARTS, ...KEPT.map(([n, a, p, k, d]) => [n, a, k, p, d])]) {
  test(`${name}: replaced scenes go with the part`, () => {
    assert.eq(replacedSceneRefs(add, 70, (scene) => {
      if (poke) poke(scene);
      if (kinds) assert.ok(scene.heard.length > 0, "the callback ran while the scene did");
    }), 0);
  });

  if (droppable) test(`${name}: a scene dropped before it ran goes with the part`, () => {
    const before = harness.liveRefs();
    (function () {
      const scene = new cc.Scene();
      scene.heard = [];
      add(scene);
    })();
    collect();
    assert.eq(harness.liveRefs(), before);
  });

  test(`${name}: a scene that only script keeps keeps the callback`, () => {
    const scene = new cc.Scene();
    scene.heard = [];
    add(scene);
    collect();
    director.replaceScene(scene);
    harness.step(70);
    if (poke) poke(scene);
    if (kinds) assert.ok(scene.heard.length > 0, "the callback ran once the scene did");
    for (const kind of kinds || []) assert.ok(scene.heard.includes(kind), kind);
    director.replaceScene(new cc.Scene());
    harness.step(2);
  });
}

// Parts whose script objects were made after the engine put them in the
// tree (by a document reader), so no addChild from script linked them: a
// scene that only script keeps still keeps their callbacks.
harness.writeFile("part_doc.ccbj", JSON.stringify({
  root: { class: "Node", name: "root", children: [
    { class: "Node", name: "mid", children: [{ class: "Node", name: "leaf" }] }] },
}));

const READ_PARTS = [
  ["a child added from script", (root) => {
    const child = new cc.Node();
    root.addChild(child);
    return child;
  }],
  ["a child wrapped after it was added", (root) => root.getChildByName("mid")],
  ["a grandchild whose parent has no script object", (root) => {
    let leaf = null;
    root.enumerateChildren("//leaf", (node) => { leaf = node; return true; });
    return leaf;
  }],
];

for (const [name, pick] of READ_PARTS) {
  test(`${name}: a scene that only script keeps keeps the callback`, () => {
    const scene = new cc.Scene();
    scene.heard = [];
    (function () {
      const root = cc._Reader.create().load("part_doc.ccbj", null);
      scene.addChild(root);
      pick(root).setOnEnterCallback(() => scene.heard.push("entered"));
    })();
    collect();
    director.replaceScene(scene);
    harness.step(3);
    assert.eq(scene.heard, ["entered"]);
    director.replaceScene(new cc.Scene());
    harness.step(2);
  });
}

// The link that keeps such a part is withdrawn when the part leaves its
// parent: the part goes while its scene stays.
const treeSize = (node) => node.getChildren().reduce((n, child) => n + treeSize(child), 1);

for (const [name, pick] of READ_PARTS) {
  test(`${name}: a part with a callback that leaves its kept scene goes`, () => {
    const scene = new cc.Scene();
    scene.addChild(cc._Reader.create().load("part_doc.ccbj", null));
    collect();
    const [before, size] = [harness.liveRefs(), treeSize(scene)];
    (function () {
      const node = pick(scene.getChildByName("root"));
      node.setOnEnterCallback(() => scene.getChildrenCount());
      node.removeFromParent();
    })();
    collect();
    assert.eq(harness.liveRefs(), before - (size - treeSize(scene)));
  });
}

// A child armature that its bone lets go of goes while its rider stays, as
// one without callbacks does.
test("a child armature with callbacks that leaves its bone goes", () => {
  const scene = new cc.Scene();
  const riders = [ccs.Armature.create("part_rider"), ccs.Armature.create("part_rider")];
  for (const rider of riders) scene.addChild(rider);
  collect();
  const drop = (rider, withCallbacks) => {
    const before = harness.liveRefs();
    (function () {
      const seat = rider.getBone("seat");
      if (withCallbacks) {
        const animation = seat.getChildArmature().getAnimation();
        animation.setMovementEventCallFunc(() => rider.getChildrenCount());
        animation.setFrameEventCallFunc(() => scene.getChildrenCount());
      }
      seat.removeDisplay(0);
    })();
    collect();
    return before - harness.liveRefs();
  };
  const bare = drop(riders[0], false);
  assert.ok(bare > 0);
  assert.eq(drop(riders[1], true), bare);
});
