// Point arithmetic on cc: single-precision results, NaN rules, counts and
// the attributes of the functions.

const f = Math.fround;

test("each point function's result", () => {
  const a = { x: 1, y: 2 }, b = { x: 3, y: 4 };
  const cases = [
    ["pAdd", [a, b], { x: 4, y: 6 }],
    ["pSub", [a, b], { x: -2, y: -2 }],
    ["pNeg", [a], { x: -1, y: -2 }],
    ["pMult", [a, "3"], { x: 3, y: 6 }],
    ["pMult", [a, 0.1], { x: f(f(1) * f(0.1)), y: f(2 * f(0.1)) }],
    ["pMidpoint", [a, b], { x: 2, y: 3 }],
    ["pDot", [{ x: 1, y: 0 }, { x: 0, y: 1 }], 0],
    ["pDot", [a, b], 11],
    ["pCross", [{ x: 1, y: 0 }, { x: 0, y: 1 }], 1],
    ["pPerp", [a], { x: -2, y: 1 }],
    ["pRPerp", [a], { x: 2, y: -1 }],
    ["pProject", [{ x: 2, y: 2 }, { x: 1, y: 0 }], { x: 2, y: 0 }],
    ["pRotate", [{ x: 1, y: 0 }, { x: 0, y: 1 }], { x: 0, y: 1 }],
    ["pNormalize", [{ x: 3, y: 4 }], { x: f(0.6), y: f(0.8) }],
    ["pClamp", [{ x: 5, y: -5 }, { x: 0, y: 0 }, { x: 2, y: 2 }], { x: 2, y: 0 }],
    ["pLengthSQ", [{ x: 3, y: 4 }], 25],
    ["pLength", [{ x: 3, y: 4 }], 5],
    ["pDistanceSQ", [a, b], 8],
    ["pDistance", [a, b], f(Math.sqrt(8))],
    ["pLength", [{ x: 0.1, y: 0 }], f(0.1)],
  ];
  for (const [name, args, expected] of cases) assert.eq(cc[name](...args), expected, `${name}(${JSON.stringify(args)})`);
});

test("NaN components: accepted by the point reader, refused by pNormalize", () => {
  const sum = cc.pAdd({ x: NaN, y: 0 }, { x: 1, y: 1 });
  assert.ok(Number.isNaN(sum.x));
  assert.eq(sum.y, 1);
  assert.ok(Number.isNaN(cc.pLength({ x: NaN, y: 0 })));
  assert.ok(Number.isNaN(cc.pMult({ x: 1, y: 1 }, "abc").x));
  const r = harness.call(() => cc.pNormalize({ x: NaN, y: 0 }));
  assert.eq([r.status, r.message], ["threw", "Error processing arguments"]);
  assert.ok(r.logs[0].includes("js_cocos2dx_ccpNormalize"), "the location line names the native");
});

test("counts and refused records", () => {
  const cases = [
    [() => cc.pAdd({ x: 1, y: 2 }), "wrong number of arguments: 1, was expecting 2"],
    [() => cc.pClamp({ x: 1, y: 2 }, { x: 0, y: 0 }), "wrong number of arguments: 2, was expecting 3"],
    [() => cc.pNeg(), "wrong number of arguments: 0, was expecting 1"],
    [() => cc.pLength({ x: 1, y: 1 }, 2), "wrong number of arguments: 2, was expecting 1"],
    [() => cc.pAdd(1, { x: 1, y: 1 }), "Error processing arguments"],
    [() => cc.pDot({ x: 1 }, null), "Error processing arguments"],
    [() => cc.glEnableVertexAttribs(NaN), "Error processing arguments"],
    [() => cc.glEnableVertexAttribs(), "wrong number of arguments: 0, was expecting 1"],
  ];
  for (const [fn, message] of cases) assert.throws(fn, message);
  const r = harness.call(() => cc.pAdd({ x: 1, y: 1 }));
  assert.eq(r.logs, [], "the count message is not logged");
  assert.eq(cc.glEnableVertexAttribs(7), undefined);
  assert.eq(cc.glEnableVertexAttribs(0), undefined);
});

test("functions on cc are read-only, permanent and not enumerable; lengths as declared", () => {
  const lengths = { pAdd: 1, pDistanceSQ: 1, pDistance: 1, pSub: 0, pNeg: 0, pMult: 0, pMidpoint: 0, pDot: 0,
                    pCross: 0, pPerp: 0, pRPerp: 0, pProject: 0, pRotate: 0, pNormalize: 0, pClamp: 2, pLengthSQ: 1,
                    pLength: 1, glEnableVertexAttribs: 1 };
  for (const [name, length] of Object.entries(lengths)) {
    const d = Object.getOwnPropertyDescriptor(cc, name);
    assert.eq([d.writable, d.configurable, d.enumerable, d.value.length], [false, false, false, length], name);
  }
  const original = cc.pAdd;
  try { cc.pAdd = null; } catch (e) { /* strict code throws */ }
  try { delete cc.pAdd; } catch (e) { /* strict code throws */ }
  assert.eq(cc.pAdd, original);
});
