// Joints on Bullet: point-to-point, hinge, slider, cone-twist and six-dof
// joints really constraining bodies, their natives, forms and messages, and
// joints in worlds and on bodies' lists.

function translation(x, y, z) {
  return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];
}
const IDENTITY = translation(0, 0, 0);
function position(body) {
  const m = body.getWorldTransform();
  return { x: m[12], y: m[13], z: m[14] };
}
function jointWorld(gravity = -10) {
  const world = new jsb.Physics3DWorld();
  world.setGravity({ x: 0, y: gravity, z: 0 });
  return world;
}
function box(x, mass = 1) {
  return jsb.Physics3DRigidBody.create({ mass, shape: jsb.Physics3DShape.createBox({ x: 0.5, y: 0.5, z: 0.5 }),
                                         originalTransform: translation(x, 0, 0), disableSleep: true });
}
function run(world, steps, each) {
  for (let i = 0; i < steps; i++) {
    world.stepSimulate(1 / 60);
    if (each) each(i + 1);
  }
}
function inWorld(world, ...objects) {
  for (const o of objects) world.addPhysics3DObject(o);
}

test("the base class: refusing constructor, types, empty joints, user data, messages", () => {
  const rows = [[jsb.Physics3DPointToPointConstraint, 1], [jsb.Physics3DHingeConstraint, 2],
                [jsb.Physics3DSliderConstraint, 3], [jsb.Physics3DConeTwistConstraint, 4], [jsb.Physics3D6DofConstraint, 5]];
  for (const [C, type] of rows) {
    const empty = new C();
    assert.eq([empty.getConstraintType(), empty.getBodyA(), empty.getBodyB(), empty.isEnabled()], [type, null, null, false]);
    assert.eq([empty.getBreakingImpulse(), empty.getOverrideNumSolverIterations(), empty.getbtContraint()], [0, 0, null]);
    empty.setEnabled(true);
    assert.eq(empty.isEnabled(), false);
    const world = jointWorld();
    world.addPhysics3DConstraint(empty);
    world.stepSimulate(1 / 60);
  }
  const a = box(1);
  const joint = jsb.Physics3DPointToPointConstraint.create(a, { x: -1, y: 0, z: 0 });
  assert.eq([joint.getBodyB(), joint.isEnabled(), joint.getUserData()], [null, true, null]);
  assert.ok(joint.getBodyA() === a && joint.getBodyA() === joint.getBodyA());
  assert.throws(() => joint.setUserData(1), "js_cocos2dx_physics3d_Physics3DConstraint_setUserData : Error processing arguments");
  joint.setOverrideNumSolverIterations(2.7);
  assert.eq(joint.getOverrideNumSolverIterations(), 2);
  joint.setOverrideNumSolverIterations(2e9);
  assert.eq(joint.getOverrideNumSolverIterations(), 1024);
  assert.throws(() => joint.setOverrideNumSolverIterations(NaN), "js_cocos2dx_physics3d_Physics3DConstraint_setOverrideNumSolverIterations : Error processing arguments");
  joint.setBreakingImpulse(5);
  assert.eq(joint.getBreakingImpulse(), 5);
});

test("point-to-point: forms, init, pivots; a null or empty body makes no joint", () => {
  const P = jsb.Physics3DPointToPointConstraint;
  const a = box(1), b = box(0, 0);
  const j = P.create(b, a, { x: 0, y: 0, z: 0 }, { x: -1, y: 0, z: 0 });
  assert.eq([j.getPivotPointInA(), j.getPivotPointInB()], [{ x: 0, y: 0, z: 0 }, { x: -1, y: 0, z: 0 }]);
  j.setPivotPointInA({ x: 0, y: 1, z: 0 });
  assert.eq(j.getPivotPointInA(), { x: 0, y: 1, z: 0 });
  assert.eq([P.create(null, { x: 0, y: 0, z: 0 }), P.create(new jsb.Physics3DRigidBody(), { x: 0, y: 0, z: 0 })], [null, null]);
  assert.throws(() => P.create(undefined, { x: 0, y: 0, z: 0 }), "js_cocos2dx_physics3d_Physics3DPointToPointConstraint_create : wrong number of arguments");
  assert.throws(() => P.create({}, { x: 0, y: 0, z: 0 }), "Invalid Native Object");
  assert.throws(() => P.create(a), "js_cocos2dx_physics3d_Physics3DPointToPointConstraint_create : wrong number of arguments");
  const fresh = new P();
  assert.eq(fresh.init(null, { x: 0, y: 0, z: 0 }), false);
  assert.eq(fresh.init(a, b, { x: 0, y: 0, z: 0 }, { x: 1, y: 0, z: 0 }), true);
  assert.ok(fresh.getBodyB() === b);
  assert.eq(fresh.init(a, { x: 0, y: 0, z: 0 }), false, "set up once");
  assert.throws(() => fresh.init(a, 1, 2), "js_cocos2dx_physics3d_Physics3DPointToPointConstraint_init : wrong number of arguments");
});

