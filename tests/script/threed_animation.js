// Skeletal animation: Animation3D loading and caching, Animate3D as a real
// interval action (durations, frames, speed, weight), bones posed by every
// update, skinned vertices and attach nodes following them.

models3d.skinnedQuad("m3d_anim.gltf", [1, 1, 1, 1]);

function stage(sprite) {
  const scene = new cc.Scene();
  scene.addChild(sprite);
  const director = cc.Director.getInstance();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step();
  return scene;
}
const armAt = (sprite) => sprite.getAttachNode("arm").getNodeToWorldTransform3D().slice(12, 15);

test("Animation3D.create: first or named animation, cached by file and name, null when missing", () => {
  const move = jsb.Animation3D.create("m3d_anim.gltf");
  const hop = jsb.Animation3D.create("m3d_anim.gltf", "hop");
  assert.ok(move instanceof jsb.Animation3D && hop instanceof jsb.Animation3D);
  assert.eq([move.getDuration(), hop.getDuration()], [1, 0.5]);
  assert.ok(move === jsb.Animation3D.create("m3d_anim.gltf") && move === jsb.Animation3D.create("m3d_anim.gltf", ""));
  assert.ok(jsb.Animation3D.create("m3d_anim.gltf", "move") instanceof jsb.Animation3D);
  assert.eq([jsb.Animation3D.create("m3d_anim.gltf", "fly"), jsb.Animation3D.create("m3d_none.gltf")], [null, null]);
  assert.eq(move.getBoneCurveByName("arm"), null);
  assert.throws(() => jsb.Animation3D.create(), "js_cocos2dx_3d_Animation3D_create : wrong number of arguments");
  assert.throws(() => jsb.Animation3D.create({}), "js_cocos2dx_3d_Animation3D_create : Error processing arguments");
  const fresh = new jsb.Animation3D();
  assert.eq([fresh.initWithFile("m3d_anim.gltf", "hop"), fresh.getDuration()], [true, 0.5]);
});

test("Animate3D: durations of its forms, speed, weight, frames", () => {
  const anim = jsb.Animation3D.create("m3d_anim.gltf");
  const whole = jsb.Animate3D.create(anim);
  assert.ok(whole instanceof jsb.Animate3D && whole instanceof cc.ActionInterval);
  assert.eq([whole.getDuration(), whole.getSpeed(), whole.getWeight(), whole.getOriginInterval()], [1, 1, 1, 1]);
  assert.eq(jsb.Animate3D.create(anim, 0.25, 0.5).getDuration(), 0.5);
  assert.eq(jsb.Animate3D.createWithFrames(anim, 0, 30).getDuration(), 1);
  assert.eq(jsb.Animate3D.createWithFrames(anim, 0, 30, 60).getDuration(), 0.5);
  assert.ok(jsb.Animate3D.createWithFrames(anim, 0, 3) !== jsb.Animate3D.createWithFrames(anim, 0, 3));
  whole.setSpeed(2);
  assert.eq([whole.getSpeed(), whole.getDuration()], [2, 0.5]);
  whole.setSpeed(-4);
  assert.eq(whole.getDuration(), 0.25);
  whole.setWeight(0.5);
  whole.setQuality(1);
  assert.eq([whole.getWeight(), whole.getQuality()], [0.5, 1]);
  whole.setOriginInterval(2);
  assert.eq([whole.getOriginInterval(), whole.getDuration()], [2, 0.5]);
  whole.setKeyFrameUserInfo(1, { a: 1 });
  whole.removeFromMap();
});

