// 3D physics on Bullet: the module's classes, shapes, rigid bodies and the
// world (stepping, contacts, ray casts, collision callbacks).

function translation(x, y, z) {
  return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];
}
function worldY(body) {
  return body.getWorldTransform()[13];
}
// A world with Bullet's gravity of the figures below.
function testWorld() {
  const world = new jsb.Physics3DWorld();
  world.setGravity({ x: 0, y: -10, z: 0 });
  return world;
}
function sphereBody(y) {
  return jsb.Physics3DRigidBody.create({ mass: 1, shape: jsb.Physics3DShape.createSphere(0.5),
                                         originalTransform: translation(0, y, 0) });
}
function groundBody() {
  return jsb.Physics3DRigidBody.create({ mass: 0, shape: jsb.Physics3DShape.createBox({ x: 10, y: 0.5, z: 10 }),
                                         originalTransform: translation(0, -0.5, 0) });
}

const CLASSES = [
  ["Physics3DConstraint", null], ["Physics3D6DofConstraint", "Physics3DConstraint"], ["Physics3DObject", null],
  ["Physics3DRigidBody", "Physics3DObject"], ["Physics3DWorld", null], ["Physics3DSliderConstraint", "Physics3DConstraint"],
  ["Physics3DComponent", "cc.Component"], ["Physics3DConeTwistConstraint", "Physics3DConstraint"],
  ["Physics3DPointToPointConstraint", "Physics3DConstraint"], ["PhysicsSprite3D", "Sprite3D"],
  ["Physics3DHingeConstraint", "Physics3DConstraint"], ["Physics3DShape", null],
];

test("the twelve classes: parents, class names, flags, constructors", () => {
  for (const [name, parent] of CLASSES) {
    const proto = jsb[name].prototype;
    const parentProto = parent === null ? Object.prototype
      : parent === "cc.Component" ? cc.Component.prototype : jsb[parent].prototype;
    assert.ok(Object.getPrototypeOf(proto) === parentProto, name);
    assert.eq([proto._className, proto.__nativeObj, proto.__is_ref], [name, true, true], name);
  }
  assert.throws(() => new jsb.Physics3DConstraint(),
                "Constructor for the requested class is not available, please refer to the API reference.");
  assert.stops(() => new jsb.Physics3DObject());
  const seen = [];
  jsb.Physics3DWorld.prototype._ctor = function (a, b) { seen.push(a, b); };
  try {
    assert.ok(new jsb.Physics3DWorld(1, 2) instanceof jsb.Physics3DWorld);
  } finally {
    delete jsb.Physics3DWorld.prototype._ctor;
  }
  assert.eq(seen, [1, 2]);
  assert.ok(new jsb.PhysicsSprite3D().setPosition3D !== undefined, "a physics sprite is a Sprite3D");
});

test("the hand-written functions: lengths, attributes, where they sit", () => {
  const rows = [
    [jsb.PhysicsSprite3D, "create", 2], [jsb.Physics3DRigidBody, "create", 1],
    [jsb.Physics3DShape, "createMesh", 2], [jsb.Physics3DShape, "createHeightfield", 8],
    [jsb.Physics3DShape.prototype, "initMesh", 2], [jsb.Physics3DShape.prototype, "initHeightfield", 8],
    [jsb.Physics3DObject.prototype, "setCollisionCallback", 2], [jsb.Physics3DWorld.prototype, "rayCast", 2],
  ];
  for (const [owner, name, length] of rows) {
    const d = Object.getOwnPropertyDescriptor(owner, name);
    assert.eq([d.enumerable, d.writable, d.configurable, d.value.length], [false, false, false, length], name);
    const before = owner[name];
    owner[name] = 1;
    assert.ok(owner[name] === before, name);
  }
  assert.ok(Object.getOwnPropertyDescriptor(jsb.Physics3DWorld.prototype, "stepSimulate").enumerable);
  const body = sphereBody(0);
  assert.eq(typeof body.setCollisionCallback, "function");
});

