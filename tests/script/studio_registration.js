// The studio module's registration: the 46 ccs classes, their parents,
// markers, constructors, ctor natives and extend.

const CLASSES = [
  // name, parent (script path or null), constructor kind, extend (and ctor)
  ["BoneNode", "cc.Node", "own", true],
  ["SkeletonNode", "ccs.BoneNode", "own", true],
  ["Frame", null, "refusing", false],
  ["ScaleFrame", "ccs.Frame", "own", false],
  ["ProcessBase", null, "own", false],
  ["Tween", "ccs.ProcessBase", "own", false],
  ["ContourData", null, "own", false],
  ["ComAudio", "cc.Component", "own", false],
  ["ActionTimeline", "cc.Action", "own", false],
  ["InnerActionFrame", "ccs.Frame", "own", false],
  ["ActionTimelineData", null, "own", false],
  ["MovementData", null, "own", false],
  ["ArmatureDataManager", null, "stub", false],
  ["ColorFrame", "ccs.Frame", "own", false],
  ["ZOrderFrame", "ccs.Frame", "own", false],
  ["Timeline", null, "own", false],
  ["ColliderBody", null, "stub", false],
  ["InputDelegate", null, "stub", false],
  ["ComController", "cc.Component", "own", true],
  ["DecorativeDisplay", null, "stub", false],
  ["SkewFrame", "ccs.Frame", "own", false],
  ["RotationSkewFrame", "ccs.SkewFrame", "own", false],
  ["ColliderFilter", null, "stub", false],
  ["VisibleFrame", "ccs.Frame", "own", false],
  ["PositionFrame", "ccs.Frame", "own", false],
  ["RotationFrame", "ccs.Frame", "own", false],
  ["ColliderDetector", null, "stub", false],
  ["BatchNode", "cc.Node", "stub", false],
  ["ActionObject", null, "own", false],
  ["Skin", "cc.Sprite", "own", false],
  ["EventFrame", "ccs.Frame", "own", false],
  ["ComRender", "cc.Component", "own", false],
  ["DisplayManager", null, "own", false],
  ["ArmatureAnimation", "ccs.ProcessBase", "own", false],
  ["Armature", "cc.Node", "own", true],
  ["ActionManager", null, "stub", false],
  ["Bone", "cc.Node", "own", false],
  ["ComAttribute", "cc.Component", "own", false],
  ["TextureData", null, "own", false],
  ["BlendFuncFrame", "ccs.Frame", "own", false],
  ["AlphaFrame", "ccs.Frame", "own", false],
  ["ComExtensionData", "cc.Component", "own", false],
  ["AnimationData", null, "own", false],
  ["AnchorPointFrame", "ccs.Frame", "own", false],
  ["TextureFrame", "ccs.Frame", "own", false],
  ["BaseData", null, "own", false],
];

test("ccs holds the 46 classes in registration order", () => {
  assert.eq(CLASSES.length, 46);
  const names = Object.getOwnPropertyNames(ccs).filter((k) => typeof ccs[k] === "function");
  assert.eq(names.filter((n) => CLASSES.some(([c]) => c === n)), CLASSES.map(([c]) => c));
});

test("parents, _className, __nativeObj, __is_ref, ctor and extend", () => {
  for (const [name, parent, , extend] of CLASSES) {
    const proto = ccs[name].prototype;
    const parentProto = parent ? eval(parent).prototype : Object.prototype;
    assert.ok(Object.getPrototypeOf(proto) === parentProto, `${name} parent`);
    assert.eq(proto._className, name === "ActionManager" ? "ActionManagerEx" : name, name);
    assert.eq(proto.__nativeObj, true, name);
    assert.eq(proto.__is_ref, name !== "ColliderFilter" && name !== "InputDelegate", name);
    assert.eq(Object.prototype.hasOwnProperty.call(proto, "ctor"), extend, `${name} ctor`);
    if (extend) assert.eq(proto.ctor.length, 0, `${name} ctor length`);
    assert.eq(ccs[name].extend === cc.Class.extend, extend, `${name} extend`);
    assert.eq(Object.prototype.hasOwnProperty.call(ccs[name], "extend"), extend, `${name} own extend`);
  }
});

test("empty tables carry only what they inherit", () => {
  for (const name of ["BatchNode", "ColliderBody", "ColliderFilter", "RotationSkewFrame"]) {
    // ColliderBody's one method comes from the module's hand-written start-up.
    const own = Object.getOwnPropertyNames(ccs[name].prototype).filter((k) => k !== "getCalculatedVertexList").sort();
    assert.eq(own, ["__is_ref", "__nativeObj", "_className", "constructor"], name);
  }
  assert.eq(Object.getOwnPropertyNames(ccs.Frame).filter((k) => typeof ccs.Frame[k] === "function"), []);
});

