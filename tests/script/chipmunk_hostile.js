// Every cp function and method survives hostile arguments and receivers.

const HOSTILE = [undefined, null, 0, -1, NaN, Infinity, 2 ** 31, "x", {}, [], [1, 2, 3], Symbol("s"),
  { x: NaN, y: Infinity }, { valueOf() { throw new Error("v"); } }, () => 1];

function receivers() {
  const space = new cp.Space();
  const body = new cp.Body(1, 1);
  const shape = new cp.CircleShape(body, 1, { x: 0, y: 0 });
  return [undefined, {}, cp.Base.prototype, space, body, shape, new cp.Base(body.getHandle()),
    new cp.PolyShape(body, [0, 0, 1, 0, 0, 1], { x: 0, y: 0 }), new cp.PinJoint(body, new cp.Body(1, 1), { x: 0, y: 0 }, { x: 1, y: 0 })];
}

function callAll(fn, self) {
  for (let n = 0; n <= 4; n++) {
    for (const value of HOSTILE) harness.call(() => fn.apply(self, new Array(n).fill(value)));
  }
}

test("free functions", () => {
  for (const name of Object.keys(cp)) {
    if (typeof cp[name] === "function" && !/^[A-Z]/.test(name)) callAll(cp[name], undefined);
  }
});

test("constructors", () => {
  for (const name of Object.keys(cp).filter((k) => /^[A-Z]/.test(k))) {
    for (let n = 0; n <= 7; n++) {
      for (const value of HOSTILE) harness.call(() => new cp[name](...new Array(n).fill(value)));
    }
  }
});

test("methods on every kind of receiver", () => {
  for (const name of Object.keys(cp).filter((k) => /^[A-Z]/.test(k))) {
    let proto = cp[name].prototype;
    for (const key of Object.getOwnPropertyNames(proto)) {
      if (key === "constructor" || key === "setHandle") continue;
      for (const self of receivers()) callAll(proto[key], self);
    }
  }
  harness.gc();
});

// Handles of every kind mixed with hostile values, in random order.
test("free functions with live handles and hostile values", () => {
  let seed = 12345;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const space = new cp.Space();
  space.setSleepTimeThreshold(1);
  const body = space.addBody(new cp.Body(1, 1));
  const loose = new cp.Body(2, 2);
  const shapes = [new cp.CircleShape(body, 1, { x: 0, y: 0 }), new cp.SegmentShape(body, { x: 0, y: 0 }, { x: 1, y: 0 }, 1),
    new cp.PolyShape(body, [0, 0, 1, 0, 0, 1], { x: 0, y: 0 })];
  shapes.forEach((s) => space.addShape(s));
  const joints = [new cp.PinJoint(body, loose, { x: 0, y: 0 }, { x: 1, y: 0 }), new cp.SlideJoint(body, loose, { x: 0, y: 0 }, { x: 0, y: 0 }, 0, 1),
    new cp.DampedSpring(body, loose, { x: 0, y: 0 }, { x: 0, y: 0 }, 1, 1, 1), new cp.GearJoint(body, loose, 0, 1)];
  const handles = [space, body, loose, space.getStaticBody(), ...shapes, ...joints].map((o) => o.getHandle());
  handles.push(cp.bodyNew(1, 1), cp.spaceNew(), cp.bodyNewStatic());
  handles.push(cp.circleShapeNew(handles[handles.length - 3], 2, { x: 0, y: 0 }));
  const values = [...handles, ...handles, NaN, -1, 0, 1, 3, 1e9, -Infinity, "x", null, { x: NaN, y: 1 }, { x: 1, y: 2 },
    { l: 0, b: 0, r: 1, t: 1 }, { a: 1, b: 0, c: 0, d: 1, tx: 0, ty: 0 }, { group: 1, categories: 1, mask: 1 }];
  const names = Object.keys(cp).filter((k) => typeof cp[k] === "function" && !/^[A-Z]/.test(k) && k !== "message");
  for (let round = 0; round < 40; round++) {
    for (const name of names) {
      const args = [];
      for (let i = 0; i < cp[name].length; i++) args.push(values[Math.floor(random() * values.length)]);
      harness.call(() => cp[name](...args));
    }
    harness.call(() => space.step(1 / 60));
  }
  harness.gc();
});

test("a space keeps stepping after hostile calls", () => {
  const space = new cp.Space();
  const body = space.addBody(new cp.Body(1, 1));
  for (const value of HOSTILE) {
    harness.call(() => body.setPosition(value));
    harness.call(() => body.setVelocity(value));
    harness.call(() => space.setGravity(value));
    harness.call(() => space.step(value));
  }
  space.setGravity({ x: 0, y: -10 });
  space.step(1 / 60);
  assert.ok(Number.isFinite(body.getPosition().y));
});
