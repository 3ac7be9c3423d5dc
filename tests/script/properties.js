// cc.Properties: the nested properties files read for real, the typed
// getters, the values answered as records, and the natives' messages.

const FILE = "res/materials/sample.properties";
const load = () => cc.Properties.createNonRefCounted(FILE);
const fails = (fn) => harness.call(fn);

test("a file of one namespace is that namespace", () => {
  const p = load();
  assert.ok(p instanceof cc.Properties);
  assert.eq([p.getNamespace(), p.getId()], ["settings", "main"]);
  assert.eq(p.__is_ref, false);
  assert.eq(p._className, "Properties");
});

test("typed getters read the values", () => {
  const p = load();
  for (const [call, expected] of [
    [() => p.getString("title"), "Hello world"],
    [() => p.getString("count"), "12"],
    [() => p.getString("nothing"), null],
    [() => p.getString("nothing", "dflt"), "dflt"],
    [() => p.getString(""), null],
    [() => p.getInt("count"), 12],
    [() => p.getLong("big"), 9000000000],
    [() => p.getFloat("ratio"), 0.25],
    [() => p.getFloat("nothing"), 0],
    [() => p.getBool("enabled"), true],
    [() => p.getBool("disabled", true), false],
    [() => p.getBool("title", true), true],
    [() => p.getBool("nothing"), false],
    [() => p.getBool("x", 0), false],
    [() => p.getBool("nothing", 1), true],
    [() => p.exists("ratio"), true],
    [() => p.exists("Ratio"), false],
    [() => p.getString("speedRef"), "7"],
    [() => p.getString("missingRef"), "${nothing}"],
    [() => p.getVariable("speed"), "7"],
    [() => p.getVariable("nothing"), null],
    [() => p.getVariable("nothing", "d"), "d"],
  ]) {
    assert.eq(call(), expected, String(call));
  }
});

test("getType tells numbers, vectors, matrices and text apart", () => {
  const p = load();
  const T = {NONE: 0, STRING: 1, NUMBER: 2, VECTOR2: 3, VECTOR3: 4, VECTOR4: 5, MATRIX: 6};
  for (const [name, type] of [["title", T.STRING], ["count", T.NUMBER], ["offset", T.VECTOR2],
    ["position", T.VECTOR3], ["tint", T.VECTOR4], ["transform", T.MATRIX], ["color3", T.STRING],
    ["nothing", T.NONE]]) {
    assert.eq(p.getType(name), type, name);
  }
});

test("ints that are not ints read as 0 with a log line", () => {
  const p = load();
  const r = harness.call(() => p.getInt("title"));
  assert.eq(r.value, 0);
  assert.eq(r.logs, ["Properties: 'Hello world' is not an integer"]);
});

