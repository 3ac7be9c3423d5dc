// cc.Node: actions, scheduling, events, components, rendering state, colour,
// opacity, camera mask and physics body.

const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];

test("runAction, getActionByTag, stopping actions", () => {
  const n = new cc.Node();
  const action = new cc.Action();
  assert.ok(n.runAction(action) === action, "the action's own object");
  assert.eq(n.getNumberOfRunningActions(), 1);
  assert.eq(n.getActionByTag(7), null);
  assert.eq(n.runAction(null), null);
  assert.throws(() => n.runAction(5), "js_cocos2dx_Node_runAction : Error processing arguments");
  assert.throws(() => n.runAction({}), "Invalid Native Object");
  assert.throws(() => n.runAction(new cc.Node()), "Invalid Native Object");
  n.stopAction(null);
  n.stopActionByTag(7);
  n.stopAllActionsByTag(5);
  n.stopActionsByFlags(0);
  assert.eq(n.getNumberOfRunningActions(), 1);
  n.stopAction(action);
  assert.eq(n.getNumberOfRunningActions(), 0);
  n.runAction(action);
  n.stopActionByTag(-1);
  assert.eq(n.getNumberOfRunningActions(), 0);
  n.runAction(action);
  n.stopAllActions();
  assert.eq(n.getNumberOfRunningActions(), 0);
  assert.throws(() => n.stopActionsByFlags(NaN), "js_cocos2dx_Node_stopActionsByFlags : Error processing arguments");
});

test("cleanup stops the node's actions and those of its subtree", () => {
  const parent = new cc.Node(), child = new cc.Node();
  parent.addChild(child);
  parent.runAction(new cc.Action());
  child.runAction(new cc.Action());
  parent.cleanup();
  assert.eq([parent.getNumberOfRunningActions(), child.getNumberOfRunningActions()], [0, 0]);
});

test("services: the director's scheduler, action manager and dispatcher", () => {
  const n = new cc.Node();
  const director = cc.Director.getInstance();
  assert.ok(n.getScheduler() === director.getScheduler());
  assert.ok(n.getActionManager() === director.getActionManager());
  assert.ok(n.getEventDispatcher() === director.getEventDispatcher());
  assert.throws(() => n.getScheduler(1), "js_cocos2dx_Node_getScheduler : wrong number of arguments");
  assert.throws(() => n.getActionManager(1), "js_cocos2dx_Node_getActionManager : wrong number of arguments");
  assert.throws(() => n.getEventDispatcher(1), "js_cocos2dx_Node_getEventDispatcher : wrong number of arguments: 1, was expecting 0");
  // Null is passed on; the node keeps a service it cannot do without.
  for (const [setter, getter] of [["setScheduler", "getScheduler"], ["setActionManager", "getActionManager"],
                                  ["setEventDispatcher", "getEventDispatcher"]]) {
    const before = n[getter]();
    const logs = harness.logs(() => n[setter](null));
    assert.ok(logs.some((l) => l.includes("null ignored")), logs.join("|"));
    assert.ok(n[getter]() === before, setter);
    assert.throws(() => n[setter](5), `js_cocos2dx_Node_${setter} : Error processing arguments`);
    assert.throws(() => n[setter](new cc.Node()), "Invalid Native Object");
  }
  assert.eq(n.isScheduled("key"), false);
  n.update(0.5);
  assert.throws(() => n.update(NaN), "js_cocos2dx_Node_update : Error processing arguments");
});

test("components: add, find, remove by object or name", () => {
  const n = new cc.Node();
  const c = cc.Component.create();
  c.setName("c");
  assert.eq(n.addComponent(c), true);
  assert.eq(n.addComponent(c), false);
  assert.ok(n.getComponent("c") === c);
  assert.eq(n.getComponent("none"), null);
  assert.eq(n.removeComponent(null), false);
  assert.eq(n.removeComponent("c"), true);
  assert.eq(n.getComponent("c"), null);
  n.addComponent(c);
  assert.eq(n.removeComponent(c), true);
  const d = cc.Component.create();
  d.setName("12");
  n.addComponent(d);
  assert.eq(n.removeComponent(12), true, "a number is a name");
  for (const bad of [true, undefined])
    assert.throws(() => n.removeComponent(bad), "js_cocos2dx_Node_removeComponent : wrong number of arguments");
  assert.throws(() => n.removeComponent(), "js_cocos2dx_Node_removeComponent : wrong number of arguments");
  assert.throws(() => n.removeComponent({}), "Invalid Native Object");
  n.addComponent(cc.Component.create());
  n.removeAllComponents();
  assert.eq(n.addComponent(null), false);
});

test("opacity: low 8 bits of the ushort rule", () => {
  const n = new cc.Node();
  for (const [value, stored] of [[300, 44], [256, 0], [-1, 255], [128.9, 128], ["200", 200], [65536 + 7, 7]]) {
    n.setOpacity(value);
    assert.eq(n.getOpacity(), stored, String(value));
  }
  n.setOpacity(10);
  assert.throws(() => n.setOpacity(NaN), "js_cocos2dx_Node_setOpacity : Error processing arguments");
  assert.eq(n.getOpacity(), 10);
  n.updateDisplayedOpacity(300);
  assert.eq(n.getDisplayedOpacity(), 1);  // 10 * 44 / 255
});

