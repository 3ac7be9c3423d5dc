// Callbacks of a scene's parts (skeleton listeners, armature movement
// callbacks, collision callbacks of the scene's 3D physics objects) that
// close over the scene: a scene the director let go goes with all of them,
// and a scene that script still keeps keeps them callable.
require("spine_files.js");

const director = cc.Director.getInstance();
const [SKEL, ATLAS] = spineFiles.write("part_skeleton");
harness.writeFile("part_hero.json", JSON.stringify({
  version: 1.5, spriteSheets: ["images/sheet.plist"],
  armatures: [{ name: "part_hero", bones: [{ name: "body", displays: [{ name: "a.png" }] }] }],
  animations: [{ name: "part_hero", movements: [
    { name: "walk", duration: 2, loop: true, bones: [{ name: "body", frames: [{ frameIndex: 0 }, { frameIndex: 2, x: 4 }] }] }] }],
}));
ccs.ArmatureDataManager.getInstance().addArmatureFileInfo("part_hero.json");

const translation = (x, y, z) => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];

// Each part is added to `scene` with a callback that closes over the scene
// and records into scene.heard.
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
];

function collect() {
  for (let i = 0; i < 3; i++) {
    harness.step(1);
    harness.gc(true);
  }
}

if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

for (const [name, add] of PARTS) {
  test(`${name}: replaced scenes go with the part`, () => {
    const play = () => {
      (function () {
        const scene = new cc.Scene();
        scene.heard = [];
        add(scene);
        director.replaceScene(scene);
      })();
      harness.step(70);
      assert.ok(director.getRunningScene().heard.length > 0, "the callback ran while the scene did");
      director.replaceScene(new cc.Scene());
      collect();
    };
    play();  // the first loads what the caches keep
    const before = harness.liveRefs();
    for (let round = 0; round < 3; round++) play();
    assert.eq(harness.liveRefs(), before);
  });

  test(`${name}: a scene that only script keeps keeps the callback`, () => {
    const scene = new cc.Scene();
    scene.heard = [];
    add(scene);
    collect();
    director.replaceScene(scene);
    harness.step(70);
    assert.ok(scene.heard.length > 0, "the callback ran once the scene did");
    director.replaceScene(new cc.Scene());
    harness.step(2);
  });
}
