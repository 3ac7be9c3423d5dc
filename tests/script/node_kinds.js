// cc.ProtectedNode, cc.Scene, cc.LayerRGBA, cc.NodeRGBA and cc.Touch.

// --- ProtectedNode ----------------------------------------------------------------------

test("ProtectedNode: registration facts", () => {
  assert.ok(cc.ProtectedNode.create() instanceof cc.ProtectedNode);
  assert.ok(new cc.ProtectedNode() instanceof cc.Node);
  assert.throws(() => cc.ProtectedNode.create(1), "js_cocos2dx_ProtectedNode_create : wrong number of arguments");
  assert.ok(!Object.prototype.hasOwnProperty.call(cc.ProtectedNode, "extend"));
  assert.eq(cc.ProtectedNode.prototype._className, "ProtectedNode");
});

test("addProtectedChild: forms, a second child list", () => {
  const p = new cc.ProtectedNode();
  const a = new cc.Node(), b = new cc.Node(), c = new cc.Node();
  a.setTag(3);
  p.addProtectedChild(a);
  p.addProtectedChild(b, 2);
  p.addProtectedChild(c, 1, 7);
  assert.eq(p.getChildrenCount(), 0);
  assert.ok(p.getProtectedChildByTag(3) === a);
  assert.ok(p.getProtectedChildByTag(7) === c);
  assert.eq(c.getLocalZOrder(), 1);
  assert.ok(c.getParent() === p);
  assert.eq(p.getProtectedChildByTag(99), null);
  for (const args of [[new cc.Node(), 1, "x"], [5], [], [new cc.Node(), "x"], [new cc.Node(), 1, 2, 3]])
    assert.throws(() => p.addProtectedChild(...args), "js_cocos2dx_ProtectedNode_addProtectedChild : wrong number of arguments");
  assert.throws(() => p.addProtectedChild({}), "Invalid Native Object");
  // A node with a parent is refused.
  p.addProtectedChild(a, 0, 9);
  assert.eq(p.getProtectedChildByTag(9), null);
});

test("protected children enter, exit, clean up and take the cascade", () => {
  const p = new cc.ProtectedNode(), guarded = new cc.Node();
  p.addProtectedChild(guarded, 0, 7);
  p.setCascadeOpacityEnabled(true);
  p.setOpacity(51);
  assert.eq(guarded.getDisplayedOpacity(), 51);
  p.setCascadeColorEnabled(true);
  p.setColor({ r: 0, g: 255, b: 0 });
  assert.eq(guarded.getDisplayedColor(), { r: 0, g: 255, b: 0 });
  p.disableCascadeColor();
  assert.eq(guarded.getDisplayedColor(), { r: 255, g: 255, b: 255 });
  p.disableCascadeOpacity();
  assert.eq(guarded.getDisplayedOpacity(), 255);
  p.onEnter();
  assert.eq(guarded.isRunning(), true);
  guarded.runAction(new cc.Action());
  p.removeProtectedChildByTag(7);
  assert.eq([guarded.isRunning(), guarded.getParent(), guarded.getNumberOfRunningActions()], [false, null, 0]);
  p.addProtectedChild(guarded);
  guarded.runAction(new cc.Action());
  p.removeProtectedChild(guarded, false);
  assert.eq(guarded.getNumberOfRunningActions(), 1);
  p.onExit();
});

test("removing, reordering and sorting protected children", () => {
  const p = new cc.ProtectedNode();
  const a = new cc.Node(), b = new cc.Node();
  p.addProtectedChild(a, 5, 1);
  p.addProtectedChild(b, 1, 2);
  p.reorderProtectedChild(a, 0);
  assert.eq(a.getLocalZOrder(), 0);
  p.sortAllProtectedChildren();
  p.removeAllProtectedChildrenWithCleanup(false);
  assert.eq([p.getProtectedChildByTag(1), a.getParent()], [null, null]);
  p.addProtectedChild(a, 0, 1);
  p.removeAllProtectedChildren();
  assert.eq(p.getProtectedChildByTag(1), null);
  assert.throws(() => p.removeAllProtectedChildrenWithCleanup(),
                "js_cocos2dx_ProtectedNode_removeAllProtectedChildrenWithCleanup : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => p.reorderProtectedChild(a),
                "js_cocos2dx_ProtectedNode_reorderProtectedChild : wrong number of arguments: 1, was expecting 2");
  for (const name of ["removeProtectedChild", "removeProtectedChildByTag"])
    assert.throws(() => p[name](), `js_cocos2dx_ProtectedNode_${name} : wrong number of arguments: 0, was expecting 1`);
  assert.throws(() => p.removeAllProtectedChildren(1),
                "js_cocos2dx_ProtectedNode_removeAllProtectedChildren : wrong number of arguments: 1, was expecting 0");
  p.removeProtectedChild(null);
  p.reorderProtectedChild(null, 1);
});

// --- Scene -------------------------------------------------------------------------------

test("Scene: create, createWithSize and their messages", () => {
  const winSize = cc.Director.getInstance().getWinSize();
  assert.eq(cc.Scene.create().getContentSize(), winSize);
  assert.eq(new cc.Scene().getContentSize(), { width: 0, height: 0 });
  const sized = cc.Scene.createWithSize({ width: 10, height: 20 });
  assert.ok(sized instanceof cc.Scene);
  assert.eq(sized.getContentSize(), { width: 10, height: 20 });
  assert.throws(() => cc.Scene.createWithSize(5), "js_cocos2dx_Scene_createWithSize : Error processing arguments");
  assert.throws(() => cc.Scene.createWithSize(), "js_cocos2dx_Scene_createWithSize : wrong number of arguments");
  assert.throws(() => cc.Scene.create(1), "js_cocos2dx_Scene_create : wrong number of arguments");
  assert.ok(cc.Scene.create !== cc.Node.create, "statics are the class's own");
  assert.eq(cc.Scene.extend, cc.Class.extend);
  const s = new cc.Scene();
  assert.eq(s.initWithSize({ width: 3, height: 4 }), true);
  assert.eq(s.getContentSize(), { width: 3, height: 4 });
  assert.throws(() => s.initWithSize(5), "js_cocos2dx_Scene_initWithSize : Error processing arguments");
});

