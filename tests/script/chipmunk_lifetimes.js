// Who frees a Chipmunk structure, and when: owned objects under forced and
// compacting collections, members of spaces, structures other structures use.

const v0 = { x: 0, y: 0 };

function collect(shrinking) {
  harness.gc(shrinking);
  harness.gc(shrinking);
}

for (const shrinking of [false, true]) {
  const kind = shrinking ? "compacting" : "full";

  test(`${kind}: dropped owned objects free their structures once`, () => {
    collect(shrinking);
    const owned = cpTest.owned(), freed = cpTest.freed();
    (() => {
      new cp.Body(1, 1);
      new cp.Body(Infinity, Infinity);
      new cp.Space();
      const b = new cp.Body(1, 1);
      new cp.CircleShape(b, 1, v0);
      new cp.PivotJoint(b, new cp.Body(1, 1), v0);
    })();
    assert.eq(cpTest.owned(), owned + 7);
    collect(shrinking);
    assert.eq(cpTest.owned(), owned);
    assert.eq(cpTest.freed(), freed + 7);
  });

  test(`${kind}: kept objects keep their structures and identity`, () => {
    const bodies = [];
    for (let i = 0; i < 200; i++) bodies.push(new cp.Body(i + 1, 1));
    const shapes = bodies.map((b) => new cp.CircleShape(b, 1, v0));
    for (let i = 0; i < 2000; i++) new cp.Body(1, 1);  // garbage between them
    collect(shrinking);
    shapes.forEach((s, i) => {
      assert.eq(s.getBody(), bodies[i]);
      assert.eq(bodies[i].getMass(), i + 1);
    });
  });

  test(`${kind}: a space keeps its members' objects; dropping it frees all`, () => {
    collect(shrinking);
    const freed = cpTest.freed();
    let space = new cp.Space();
    let shape;
    (() => {
      const body = new cp.Body(1, 1);
      body.marker = "kept";
      space.addBody(body);
      shape = space.addShape(new cp.CircleShape(body, 1, v0));
    })();
    collect(shrinking);
    assert.eq(shape.getBody().marker, "kept");
    assert.eq(cpTest.freed(), freed);
    space = null;
    shape = null;
    collect(shrinking);
    assert.eq(cpTest.freed(), freed + 3);
  });

  test(`${kind}: a body stays while a shape uses it`, () => {
    collect(shrinking);
    const freed = cpTest.freed();
    let shape = (() => new cp.CircleShape(new cp.Body(5, 1), 1, v0))();
    collect(shrinking);
    assert.eq(cpTest.freed(), freed);
    assert.eq(shape.getBody().getMass(), 5);
    shape = null;
    collect(shrinking);
    assert.eq(cpTest.freed(), freed + 2);
  });
}

// Members' objects are kept with the object that owns their space: one
// that reaches the space does not keep a dropped space.
const REACHING = [
  ["a body", (w) => { w.body.level = w; }],
  ["a shape", (w) => { w.shape.level = w; }],
  ["a joint", (w) => { w.joint.level = w; }],
  ["every member, removed and added again", (w) => {
    for (const [remove, add, item] of [["removeShape", "addShape", w.shape], ["removeConstraint", "addConstraint", w.joint]]) {
      w.space[remove](item);
      w.space[add](item);
      item.level = w;
    }
  }],
];
for (const [what, reach] of REACHING) {
  test(`a dropped space whose member's object (${what}) reaches it is freed with its members`, () => {
    collect();
    const owned = cpTest.owned();
    for (let i = 0; i < 10; i++) {
      (() => {
        const space = new cp.Space();
        const body = space.addBody(new cp.Body(1, 1));
        const shape = space.addShape(new cp.CircleShape(body, 1, v0));
        const joint = space.addConstraint(new cp.PivotJoint(body, space.getStaticBody(), v0));
        reach({ space, body, shape, joint });
        space.step(1 / 60);
      })();
    }
    collect();
    assert.eq(cpTest.owned(), owned);
  });
}

test("removing a member whose object is gone frees it then", () => {
  collect();
  const space = new cp.Space();
  const body = new cp.Body(1, 1);
  space.addBody(body);
  let shape = space.addShape(new cp.CircleShape(body, 1, v0));
  const freed = cpTest.freed();
  space.removeShape(shape);
  shape = null;
  collect();
  assert.eq(cpTest.freed(), freed + 1);
});

test("objects of a freed structure stand for nothing; its id is refused", () => {
  let body = new cp.Body(1, 1);
  const h = body.getHandle();
  const base = new cp.Base(h);
  body = null;
  collect();
  assert.eq(harness.call(() => base.getHandle()).message, "Invalid private object");
  assert.eq(harness.call(() => new cp.Base(h)).message, "Error processing arguments");
  assert.eq(harness.call(() => cp.bodyGetUserData(h)).message, "Error processing arguments");
});

