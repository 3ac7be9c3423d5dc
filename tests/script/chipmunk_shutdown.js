// A program that ends holding many Chipmunk objects shuts down promptly: the
// structures are freed with the objects as the host goes, each finding its
// own records without looking at everyone else's.

const kept = [];

test("100,000 bodies with shapes are held to the end of the program", () => {
  const v0 = { x: 0, y: 0 };
  for (let i = 0; i < 100000; i++) {
    const body = new cp.Body(1, 1);
    kept.push(body, new cp.CircleShape(body, 1, v0));
  }
  assert.eq(kept.length, 200000);
  assert.eq(kept[199999].getBody(), kept[199998]);
});

test("spaces kept for loose shapes on their static bodies go at the end too", () => {
  const v0 = { x: 0, y: 0 };
  kept.push(cp.circleShapeNew(cp.spaceGetStaticBody(cp.spaceNew()), 1, v0));
  kept.push(cp.circleShapeNew((() => new cp.Space())().getStaticBody().getHandle(), 1, v0));
  // One whose loose shape joined it after its object died.
  const [space, shape] = (() => {
    const s = new cp.Space();
    return [s.getHandle(), cp.circleShapeNew(s.getStaticBody().getHandle(), 1, v0)];
  })();
  harness.gc();
  harness.gc();
  cp.spaceAddShape(space, shape);
  kept.push(space, shape);
});
