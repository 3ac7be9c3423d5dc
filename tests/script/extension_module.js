// The extension module's registrations: the sixteen classes on `cc` with
// their parents, names, flags, constructors, ctor natives and extend, and
// the hand-written functions with their lengths and attributes.

const CLASSES = [
  // [script name, _className, parent prototype, ctor + extend, method count, static count]
  ["AssetsManager", "AssetsManagerEx", Object.prototype, false],
  ["Control", "Control", cc.Layer.prototype, false, 14, 1],
  ["ControlHuePicker", "ControlHuePicker", cc.Control.prototype, false],
  ["TableViewCell", "TableViewCell", cc.Node.prototype, true, 4, 1],
  ["ControlStepper", "ControlStepper", cc.Control.prototype, true, 21, 1],
  ["ControlColourPicker", "ControlColourPicker", cc.Control.prototype, true],
  ["ControlButton", "ControlButton", cc.Control.prototype, true, 39, 1],
  ["ControlSlider", "ControlSlider", cc.Control.prototype, true, 21, 1],
  ["ControlSaturationBrightnessPicker", "ControlSaturationBrightnessPicker", cc.Control.prototype, false],
  ["ScrollView", "ScrollView", cc.Layer.prototype, true, 34, 1],
  ["Manifest", "Manifest", Object.prototype, false],
  ["ControlPotentiometer", "ControlPotentiometer", cc.Control.prototype, true],
  ["EventAssetsManager", "EventAssetsManagerEx", cc.EventCustom.prototype, false],
  ["TableView", "TableView", cc.ScrollView.prototype, true, 16, 1],
  ["EventListenerAssetsManager", "EventListenerAssetsManagerEx", cc.EventListenerCustom.prototype, false],
  ["ControlSwitch", "ControlSwitch", cc.Control.prototype, true, 6, 1],
];

for (const [name, className, parent, extendable, methods, statics] of CLASSES) {
  test(`cc.${name}: parent, names, flags, ctor and extend`, () => {
    const ctor = cc[name];
    assert.ok(typeof ctor === "function", name);
    const proto = ctor.prototype;
    assert.ok(Object.getPrototypeOf(proto) === parent, "parent prototype");
    assert.eq([proto._className, proto.__nativeObj, proto.__is_ref], [className, true, true]);
    assert.eq(Object.prototype.hasOwnProperty.call(proto, "ctor"), extendable, "ctor native");
    assert.eq(ctor.extend === cc.Class.extend, extendable, "extend");
    if (methods !== undefined) {
      // Own functions: the generated table plus the hand-written rows.
      const own = Object.getOwnPropertyNames(proto).filter((k) => typeof proto[k] === "function" && k !== "constructor");
      assert.eq(own.length, methods, "methods");
      const staticNames = Object.getOwnPropertyNames(ctor).filter((k) => typeof ctor[k] === "function" && k !== "extend");
      assert.eq(staticNames.length, statics, "statics");
    }
  });
}

test("the classes are made by new with their default engine object, and _ctor gets the arguments", () => {
  // The asset manager and its events are made from their arguments.
  const ARGS = { AssetsManager: ["none.manifest", "store"], EventAssetsManager: ["name", null, 0] };
  for (const [name] of CLASSES) {
    if (name === "Manifest") continue;
    const obj = new cc[name](...(ARGS[name] || []));
    assert.ok(obj instanceof cc[name], name);
  }
  let seen = null;
  const Sub = cc.ScrollView.extend({ _ctor(a, b) { seen = [a, b]; } });
  cc.ScrollView.prototype._ctor = function (a, b) { seen = [a, b]; };
  try {
    const view = new cc.ScrollView(1, 2);
    assert.eq(seen, [1, 2]);
    assert.ok(view.getContainer() === null, "no engine init: no container");
  } finally {
    delete cc.ScrollView.prototype._ctor;
  }
  const sub = new Sub();
  assert.ok(sub instanceof cc.ScrollView);
  assert.eq(sub.getViewSize(), { width: 0, height: 0 });
});

test("new cc.Manifest stops without a message", () => {
  assert.stops(() => new cc.Manifest());
});

test("a ctor native gives a plain object its engine object", () => {
  const obj = Object.create(cc.ControlButton.prototype);
  assert.throws(() => obj.isPushed(), "js_cocos2dx_extension_ControlButton_isPushed : Invalid Native Object");
  assert.eq(obj.ctor(1, 2, 3), undefined);
  assert.eq(obj.isPushed(), false);
  const cell = Object.create(cc.TableViewCell.prototype);
  cell.ctor();
  assert.eq(cell.getIdx(), -1);
});

test("hand-written functions: lengths and attributes", () => {
  const rows = [
    [cc.AssetsManager.prototype, "retain", 0, true],
    [cc.AssetsManager.prototype, "release", 0, true],
    [cc.Manifest.prototype, "retain", 0, true],
    [cc.Manifest.prototype, "release", 0, true],
    [cc.EventListenerAssetsManager, "create", 2, false],
    [cc.EventListenerAssetsManager.prototype, "init", 2, true],
    [cc.ScrollView.prototype, "setDelegate", 1, true],
    [cc.TableView.prototype, "setDelegate", 1, true],
    [cc.TableView.prototype, "setDataSource", 1, true],
    [cc.TableView.prototype, "_init", 1, true],
    [cc.Control.prototype, "addTargetWithActionForControlEvents", 3, true],
    [cc.Control.prototype, "removeTargetWithActionForControlEvents", 3, true],
    [cc.TableView, "create", 3, false],
    [jsb, "loadRemoteImg", 2, false],
  ];
  for (const [owner, name, length, enumerable] of rows) {
    const d = Object.getOwnPropertyDescriptor(owner, name);
    assert.ok(d, name);
    assert.eq([d.value.length, d.enumerable, d.configurable, d.writable], [length, enumerable, false, enumerable], name);
  }
  const before = cc.TableView.create;
  cc.TableView.create = null;
  assert.ok(cc.TableView.create === before, "read-only");
  assert.ok(!Object.keys(cc.TableView).includes("create"));
  assert.ok(cc.TableView.prototype.setDelegate !== cc.ScrollView.prototype.setDelegate);
});

test("retain and release of the asset classes give undefined", () => {
  const manager = new cc.AssetsManager("none.manifest", "store");
  assert.eq([manager.retain(), manager.release(), manager.retain(7)], [undefined, undefined, undefined]);
});

test("generated natives: receivers of another class and counts", () => {
  assert.throws(() => cc.Control.prototype.getState.call({}), "js_cocos2dx_extension_Control_getState : Invalid Native Object");
  assert.throws(() => cc.Control.prototype.getState.call(new cc.Node()),
    "js_cocos2dx_extension_Control_getState : Invalid Native Object");
  assert.throws(() => cc.Control.create(1), "js_cocos2dx_extension_Control_create : wrong number of arguments");
  assert.throws(() => cc.TableViewCell.create(1), "js_cocos2dx_extension_TableViewCell_create : wrong number of arguments");
  assert.ok(cc.Control.create() instanceof cc.Control);
  assert.ok(cc.TableViewCell.create() instanceof cc.TableViewCell);
});