test("ids of gone structures are used again: the id table stays as large as what lives", () => {
  const churn = () => {
    for (let i = 0; i < 5000; i++) new cp.CircleShape(new cp.Body(1, 1), 1, v0);
    collect();
  };
  churn();
  const slots = cpTest.ids();
  for (let round = 0; round < 4; round++) churn();
  assert.ok(cpTest.ids() <= slots, `the table grew from ${slots} to ${cpTest.ids()}`);
});

test("a stale handle never names the structure that took its slot", () => {
  let body = new cp.Body(1, 1);
  const stale = body.getHandle();
  body = null;
  collect();
  // Made until one of them takes the gone body's slot.
  const made = [];
  for (let i = 0; i < 20000 && !made.some((b) => (b.getHandle() & 0x3fffff) === (stale & 0x3fffff)); i++) {
    made.push(new cp.Body(2, 2));
  }
  let heir = made.find((b) => (b.getHandle() & 0x3fffff) === (stale & 0x3fffff));
  assert.ok(heir, "the slot was used again");
  assert.ok(heir.getHandle() !== stale && heir.getHandle() > 0);
  assert.eq(harness.call(() => cp.bodyGetMass(stale)).message, "Error processing arguments");
  assert.eq(harness.call(() => new cp.Base(stale)).message, "Error processing arguments");
  assert.eq(cp.bodyGetMass(heir.getHandle()), 2);
  heir = null;
  made.length = 0;
  collect();
});

test("unowned objects never free: a static body object outlives nothing", () => {
  const space = new cp.Space();
  const freed = cpTest.freed();
  (() => space.getStaticBody())();
  collect();
  assert.eq(cpTest.freed(), freed);
  assert.eq(space.getStaticBody().getMass(), Infinity);
});

test("setHandle leaves an owned structure alone", () => {
  collect();
  const freed = cpTest.freed();
  const a = new cp.Body(1, 1);
  const left = a.getHandle();
  const keep = new cp.Body(2, 2);
  a.setHandle(keep.getHandle());
  collect();
  assert.eq(cpTest.freed(), freed);
  assert.eq(a.getMass(), 2);
  // The structure left alone is the script's now: its handle frees it.
  cp.bodyFree(left);
  assert.eq(cpTest.freed(), freed + 1);
});

const MEMBERSHIP = [
  ["adding a body twice", (s, b) => { s.addBody(b); s.addBody(b); }],
  ["adding a body of another space", (s, b) => { new cp.Space().addBody(b); s.addBody(b); }],
  ["adding the space's static body", (s) => s.addBody(s.getStaticBody())],
  ["removing a body that is absent", (s, b) => s.removeBody(b)],
  ["removing the space's static body", (s) => s.removeBody(s.getStaticBody())],
  ["adding a shape twice", (s, b) => { const c = new cp.CircleShape(b, 1, v0); s.addShape(c); s.addShape(c); }],
  ["removing a shape that is absent", (s, b) => s.removeShape(new cp.CircleShape(b, 1, v0))],
  ["adding a constraint twice", (s, b) => { const j = new cp.PivotJoint(b, s.getStaticBody(), v0); s.addConstraint(j); s.addConstraint(j); }],
  ["removing a constraint that is absent", (s, b) => s.removeConstraint(new cp.PivotJoint(b, s.getStaticBody(), v0))],
  ["a shape of a body in another space", (s, b) => { new cp.Space().addBody(b); s.addShape(new cp.CircleShape(b, 1, v0)); }],
  ["a shape of a moving body in no space", (s, b) => s.addShape(new cp.CircleShape(b, 1, v0))],
  ["a shape of another space's static body", (s) => s.addShape(new cp.CircleShape(new cp.Space().getStaticBody(), 1, v0))],
  ["a joint to a body in another space", (s, b) => {
    s.addBody(b);
    s.addConstraint(new cp.PivotJoint(b, new cp.Space().addBody(new cp.Body(1, 1)), v0));
  }],
  ["a joint to a moving body in no space", (s, b) => s.addConstraint(new cp.PivotJoint(b, s.getStaticBody(), v0))],
  ["a static body whose shapes are in another space", (s) => {
    const ground = new cp.Body(Infinity, Infinity);
    new cp.Space().addShape(new cp.CircleShape(ground, 1, v0));
    s.addBody(ground);
  }],
  ["moving a body in no space whose shapes are in one", (s) => {
    const ground = new cp.Body(Infinity, Infinity);
    s.addShape(new cp.CircleShape(ground, 1, v0));
    ground.setType(0);
  }],
  ["adding a shape as a body", (s, b) => s.addBody(new cp.CircleShape(b, 1, v0)), "Error converting jsval to object"],
  ["adding null", (s) => s.addShape(null), "Error converting jsval to object"],
];
for (const [what, fn, message = "Error processing arguments"] of MEMBERSHIP) {
  test(`membership refuses ${what}`, () => {
    const r = harness.call(fn, new cp.Space(), new cp.Body(1, 1));
    assert.eq([r.status, r.message], ["threw", message]);
  });
}