test("out-value getters answer records, null when the text does not parse", () => {
  const p = load();
  for (const [call, expected] of [
    [() => p.getVec2("offset", [{x: 0, y: 0}]), {x: 1, y: 2}],
    [() => p.getVec3("position", null), {x: 1.5, y: -2, z: 3}],
    [() => p.getVec4("tint", null), {x: 0, y: 0.5, z: 1, w: 1}],
    [() => p.getVec3("tint", null), null],
    [() => p.getVec3("title", null), null],
    [() => p.getVec4("nothing", null), null],
    [() => p.getMat4("transform", null), [1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1]],
    [() => p.getMat4("position", null), null],
    [() => p.getColor("color3", null), {x: 1, y: 128 / 255, z: 0}],
    [() => p.getColor("color4", null), {x: 0, y: 1, z: 0, w: 128 / 255}],
    [() => p.getColor("title", null), null],
    [() => cc.Properties.parseVec2("3,4", [{x: 9, y: 9}]), {x: 3, y: 4}],
    [() => cc.Properties.parseVec3(" 1 , 2 , 3 ", null), {x: 1, y: 2, z: 3}],
    [() => cc.Properties.parseVec3("1,2", null), null],
    [() => cc.Properties.parseVec3("1,2,3,4", null), null],
    [() => cc.Properties.parseVec4("1,2,x,4", null), null],
    [() => cc.Properties.parseColor("#FFFFFF", null), {x: 1, y: 1, z: 1}],
    [() => cc.Properties.parseColor("#fffff", null), null],
    [() => cc.Properties.parseColor("#gg0000", null), null],
    [() => cc.Properties.parseAxisAngle("0,0,0,90", null), null],
  ]) {
    const value = call();
    if (expected && typeof expected === "object" && !Array.isArray(expected)) {
      assert.eq(Object.keys(value), Object.keys(expected), String(call));
      assert.near(Object.values(value), Object.values(expected), 1e-6, String(call));
    } else if (Array.isArray(expected)) {
      assert.near(value, expected, 1e-6, String(call));
    } else {
      assert.eq(value, expected, String(call));
    }
  }
  const q = p.getQuaternionFromAxisAngle("turn", null);
  assert.near([q.x, q.y, q.z, q.w], [0, 0, Math.SQRT1_2, Math.SQRT1_2], 1e-6);
  const q2 = cc.Properties.parseAxisAngle("1,0,0,180", null);
  assert.near([q2.x, q2.y, q2.z, q2.w], [1, 0, 0, 0], 1e-6);
});

test("the script's out argument is never written into", () => {
  const p = load();
  const node = new cc.Node();
  node.setPosition(5, 6);
  assert.eq(p.getVec3("position", node).z, 3);
  assert.eq([node.getPositionX(), node.getPositionY()], [5, 6]);
  const points = [{x: 9, y: 9}];
  assert.eq(p.getVec2("offset", points).x, 1);
  assert.eq(points, [{x: 9, y: 9}]);
});

test("namespaces: lookup, iteration, the same object for the same namespace", () => {
  const p = load();
  const first = p.getNamespace("first");
  assert.eq([first.getNamespace(), first.getId(), first.getInt("width")], ["window", "first", 320]);
  assert.eq(p.getNamespace("first", false, true), first);
  assert.eq(p.getNamespace("window"), null);
  assert.eq(p.getNamespace("window", true).getId(), "first");
  assert.eq(p.getNamespace("deep").getString("value"), "found");
  assert.eq(p.getNamespace("deep", false, false), null);
  assert.eq(first.getString("level"), "7", "variables of enclosing namespaces");
  p.rewind();
  const seen = [];
  for (let ns; (ns = p.getNextNamespace());) seen.push(ns.getId());
  assert.eq(seen, ["first", "second"]);
  assert.eq(p.getNextNamespace(), null);
  p.rewind();
  assert.eq(p.getNextNamespace(), first);
});

test("a namespace inherits from the one its parent id names", () => {
  const second = load().getNamespace("second");
  assert.eq([second.getInt("width"), second.getInt("height")], [320, 480]);
  assert.eq(second.getNamespace("deep").getString("echo"), "7");
});

test("the parent id names the first namespace written with it, never one inside the inheriting one", () => {
  const text = "n x : base {\nn base {\nv = inner\n}\n}\nn base {\nv = outer\n}\nn y : base {\n}\n";
  harness.writeFile("data/ids.properties", text);
  const tree = cc.Properties.createNonRefCounted("data/ids.properties");
  assert.eq([tree.getNamespace("x").getString("v"), tree.getNamespace("y").getString("v")], ["outer", "inner"]);
});

