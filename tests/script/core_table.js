// The core module's hand-written table: every row, in order, on its owner,
// with its declared count and attributes; the class definitions among them;
// the rows that replace generated entries.

// row | owner | names with declared counts | attributes
// (5: enumerable + permanent, 6: read-only + permanent, 4: permanent only)
const TABLE = `
1 | cc.PlistParser | getInstance 0 | 6
2 | cc.PlistParser.prototype | parse 1 | 6
3 | cc.Label | createWithTTF 4 | 6
4 | cc.Label.prototype | setTTFConfig 1 | 5
5 | cc.NodeGrid.prototype | setGrid 1 | 5
6 | cc.Node.prototype | retain 0, release 0 | 5
8 | cc.Node.prototype | onEnter 0, onExit 0, onEnterTransitionDidFinish 0, onExitTransitionDidStart 0, cleanup 0 | 5
13 | cc.Node.prototype | schedule 1, scheduleOnce 1, scheduleUpdateWithPriority 1, unscheduleUpdate 0, scheduleUpdate 0, unschedule 1, unscheduleAllCallbacks 0 | 5
20 | cc.Node.prototype | setPosition 1, setContentSize 1, setAnchorPoint 1, setColor 1 | 5
24 | cc.Node.prototype | pause 0, resume 0 | 5
26 | cc.Node.prototype | convertToWorldSpace 0, convertToWorldSpaceAR 0, setAdditionalTransform 1 | 5
29 | cc.EventListener.prototype | retain 0, release 0 | 5
31 | cc.Touch.prototype | retain 0, release 0 | 5
33 | cc.EventTouch.prototype | getTouches 0, setTouches 0 | 5
35 | cc.GLProgram.prototype | retain 0, release 0 | 5
37 | cc.GLProgram.prototype | setUniformLocationF32 1, getProgram 1, setUniformLocationWithMatrixfvUnion 4 | 5
40 | cc.GLProgramState.prototype | setVertexAttribPointer 6, setUniformVec4 2 | 5
42 | cc.Scheduler.prototype | retain 0, release 0 | 5
44 | cc.Scheduler.prototype | resumeTarget 1, pauseTarget 1, scheduleUpdateForTarget 1, unscheduleUpdate 1, schedule 2, scheduleCallbackForTarget 2, unschedule 2, unscheduleCallbackForTarget 2, unscheduleAllForTarget 1, unscheduleAllCallbacks 1, unscheduleAllCallbacksWithMinPriority 1, isTargetPaused 1 | 5
56 | cc.ActionManager.prototype | retain 0, release 0 | 5
58 | cc.TMXLayer.prototype | getTileFlagsAt 1 | 5
59 | cc.Texture2D.prototype | retain 0, release 0 | 5
61 | cc.Texture2D.prototype | setTexParameters 4 | 5
62 | cc.Menu.prototype | alignItemsInRows 1, alignItemsInColumns 1 | 5
64 | cc.Layer.prototype | init 0 | 5
65 | cc.FileUtils.prototype | setSearchResolutionsOrder 1, setSearchPaths 1, getSearchPaths 0, getSearchResolutionsOrder 0 | 4
69 | cc.FileUtils.prototype | createDictionaryWithContentsOfFile 1, getDataFromFile 1, writeDataToFile 2 | 5
72 | cc.EventListenerTouchOneByOne | create 0 | 6
73 | cc.EventListenerTouchAllAtOnce | create 0 | 6
74 | cc.EventListenerMouse | create 0 | 6
75 | cc.EventListenerKeyboard | create 0 | 6
76 | cc.EventListenerFocus | create 0 | 6
77 | cc.BezierBy | create 2 | 6
78 | cc.BezierBy.prototype | initWithDuration 2 | 5
79 | cc.BezierTo | create 2 | 6
80 | cc.BezierTo.prototype | initWithDuration 2 | 5
81 | cc.CardinalSplineBy | create 2 | 6
82 | cc.CardinalSplineTo | create 2 | 6
83 | cc.CardinalSplineTo.prototype | initWithDuration 3 | 5
84 | cc.CatmullRomBy | create 2 | 6
85 | cc.CatmullRomBy.prototype | initWithDuration 2 | 5
86 | cc.CatmullRomTo | create 2 | 6
87 | cc.CatmullRomTo.prototype | initWithDuration 2 | 5
88 | cc.Sprite.prototype | initWithPolygon 1, setPolygonInfo 1, textureLoaded 0 | 5
91 | cc.SpriteBatchNode.prototype | getDescendants 0 | 5
92 | cc.Action.prototype | retain 0, release 0 | 5
94 | cc.Animation.prototype | retain 0, release 0 | 5
96 | cc.SpriteFrame.prototype | retain 0, release 0 | 5
98 | cc.MenuItem.prototype | setCallback 2 | 5
99 | cc.TMXLayer.prototype | getTiles 0 | 5
100 | cc.ActionInterval.prototype | repeat 1, repeatForever 0, _speed 1, easing 0 | 5
104 | cc.RenderTexture.prototype | saveToFile 4 | 5
105 | cc.Menu | _create 0 | 6
106 | cc.MenuItemToggle | _create 1 | 6
107 | cc.Sequence | create 0 | 6
108 | cc.Spawn | create 0 | 6
109 | cc.Scene.prototype | init 0 | 5
110 | cc.CallFunc | create 1 | 6
111 | cc.CallFunc.prototype | initWithFunction 1 | 5
112 | cc.Camera.prototype | unproject 1, isVisibleInFrustum 1 | 5
114 | cc.ClippingNode.prototype | init 0 | 5
115 | cc.ComponentJS | create 1 | 6
116 | cc.ComponentJS.prototype | getScriptObject 0, ctor 1 | 5
118 | cc | glEnableVertexAttribs 1 | 6
119 | cc | pAdd 1, pDistanceSQ 1, pDistance 1, pSub 0, pNeg 0, pMult 0, pMidpoint 0, pDot 0, pCross 0, pPerp 0, pRPerp 0, pProject 0, pRotate 0, pNormalize 0, pClamp 2, pLengthSQ 1, pLength 1 | 6
136 | cc | registerTargetedDelegate 1, registerStandardDelegate 1, unregisterTouchDelegate 1 | 6
139 | cc.math | obbGetCorners 1, obbIntersectsObb 1, rayIntersectsObb 1, mat4CreateTranslation 1, mat4CreateRotation 1, mat4Multiply 2, mat4MultiplyVec3 2, mat4GetInversed 1, mat4TransformVector 3, mat4TransformPoint 3, quatMultiply 2 | 6
150 | console | log 1 | 4
151 | global | garbageCollect 1 | 6
152 | cc.Scene.prototype | setPhysics3DDebugCamera 1, initWithPhysics 0, getPhysics3DWorld 0, getNavMesh 0, setNavMeshDebugCamera 1, setNavMesh 1 | 5
`;