test("mixed APIs: handle-added members leave through the object API; counts; getSpace after the space went", () => {
  const space = new cp.Space();
  const body = new cp.Body(1, 1);
  const shape = new cp.CircleShape(body, 1, v0);
  cp.spaceAddBody(space.getHandle(), body.getHandle());
  cp.spaceAddShape(space.getHandle(), shape.getHandle());
  space.removeShape(shape);
  assert.eq(shape.getSpace(), null);
  assert.ok(body.getSpace() === space);
  assert.eq(harness.call(() => space.addBody()).message, "Invalid number of arguments");
  assert.eq(harness.call(() => space.addBody(5)).message, "Error converting jsval to object");
  assert.ok(space.removeBody(body) === undefined);

  // A kept body outlives its space's object: the space takes it out first.
  let other = new cp.Space();
  const kept = other.addBody(new cp.Body(1, 1));
  other = null;
  collect();
  assert.eq(kept.getSpace(), null);

  // An object made on demand for a handle-API space is a view: collecting it
  // leaves the space and its members alone.
  const h = cp.spaceNew();
  const member = new cp.Body(2, 1);
  cp.spaceAddBody(h, member.getHandle());
  (() => member.getSpace())();
  collect();
  assert.eq(member.getSpace().getHandle(), h);
  cp.spaceRemoveBody(h, member.getHandle());
  cp.spaceFree(h);
});

// Where the library keeps pointers between structures: a space's static body
// lives inside the space, a body lists its shapes, joints and contacts in a
// space, a sleeping group lists its bodies.
test("a space stays while a shape outside it uses its static body", () => {
  collect();
  const freed = cpTest.freed();
  const h = cp.spaceNew();
  let edge = cp.segmentShapeNew(cp.spaceGetStaticBody(h), v0, { x: 1, y: 0 }, 0);
  assert.eq(harness.call(() => cp.spaceFree(h)).message, "Error processing arguments");
  let kept = (() => {
    const space = new cp.Space();
    return cp.circleShapeNew(space.getStaticBody().getHandle(), 1, v0);
  })();
  collect();
  assert.eq(cpTest.freed(), freed);
  assert.eq(cp.bodyGetMass(cp.shapeGetBody(kept)), Infinity);
  cp.shapeSetDensity(kept, 1);
  // Its space has no object: the shape may join it and leave it again.
  const space = cp.shapeGetSpace(cp.spaceAddShape(cp.bodyGetSpace(cp.shapeGetBody(kept)), kept));
  cp.spaceRemoveShape(space, kept);
  assert.eq(cpTest.freed(), freed);
  cp.shapeFree(kept);
  assert.eq(cpTest.freed(), freed + 2);  // the shape, then the space it kept
  cp.shapeFree(edge);
  cp.spaceFree(h);
  assert.eq(cpTest.freed(), freed + 4);
});

test("a moving body leaves its space with its shapes and joints", () => {
  collect();
  const owned = cpTest.owned();
  const space = new cp.Space();
  space.setSleepTimeThreshold(0);
  (() => {
    const body = space.addBody(new cp.Body(1, 1));
    const shape = space.addShape(new cp.CircleShape(body, 1, v0));
    const other = space.addBody(new cp.Body(1, 1));
    space.addShape(new cp.CircleShape(other, 1, v0));
    const joint = space.addConstraint(new cp.PivotJoint(body, other, v0));
    space.step(1 / 60);
    space.removeBody(body);
    assert.eq([shape.getSpace(), joint.getSpace(), space.containsShape(shape), space.containsConstraint(joint)], [null, null, 0, 0]);
    const h = cp.bodyNew(1, 1);
    cp.spaceAddBody(space.getHandle(), h);
    const hs = cp.spaceAddShape(space.getHandle(), cp.circleShapeNew(h, 1, v0));
    cp.spaceRemoveBody(space.getHandle(), h);
    assert.eq(cp.shapeGetSpace(hs), 0);
    cp.shapeFree(hs);
    cp.bodyFree(h);
    for (let i = 0; i < 10; i++) space.step(1 / 60);
    // Kept for nothing: the parts that left go with their objects.
    other.activate();
  })();
  for (let i = 0; i < 10; i++) space.step(1 / 60);
  collect();
  assert.eq(cpTest.owned(), owned + 3);  // the space, the other body and its shape
});

test("a static body left out of every space keeps nothing of a dropped space", () => {
  const ground = new cp.Body(Infinity, Infinity);
  (() => {
    const space = new cp.Space();
    space.setGravity({ x: 0, y: -100 });
    space.addShape(new cp.SegmentShape(ground, { x: -10, y: 0 }, { x: 10, y: 0 }, 0));
    const ball = space.addBody(new cp.Body(1, 1));
    ball.setPosition({ x: 0, y: 1.5 });
    space.addShape(new cp.CircleShape(ball, 1, v0));
    for (let i = 0; i < 30; i++) space.step(1 / 60);
  })();
  collect();
  let shapes = 0;
  ground.eachShape(() => shapes++);
  assert.eq(shapes, 0);
});