test("point-to-point keeps the box on a circle of radius 1 while an unjoined box falls", () => {
  const world = jointWorld();
  const anchor = box(0, 0), swinging = box(1), free = box(5);
  inWorld(world, anchor, swinging, free);
  const joint = jsb.Physics3DPointToPointConstraint.create(anchor, swinging, { x: 0, y: 0, z: 0 }, { x: -1, y: 0, z: 0 });
  world.addPhysics3DConstraint(joint);
  let worst = 0;
  run(world, 120, () => {
    const p = position(swinging);
    worst = Math.max(worst, Math.abs(Math.hypot(p.x, p.y, p.z) - 1));
  });
  assert.ok(worst < 0.011, `off the circle by ${worst}`);
  assert.near(position(free).y, -20.17, 0.005);
});

test("hinge: limits hold the angle, free it swings past -3.1, the motor turns it", () => {
  const H = jsb.Physics3DHingeConstraint;
  const limited = jointWorld(), free = jointWorld(), motor = jointWorld(0);
  const angles = {};
  for (const [world, name] of [[limited, "limited"], [free, "free"], [motor, "motor"]]) {
    const b = box(1);
    inWorld(world, b);
    const hinge = H.create(b, { x: -1, y: 0, z: 0 }, { x: 0, y: 0, z: 1 });
    if (name === "limited") hinge.setLimit(-0.3, 0.3);
    if (name === "motor") hinge.enableAngularMotor(true, 2, 100);
    world.addPhysics3DConstraint(hinge);
    angles[name] = [];
    run(world, name === "motor" ? 30 : 120, () => angles[name].push(hinge.getHingeAngle()));
  }
  assert.ok(Math.min(...angles.limited) > -0.323);
  assert.near(angles.limited[119], -0.3011, 1e-4);
  assert.ok(Math.min(...angles.free) < -3.1);
  assert.near(angles.motor[29], 1.0, 1e-3);
});

test("hinge: setLimit without its defaults runs step for step like the call that gives them", () => {
  const traces = [[-0.3, 0.3], [-0.3, 0.3, 0.9, 0.3, 1.0]].map((args) => {
    const world = jointWorld();
    const b = box(1);
    inWorld(world, b);
    const hinge = jsb.Physics3DHingeConstraint.create(b, { x: -1, y: 0, z: 0 }, { x: 0, y: 0, z: 1 });
    hinge.setLimit(...args);
    world.addPhysics3DConstraint(hinge);
    const out = [];
    run(world, 60, () => out.push(hinge.getHingeAngle()));
    return out;
  });
  assert.eq(traces[0], traces[1]);
});

test("hinge: the eight create forms, accessors and messages", () => {
  const H = jsb.Physics3DHingeConstraint;
  const a = box(1), b = box(0, 0);
  const v = { x: 0, y: 0, z: 1 };
  const forms = [[a, v, v], [a, v, v, true], [a, IDENTITY], [a, IDENTITY, true], [a, b, v, v, v, v],
                 [a, b, v, v, v, v, true], [a, b, IDENTITY, IDENTITY], [a, b, IDENTITY, IDENTITY, true]];
  for (const args of forms) assert.ok(H.create(...args) instanceof H, String(args.length));
  assert.eq(H.create(null, IDENTITY), null);
  assert.throws(() => H.create(undefined, IDENTITY), "js_cocos2dx_physics3d_Physics3DHingeConstraint_create : wrong number of arguments");
  assert.throws(() => H.create({}, IDENTITY, true), "Invalid Native Object");
  assert.throws(() => H.create(a), "js_cocos2dx_physics3d_Physics3DHingeConstraint_create : wrong number of arguments");
  const h = H.create(a, b, IDENTITY, IDENTITY);
  assert.eq([h.getLowerLimit(), h.getUpperLimit(), h.getAngularOnly(), h.getEnableAngularMotor()], [1, -1, false, false]);
  assert.eq([h.getAFrame(), h.getFrameOffsetA().length], [IDENTITY, 16]);
  assert.near(h.getHingeAngle(IDENTITY, IDENTITY), 0, 1e-6);
  h.enableAngularMotor(true, 1.5, 3);
  assert.eq([h.getMotorTargetVelosity(), h.getMaxMotorImpulse(), h.getEnableAngularMotor()], [1.5, 3, true]);
  h.setMotorTarget({ x: 0, y: 0, z: 0, w: 1 }, 0.5);
  h.setMotorTarget(1, 0.5);
  h.setUseFrameOffset(false);
  h.setAngularOnly(true);
  h.setAxis({ x: 0, y: 1, z: 0 });
  assert.eq([h.getUseFrameOffset(), h.getAngularOnly()], [false, true]);
  assert.throws(() => h.setLimit(1), "js_cocos2dx_physics3d_Physics3DHingeConstraint_setLimit : wrong number of arguments: 1, was expecting 2");
  assert.throws(() => h.setLimit(1, NaN), "js_cocos2dx_physics3d_Physics3DHingeConstraint_setLimit : Error processing arguments");
  assert.throws(() => h.setMotorTarget("x", 1), "js_cocos2dx_physics3d_Physics3DHingeConstraint_setMotorTarget : wrong number of arguments");
  assert.throws(() => h.getHingeAngle(IDENTITY), "js_cocos2dx_physics3d_Physics3DHingeConstraint_getHingeAngle : wrong number of arguments");
});