// Rows whose natives come with other work. A pending row may not be defined
// yet; once its natives land the row must be defined as the table says and
// leave this list.
const PENDING_ROWS = new Set([]);

// Names defined first by the generated class and replaced by the row: their
// place in the property order is the generated one.
const REPLACED = new Set(["cc.MenuItem.prototype setCallback"]);

const globalObject = this;
function ownerAt(path) {
  if (path === "global") return globalObject;
  return path.split(".").reduce((o, key) => o[key], globalObject);
}

const ROWS = [];
for (const line of TABLE.trim().split("\n")) {
  const [first, owner, names, attrs] = line.split("|").map((s) => s.trim());
  names.split(",").forEach((entry, i) => {
    const [name, count] = entry.trim().split(" ");
    ROWS.push({row: Number(first) + i, owner, name, length: Number(count), attrs: Number(attrs)});
  });
}

test("the table has its 157 rows", () => {
  assert.eq(ROWS.length, 157);
  assert.eq(ROWS.map((r) => r.row), Array.from({length: 157}, (_, i) => i + 1));
});

function expectedDescriptor(attrs) {
  return {enumerable: (attrs & 1) !== 0, writable: (attrs & 2) === 0, configurable: (attrs & 4) === 0};
}

const built = ROWS.filter((r) => !PENDING_ROWS.has(r.row));

test("every built row: a function on its owner with its count and attributes", () => {
  const wrong = [];
  for (const r of built) {
    const d = Object.getOwnPropertyDescriptor(ownerAt(r.owner), r.name);
    if (!d) {
      wrong.push(`row ${r.row}: ${r.owner}.${r.name} missing`);
      continue;
    }
    const got = {
      type: typeof d.value, length: d.value && d.value.length,
      enumerable: d.enumerable, writable: d.writable, configurable: d.configurable,
    };
    const want = {type: "function", length: r.length, ...expectedDescriptor(r.attrs)};
    if (JSON.stringify(got) !== JSON.stringify(want))
      wrong.push(`row ${r.row}: ${r.owner}.${r.name} ${JSON.stringify(got)}, expected ${JSON.stringify(want)}`);
  }
  assert.eq(wrong, []);
});