test("Animate3D natives: forms, nulls and messages", () => {
  const anim = jsb.Animation3D.create("m3d_anim.gltf");
  const rows = [
    [() => jsb.Animate3D.create(anim, NaN, 2), "js_cocos2dx_3d_Animate3D_create : wrong number of arguments"],
    [() => jsb.Animate3D.create(5), "js_cocos2dx_3d_Animate3D_create : wrong number of arguments"],
    [() => jsb.Animate3D.create({}), "Invalid Native Object"],
    [() => jsb.Animate3D.createWithFrames(anim, 0), "js_cocos2dx_3d_Animate3D_createWithFrames : wrong number of arguments"],
    [() => jsb.Animate3D.createWithFrames(anim, "a", 1), "js_cocos2dx_3d_Animate3D_createWithFrames : Error processing arguments"],
    [() => jsb.Animate3D.setTransitionTime("x"), "js_cocos2dx_3d_Animate3D_setTransitionTime : Error processing arguments"],
    [() => new jsb.Animate3D().init(5), "js_cocos2dx_3d_Animate3D_init : wrong number of arguments"],
  ];
  for (const [fn, message] of rows) assert.throws(fn, message);
  assert.eq([jsb.Animate3D.create(null), jsb.Animate3D.create(null, 0, 1), jsb.Animate3D.createWithFrames(null, 0, 1)],
    [null, null, null]);
  const a = new jsb.Animate3D();
  assert.eq([a.init(null), a.init(null, 0, 1), a.initWithFrames(null, 0, 1, 30), a.init(anim), a.getDuration()],
    [false, false, false, true, 1]);
  const before = jsb.Animate3D.getTransitionTime();
  assert.eq(jsb.Animate3D.setTransitionTime(-1), undefined);
  assert.eq(jsb.Animate3D.getTransitionTime(), before);
  jsb.Animate3D.setTransitionTime(0.5);
  assert.eq(jsb.Animate3D.getTransitionTime(), 0.5);
});

test("a running Animate3D poses the bones: attach node and skinned vertices follow (linear)", () => {
  const sprite = jsb.Sprite3D.create("m3d_anim.gltf");
  stage(sprite);
  assert.near(armAt(sprite), [0, 1, 0], 1e-5);
  const action = jsb.Animate3D.create(jsb.Animation3D.create("m3d_anim.gltf"));
  sprite.runAction(action);
  harness.step(1, 0.25);  // the first tick starts at 0
  harness.step(2, 0.25);  // 0.5 s: the arm half way to x 2
  assert.near(armAt(sprite), [1, 1, 0], 1e-4);
  const posed = testModels.posedVertices(sprite.getMesh());
  assert.near(posed, [0.5, 0, 0, 1.5, 0, 0, 1.5, 1, 0, 0.5, 1, 0], 1e-4);
  harness.step(3, 0.25);
  assert.ok(action.isDone());
  assert.near(armAt(sprite), [2, 1, 0], 1e-4);
  // A script's update(t) poses too (t the fraction of the duration).
  const again = jsb.Animate3D.create(jsb.Animation3D.create("m3d_anim.gltf"));
  sprite.runAction(again);
  again.update(0.25);
  assert.near(armAt(sprite), [0.5, 1, 0], 1e-4);
  // A child of the attach node draws (and reports) where the bone is.
  const child = new cc.Node();
  child.setPosition(0, 2);
  sprite.getAttachNode("arm").addChild(child);
  assert.near(child.getNodeToWorldTransform3D().slice(12, 15), [0.5, 3, 0], 1e-4);
});

