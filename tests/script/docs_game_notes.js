// The README's "Things a game script needs to know", each claim checked in
// the real host: a component's update gets 1 and the frame's time is the
// director's; cc.Component has no handlers of its own for _super; addImageAsync
// takes (file, callback) with the cache as `this`; the saves are
// sys.localStorage and the cc.FileUtils writers; keys typed into an edit box
// also reach the scene's keyboard listener.

const fu = cc.FileUtils.getInstance();
const README = fu.getStringFromFile("../../../README.md");  // from tests/fixtures/game
const NOTES = README.slice(README.indexOf("## Things a game script needs to know"), README.indexOf("## The sample game"));
const director = cc.Director.getInstance();
const HANDLERS = ["onAdd", "onEnter", "update", "onExit", "onRemove"];

test("the section is there and names what it is checked for", () => {
  assert.ok(NOTES.length > 0);
  for (const phrase of ["getDeltaTime()", "this._super()", "wrong number of arguments: 3, was expecting 2",
    "`cc.UserDefault` is undefined", "sys.localStorage", "cc.EventListenerKeyboard", ...HANDLERS.map((h) => `\`${h}\``)])
    assert.ok(NOTES.includes(phrase), phrase);
});

// [frame time in seconds, time scale]: update gets 1; getDeltaTime the frame's time, unscaled.
const FRAMES = [[1 / 60, 1], [0.25, 1], [0.1, 0.5], [0.05, 0]];
test("a component's update gets 1; the director's getDeltaTime is the frame's time", () => {
  for (const [dt, scale] of FRAMES) {
    const seen = [];
    const Mover = cc.Component.extend({
      update(arg) { seen.push([arg, director.getDeltaTime()]); },
    });
    const node = actionFrames.stage();
    let scheduled = null;
    node.schedule((t) => { scheduled = t; }, 0);
    node.addComponent(new Mover());
    director.getScheduler().setTimeScale(scale);
    harness.step(2, dt);
    director.getScheduler().setTimeScale(1);
    const f = Math.fround(dt);
    assert.eq(seen.slice(-1), [[1, f]], `${dt} s at scale ${scale}`);
    assert.ok(Math.abs(scheduled - f * scale) < 1e-6, `a scheduled function gets the scaled time: ${scheduled}`);
  }
});

// The README's own example moves by 120 px a second.
test("the README's Mover moves by the frame's time", () => {
  const node = actionFrames.stage();
  node.setPosition(0, 0);
  const Mover = cc.Component.extend({
    update() {
      const dt = cc.Director.getInstance().getDeltaTime();
      const owner = this.getOwner();
      owner.setPositionX(owner.getPositionX() + 120 * dt);
    },
  });
  node.addComponent(new Mover());
  harness.step(4, 0.25);
  assert.ok(Math.abs(node.getPositionX() - 120) < 1e-3, `${node.getPositionX()}`);
});

test("cc.Component has no handlers of its own: _super in one throws and the handler stops, silently", () => {
  for (const name of HANDLERS) assert.eq(typeof cc.Component.prototype[name], "undefined", name);
  for (const name of HANDLERS) {
    const reached = [];
    const Bad = cc.Component.extend({
      [name]() {
        reached.push("before");
        this._super();
        reached.push("after");
      },
    });
    const stage = actionFrames.stage();
    const node = new cc.Node();
    const component = new Bad();
    const r = harness.call(() => {
      node.addComponent(component);
      stage.addChild(node);
      actionFrames.step(1);
      node.removeFromParent();
      node.removeComponent(component);
    });
    assert.eq([r.status, r.logs], ["ok", []], name);
    assert.ok(reached.length > 0 && reached.every((s) => s === "before"), `${name}: ${reached}`);
  }
});

test("addImageAsync takes (file, callback); a third argument throws; `this` is the cache", () => {
  const cache = director.getTextureCache();
  const calls = [];
  assert.throws(() => cache.addImageAsync("images/rgb.png", () => calls.push("3"), {}),
                "js_cocos2dx_TextureCache_addImageAsync : wrong number of arguments: 3, was expecting 2");
  const target = { name: "layer" };
  cache.addImageAsync("images/rgb.png", function (t) { calls.push([this === cache, t instanceof cc.Texture2D]); });
  cache.addImageAsync("images/rgb.png", function () { calls.push(this.name); }.bind(target));
  assert.ok(stepUntil(() => calls.length >= 2), "the loads end");
  harness.step(2);
  assert.eq(calls, [[true, true], "layer"]);
});

test("the saves: no cc.UserDefault; sys.localStorage and the cc.FileUtils writers keep what is saved", () => {
  assert.eq(typeof cc.UserDefault, "undefined");
  const store = sys.localStorage;
  for (const name of ["setItem", "getItem", "removeItem", "clear"]) assert.eq(typeof store[name], "function", name);
  store.setItem("docs_best", "42");
  assert.eq(store.getItem("docs_best"), "42");
  store.removeItem("docs_best");
  assert.eq(store.getItem("docs_best"), null);
  const path = fu.getWritablePath() + "docs_save.txt";
  assert.eq(fu.writeStringToFile("level 3", path), true);
  assert.eq(fu.getStringFromFile(path), "level 3");
  const plist = fu.getWritablePath() + "docs_save.plist";
  assert.eq(fu.writeToFile({ level: 3, name: "Ada" }, plist), true);
  const back = fu.getValueMapFromFile(plist);
  assert.eq([String(back.level), back.name], ["3", "Ada"]);
});

// Every input mode, with and without each input flag.
const MODES = [0, 1, 2, 3, 4, 5, 6];
const FLAGS = [null, 0, 1, 2, 3, 4, 5];
const KEY_A = 124, KEY_BACKSPACE = 7, KEY_ENTER = 164;
test("keys typed into an edit box also reach the scene's keyboard listener, in every mode and with every flag", () => {
  for (const mode of MODES) {
    for (const flag of FLAGS) {
      widgetStage.run((scene) => {
        const note = `mode ${mode}, flag ${flag}`;
        const box = widgetStage.place(scene, ccui.EditBox.create({ width: 200, height: 40 }, null), 100, 100);
        box.setInputMode(mode);
        if (flag !== null) box.setInputFlag(flag);
        let typing = false;
        box.setDelegate({
          editBoxEditingDidBegin() { typing = true; },
          editBoxEditingDidEnd() { typing = false; },
        });
        const heard = [];
        const keys = cc.EventListenerKeyboard.create();
        keys.onKeyPressed = (code) => heard.push([code, typing]);
        director.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
        widgetStage.drag(150, 120);
        assert.ok(typing, note);
        // Keys as the window sends them: a letter's key, then its character; the
        // backspace's and the return key's editing step, then the key.
        engineInput.key(KEY_A, true);
        engineInput.character(0x61);
        engineInput.key(KEY_A, false);
        engineInput.deleteBackward();
        engineInput.key(KEY_BACKSPACE, true);
        engineInput.key(KEY_BACKSPACE, false);
        engineInput.key(KEY_A, true);
        engineInput.character(0x61);
        engineInput.key(KEY_A, false);
        assert.eq(box.getString(), "a", note);
        engineInput.text("\n");
        engineInput.key(KEY_ENTER, true);
        engineInput.key(KEY_ENTER, false);
        assert.eq(heard, [[KEY_A, true], [KEY_BACKSPACE, true], [KEY_A, true], [KEY_ENTER, false]], note);
        director.getEventDispatcher().removeListener(keys);
      });
    }
  }
});