test("pending rows are not built yet (a built one leaves PENDING_ROWS)", () => {
  const built = ROWS.filter((r) => PENDING_ROWS.has(r.row))
    .filter((r) => Object.getOwnPropertyDescriptor(ownerAt(r.owner), r.name))
    .map((r) => `row ${r.row}: ${r.owner}.${r.name}`);
  assert.eq(built, []);
});

test("rows of one owner come in table order", () => {
  const byOwner = new Map();
  for (const r of built) {
    if (REPLACED.has(`${r.owner} ${r.name}`)) continue;
    if (!byOwner.has(r.owner)) byOwner.set(r.owner, []);
    byOwner.get(r.owner).push(r.name);
  }
  for (const [owner, names] of byOwner) {
    const wanted = new Set(names);
    const order = Object.getOwnPropertyNames(ownerAt(owner)).filter((n) => wanted.has(n));
    assert.eq(order, names, owner);
  }
});

test("rows on a generated class's prototype come after its generated functions", () => {
  // cc.Node's generated addChild is defined at registration, the rows after.
  const names = Object.getOwnPropertyNames(cc.Node.prototype);
  assert.ok(names.indexOf("addChild") < names.indexOf("retain"));
  assert.ok(names.indexOf("retain") < names.indexOf("setNavMesh") || !names.includes("setNavMesh"));
});

test("a row over a generated entry replaces it", () => {
  // setCallback is the generated native, defined again: permanent now.
  const d = Object.getOwnPropertyDescriptor(cc.MenuItem.prototype, "setCallback");
  assert.eq([d.configurable, d.enumerable, d.value.length], [false, true, 2]);
  const item = new cc.MenuItem();
  item.setEnabled(true);
  let called = 0;
  item.setCallback(() => ++called);
  item.activate();
  assert.eq(called, 1);
});

test("the class definitions", () => {
  for (const [ns, name] of [[jsb, "FinalizeHook"], [jsb, "PolygonInfo"], [jsb, "AutoPolygon"], [cc, "EventKeyboard"]]) {
    assert.eq(typeof ns[name], "function", name);
    assert.eq(ns[name].length, 0, name);
  }
  assert.ok(Object.getPrototypeOf(cc.EventKeyboard.prototype) === cc.Event.prototype);
  for (const cls of [jsb.PolygonInfo, jsb.AutoPolygon]) {
    assert.eq(Object.getPrototypeOf(cls.prototype), Object.prototype);
    assert.eq(cls.prototype._className, undefined);
    assert.eq(cls.prototype.__is_ref, undefined);
    assert.eq(cls.extend, undefined);
  }
});

test("retain and release do nothing, on all ten prototypes", () => {
  const owners = ["Node", "EventListener", "Touch", "GLProgram", "Scheduler", "ActionManager", "Texture2D", "Action",
    "Animation", "SpriteFrame"];
  for (const o of owners) {
    // No receiver test, no argument test: whatever they are given.
    assert.eq([cc[o].prototype.retain.call({}, 1), cc[o].prototype.release.call(undefined)], [undefined, undefined], o);
  }
  const node = new cc.Node();
  const before = harness.liveRefs();
  node.retain();
  node.release();
  node.release();
  assert.eq(harness.liveRefs(), before);
  assert.eq(node.getChildrenCount(), 0);  // still alive
});

test("cc.pAdd cannot be deleted or reassigned", () => {
  const f = cc.pAdd;
  assert.eq(delete cc.pAdd, false);
  cc.pAdd = null;
  assert.ok(cc.pAdd === f);
});

test("unschedule and unscheduleCallbackForTarget behave alike", () => {
  const p = cc.Scheduler.prototype;
  const scheduler = new cc.Scheduler();
  for (const args of [[], [5, 6], [() => {}, new cc.Node()]]) {
    const a = harness.call(() => p.unschedule.apply(scheduler, args));
    const b = harness.call(() => p.unscheduleCallbackForTarget.apply(scheduler, args));
    assert.eq([a.status, a.message], [b.status, b.message], JSON.stringify(args.length));
  }
});
