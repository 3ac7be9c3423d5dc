// Timeline key frames: the tables of ccs.Frame and its fourteen kinds, their
// value rules and messages.

const FRAME_KINDS = ["ScaleFrame", "InnerActionFrame", "ColorFrame", "ZOrderFrame", "SkewFrame", "RotationSkewFrame",
  "VisibleFrame", "PositionFrame", "RotationFrame", "EventFrame", "BlendFuncFrame", "AlphaFrame", "AnchorPointFrame",
  "TextureFrame"];

const TABLES = {
  Frame: "clone setTweenType setNode setTimeline isEnterWhenPassed getTweenType getFrameIndex apply isTween setFrameIndex setTween getTimeline getNode",
  AlphaFrame: "getAlpha setAlpha",
  AnchorPointFrame: "setAnchorPoint getAnchorPoint",
  BlendFuncFrame: "getBlendFunc setBlendFunc",
  ColorFrame: "getColor setColor",
  EventFrame: "setEvent init getEvent",
  InnerActionFrame: "getEndFrameIndex getStartFrameIndex getInnerActionType setEndFrameIndex setEnterWithName setSingleFrameIndex setStartFrameIndex getSingleFrameIndex setInnerActionType setAnimationName",
  PositionFrame: "getX getY setPosition setX setY getPosition",
  RotationFrame: "setRotation getRotation",
  RotationSkewFrame: "",
  ScaleFrame: "setScaleY setScaleX getScaleY getScaleX setScale",
  SkewFrame: "getSkewY setSkewX setSkewY getSkewX",
  TextureFrame: "getTextureName setTextureName",
  VisibleFrame: "isVisible setVisible",
  ZOrderFrame: "getZOrder setZOrder",
};

const ownFunctions = (o) => Object.getOwnPropertyNames(o).filter((k) => typeof o[k] === "function" && k !== "constructor");

test("method tables in order, each arity the one accepted count", () => {
  for (const [cls, names] of Object.entries(TABLES)) {
    const proto = ccs[cls].prototype;
    // The easing parameters of Frame are hand-written, defined after the table.
    const generated = ownFunctions(proto).filter((n) => n !== "setEasingParams" && n !== "getEasingParams");
    assert.eq(generated, names ? names.split(" ") : [], cls);
    for (const name of generated) {
      const arity = proto[name].length;
      assert.ok(arity <= 1, `${cls}.${name}`);
      const frame = cls === "Frame" ? ccs.PositionFrame.create() : ccs[cls].create();
      assert.throws(() => frame[name](...new Array(arity + 1).fill(1)),
        `js_cocos2dx_studio_${cls}_${name} : wrong number of arguments: ${arity + 1}, was expecting ${arity}`);
    }
  }
  for (const cls of FRAME_KINDS) {
    assert.eq(ownFunctions(ccs[cls]), ["create"], cls);
    assert.eq(ccs[cls].create.length, 0, cls);
    assert.throws(() => ccs[cls].create(1), `js_cocos2dx_studio_${cls}_create : wrong number of arguments`);
  }
});

test("a new frame: index 0, linear tween, not entered when passed, no links", () => {
  for (const cls of FRAME_KINDS) {
    for (const frame of [ccs[cls].create(), new ccs[cls]()]) {
      assert.eq([frame.getFrameIndex(), frame.isTween(), frame.getTweenType(), frame.isEnterWhenPassed()], [0, true, 0, false], cls);
      assert.eq([frame.getNode(), frame.getTimeline()], [null, null], cls);
    }
  }
});

