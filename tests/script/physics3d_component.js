// The physics component and the physics sprite: forms and messages, the
// offset between node and object, syncing either way, joining the running
// scene's world on enter and leaving it on exit.

function translation(x, y, z) {
  return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];
}
function objectPosition(object) {
  const m = object.getWorldTransform();
  return [m[12], m[13], m[14]];
}
function nodePosition(node) {
  const p = node.getPosition3D();
  return [p.x, p.y, p.z];
}
function sphere(y) {
  return jsb.Physics3DRigidBody.create({ mass: 1, shape: jsb.Physics3DShape.createSphere(0.5),
                                         originalTransform: translation(0, y, 0) });
}
// A fresh running scene with a physics world (gravity -10).
function physicsStage() {
  const director = cc.Director.getInstance();
  const scene = new cc.Scene();
  scene.initWithPhysics();
  scene.getPhysics3DWorld().setGravity({ x: 0, y: -10, z: 0 });
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(1);
  return scene;
}

test("Physics3DComponent.create: its forms and messages", () => {
  const C = jsb.Physics3DComponent;
  const body = sphere(0);
  for (const args of [[], [body], [null], [body, { x: 1, y: 0, z: 0 }], [body, { x: 1, y: 0, z: 0 }, { x: 0, y: 0, z: 0, w: 1 }]]) {
    const c = C.create(...args);
    assert.ok(c instanceof C && c instanceof cc.Component, String(args.length));
  }
  assert.ok(C.create(body).getPhysics3DObject() === body);
  assert.eq(C.create().getPhysics3DObject(), null);
  for (const args of [[5], [body, { x: 1, y: 0 }], [body, { x: 1, y: 0, z: 0 }, { x: 0 }], [1, 2, 3, 4]])
    assert.throws(() => C.create(...args), "js_cocos2dx_physics3d_Physics3DComponent_create : wrong number of arguments");
  assert.throws(() => C.create({}), "Invalid Native Object");
  assert.eq(typeof C.getPhysics3DComponentName(), "string");
  assert.throws(() => C.getPhysics3DComponentName(1), "js_cocos2dx_physics3d_Physics3DComponent_getPhysics3DComponentName : wrong number of arguments");
  assert.throws(() => C.create().setSyncFlag(), "js_cocos2dx_physics3d_Physics3DComponent_setSyncFlag : wrong number of arguments: 0, was expecting 1");
});

test("a component by its name; the node takes its object's transform when attached", () => {
  const node = new cc.Node();
  const body = sphere(4);
  const component = jsb.Physics3DComponent.create(body, { x: 0, y: 1, z: 0 });
  assert.eq(component.getName(), jsb.Physics3DComponent.getPhysics3DComponentName());
  node.addComponent(component);
  assert.ok(node.getComponent(jsb.Physics3DComponent.getPhysics3DComponentName()) === component);
  // The object is at node x offset: the node sits one below it.
  assert.near(nodePosition(node), [0, 3, 0], 1e-5);
  node.setPosition3D({ x: 2, y: 0, z: 0 });
  component.syncNodeToPhysics();
  assert.near(objectPosition(body), [2, 1, 0], 1e-5);
  component.setTransformInPhysics({ x: 0, y: 0, z: 0 }, { x: 0, y: 0, z: 0, w: 0 });
  component.syncNodeToPhysics();
  assert.near(objectPosition(body), [2, 0, 0], 1e-5);
  // A component without an object syncs nothing.
  const bare = jsb.Physics3DComponent.create();
  const other = new cc.Node();
  other.addComponent(bare);
  bare.syncNodeToPhysics();
  bare.syncPhysicsToNode();
  bare.addToPhysicsWorld(null);
  assert.eq(nodePosition(other), [0, 0, 0]);
  component.setPhysics3DObject(null);
  assert.eq(component.getPhysics3DObject(), null);
});

test("the node takes its object's transform in its parent's space; the object drops the node's scale", () => {
  const root = new cc.Node();
  root.setPosition3D({ x: 3, y: 0, z: 0 });
  const parent = new cc.Node();
  parent.setPosition3D({ x: 1, y: 2, z: 0 });
  root.addChild(parent);
  // [the node's parent, its position from the object at (5, 5, 0), after the root moves by 1 in x]
  for (const [holder, first, moved] of [[root, [2, 5, 0], [1, 5, 0]], [parent, [1, 3, 0], [0, 3, 0]]]) {
    root.setPosition3D({ x: 3, y: 0, z: 0 });
    const node = new cc.Node();
    holder.addChild(node);
    const body = jsb.Physics3DRigidBody.create({ mass: 1, shape: jsb.Physics3DShape.createSphere(0.5),
                                                 originalTransform: translation(5, 5, 0) });
    const component = jsb.Physics3DComponent.create(body);
    node.addComponent(component);
    assert.near(nodePosition(node), first, 1e-5);
    root.setPosition3D({ x: 4, y: 0, z: 0 });
    component.syncPhysicsToNode();
    assert.near(nodePosition(node), moved, 1e-5);
    node.setScale(2);
    node.setRotation3D({ x: 0, y: 0, z: 90 });
    component.syncNodeToPhysics();
    const m = body.getWorldTransform();
    assert.near([m[12], m[13], m[14]], [5, 5, 0], 1e-5);
    assert.near([Math.hypot(m[0], m[1], m[2]), Math.hypot(m[4], m[5], m[6]), Math.abs(m[1])], [1, 1, 1], 1e-5);
  }
});

