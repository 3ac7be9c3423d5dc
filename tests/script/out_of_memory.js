// A game that runs out of memory goes on: each case fills what little room
// `harness.shortOfMemory` leaves it with physics structures it keeps, until
// something refuses ("<native> : out of memory", or the script engine's own
// "out of memory") or the case is done; then, with the room back, what it
// kept is dropped and the same kind of work runs again.
//
// One process per case and room (harness.args: the case, then the room in
// MB), as the CTest rows script.out_of_memory.<case>_<room>mb run them: each
// process meets the failure fresh, with no other case's leftovers. With a
// third word, "ending_short", the game keeps what it made and ends while
// memory is still short (rows script.out_of_memory.<case>_<room>mb_ending_short):
// the host's tear-down frees it all and the process ends normally.

const MB = 1 << 20;

function translation(x, y, z) {
  return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];
}

const v0 = { x: 0, y: 0 };

// Each case: [fill(kept) run short of memory, afterwards() run with the room back].
const CASES = {
  // A Bullet world given 20,000 bodies.
  bullet_world: [
    (kept) => {
      const world = new jsb.Physics3DWorld();
      kept.push(world);
      for (let i = 0; i < 20000; i++) {
        const body = jsb.Physics3DRigidBody.create({ mass: 1, shape: jsb.Physics3DShape.createSphere(0.5),
                                                    originalTransform: translation(i % 100, (i / 100) | 0, 0) });
        world.addPhysics3DObject(body);
        kept.push(body);
      }
      world.stepSimulate(1 / 60);
    },
    () => {
      const world = new jsb.Physics3DWorld();
      world.setGravity({ x: 0, y: -10, z: 0 });
      const body = jsb.Physics3DRigidBody.create({ mass: 1, shape: jsb.Physics3DShape.createSphere(0.5),
                                                  originalTransform: translation(0, 10, 0) });
      world.addPhysics3DObject(body);
      for (let i = 0; i < 30; i++) world.stepSimulate(1 / 60);
      assert.ok(body.getWorldTransform()[13] < 10, "the body falls");
    },
  ],
  // Chipmunk spaces of 300 bodies kept one after another, each stepped.
  chipmunk_spaces: [
    (kept) => {
      for (let k = 0; k < 1000; k++) {
        const space = new cp.Space();
        kept.push(space);
        for (let i = 0; i < 300; i++) {
          const body = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 5, v0)));
          body.setPosition({ x: (i % 20) * 9, y: ((i / 20) | 0) * 9 });
          space.addShape(new cp.CircleShape(body, 5, v0));
        }
        space.step(1 / 60);
      }
    },
    () => {
      const space = new cp.Space();
      space.setGravity({ x: 0, y: -100 });
      const body = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 5, v0)));
      space.addShape(new cp.CircleShape(body, 5, v0));
      for (let i = 0; i < 30; i++) space.step(1 / 60);
      assert.ok(body.getPosition().y < 0, "the body falls");
    },
  ],
  // Chipmunk bodies kept by their script objects (each one found again by
  // its structure through the host's table of handles).
  chipmunk_bodies: [
    (kept) => {
      for (let i = 0; i < 2000000; i++) kept.push(new cp.Body(1, cp.momentForCircle(1, 0, 5, v0)));
    },
    () => {
      const body = new cp.Body(1, 1);
      body.setPosition({ x: 3, y: 4 });
      assert.eq(body.getPosition(), { x: 3, y: 4 });
    },
  ],
  // 200,000 box bodies kept by their handles.
  box_bodies: [
    (kept) => {
      for (let i = 0; i < 200000; i++) {
        const body = cp.bodyNew(1, cp.momentForBox(1, 10, 10));
        kept.push(body, cp.boxShapeNew(body, 10, 10, 0));
      }
    },
    () => {
      const space = cp.spaceNew();
      const body = cp.spaceAddBody(space, cp.bodyNew(1, cp.momentForBox(1, 10, 10)));
      const shape = cp.spaceAddShape(space, cp.boxShapeNew(body, 10, 10, 0));
      cp.spaceSetGravity(space, { x: 0, y: -100 });
      for (let i = 0; i < 30; i++) cp.spaceStep(space, 1 / 60);
      assert.ok(cp.bodyGetPosition(body).y < 0, "the body falls");
      cp.spaceRemoveShape(space, shape);
      cp.spaceRemoveBody(space, body);
      cp.shapeFree(shape);
      cp.bodyFree(body);
      cp.spaceFree(space);
    },
  ],
};

// The box bodies' handles: freed once dropped (handles are the script's to free).
function freeHandles(kept) {
  for (let i = kept.length - 1; i >= 0; i--) {
    if (typeof kept[i] !== "number") continue;
    if (i % 2 === 1) cp.shapeFree(kept[i]);
    else cp.bodyFree(kept[i]);
  }
}

const [caseName, roomText, ending] = harness.args;
const room = Number(roomText) * MB;

function refusedAsOutOfMemory(r) {
  assert.eq(r.status, "threw", "a refusal is a script error");
  assert.ok(/(^| : )out of memory$/.test(r.message), `refused as out of memory, not: ${r.message}`);
}

if (!(caseName in CASES) || !(room > 0) || ![undefined, "ending_short"].includes(ending)) {
  test(`out of memory: unknown row "${harness.args.join(" ")}"`, () => {
    throw new Error("run as: out_of_memory.js <case> <room in MB> [ending_short], case one of " +
                    Object.keys(CASES).join(", "));
  });
} else if (ending === "ending_short") {
  // Kept by the global object until the host tears down.
  var keptToTheEnd = [];
  test(`${caseName} with ${roomText} MB of room: refused, and the game ends short of memory`, () => {
    if (harness.sanitized) return;  // the address space cannot be limited there
    const r = harness.call(() => harness.shortOfMemory(room, () => CASES[caseName][0](keptToTheEnd)));
    refusedAsOutOfMemory(r);
    // No room beyond what the game holds now, until it has ended.
    harness.shortOfMemory(0);
  });
} else {
  test(`${caseName} with ${roomText} MB of room: refused or done, and the game goes on`, () => {
    if (harness.sanitized) return;  // the address space cannot be limited there
    const [fill, afterwards] = CASES[caseName];
    let kept = [];
    const r = harness.call(() => harness.shortOfMemory(room, () => fill(kept)));
    // 8 or 32 MB is not room enough for any of them: the failure was met.
    if (Number(roomText) <= 32) assert.eq(r.status, "threw", `refused with ${roomText} MB`);
    if (r.status !== "ok") {
      refusedAsOutOfMemory(r);
      // Short of memory, the script engine compiles on the main thread only.
      assert.eq(harness.helperCompiles(), false, "no helper-thread compiles while memory is short");
    }
    if (caseName === "box_bodies") freeHandles(kept);
    kept = null;
    harness.gc();
    harness.step(2);
    assert.eq(harness.helperCompiles(), true, "helper-thread compiles again once memory is back");
    afterwards();
  });
}