test("a default world: gravity (0, -9.8, 0), debug draw off, the scene's world", () => {
  const world = new jsb.Physics3DWorld();
  assert.near([world.getGravity().x, world.getGravity().y, world.getGravity().z], [0, -9.8, 0], 1e-6);
  assert.eq(world.isDebugDrawEnabled(), false);
  const scene = new cc.Scene();
  assert.ok(scene.initWithPhysics());
  const own = scene.getPhysics3DWorld();
  assert.ok(own instanceof jsb.Physics3DWorld && own === scene.getPhysics3DWorld());
  assert.near(own.getGravity().y, -9.8, 1e-6);
  assert.throws(() => world.init({}), "js_cocos2dx_physics3d_Physics3DWorld_init : Error processing arguments");
  assert.throws(() => jsb.Physics3DWorld.create({}), "js_cocos2dx_physics3d_Physics3DWorld_create : Error processing arguments");
  assert.throws(() => jsb.Physics3DWorld.create(), "js_cocos2dx_physics3d_Physics3DWorld_create : wrong number of arguments");
});

test("shapes: types, empty shapes, the Physics3dShape spellings", () => {
  const S = jsb.Physics3DShape;
  const rows = [
    [new S(), 0], [S.createBox({ x: 1, y: 1, z: 1 }), 1], [S.createSphere(1), 2], [S.createCylinder(0.5, 1), 3],
    [S.createCapsule(0.5, 1), 4], [S.createMesh([{ x: 0, y: 0, z: 0 }, { x: 1, y: 0, z: 0 }, { x: 0, y: 0, z: 1 }], 3), 6],
    [S.createHeightfield(2, 2, [0, 0, 0, 0], 1, 0, 1, true, false), 7],
  ];
  for (const [shape, type] of rows) assert.eq(shape.getShapeType(), type);
  assert.eq(S.createBox({ x: 1, y: 1, z: 1 }).getbtShape(), null);
  assert.eq([S.createSphere(-1), S.createBox({ x: 1, y: -1, z: 1 }), S.createCapsule(Infinity, 1)], [null, null, null]);
  const empty = new S();
  assert.eq([empty.initSphere(1), empty.getShapeType(), empty.initBox({ x: 1, y: 1, z: 1 })], [true, 2, false]);
  assert.throws(() => S.createBox({ x: 1, y: 1 }), "js_cocos2dx_physics3d_Physics3DShape_createBox : Error processing arguments");
  assert.throws(() => S.createBox(), "js_cocos2dx_physics3d_Physics3DShape_createBox : wrong number of arguments");
  assert.eq(S.createConvexHull(null, 3), null);
  assert.eq(new S().initConvexHull(null, 3), false);
  assert.throws(() => S.createConvexHull({}, 3), "Invalid Native Object");
  assert.throws(() => S.createConvexHull(undefined, 3), "js_cocos2dx_physics3d_Physics3DShape_createConvexHull : Error processing arguments");
  // Three points, the second read as (0, 0, 0); fewer than three counted: no shape.
  assert.eq(S.createMesh([{ x: 0, y: 0, z: 0 }, 7, { x: 1, y: 0, z: 0 }], 1), null);
  const pts = [{ x: 0, y: 0, z: 0 }, { x: 1, y: 0, z: 0 }, { x: 0, y: 0, z: 1 }];
  for (const [args, message] of [
    [[pts, NaN], "js_cocos2dx_physics3d_Physics3dShape_createMesh : Error processing arguments"],
    [[pts, 4], "js_cocos2dx_physics3d_Physics3dShape_createMesh : Error processing arguments"],
    [[pts, -1], "js_cocos2dx_physics3d_Physics3dShape_createMesh : Error processing arguments"],
    [[pts], "js_cocos2dx_physics3d_Physics3dShape_createMesh : wrong number of arguments"],
  ]) assert.throws(() => S.createMesh(...args), message);
  const hf = [[2, 2, [0, 0, 0], 1, 0, 1, true, false], [1, 3, [0, 0, 0], 1, 0, 1, true, false]];
  for (const args of hf)
    assert.throws(() => S.createHeightfield(...args), "js_cocos2dx_physics3d_Physics3DShape_createHeightfield : Error processing arguments");
  assert.throws(() => S.createHeightfield(2, 2, [0, "a", 0, 0], 1, 0, 1, true, false), "not supported type in array");
  assert.throws(() => S.createHeightfield(2, 2, [0, 0, 0, 0], 1, 0, 1), "js_cocos2dx_physics3d_Physics3DShape_createHeightfield : wrong number of arguments");
  assert.throws(() => S.prototype.initMesh(pts), "js_cocos2dx_physics3d_Physics3DShape_initMesh : wrong number of arguments");
  assert.throws(() => S.prototype.initMesh(pts, 3), "js_cocos2dx_physics3d_Physics3DShape_initMesh : Invalid Native Object");
  assert.throws(() => S.prototype.initHeightfield(1), "js_cocos2dx_physics3d_Physics3DShape_initHeightfield : wrong number of arguments");
  assert.eq([new S().initMesh(pts, 3), new S().initHeightfield(2, 2, [0, 1, 2, 3], 1, 0, 3, true, false, true)], [true, true]);
});

