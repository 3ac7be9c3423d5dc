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