test("constructors: own (with _ctor), refusing and stub", () => {
  for (const [name, , kind] of CLASSES) {
    if (kind === "own") {
      const object = new ccs[name]();
      assert.ok(Object.getPrototypeOf(object) === ccs[name].prototype, name);
      const seen = [];
      ccs[name].prototype._ctor = function (...a) { seen.push([this instanceof ccs[name], ...a]); };
      const args = name === "ComRender" ? [null, "two"] : [1, "two"];  // its forms: none, or a node and a name
      try {
        new ccs[name](...args);
      } finally {
        delete ccs[name].prototype._ctor;
      }
      assert.eq(seen, [[true, ...args]], `${name} _ctor`);
    } else if (kind === "refusing") {
      assert.throws(() => new ccs[name](),
        "Constructor for the requested class is not available, please refer to the API reference.");
    } else {
      const r = harness.call(() => new ccs[name]());
      assert.eq(r.status, "stopped", name);
      assert.eq(r.logs, [], `${name} logs`);
    }
  }
});

test("a Skin finds Sprite's and Node's natives; a RotationSkewFrame SkewFrame's and Frame's", () => {
  const skin = new ccs.Skin();
  assert.ok(skin.setPosition === cc.Node.prototype.setPosition);
  assert.ok(skin.setFlippedX === cc.Sprite.prototype.setFlippedX);
  skin.setPosition(3, 4);
  assert.eq(skin.getPosition(), { x: 3, y: 4 });
  const frame = ccs.RotationSkewFrame.create();
  assert.ok(frame.getSkewX === ccs.SkewFrame.prototype.getSkewX);
  assert.ok(frame.getFrameIndex === ccs.Frame.prototype.getFrameIndex);
  frame.setSkewY(12);
  assert.eq(frame.getSkewY(), 12);
});

test("ComRender's constructor: none, or a node (or null) and a name", () => {
  const bare = new ccs.ComRender();
  assert.ok(bare instanceof ccs.ComRender);
  const withNull = new ccs.ComRender(null, "render");
  assert.eq(withNull.getName(), "render");
  const node = new cc.Node();
  const withNode = new ccs.ComRender(node, 5);
  assert.eq(withNode.getName(), "5");
  const seen = [];
  ccs.ComRender.prototype._ctor = function (n, s) { seen.push(s); };
  try {
    new ccs.ComRender(node, "x");
  } finally {
    delete ccs.ComRender.prototype._ctor;
  }
  assert.eq(seen, ["x"]);
  for (const args of [[node], [node, "a", 1], [1, "a"], [node, {}], [node, null]]) {
    assert.throws(() => new ccs.ComRender(...args), "js_cocos2dx_studio_ComRender_constructor : wrong number of arguments",
      `${args.length} arguments`);
  }
  assert.throws(() => new ccs.ComRender({}, "a"), "Invalid Native Object");
  assert.throws(() => new ccs.ComRender(new ccs.Timeline(), "a"), "Invalid Native Object");
});

test("ctor ties a new native to an existing object and runs its _ctor", () => {
  for (const name of ["BoneNode", "SkeletonNode", "ComController", "Armature"]) {
    const seen = [];
    const object = Object.create(ccs[name].prototype);
    object._ctor = function (...a) { seen.push(a); };
    ccs[name].prototype.ctor.call(object, 7, 8);
    assert.eq(seen, [[7, 8]], name);
    object.setName ? object.setName("tied") : null;
    if (object.getName) assert.eq(object.getName(), "tied", name);
  }
  const bone = Object.create(ccs.BoneNode.prototype);
  bone.ctor();
  assert.eq(bone.getSkins(), []);
  const Derived = ccs.BoneNode.extend({ ctor() { ccs.BoneNode.prototype.ctor.call(this); } });
  const derived = new Derived();
  assert.eq(derived.getChildBones(), []);
});

test("engine objects reach scripts as their own classes", () => {
  const timeline = ccs.Timeline.create();
  for (const cls of ["PositionFrame", "AlphaFrame", "EventFrame", "RotationSkewFrame", "InnerActionFrame"]) {
    timeline.addFrame(ccs[cls].create());
  }
  const classes = timeline.getFrames().map((f) => Object.getPrototypeOf(f) === ccs[f._className].prototype && f._className);
  assert.eq(classes, ["PositionFrame", "AlphaFrame", "EventFrame", "RotationSkewFrame", "InnerActionFrame"]);
  const skeleton = ccs.SkeletonNode.create();
  const bone = ccs.BoneNode.create();
  skeleton.addChild(bone);
  const parent = new cc.Node();
  parent.addChild(skeleton);
  assert.ok(parent.getChildren()[0] instanceof ccs.SkeletonNode);
  assert.ok(bone.getRootSkeletonNode() === skeleton);
});
