// Real physics from script: the library's own results.

const v0 = { x: 0, y: 0 };

test("free fall from rest: 60 steps of 1/60 s at gravity (0, -100)", () => {
  const space = new cp.Space();
  space.setGravity({ x: 0, y: -100 });
  assert.eq(space.getGravity(), { x: 0, y: -100 });
  const body = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 10, v0)));
  space.addShape(new cp.CircleShape(body, 10, v0));
  for (let i = 0; i < 60; i++) space.step(1 / 60);
  assert.near(body.getPosition().y, -49.1667, 1e-4);
  assert.eq(body.getPosition().x, 0);
  assert.near(body.getVelocity().y, -100, 1e-3);
});

test("a ball lands on static ground and stays there", () => {
  const space = new cp.Space();
  space.setGravity({ x: 0, y: -100 });
  space.addShape(new cp.SegmentShape(space.getStaticBody(), { x: -100, y: 0 }, { x: 100, y: 0 }, 0));
  const ball = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 5, v0)));
  ball.setPosition({ x: 0, y: 20 });
  space.addShape(new cp.CircleShape(ball, 5, v0));
  for (let i = 0; i < 240; i++) space.step(1 / 60);
  assert.near(ball.getPosition().y, 5, 0.5);
});

const MOMENTS = [
  [() => cp.momentForCircle(2, 0, 10, v0), 100],
  [() => cp.momentForCircle(1, 0, 10, { x: 10, y: 0 }), 150],
  [() => cp.areaForPoly([0, 0, 2, 0, 2, 2, 0, 2]), 4],
];
MOMENTS.forEach(([fn, expected], i) => test(`library result ${i}`, () => assert.near(fn(), expected, 1e-4)));

// Calls the library would abort on are refused.
const GUARDED = [
  ["a NaN time step", (s) => s.step(NaN)],
  ["an infinite time step", (s) => s.step(Infinity)],
  ["a NaN position", (s, b) => b.setPosition({ x: NaN, y: 0 })],
  ["an infinite velocity", (s, b) => b.setVelocity({ x: 0, y: -Infinity })],
  ["a step with NaN gravity", (s) => { s.setGravity({ x: NaN, y: 0 }); s.step(1 / 60); }],
  ["a step with a massless dynamic body", (s) => { s.addBody(new cp.Body(0, 1)); s.step(1 / 60); }],
];
for (const [what, fn] of GUARDED) {
  test(`refused: ${what}`, () => {
    const space = new cp.Space();
    const body = space.addBody(new cp.Body(1, 1));
    assert.eq(harness.call(fn, space, body).message, "Error processing arguments");
    assert.eq(body.getPosition(), v0);
  });
}