test("values round-trip", () => {
  for (const [cls, set, get, value, expected = value] of [
    ["AlphaFrame", "setAlpha", "getAlpha", 128],
    ["AnchorPointFrame", "setAnchorPoint", "getAnchorPoint", { x: 0.25, y: 1 }],
    ["BlendFuncFrame", "setBlendFunc", "getBlendFunc", { src: 1, dst: 771 }],
    ["ColorFrame", "setColor", "getColor", { r: 10, g: 20, b: 30 }],
    ["EventFrame", "setEvent", "getEvent", "boom"],
    ["InnerActionFrame", "setEndFrameIndex", "getEndFrameIndex", 9],
    ["InnerActionFrame", "setStartFrameIndex", "getStartFrameIndex", 3],
    ["InnerActionFrame", "setSingleFrameIndex", "getSingleFrameIndex", 4],
    ["InnerActionFrame", "setInnerActionType", "getInnerActionType", 2],
    ["PositionFrame", "setPosition", "getPosition", { x: 1.5, y: -2 }],
    ["PositionFrame", "setX", "getX", 0.1, Math.fround(0.1)],
    ["PositionFrame", "setY", "getY", 7],
    ["RotationFrame", "setRotation", "getRotation", 45],
    ["ScaleFrame", "setScaleX", "getScaleX", 3],
    ["ScaleFrame", "setScaleY", "getScaleY", 0.5],
    ["SkewFrame", "setSkewX", "getSkewX", 10],
    ["RotationSkewFrame", "setSkewY", "getSkewY", 11],
    ["TextureFrame", "setTextureName", "getTextureName", "a.png"],
    ["VisibleFrame", "setVisible", "isVisible", false],
    ["ZOrderFrame", "setZOrder", "getZOrder", -3],
    ["PositionFrame", "setTweenType", "getTweenType", 7],
    ["PositionFrame", "setFrameIndex", "getFrameIndex", 12],
    ["PositionFrame", "setTween", "isTween", false],
  ]) {
    const frame = ccs[cls].create();
    assert.eq(frame[set](value), undefined);
    assert.eq(frame[get](), expected, `${cls}.${get}`);
  }
  const scale = ccs.ScaleFrame.create();
  scale.setScale(2);
  assert.eq([scale.getScaleX(), scale.getScaleY()], [2, 2]);
  assert.eq(ccs.ScaleFrame.prototype.getScale, undefined);
});

test("value rules: alpha's low byte, unsigned indices, NaN points, colour bytes, ToBoolean", () => {
  const alpha = ccs.AlphaFrame.create();
  for (const [v, stored] of [[255, 255], [256, 0], [300, 44], [-1, 255], ["17", 17], [65536 + 3, 3]]) {
    alpha.setAlpha(v);
    assert.eq(alpha.getAlpha(), stored, `alpha ${v}`);
  }
  const frame = ccs.PositionFrame.create();
  for (const [v, stored] of [[-1, 4294967295], [2.9, 2], [2147483648, 2147483648], [4294967296 + 5, 5]]) {
    frame.setFrameIndex(v);
    assert.eq(frame.getFrameIndex(), stored, `index ${v}`);
  }
  frame.setPosition({ x: 3 });
  assert.ok(Number.isNaN(frame.getY()));
  assert.eq(frame.getX(), 3);
  const color = ccs.ColorFrame.create();
  color.setColor({ r: 300, g: -1, b: 2.9 });
  assert.eq(color.getColor(), { r: 44, g: 255, b: 2 });
  const visible = ccs.VisibleFrame.create();
  for (const [v, shown] of [[0, false], ["x", true], [null, false], [{}, true]]) {
    visible.setVisible(v);
    assert.eq(visible.isVisible(), shown);
    frame.setTween(v);
    assert.eq(frame.isTween(), shown);
  }
});