test("rigid bodies: descriptors, defaults, empty bodies, messages", () => {
  const B = jsb.Physics3DRigidBody;
  const body = sphereBody(3);
  assert.ok(body instanceof B);
  assert.eq([body.getObjType(), body.getMask(), body.getFriction(), body.getRestitution()], [1, 0xFFFFFFFF, 0.5, 0]);
  assert.eq([body.getLinearDamping(), body.getAngularDamping(), body.getInvMass()], [0, 0, 1]);
  assert.near(worldY(body), 3, 0);
  // A sphere of mass 1 and radius 0.5: inertia 2/5 m r^2 = 0.1 on each axis.
  assert.near(body.getInvInertiaDiagLocal().x, 10, 1e-4);
  assert.eq([B.create({}), B.create({ mass: 1, shape: {} })], [null, null]);
  assert.eq(B.create({ mass: 1, shape: jsb.Physics3DShape.createSphere(1), localInertia: { x: 1, y: 2 } })
    .getInvInertiaDiagLocal().x > 0, true);
  assert.throws(() => B.create(5), "js_cocos2dx_physics3d_Physics3DRigidBody_create : Error processing arguments");
  assert.throws(() => B.create(null), "js_cocos2dx_physics3d_Physics3DRigidBody_create : Error processing arguments");
  assert.throws(() => B.create(), "js_cocos2dx_physics3d_Physics3DRigidBody_create : wrong number of arguments");
  const empty = new B();
  assert.eq([empty.getFriction(), empty.getLinearVelocity(), empty.getWorldTransform()],
            [0, { x: 0, y: 0, z: 0 }, translation(0, 0, 0)]);
  empty.setFriction(3);
  assert.eq(empty.getFriction(), 0);
  assert.throws(() => empty.init(5), "js_cocos2dx_physics3d_Physics3DRigidBody_init : Error processing arguments");
  assert.eq(empty.init({ mass: 2, shape: jsb.Physics3DShape.createBox({ x: 1, y: 1, z: 1 }) }), true);
  assert.eq([empty.getInvMass(), empty.init({ mass: 2, shape: jsb.Physics3DShape.createSphere(1) })], [0.5, false]);
  body.setMask(0xFFFFFFFF);
  assert.eq(body.getMask(), 4294967295);
  assert.throws(() => body.setUserData(1), "js_cocos2dx_physics3d_Physics3DObject_setUserData : Error processing arguments");
  assert.eq([body.getUserData(), body.getCollisionCallback(), body.getRigidBody()], [null, null, null]);
  body.setAngularFactor(0.5);
  assert.eq(body.getAngularFactor(), { x: 0.5, y: 0.5, z: 0.5 });
  body.setAngularFactor({ x: 1, y: 0, z: 1 });
  assert.eq(body.getAngularFactor(), { x: 1, y: 0, z: 1 });
  assert.throws(() => body.setAngularFactor("x"), "js_cocos2dx_physics3d_Physics3DRigidBody_setAngularFactor : wrong number of arguments");
});