test("step key frames, speed and a played part", () => {
  const sprite = jsb.Sprite3D.create("m3d_anim.gltf");
  stage(sprite);
  const hop = jsb.Animate3D.create(jsb.Animation3D.create("m3d_anim.gltf", "hop"));
  sprite.runAction(hop);
  hop.update(0.9);  // 0.45 s: before the step
  assert.near(armAt(sprite), [0, 1, 0], 1e-5);
  hop.update(1);
  assert.near(armAt(sprite), [0, 3, 0], 1e-5);
  sprite.stopAllActions();
  const part = jsb.Animate3D.create(jsb.Animation3D.create("m3d_anim.gltf"), 0.5, 0.5);
  sprite.runAction(part);
  part.update(0);
  assert.near(armAt(sprite), [1, 1, 0], 1e-4);
  part.update(1);
  assert.near(armAt(sprite), [2, 1, 0], 1e-4);
  const backwards = jsb.Animate3D.create(jsb.Animation3D.create("m3d_anim.gltf"));
  backwards.setSpeed(-1);
  sprite.stopAllActions();  // no cross-fade from the part
  sprite.runAction(backwards);
  backwards.update(0.25);
  assert.near(armAt(sprite), [1.5, 1, 0], 1e-4);
  // On a node that is no 3D sprite, an animation does nothing.
  const plain = new cc.Node();
  const other = jsb.Animate3D.create(jsb.Animation3D.create("m3d_anim.gltf"));
  plain.runAction(other);
  other.update(0.5);
});

// Cross-fades: "move" takes the arm from x 0 to 2 in 1 s, "hop" holds it at
// (0, 1, 0) until 0.5 s. Frames of 1/8 s, transitions of 1/4 s.
function crossFadeStage(transition) {
  const sprite = jsb.Sprite3D.create("m3d_anim.gltf");
  stage(sprite);
  jsb.Animate3D.setTransitionTime(transition);
  return sprite;
}
const animate3D = (name) => jsb.Animate3D.create(jsb.Animation3D.create("m3d_anim.gltf", name));

test("a second Animate3D cross-fades from the running one over the transition time", () => {
  const sprite = crossFadeStage(0.25);
  const move = animate3D("move");
  sprite.runAction(move);
  harness.step(5, 0.125);  // the first tick starts at 0: 0.5 s
  assert.near(armAt(sprite), [1, 1, 0], 1e-5);
  sprite.runAction(animate3D("hop"));
  harness.step(1, 0.125);  // the incoming one's first tick: all the outgoing one (move at 0.625 s)
  assert.near(armAt(sprite), [1.25, 1, 0], 1e-5);
  harness.step(1, 0.125);  // half the transition: half-way between move at 0.75 s (x 1.5) and hop (x 0)
  assert.near(armAt(sprite), [0.75, 1, 0], 1e-5);
  assert.near(testModels.posedVertices(sprite.getMesh()), [0.25, 0, 0, 1.25, 0, 0, 1.25, 1, 0, 0.25, 1, 0], 1e-5);
  harness.step(1, 0.125);  // the fade is over: hop alone; move has left the sprite's actions
  assert.near(armAt(sprite), [0, 1, 0], 1e-5);
  assert.eq([sprite.getNumberOfRunningActions(), move.isDone()], [1, false]);
  harness.step(2, 0.125);
  assert.near(armAt(sprite), [0, 3, 0], 1e-5);
  jsb.Animate3D.setTransitionTime(0.1);
});

test("cross-fades: a looping outgoing animation leaves with its loop; no transition time switches at once", () => {
  const sprite = crossFadeStage(0.25);
  sprite.runAction(cc.RepeatForever.create(animate3D("move")));
  harness.step(3, 0.125);
  assert.near(armAt(sprite), [0.5, 1, 0], 1e-5);
  sprite.runAction(cc.RepeatForever.create(animate3D("hop")));
  harness.step(2, 0.125);
  assert.near(armAt(sprite), [0.5, 1, 0], 1e-5, "half-way between move at 0.5 s (x 1) and hop (x 0)");
  harness.step(12, 0.125);  // hop loops; move, gone with its loop, never takes the arm back
  assert.eq(sprite.getNumberOfRunningActions(), 1);
  assert.near(armAt(sprite)[0], 0, 1e-5);
  jsb.Animate3D.setTransitionTime(0);
  sprite.runAction(animate3D("move"));
  assert.eq(sprite.getNumberOfRunningActions(), 1);
  harness.step(3, 0.125);
  assert.near(armAt(sprite), [0.5, 1, 0], 1e-5, "move alone at 0.25 s");
  jsb.Animate3D.setTransitionTime(0.1);
});