test("inherited copies are independent of their base and of one another", () => {
  // a, b and d inherit from a namespace written after them, c from b; d has
  // its own pass q, which takes the base's values under its own.
  const text = "m {\nt a : base {\n}\nt b : base {\nown = 1\n}\nt c : b {\n}\n" +
    "t d : base {\np q {\nextra = 2\n}\n}\n" +
    "t base {\n$v = 5\nk = base\np q {\nname = shared\ndepth = ${v}\n}\n}\n}\n";
  harness.writeFile("data/copies.properties", text);
  const m = cc.Properties.createNonRefCounted("data/copies.properties");
  const [a, b, c, d, base] = ["a", "b", "c", "d", "base"].map((id) => m.getNamespace(id));
  const q = (ns) => ns.getNamespace("q");
  const props = (ns) => {
    const names = [];
    ns.rewind();
    for (let n; (n = ns.getNextProperty());) names.push(`${n}=${ns.getString()}`);
    return names.join(",");
  };
  assert.eq([a, b, c, d].map((ns) => [props(ns), props(q(ns))]), [
    ["k=base", "name=shared,depth=5"],
    ["k=base,own=1", "name=shared,depth=5"],
    ["k=base,own=1", "name=shared,depth=5"],
    ["k=base", "name=shared,depth=5,extra=2"],
  ]);
  a.rewind();
  assert.eq([a.getNextNamespace(), a.getNextNamespace()], [q(a), null]);
  q(a).setString("depth", "a");
  base.setString("k", "changed");
  q(base).setString("name", "changed");
  b.setVariable("v", "9");
  assert.eq([props(q(a)), props(q(b)), props(q(c)), props(q(base)), a.getString("k"), base.getString("k")],
    ["name=shared,depth=a", "name=shared,depth=9", "name=shared,depth=5", "name=changed,depth=5", "base", "changed"]);
  const detached = cc.Properties.createNonRefCounted("data/copies.properties#c/q");
  assert.eq([detached.getNamespace(), detached.getString("name")], ["p", "shared"]);
});

test("a namespace of many values keeps written order and the last value of a repeated name", () => {
  const names = Array.from({length: 300}, (_, i) => `v${i}`);
  const text = "w {\n" + names.map((n, i) => `${n} = ${i}\n$${n} = x${i}\n`).join("") + "v7 = again\n}\n";
  harness.writeFile("data/wide.properties", text);
  const w = cc.Properties.createNonRefCounted("data/wide.properties");
  const seen = [];
  for (let n; (n = w.getNextProperty());) seen.push(n);
  assert.eq(seen, names);
  assert.eq([w.getString("v7"), w.getString("v299"), w.getVariable("v150"), w.exists("v300")], ["again", "299", "x150", false]);
  assert.eq([w.setString("v300", "new"), w.setString("v0", "zero")], [true, true]);
  w.setVariable("v3", "y");
  assert.eq([w.getString("v300"), w.getString("v0"), w.getVariable("v3"), w.getVariable("v4")], ["new", "zero", "y", "x4"]);
  w.rewind();
  assert.eq(w.getNextProperty(), "v0");
});

test("property iteration and the current property", () => {
  const first = load().getNamespace("first");
  const names = [];
  for (let n; (n = first.getNextProperty());) names.push(n);
  assert.eq(names, ["width", "height", "level"]);
  first.rewind();
  assert.eq(first.getNextProperty(), "width");
  assert.eq([first.getString(), first.getInt(), first.getType()], ["320", 320, 2]);
  assert.eq(first.setString("width", "64"), true);
  assert.eq(first.getInt("width"), 64);
});

test("setString and setVariable", () => {
  const p = load();
  assert.eq(p.setString("title", "Changed"), true);
  assert.eq(p.setString("fresh", "1,2"), true);
  assert.eq([p.getString("title"), p.getType("fresh")], ["Changed", 3]);
  p.setVariable("speed", "9");
  assert.eq([p.getString("speedRef"), p.getNamespace("first").getString("level")], ["9", "9"]);
});

test("getPath answers a path to an existing file, else null", () => {
  const p = load();
  assert.eq(p.getPath("here", null), "res/materials/sample.properties");
  assert.eq(p.getPath("texture", null), null);
  assert.eq(p.getPath("nothing", null), null);
});