test("slider: holds the box on its axis; an impulse carries it, limits stop it", () => {
  const S = jsb.Physics3DSliderConstraint;
  for (const [limits, x] of [[null, 3.0], [[-1, 1], 1.0]]) {
    const world = jointWorld();
    const base = box(0, 0), slid = box(0);
    inWorld(world, base, slid);
    const slider = S.create(base, slid, IDENTITY, IDENTITY, true);
    assert.eq([slider.getLowerLinLimit(), slider.getUpperLinLimit()], [1, -1]);
    if (limits) {
      slider.setLowerLinLimit(limits[0]);
      slider.setUpperLinLimit(limits[1]);
    }
    world.addPhysics3DConstraint(slider);
    slid.applyCentralImpulse({ x: 3, y: 0, z: 0 });
    run(world, 60);
    assert.near(position(slid).x, x, 0.01, String(limits));
    assert.near(position(slid).y, 0, 1e-3);
    assert.near(slider.getLinearPos(), x, 0.06, "as of the last solve");
  }
  assert.throws(() => S.create(box(1), box(2), IDENTITY, IDENTITY), "js_cocos2dx_physics3d_Physics3DSliderConstraint_create : wrong number of arguments");
  assert.throws(() => S.create(undefined, box(2), IDENTITY, IDENTITY, true), "js_cocos2dx_physics3d_Physics3DSliderConstraint_create : Error processing arguments");
  assert.eq(S.create(null, box(2), IDENTITY, IDENTITY, true), null);
  const s = S.create(box(0, 0), box(1), IDENTITY, IDENTITY, false);
  s.setDampingDirLin("0.25");
  assert.eq([s.getDampingDirLin(), s.getUseLinearReferenceFrameA(), s.getFrameOffsetA().length], [0.25, false, 16]);
  assert.throws(() => s.setDampingDirLin("x"), "js_cocos2dx_physics3d_Physics3DSliderConstraint_setDampingDirLin : Error processing arguments");
  assert.throws(() => s.setFrames(IDENTITY, 1), "js_cocos2dx_physics3d_Physics3DSliderConstraint_setFrames : Error processing arguments");
  s.setPoweredLinMotor(true);
  s.setMaxLinMotorForce(4);
  assert.eq([s.getPoweredLinMotor(), s.getMaxLinMotorForce()], [true, 4]);
});

test("cone-twist: spans keep the box up; GetPointForAngle; setLimit defaults", () => {
  const C = jsb.Physics3DConeTwistConstraint;
  const world = jointWorld();
  const b = box(1);
  inWorld(world, b);
  const cone = C.create(b, translation(-1, 0, 0));
  cone.setLimit(0.3, 0.3, 0.3);
  world.addPhysics3DConstraint(cone);
  let lowest = 0;
  run(world, 120, () => { lowest = Math.min(lowest, position(b).y); });
  assert.ok(lowest > -0.322, `down to ${lowest}`);
  cone.setLimit(0.5, 0.4, 0.3);
  assert.near([cone.getSwingSpan1(), cone.getSwingSpan2(), cone.getTwistSpan()], [0.5, 0.4, 0.3], 1e-6);
  const p = cone.GetPointForAngle(0, 1);
  assert.near([p.x, p.y, p.z], [0.921061, 0, -0.389418], 1e-5);
  const fresh = C.create(box(1), IDENTITY);
  assert.ok(fresh.getSwingSpan1() > 1e17, "free spans");
  assert.throws(() => cone.setLimit(1, 2), "js_cocos2dx_physics3d_Physics3DConeTwistConstraint_setLimit : wrong number of arguments: 2, was expecting 3");
  assert.throws(() => C.create(box(1)), "js_cocos2dx_physics3d_Physics3DConeTwistConstraint_create : wrong number of arguments");
  assert.ok(C.create(box(1), box(2), IDENTITY, IDENTITY) instanceof C);
});