test("messages: conversions, receivers and object arguments", () => {
  const alpha = ccs.AlphaFrame.create();
  const position = ccs.PositionFrame.create();
  for (const [call, message] of [
    [() => alpha.setAlpha(NaN), "js_cocos2dx_studio_AlphaFrame_setAlpha : Error processing arguments"],
    [() => alpha.setAlpha("x"), "js_cocos2dx_studio_AlphaFrame_setAlpha : Error processing arguments"],
    [() => position.setPosition(5), "js_cocos2dx_studio_PositionFrame_setPosition : Error processing arguments"],
    [() => position.setTweenType(NaN), "js_cocos2dx_studio_Frame_setTweenType : Error processing arguments"],
    [() => position.setX(NaN), "js_cocos2dx_studio_PositionFrame_setX : Error processing arguments"],
    [() => position.setNode(5), "js_cocos2dx_studio_Frame_setNode : Error processing arguments"],
    [() => position.setNode({}), "Invalid Native Object"],
    [() => position.setTimeline(new cc.Node()), "Invalid Native Object"],
    [() => position.setTimeline({}), "Invalid Native Object"],
    [() => ccs.Frame.prototype.getNode.call({}), "js_cocos2dx_studio_Frame_getNode : Invalid Native Object"],
    [() => ccs.SkewFrame.prototype.getSkewX.call(ccs.PositionFrame.create()), "js_cocos2dx_studio_SkewFrame_getSkewX : Invalid Native Object"],
    [() => ccs.ScaleFrame.prototype.setScale.call(new cc.Node(), 1), "js_cocos2dx_studio_ScaleFrame_setScale : Invalid Native Object"],
  ]) {
    assert.throws(call, message);
  }
  const logs = harness.logs(() => { try { alpha.setAlpha(NaN); } catch (e) {} });
  assert.eq(logs.length, 2);
  assert.ok(/^jsb: ERROR: File .*jsb_cocos2dx_studio_auto.*: Line: \d+, Function: js_cocos2dx_studio_AlphaFrame_setAlpha$/.test(logs[0]), logs[0]);
  assert.eq(logs[1], "js_cocos2dx_studio_AlphaFrame_setAlpha : Error processing arguments");
});

test("links: node and timeline, null, and clone without links", () => {
  const frame = ccs.PositionFrame.create();
  const node = new cc.Node();
  const timeline = ccs.Timeline.create();
  frame.setNode(node);
  frame.setTimeline(timeline);
  assert.ok(frame.getNode() === node);
  assert.ok(frame.getTimeline() === timeline);
  frame.setPosition({ x: 4, y: 5 });
  frame.setFrameIndex(6);
  frame.setTweenType(3);
  const copy = frame.clone();
  assert.ok(copy instanceof ccs.PositionFrame && copy !== frame);
  assert.eq([copy.getPosition(), copy.getFrameIndex(), copy.getTweenType(), copy.getNode(), copy.getTimeline()],
    [{ x: 4, y: 5 }, 6, 3, null, null]);
  frame.setNode(null);
  frame.setTimeline(null);
  assert.eq([frame.getNode(), frame.getTimeline()], [null, null]);
  const inner = ccs.InnerActionFrame.create();
  inner.setAnimationName("walk");
  inner.setEnterWithName(true);
  assert.ok(inner.clone() instanceof ccs.InnerActionFrame);
  const event = ccs.EventFrame.create();
  event.setEvent("e");
  event.init();
  assert.eq(event.getEvent(), "");
});

test("a frame outlives its timeline's script object and the node it names", () => {
  let frame = ccs.RotationFrame.create();
  (() => {
    const timeline = ccs.Timeline.create();
    timeline.addFrame(frame);
    timeline.setNode(new cc.Node());
  })();
  harness.gc();
  harness.step(2);
  harness.gc();
  assert.eq(frame.getTimeline(), null);
  assert.ok(frame.getNode() instanceof cc.Node);
  frame.setRotation(30);
  frame.apply(0.5);
  assert.eq(frame.getNode().getRotation(), 30);
});

test("apply tweens toward the next key frame of the timeline", () => {
  const node = new cc.Node();
  const timeline = ccs.Timeline.create();
  const a = ccs.PositionFrame.create(), b = ccs.PositionFrame.create();
  a.setPosition({ x: 0, y: 0 });
  b.setPosition({ x: 100, y: -50 });
  b.setFrameIndex(10);
  timeline.addFrame(a);
  timeline.addFrame(b);
  timeline.setNode(node);
  a.apply(0.25);
  assert.eq(node.getPosition(), { x: 25, y: -12.5 });
  a.setTween(false);
  a.apply(0.25);
  assert.eq(node.getPosition(), { x: 0, y: 0 });
  a.setTween(true);
  a.setTweenType(4);  // quad in
  a.apply(0.5);
  assert.eq(node.getPosition(), { x: 25, y: -12.5 });
  b.apply(0.5);  // no next frame: its own value
  assert.eq(node.getPosition(), { x: 100, y: -50 });
});