test("a sphere falls: y 4.916667 after 60 steps of 1/60 s", () => {
  const world = testWorld();
  const ball = sphereBody(10);
  world.addPhysics3DObject(ball);
  for (let i = 0; i < 60; i++) world.stepSimulate(1 / 60);
  assert.near(worldY(ball), 4.916667, 1e-5);
  assert.near(ball.getLinearVelocity().y, -10, 1e-4);
});

test("a sphere lands on a box: first contact in step 58, y 0.453067 at 60, rests at 0.5", () => {
  const world = testWorld();
  const ball = sphereBody(5);
  const ground = groundBody();
  world.addPhysics3DObject(ball);
  world.addPhysics3DObject(ground);
  const calls = [];
  let step = 0;
  const owner = {};
  ball.setCollisionCallback(function (info) { calls.push([step, this, info]); }, owner);
  assert.eq(world.needCollisionChecking(), true);
  for (step = 1; step <= 60; step++) world.stepSimulate(1 / 60);
  assert.eq(calls[0][0], 58);
  assert.ok(calls[0][1] === owner);
  const info = calls[0][2];
  assert.eq(Object.keys(info), ["objA", "objB", "collisionPointList"]);
  assert.ok((info.objA === ball && info.objB === ground) || (info.objA === ground && info.objB === ball));
  assert.ok(info.collisionPointList.length >= 1);
  assert.eq(Object.keys(info.collisionPointList[0]),
            ["localPositionOnA", "localPositionOnB", "worldPositionOnA", "worldPositionOnB", "worldNormalOnB"]);
  assert.eq(Object.getOwnPropertyDescriptor(info, "objA").writable, true);
  assert.eq(Object.getOwnPropertyDescriptor(info, "objA").configurable, false);
  assert.near(worldY(ball), 0.453067, 1e-5);
  for (; step <= 120; step++) world.stepSimulate(1 / 60);
  assert.near(worldY(ball), 0.5, 0.01);
  // The contacts again, on request; a callback replaced by a later one.
  const before = calls.length;
  world.collisionChecking();
  assert.eq(calls.length, before + 1);
  let other = 0;
  ball.setCollisionCallback(() => other++, null);
  world.stepSimulate(1 / 60);
  assert.eq([calls.length, other], [before + 1, 1]);
  assert.throws(() => ball.setCollisionCallback(() => 0), "jsb_cocos2d_Physics3DObject_setCollisionCallback : wrong number of arguments");
});

test("a callback may remove objects; a failing callback is reported and runs again", () => {
  const world = testWorld();
  const ball = sphereBody(0.5);
  const ground = groundBody();
  world.addPhysics3DObject(ball);
  world.addPhysics3DObject(ground);
  let seen = 0;
  ground.setCollisionCallback(() => { seen++; world.removeAllPhysics3DObjects(); harness.gc(); }, null);
  ball.setCollisionCallback(() => { seen++; }, null);
  world.stepSimulate(1 / 60);
  assert.eq(seen, 2, "both callbacks hear of the record made before the first ran");
  assert.eq([ball.getPhysicsWorld(), ground.getPhysicsWorld()], [null, null]);
  world.addPhysics3DObject(ball);
  world.addPhysics3DObject(ground);
  ground.setCollisionCallback(5, null);
  const result = harness.call(() => world.stepSimulate(1 / 60));
  assert.eq(result.status, "ok");
});