test("a namespace path after '#' loads that namespace alone", () => {
  const deep = cc.Properties.createNonRefCounted(FILE + "#main/second/deep");
  assert.eq([deep.getNamespace(), deep.getString("value")], ["inner", "found"]);
  const first = cc.Properties.createNonRefCounted(FILE + "#first");
  assert.eq(first.getInt("width"), 320);
});

// Malformed input: null and one log line naming the problem.
for (const [name, text, log] of [
  ["unclosed namespace", "a {\n b\n {\n x = 1\n}\n", "Properties: missing '}' of namespace 'a' in 'data/bad.properties' line 1"],
  ["stray brace", "x = 1\n}\n", "Properties: unexpected '}' in 'data/bad.properties' line 2"],
  ["name without value", "a {\n lonely\n}\n",
    "Properties: 'lonely' is neither a property nor a namespace in 'data/bad.properties' line 2"],
  ["namespace without brace", "a\nb = 1\n", "Properties: 'a' is neither a property nor a namespace in 'data/bad.properties' line 1"],
  ["bad header", "a b c {\n}\n", "Properties: bad namespace 'a b c' in 'data/bad.properties' line 1"],
  ["unknown parent", "a x : y {\n}\n", "Properties: no namespace 'y' to inherit from in 'data/bad.properties'"],
  ["inheritance cycle", "a x : y {\n}\nb y : x {\n}\n", "Properties: namespace 'x' inherits from itself in 'data/bad.properties'"],
  ["open comment", "a = 1 /* never closed\n", "Properties: unterminated comment in 'data/bad.properties' line 1"],
  ["bad property name", "a b = 1\n", "Properties: bad property name 'a b' in 'data/bad.properties' line 1"],
]) {
  test(`malformed: ${name}`, () => {
    harness.writeFile("data/bad.properties", text);
    const r = harness.call(() => cc.Properties.createNonRefCounted("data/bad.properties"));
    assert.eq([r.status, r.value, r.logs], ["ok", null, [log]]);
  });
}

test("limits: nesting, inheritance chains and copies that multiply", () => {
  const deep = "a {\n".repeat(101) + "}\n".repeat(101);
  // Chains of 101 links: each namespace inherits from the next (resolving
  // the first goes 101 deep), or from the one before (each base is resolved
  // before the namespace that inherits from it).
  const links = (count, next) => Array.from({length: count + 1}, (_, i) => {
    const base = next ? (i < count ? i + 1 : -1) : i - 1;
    return `n x${i}${base >= 0 ? ` : x${base}` : ""} {\nv = ${i}\n}\n`;
  }).join("");
  // Each level holds two copies of the one before: 2^30 namespaces if let through.
  let doubling = "n l0 {\nv = 1\n}\n";
  for (let i = 1; i <= 30; i++) doubling += `n l${i} {\nn a${i} : l${i - 1} {\n}\nn b${i} : l${i - 1} {\n}\n}\n`;
  for (const [text, log] of [
    [deep, "Properties: namespaces nested deeper than 100 in 'data/big.properties' line 101"],
    [links(101, true), "Properties: inheritance deeper than 100 in 'data/big.properties'"],
    [links(101, false), "Properties: inheritance deeper than 100 in 'data/big.properties'"],
    [doubling, "Properties: inheritance makes the tree too large in 'data/big.properties'"],
  ]) {
    harness.writeFile("data/big.properties", text);
    const r = harness.call(() => cc.Properties.createNonRefCounted("data/big.properties"));
    assert.eq([r.value, r.logs], [null, [log]]);
  }
  for (const next of [true, false]) {
    harness.writeFile("data/big.properties", links(100, next));
    const tree = cc.Properties.createNonRefCounted("data/big.properties");
    assert.eq(tree.getNamespace(next ? "x0" : "x100").getInt("v"), next ? 0 : 100, "100 links load");
  }
});