test("six-dof: linear axes locked, angular free; limits let the box drop to -1", () => {
  const D = jsb.Physics3D6DofConstraint;
  for (const [limits, y] of [[null, 0], [[-1, 1], -1.0]]) {
    const world = jointWorld();
    const b = box(1);
    inWorld(world, b);
    const dof = D.create(b, IDENTITY, true);
    assert.eq([dof.isLimited(0), dof.isLimited(3), dof.isLimited(6), dof.isLimited(-1)], [true, false, false, false]);
    assert.eq([dof.getLinearLowerLimit(), dof.getAngularUpperLimit()], [{ x: 0, y: 0, z: 0 }, { x: -1, y: -1, z: -1 }]);
    if (limits) {
      dof.setLinearLowerLimit({ x: 0, y: limits[0], z: 0 });
      dof.setLinearUpperLimit({ x: 0, y: limits[1], z: 0 });
    }
    world.addPhysics3DConstraint(dof);
    run(world, 120);
    assert.near(position(b).y, y, 0.01, String(limits));
    assert.near(position(b).x, 1, 0.01);
  }
  assert.eq(D.create(box(1), IDENTITY, true).isLimited(3.9), false);
  assert.throws(() => D.create(box(1), IDENTITY), "js_cocos2dx_physics3d_Physics3D6DofConstraint_create : wrong number of arguments");
  assert.throws(() => D.create(box(1), IDENTITY, true).isLimited(NaN), "js_cocos2dx_physics3d_Physics3D6DofConstraint_isLimited : Error processing arguments");
  assert.throws(() => D.create(box(1), IDENTITY, true).setLinearLowerLimit({ x: 1, y: 2 }), "js_cocos2dx_physics3d_Physics3D6DofConstraint_setLinearLowerLimit : Error processing arguments");
  assert.ok(D.create(box(1), box(2), IDENTITY, IDENTITY, false).getBodyB() instanceof jsb.Physics3DRigidBody);
});

test("joints in worlds and on bodies' lists", () => {
  const world = jointWorld();
  const a = box(1), b = box(0, 0), c = box(3);
  inWorld(world, a, b, c);
  const j1 = jsb.Physics3DPointToPointConstraint.create(b, a, { x: 0, y: 0, z: 0 }, { x: -1, y: 0, z: 0 });
  const j2 = jsb.Physics3DHingeConstraint.create(a, IDENTITY);
  world.addPhysics3DConstraint(j1);
  world.addPhysics3DConstraint(j2, false);
  assert.eq([a.getConstraintCount(), b.getConstraintCount(), c.getConstraintCount()], [2, 1, 0]);
  assert.ok(a.getConstraint(0) === j1 && a.getConstraint(1) === j2);
  assert.eq([a.getConstraint(2), a.getConstraint(1e9)], [null, null]);
  c.addConstraint(j1);
  c.addConstraint(null);
  assert.eq(c.getConstraintCount(), 1);
  c.removeConstraint(5);
  assert.eq(c.getConstraintCount(), 1);
  c.removeConstraint(j1);
  assert.eq(c.getConstraintCount(), 0);
  c.addConstraint(j1);
  c.removeConstraint(null);
  assert.eq(c.getConstraintCount(), 0, "null is the index 0");
  assert.throws(() => c.removeConstraint({}), "Invalid Native Object");
  world.removePhysics3DConstraint(j2);
  assert.eq(a.getConstraintCount(), 1);
  world.removeAllPhysics3DConstraints();
  assert.eq([a.getConstraintCount(), b.getConstraintCount()], [0, 0]);
  world.addPhysics3DConstraint(null);
  world.removePhysics3DConstraint(null);
  assert.throws(() => world.addPhysics3DConstraint(j1, true, 1), "js_cocos2dx_physics3d_Physics3DWorld_addPhysics3DConstraint : wrong number of arguments: 3, was expecting 1");
});

test("a world holds its joints and a joint its bodies, whatever the collector does", () => {
  const world = jointWorld();
  (function () {
    const anchor = box(0, 0), swinging = box(1);
    inWorld(world, anchor, swinging);
    world.addPhysics3DConstraint(jsb.Physics3DPointToPointConstraint.create(anchor, swinging, { x: 0, y: 0, z: 0 },
                                                                            { x: -1, y: 0, z: 0 }));
  })();
  harness.gc();
  harness.gc(true);
  run(world, 60);
  const hit = world.rayCast({ x: 10, y: 0, z: 0.1 }, { x: -10, y: 0, z: 0.1 });
  assert.ok(hit && hit.hitObj.getConstraintCount() === 1);
  // Bodies removed while their joint stays: the joint waits outside Bullet.
  const body = hit.hitObj;
  const joint = body.getConstraint(0);
  world.removeAllPhysics3DObjects();
  run(world, 5);
  assert.ok(joint.getBodyA() instanceof jsb.Physics3DRigidBody);
  // Everything let go of, in any order.
  world.removeAllPhysics3DConstraints();
  harness.gc();
  run(world, 1);
});