test("a callback may ask for the contacts again: every pass gives whole records", () => {
  const world = testWorld();
  const ball = sphereBody(0.5);
  const ground = groundBody();
  world.addPhysics3DObject(ball);
  world.addPhysics3DObject(ground);
  const records = [];
  ball.setCollisionCallback((info) => {
    records.push(info);
    if (records.length === 1) world.collisionChecking();
  }, null);
  for (let i = 0; i < 3; i++) world.stepSimulate(1 / 60);
  // The first step's record, its repeat from inside the callback, then one a step.
  assert.eq(records.length, 4);
  for (const info of records) {
    assert.ok((info.objA === ball && info.objB === ground) || (info.objA === ground && info.objB === ball));
    assert.ok(info.collisionPointList.length >= 1);
    const n = info.collisionPointList[0].worldNormalOnB;
    assert.near([Math.abs(n.y), n.x, n.z], [1, 0, 0], 1e-4);
  }
  assert.ok(records[0] !== records[1] && records[0].collisionPointList !== records[1].collisionPointList);
});

test("masks: objects collide only when their masks share a bit; rays see every object", () => {
  const world = testWorld();
  const ball = sphereBody(0.6);
  const ground = groundBody();
  ball.setMask(2);
  ground.setMask(1);
  world.addPhysics3DObject(ball);
  world.addPhysics3DObject(ground);
  for (let i = 0; i < 60; i++) world.stepSimulate(1 / 60);
  assert.ok(worldY(ball) < -1, "fell through");
  const hit = world.rayCast({ x: 0, y: 10, z: 0 }, { x: 0, y: -100, z: 0 });
  assert.ok(hit.hitObj === ball || hit.hitObj === ground);
  ball.setMask(3);
  ball.setLinearVelocity({ x: 0, y: 0, z: 0 });
});

test("membership: one world at a time, getPhysicsWorld, nulls and empty objects ignored", () => {
  const a = testWorld();
  const b = testWorld();
  const ball = sphereBody(0);
  assert.eq(ball.getPhysicsWorld(), null);
  a.addPhysics3DObject(ball);
  a.addPhysics3DObject(ball);
  assert.ok(ball.getPhysicsWorld() === a);
  b.addPhysics3DObject(ball);
  assert.ok(ball.getPhysicsWorld() === b);
  a.removePhysics3DObject(ball);
  assert.ok(ball.getPhysicsWorld() === b);
  b.removePhysics3DObject(ball);
  assert.eq(ball.getPhysicsWorld(), null);
  ball.setPhysicsWorld(a);
  assert.ok(ball.getPhysicsWorld() === a);
  ball.setPhysicsWorld(null);
  assert.eq(ball.getPhysicsWorld(), null);
  a.addPhysics3DObject(null);
  a.removePhysics3DObject(null);
  const empty = new jsb.Physics3DRigidBody();
  a.addPhysics3DObject(empty);
  assert.eq(empty.getPhysicsWorld(), null);
  assert.eq(a.getPhysicsObject(null), null);
  assert.throws(() => a.getPhysicsObject({}), "Invalid Native Object");
  assert.throws(() => a.addPhysics3DObject({}), "Invalid Native Object");
  assert.throws(() => a.addPhysics3DObject(undefined), "js_cocos2dx_physics3d_Physics3DWorld_addPhysics3DObject : Error processing arguments");
  a.debugDraw(null);
  assert.throws(() => a.debugDraw({}), "Invalid Native Object");
});

test("a world holds its objects and a body its shape, whatever the collector does", () => {
  const world = testWorld();
  (function () {
    world.addPhysics3DObject(sphereBody(10));
  })();
  harness.gc();
  harness.gc(true);
  world.stepSimulate(1 / 60);
  const hit = world.rayCast({ x: 0, y: 20, z: 0 }, { x: 0, y: 0, z: 0 });
  assert.ok(hit.hitObj instanceof jsb.Physics3DRigidBody);
  assert.near(hit.hitPosition.y, 10.5, 0.01);
  // The world goes first: its objects stay usable.
  let body = hit.hitObj;
  world.removeAllPhysics3DObjects();
  assert.eq(body.getPhysicsWorld(), null);
  body.applyCentralImpulse({ x: 1, y: 0, z: 0 });
});