test("cascading opacity and colour", () => {
  const parent = new cc.Node(), child = new cc.Node(), grandchild = new cc.Node();
  parent.addChild(child);
  child.addChild(grandchild);
  child.setOpacity(128);
  grandchild.setOpacity(200);
  parent.setCascadeOpacityEnabled(true);
  assert.eq(parent.isCascadeOpacityEnabled(), true);
  parent.setOpacity(128);
  assert.eq([child.getOpacity(), child.getDisplayedOpacity(), grandchild.getDisplayedOpacity()], [128, 64, 200]);
  child.setCascadeOpacityEnabled(true);
  assert.eq(grandchild.getDisplayedOpacity(), 50);
  parent.setCascadeOpacityEnabled(false);
  assert.eq(child.getDisplayedOpacity(), 128);

  parent.setCascadeColorEnabled(true);
  parent.setColor({ r: 255, g: 128, b: 0 });
  child.setColor({ r: 128, g: 255, b: 255 });
  assert.eq(child.getColor(), { r: 128, g: 255, b: 255 });
  assert.eq(child.getDisplayedColor(), { r: 128, g: 128, b: 0 });
  child.setColor({ r: 256 + 10, g: -1, b: 1.9 });
  assert.eq(child.getColor(), { r: 10, g: 255, b: 1 });
  child.updateDisplayedColor({ r: 255, g: 0, b: 255 });
  assert.eq(child.getDisplayedColor(), { r: 10, g: 0, b: 1 });
  assert.throws(() => child.updateDisplayedColor(5), "js_cocos2dx_Node_updateDisplayedColor : Error processing arguments");
  parent.setCascadeColorEnabled(false);
  assert.eq(child.getDisplayedColor(), { r: 10, g: 255, b: 1 });
  assert.eq(parent.isCascadeColorEnabled(), false);
  parent.setOpacityModifyRGB(true);
  assert.eq(parent.isOpacityModifyRGB(), true);
});

test("camera mask with and without the children", () => {
  const parent = new cc.Node(), child = new cc.Node(), grandchild = new cc.Node();
  parent.addChild(child);
  child.addChild(grandchild);
  assert.eq(parent.getCameraMask(), 1);
  parent.setCameraMask(2);
  assert.eq([parent.getCameraMask(), child.getCameraMask(), grandchild.getCameraMask()], [2, 2, 2]);
  parent.setCameraMask(4, false);
  assert.eq([parent.getCameraMask(), child.getCameraMask()], [4, 2]);
  parent.setCameraMask(65536 + 8, 0);
  assert.eq(parent.getCameraMask(), 8);
  assert.throws(() => parent.setCameraMask(), "js_cocos2dx_Node_setCameraMask : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => parent.setCameraMask(1, true, 3), "js_cocos2dx_Node_setCameraMask : wrong number of arguments: 3, was expecting 1");
  assert.throws(() => parent.setCameraMask(NaN), "js_cocos2dx_Node_setCameraMask : Error processing arguments");
  assert.eq(parent.getCameraMask(), 8);
});

for (const name of ["draw", "visit"]) {
  test(`${name}: no argument, or a renderer, a matrix and flags`, () => {
    const n = new cc.Node();
    n.addChild(new cc.Node(), -1);
    assert.eq(n[name](), undefined);
    assert.eq(n[name](null, identity, 0), undefined);
    for (const args of [[1, 2], [5, identity, 0], [null, 5, 0], [null, identity, NaN], [null]])
      assert.throws(() => n[name](...args), `js_cocos2dx_Node_${name} : wrong number of arguments`);
    // Scripts have no renderer: any object is refused.
    assert.throws(() => n[name]({}, identity, 0), "Invalid Native Object");
    assert.throws(() => n[name](new cc.Node(), identity, 0), "Invalid Native Object");
    assert.throws(() => cc.Node.prototype[name].call({}), `js_cocos2dx_Node_${name} : Invalid Native Object`);
  });
}

test("shader program, program state and physics body", () => {
  const n = new cc.Node();
  assert.eq(n.getShaderProgram(), null);
  assert.eq(n.getGLProgramState(), null);
  const program = new cc.GLProgram();
  n.setShaderProgram(program);
  assert.ok(n.getShaderProgram() === program);
  n.setShaderProgram(null);
  assert.eq(n.getShaderProgram(), null);
  assert.throws(() => n.getShaderProgram(1), "js_cocos2dx_Node_getGLProgram : wrong number of arguments: 1, was expecting 0");
  assert.throws(() => n.setShaderProgram(5), "js_cocos2dx_Node_setGLProgram : Error processing arguments");
  n.setGLProgramState(null);
  assert.eq(n.getPhysicsBody(), null);
  n.setPhysicsBody(null);
  assert.throws(() => n.setPhysicsBody({}), "Invalid Native Object");
  assert.throws(() => n.setPhysicsBody(new cc.Node()), "Invalid Native Object");
});