test("in a running scene: the object joins the world, syncs each frame, leaves on exit", () => {
  const scene = physicsStage();
  const world = scene.getPhysics3DWorld();
  const node = new cc.Node();
  const body = sphere(10);
  const component = jsb.Physics3DComponent.create(body);
  node.addComponent(component);
  scene.addChild(node);
  assert.ok(body.getPhysicsWorld() === world);
  harness.step(60, 1 / 60);
  assert.near(nodePosition(node)[1], 4.916667, 1e-4);
  // Physics to node only: moving the node does not move the body.
  component.setSyncFlag(2);
  node.setPosition3D({ x: 5, y: 0, z: 0 });
  harness.step(1, 1 / 60);
  assert.ok(Math.abs(objectPosition(body)[0]) < 1e-4);
  // Node to physics only: the body follows the node, the node is left alone.
  component.setSyncFlag(1);
  node.setPosition3D({ x: 5, y: 20, z: 0 });
  harness.step(1, 1 / 60);
  assert.near(nodePosition(node), [5, 20, 0], 1e-5);
  assert.ok(objectPosition(body)[1] < 20 && objectPosition(body)[1] > 19.5);
  component.setSyncFlag(0);
  node.removeFromParent();
  assert.eq(body.getPhysicsWorld(), null);
});

test("PhysicsSprite3D: create loads the model, makes the body and the component", () => {
  models3d.cube("data/p3d_cube.obj", 1);
  const sprite = jsb.PhysicsSprite3D.create("data/p3d_cube.obj",
                                            { mass: 1, shape: jsb.Physics3DShape.createBox({ x: 0.5, y: 0.5, z: 0.5 }),
                                              originalTransform: translation(1, 6, 0) });
  assert.ok(sprite instanceof jsb.PhysicsSprite3D && sprite instanceof jsb.Sprite3D);
  assert.eq(sprite.getMeshCount(), 1);
  const body = sprite.getPhysicsObj();
  assert.ok(body instanceof jsb.Physics3DRigidBody && body === sprite.getPhysicsObj());
  assert.near(nodePosition(sprite), [1, 6, 0], 1e-5);
  assert.ok(sprite.getComponent(jsb.Physics3DComponent.getPhysics3DComponentName()) instanceof jsb.Physics3DComponent);
  assert.eq(jsb.PhysicsSprite3D.create("data/none.obj", { mass: 1 }), null);
  assert.throws(() => jsb.PhysicsSprite3D.create("a"), "js_cocos2dx_physics3d_PhysicsSprite3D_create : wrong number of arguments");
  assert.throws(() => jsb.PhysicsSprite3D.create("a", {}, {}, {}, {}), "js_cocos2dx_physics3d_PhysicsSprite3D_create : wrong number of arguments");
  assert.throws(() => jsb.PhysicsSprite3D.create({}, {}), "js_cocos2dx_physics3d_PhysicsSprite3D_create : Error processing arguments");
  assert.throws(() => jsb.PhysicsSprite3D.create("a", {}, { x: 0, y: 0, z: 0 }, { x: 0, y: 0, z: 0 }),
                "js_cocos2dx_physics3d_PhysicsSprite3D_create : Error processing arguments");
  const empty = new jsb.PhysicsSprite3D();
  assert.eq(empty.getPhysicsObj(), null);
  empty.syncNodeToPhysics();
  empty.syncPhysicsToNode();
  empty.setSyncFlag(3);

  const scene = physicsStage();
  scene.addChild(sprite);
  harness.step(30, 1 / 60);
  assert.ok(body.getPhysicsWorld() === scene.getPhysics3DWorld());
  assert.ok(nodePosition(sprite)[1] < 6 - 1, "the sprite falls with its body");
  sprite.setSyncFlag(0);
  const y = nodePosition(sprite)[1];
  harness.step(5, 1 / 60);
  assert.eq(nodePosition(sprite)[1], y);
  sprite.syncPhysicsToNode();
  assert.ok(nodePosition(sprite)[1] < y);
  sprite.removeFromParent();
  assert.eq(body.getPhysicsWorld(), null);
});

test("sprites, components and worlds let go of in any order", () => {
  models3d.cube("data/p3d_cube2.obj", 1);
  for (let order = 0; order < 3; order++) {
    const scene = physicsStage();
    let sprite = jsb.PhysicsSprite3D.create("data/p3d_cube2.obj",
                                            { mass: 1, shape: jsb.Physics3DShape.createSphere(0.5) });
    scene.addChild(sprite);
    harness.step(2, 1 / 60);
    if (order === 0) sprite.removeFromParent();
    if (order === 1) scene.getPhysics3DWorld().removeAllPhysics3DObjects();
    if (order === 2) cc.Director.getInstance().replaceScene(new cc.Scene());
    sprite = null;
    harness.gc();
    harness.step(2, 1 / 60);
  }
});