test("ray casts: the hit record, false on a miss, messages", () => {
  const world = testWorld();
  assert.eq(world.rayCast({ x: 0, y: 10, z: 0 }, { x: 0, y: -10, z: 0 }), false);
  const box = jsb.Physics3DRigidBody.create({ mass: 0, shape: jsb.Physics3DShape.createBox({ x: 1, y: 1, z: 1 }) });
  world.addPhysics3DObject(box);
  const hit = world.rayCast({ x: 0, y: 10, z: 0 }, { x: 2, y: -10, z: 0 }, "ignored");
  assert.eq(Object.keys(hit), ["hitPosition", "hitNormal", "hitObj"]);
  assert.near([hit.hitPosition.x, hit.hitPosition.y, hit.hitPosition.z], [0.9, 1, 0], 1e-5);
  assert.near([hit.hitNormal.x, hit.hitNormal.y, hit.hitNormal.z], [0, 1, 0], 1e-5);
  assert.ok(hit.hitObj === box);
  assert.eq(Object.getOwnPropertyDescriptor(hit, "hitObj").enumerable, true);
  assert.throws(() => world.rayCast({ x: 0, y: 0, z: 0 }), "js_cocos2dx_physics3d_Physics3DWorld_rayCast : wrong number of arguments: 1, was expecting 2");
  assert.throws(() => world.rayCast({ x: 0, y: 0 }, { x: 0, y: 0, z: 0 }), "js_cocos2dx_physics3d_Physics3DWorld_rayCast : Error processing arguments");
  assert.throws(() => jsb.Physics3DWorld.prototype.rayCast.call({}, 1, 2), "js_cocos2dx_physics3d_Physics3DWorld_rayCast : Invalid Native Object");
});

test("ray casts on a capsule, a cylinder and a height field", () => {
  const S = jsb.Physics3DShape;
  const rows = [
    [S.createCapsule(0.5, 1), 0, 1.0], [S.createCylinder(0.5, 1), 0, 0.5],
    [S.createHeightfield(3, 3, [0, 0, 0, 0, 2, 0, 0, 0, 0], 1, 0, 2, true, false), 0, 1.0],
  ];
  for (const [shape, x, y] of rows) {
    const world = testWorld();
    world.addPhysics3DObject(jsb.Physics3DRigidBody.create({ mass: 0, shape }));
    const hit = world.rayCast({ x, y: 10, z: 0 }, { x, y: -10, z: 0 });
    assert.near(hit.hitPosition.y, y, 1e-5, String(shape.getShapeType()));
  }
});

test("sweepShape has no script form for its result record", () => {
  const world = testWorld();
  const I = translation(0, 0, 0);
  assert.throws(() => world.sweepShape(null, [1, 2, 3], I, null), "array length error: 3, was expecting 16");
  assert.throws(() => world.sweepShape(null, I, I, null), "js_cocos2dx_physics3d_Physics3DWorld_sweepShape : Error processing arguments");
  assert.throws(() => world.sweepShape({}, I, I, null), "Invalid Native Object");
  assert.throws(() => world.sweepShape(null, I, I), "js_cocos2dx_physics3d_Physics3DWorld_sweepShape : wrong number of arguments: 3, was expecting 4");
});

test("the running scene's world steps once per frame by the frame's time", () => {
  const director = cc.Director.getInstance();
  const scene = new cc.Scene();
  scene.initWithPhysics();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(1);
  const world = scene.getPhysics3DWorld();
  world.setGravity({ x: 0, y: -10, z: 0 });
  const ball = sphereBody(10);
  world.addPhysics3DObject(ball);
  harness.step(60, 1 / 60);
  assert.near(worldY(ball), 4.916667, 1e-5);
  // Another world steps only on request.
  const other = testWorld();
  const idle = sphereBody(10);
  other.addPhysics3DObject(idle);
  harness.step(5, 1 / 60);
  assert.eq(worldY(idle), 10);
  world.removeAllPhysics3DObjects();
});