test("missing files and namespaces give null and a log line", () => {
  for (const [url, log] of [["res/materials/none.properties", "Properties: cannot read 'res/materials/none.properties'"],
    [FILE + "#nope", `Properties: no namespace 'nope' in '${FILE}'`],
    [FILE + "#main//deep", `Properties: no namespace 'main//deep' in '${FILE}'`],
    ["", "Properties: cannot read ''"]]) {
    const r = harness.call(() => cc.Properties.createNonRefCounted(url));
    assert.eq([r.value, r.logs], [null, [log]], url);
  }
});

test("an empty file is an empty tree; several top-level namespaces stay under a nameless one", () => {
  harness.writeFile("data/two.properties", "a x {\n}\nb y\n{\n v = 1\n}\n");
  const two = cc.Properties.createNonRefCounted("data/two.properties");
  assert.eq([two.getNamespace(), two.getNamespace("y").getInt("v")], ["", 1]);
  harness.writeFile("data/empty.properties", "");
  const empty = cc.Properties.createNonRefCounted("data/empty.properties");
  assert.eq([empty.getNamespace(), empty.getNextProperty(), empty.getNextNamespace()], ["", null, null]);
});

// Forms and messages.
const N = "js_cocos2dx_Properties_";
for (const [call, message] of [
  [(p) => p.getBool(1, 2, 3), `${N}getBool : wrong number of arguments: 3, was expecting 0`],
  [(p) => p.getVariable(), `${N}getVariable : wrong number of arguments: 0, was expecting 1`],
  [(p) => p.getString("a", "b", "c"), `${N}getString : wrong number of arguments: 3, was expecting 0`],
  [(p) => p.getNamespace({}), `${N}getNamespace : wrong number of arguments`],
  [(p) => p.getNamespace("a", 1, 2, 3), `${N}getNamespace : wrong number of arguments`],
  [(p) => p.getColor("c", 5), `${N}getColor : wrong number of arguments`],
  [(p) => p.getColor("c"), `${N}getColor : wrong number of arguments`],
  [(p) => p.getColor("c", {}), "Invalid Native Object"],
  [(p) => p.getVec3("c", 5), `${N}getVec3 : Error processing arguments`],
  [(p) => p.getVec3("c", {}), "Invalid Native Object"],
  [(p) => p.getVec3({}, null), `${N}getVec3 : Error processing arguments`],
  [(p) => p.getMat4("c"), `${N}getMat4 : wrong number of arguments: 1, was expecting 2`],
  [(p) => p.getVec2("offset", []), `${N}getVec2 : Error processing arguments`],
  [(p) => p.getVec2("offset", 3), `${N}getVec2 : Error processing arguments`],
  [(p) => p.getPath("a"), `${N}getPath : wrong number of arguments: 1, was expecting 2`],
  [(p) => p.getNextNamespace(1), `${N}getNextNamespace : wrong number of arguments: 1, was expecting 0`],
  [() => cc.Properties.parseVec2("1,2", []), `${N}parseVec2 : Error processing arguments`],
  [() => cc.Properties.parseVec4("1,2,3,4"), `${N}parseVec4 : wrong number of arguments`],
  [() => cc.Properties.parseColor("#ffffff", 1), `${N}parseColor : wrong number of arguments`],
  [() => cc.Properties.createNonRefCounted(), `${N}createNonRefCounted : wrong number of arguments`],
  [() => new cc.Properties(), "Constructor for the requested class is not available, please refer to the API reference."],
  [() => cc.Properties.prototype.getString.call(new cc.Node()), `${N}getString : Invalid Native Object`],
]) {
  test(`message: ${message} from ${call}`, () => {
    const p = load();
    assert.throws(() => call(p), message);
  });
}

test("a collected tree is freed; its namespaces keep it alive", () => {
  let inner = load().getNamespace("deep");
  harness.gc();
  harness.gc(true);
  assert.eq(inner.getString("value"), "found");
  for (let i = 0; i < 50; i++) load().getNamespace("first").getInt("width");
  inner = null;
  harness.gc();
  // The trees are gone: a new load makes fresh objects that still work.
  assert.eq(load().getNamespace("second").getInt("height"), 480);
});