test("Scene: the default camera is a cc.Camera and the first child", () => {
  const scene = cc.Scene.create();
  const camera = scene.getDefaultCamera();
  assert.ok(camera instanceof cc.Camera);
  assert.ok(scene.getDefaultCamera() === camera);
  assert.ok(scene.getChildren()[0] === camera);
  assert.throws(() => cc.Scene.prototype.getDefaultCamera.call({}), "js_cocos2dx_Scene_getDefaultCamera : Invalid Native Object");
  assert.throws(() => scene.getDefaultCamera(1), "js_cocos2dx_Scene_getDefaultCamera : wrong number of arguments: 1, was expecting 0");
});

test("Scene: rendering, projection and stepping", () => {
  const scene = cc.Scene.create();
  scene.setCameraOrderDirty();
  scene.render(null);
  assert.throws(() => scene.render({}), "Invalid Native Object");
  assert.throws(() => scene.render(5), "js_cocos2dx_Scene_render : Error processing arguments");
  scene.onProjectionChanged(null);
  assert.throws(() => scene.onProjectionChanged(new cc.Node()), "Invalid Native Object");
  scene.stepPhysicsAndNavigation(1 / 60);
  assert.throws(() => scene.stepPhysicsAndNavigation(NaN), "js_cocos2dx_Scene_stepPhysicsAndNavigation : Error processing arguments");
});

// --- RGBA classes --------------------------------------------------------------------------

test("LayerRGBA and NodeRGBA", () => {
  assert.eq(cc.LayerRGBA.prototype._className, "__LayerRGBA");
  assert.eq(cc.NodeRGBA.prototype._className, "__NodeRGBA");
  assert.ok(cc.LayerRGBA.create() instanceof cc.LayerRGBA);
  assert.ok(new cc.LayerRGBA() instanceof cc.Layer);
  assert.throws(() => cc.LayerRGBA.create(1), "js_cocos2dx___LayerRGBA_create : wrong number of arguments");
  assert.eq(cc.NodeRGBA.create, undefined);
  assert.ok(!Object.prototype.hasOwnProperty.call(cc.LayerRGBA, "extend"));
  assert.eq(cc.NodeRGBA.extend, cc.Class.extend);
  const n = new cc.NodeRGBA();
  n.setOpacity(7);
  assert.eq(n.getOpacity(), 7);
});

// --- Touch ------------------------------------------------------------------------------------

test("Touch: setTouchInfo keeps the start point", () => {
  const t = new cc.Touch();
  assert.eq(t.getID(), 0);
  t.setTouchInfo(7, 10, 20, 0.5, 1);
  assert.eq(t.getID(), 7);
  for (const name of ["getStartLocationInView", "getPreviousLocationInView", "getLocationInView"])
    assert.eq(t[name](), { x: 10, y: 20 }, name);
  t.setTouchInfo(7, 30, 40, 0.5, 1);
  assert.eq(t.getStartLocationInView(), { x: 10, y: 20 });
  assert.eq(t.getPreviousLocationInView(), { x: 10, y: 20 });
  assert.eq(t.getLocationInView(), { x: 30, y: 40 });
  assert.eq([t.getCurrentForce(), t.getMaxForce()], [0.5, 1]);
  // GL locations go through the director.
  const director = cc.Director.getInstance();
  assert.eq(t.getLocation(), director.convertToGL({ x: 30, y: 40 }));
  assert.eq(t.getStartLocation(), director.convertToGL({ x: 10, y: 20 }));
  assert.eq(t.getPreviousLocation(), director.convertToGL({ x: 10, y: 20 }));
  assert.eq(t.getDelta(), { x: 20, y: -20 });
  t.setTouchInfo(8, 0.1, 2);
  assert.eq([t.getID(), t.getLocationInView().x, t.getCurrentForce()], [8, Math.fround(0.1), 0]);
  assert.ok(t.getLocation() !== t.getLocation());
});

test("Touch: setTouchInfo refusals leave the touch unchanged", () => {
  const t = new cc.Touch();
  t.setTouchInfo(1, 5, 6);
  for (const args of [[1, 2], [1, 2, 3, 4], [1, NaN, 3], [1, 2, 3, 4, NaN], ["x", 2, 3], [], [1, 2, 3, 4, 5, 6]]) {
    const r = assert.throws(() => t.setTouchInfo(...args), "js_cocos2dx_Touch_setTouchInfo : wrong number of arguments");
    assert.eq(r.logs, []);
  }
  assert.eq([t.getID(), t.getLocationInView()], [1, { x: 5, y: 6 }]);
  assert.eq(cc.Touch.prototype.setTouchInfo.length, 3);
  assert.throws(() => t.getLocation(1), "js_cocos2dx_Touch_getLocation : wrong number of arguments: 1, was expecting 0");
  assert.throws(() => cc.Touch.prototype.getID.call({}), "js_cocos2dx_Touch_getID : Invalid Native Object");
  assert.eq(cc.Touch.prototype._className, "Touch");
  assert.eq(cc.Touch.prototype.__is_ref, true);
});