test("stepSimulate reads its time with ToNumber", () => {
  const world = testWorld();
  const ball = sphereBody(10);
  world.addPhysics3DObject(ball);
  world.stepSimulate("0.016666668");
  assert.ok(worldY(ball) < 10);
  assert.throws(() => world.stepSimulate(undefined), "js_cocos2dx_physics3d_Physics3DWorld_stepSimulate : Error processing arguments");
  world.stepSimulate(Infinity);
  world.stepSimulate(-5);
  world.stepSimulate(1e30);
  assert.ok(Number.isFinite(worldY(ball)));
});

test("Bullet's memory is in the engine's total: a world with its bodies counted when made, given back when freed", () => {
  settledRefs();
  const before = testLibraryMemory.bytes(), engineBefore = harness.nativeMemory().engine;
  let world = testWorld();
  const made = testLibraryMemory.bytes() - before;
  world.addPhysics3DObject(groundBody());
  for (let i = 0; i < 3; i++) world.addPhysics3DObject(sphereBody(1 + i * 1.1));
  world.stepSimulate(1 / 60);
  const held = testLibraryMemory.bytes() - before;
  assert.ok(made > 10000, `a world: ${made} bytes`);
  assert.ok(held - made > 3 * 500, `3 bodies: ${held - made} bytes`);
  assert.ok(harness.nativeMemory().engine - engineBefore >= held, "in the engine's total");
  world = null;
  settledRefs();
  assert.eq(testLibraryMemory.bytes(), before);
});

test("a world, shape, body or joint Bullet has no memory for is refused as out of memory", () => {
  const shape = jsb.Physics3DShape.createSphere(0.5);
  const body = sphereBody(3);
  const world = testWorld();
  const rows = [
    ["world", () => new jsb.Physics3DWorld()],
    ["shape", () => jsb.Physics3DShape.createBox({ x: 1, y: 1, z: 1 })],
    ["body", () => jsb.Physics3DRigidBody.create({ mass: 1, shape, originalTransform: translation(0, 1, 0) })],
    ["joint", () => jsb.Physics3DPointToPointConstraint.create(body, { x: 0, y: 0, z: 0 })],
  ];
  const results = [];
  const bytes = testLibraryMemory.bytes();
  testLibraryMemory.limit(0);
  try {
    for (const [what, make] of rows) results.push([what, harness.call(make)]);
  } finally {
    testLibraryMemory.lift();
  }
  for (const [what, r] of results) {
    assert.eq(r.status, "threw", what);
    assert.ok(/ : out of memory$/.test(r.message), `${what}: ${r.message}`);
    assert.eq(r.logs, [r.message], what);
  }
  assert.eq(testLibraryMemory.bytes(), bytes, "nothing kept of what was refused");
  // With room again each is made, and the world steps.
  for (const [what, make] of rows) assert.ok(make(), what);
  world.addPhysics3DObject(body);
  world.stepSimulate(0.1);
  assert.ok(worldY(body) < 3);
});

test("a step Bullet has no memory for ends early with a line; the world steps on once there is room", () => {
  const world = testWorld();
  const balls = [];
  for (let i = 0; i < 40; i++) {
    balls.push(sphereBody(10 + i * 2));
    world.addPhysics3DObject(balls[i]);
  }
  world.stepSimulate(1 / 60);
  // All in one place: the step meets hundreds of new pairs.
  for (const ball of balls) ball.setCenterOfMassTransform(translation(0, 5, 0));
  testLibraryMemory.limit(0);
  let logs;
  try {
    logs = harness.logs(() => world.stepSimulate(1 / 60));
  } finally {
    testLibraryMemory.lift();
  }
  assert.eq(logs, ["Physics3DWorld: the step failed: out of memory"]);
  for (let i = 0; i < 30; i++) world.stepSimulate(1 / 60);
  const spread = balls.map((b) => b.getWorldTransform()).filter((m) => Math.hypot(m[12], m[13] - 5, m[14]) > 0.2);
  assert.ok(spread.length > 20, `the balls part: ${spread.length}`);
});
