// The first-game page (docs/first_game.md): its game (main.js and the script
// component clock.js) runs here and is played with touches, a round ending
// with its saves; and the page's tables hold: the TTF configuration's fields
// and refusals, the shadow forms, the edit box's methods, the physics names,
// the folder calls, the missing-file lines and the clamping box that hides a
// wrapped score.

const fu = cc.FileUtils.getInstance();
const PAGE = fu.getStringFromFile("../../../docs/first_game.md");  // from tests/fixtures/game
const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// (The game's own globals, director among them, are not declared here.)
const DIRECTOR = cc.Director.getInstance();

// Example blocks: ```js <file name> ... ```.
const EXAMPLES = {};
for (const m of PAGE.matchAll(/^```js (\S+)\n([\s\S]*?)^```$/gm)) EXAMPLES[m[1]] = m[2];

// The rows of the first table after the heading `title`, as arrays of cells.
function tableAfter(title) {
  const start = PAGE.indexOf(`\n## ${title}\n`);
  assert.ok(start >= 0, `no section "${title}"`);
  const lines = PAGE.slice(start + 1).split("\n");
  let at = lines.findIndex((l) => l.startsWith("| "));
  const rows = [];
  for (at += 2; at < lines.length && lines[at].startsWith("|"); at++)
    rows.push(lines[at].split(" | ").map((c) => c.replace(/^\| ?| ?\|$/g, "").trim()));
  return rows;
}
const names = (cell) => [...cell.matchAll(/`([^`]*)`/g)].map((m) => m[1]);

const tap = (x, y) => {
  engineInput.touchesBegin(widgetStage.at(0, x, y));
  engineInput.touchesEnd(widgetStage.at(0, x, y));
};
const label = (scene, name) => scene.getChildByName(name);
const TTF = { fontFilePath: SANS, fontSize: 20, outlineSize: 0, glyphs: 0, customGlyphs: "", distanceFieldEnable: false };

test("the page holds the game's two files", () => {
  assert.eq(Object.keys(EXAMPLES).sort(), ["clock.js", "main.js"]);
});

test("the game: a name, a round kept in the air by taps, the best score and the last round saved", () => {
  sys.localStorage.removeItem("hopper.best");
  sys.localStorage.removeItem("hopper.name");
  fu.removeDirectory(fu.getWritablePath() + "hopper/");
  // The game's font is the machine's.
  harness.writeFile("first_game.js", EXAMPLES["main.js"].replace('"res/font.ttf"', JSON.stringify(SANS)));
  harness.writeFile("clock.js", EXAMPLES["clock.js"]);
  const r = harness.call(() => require("first_game.js"));
  assert.eq([r.status, r.logs], ["ok", []], r.message);
  harness.step(2);
  let scene = DIRECTOR.getRunningScene();
  assert.eq(label(scene, "title").getString(), "Hopper: tap to start");
  assert.eq(label(scene, "title").getShadowOffset(), { width: 3, height: -3 });
  assert.eq(label(scene, "info").getString(), "best 0, last round: none");

  // The name box: its text, cut to 12 characters.
  const name = label(scene, "name");
  assert.eq([name.getString(), name.getPlaceHolder(), name.getMaxLength()], ["", "Your name", 12]);
  name.setString("Ada Lovelace of Ockham");
  assert.eq(name.getString(), "Ada Lovelace");
  name.setString("Ada");
  // A tap on the box does not start a round; one beside it does, through a fade.
  const box = name.getBoundingBox();
  tap(box.x + 10, box.y + 10);
  harness.step(2);
  assert.eq(DIRECTOR.getRunningScene(), scene);
  tap(100, 100);
  harness.step(1);
  const fade = DIRECTOR.getRunningScene();
  assert.ok(fade instanceof cc.TransitionFade);
  // The new scene runs from the transition's start: its clock counts.
  harness.step(10);
  assert.eq(DIRECTOR.getRunningScene(), fade);
  assert.ok(label(fade.getInScene(), "clock").getString() !== "0.0 s");
  harness.step(30);
  const play = DIRECTOR.getRunningScene();
  assert.eq(play, fade.getInScene());
  assert.eq(label(play, "score").getString(), "Ada: 0");
  assert.eq(sys.localStorage.getItem("hopper.name"), "Ada");

  // Three taps kick the ball up; the clock component counts the round's seconds.
  const ball = label(play, "ball");
  for (let i = 0; i < 3; i++) {
    const before = ball.getPositionY();
    tap(500, 400);
    harness.step(5);
    assert.ok(ball.getPositionY() > before, `kick ${i + 1}: ${before} -> ${ball.getPositionY()}`);
  }
  assert.eq(label(play, "score").getString(), "Ada: 3");
  assert.ok(/^\d+\.\d s$/.test(label(play, "clock").getString()) && label(play, "clock").getString() !== "0.0 s",
            label(play, "clock").getString());

  // The ball lands: the round is saved and the title comes back, saying so.
  for (let i = 0; i < 600 && !(DIRECTOR.getRunningScene() instanceof cc.TransitionSlideInR); i++) harness.step(1);
  assert.ok(DIRECTOR.getRunningScene() instanceof cc.TransitionSlideInR, "the round ended");
  harness.step(40);
  scene = DIRECTOR.getRunningScene();
  assert.eq(label(scene, "info").getString(), "best 3, last round: Ada 3");
  assert.eq(label(scene, "name").getString(), "Ada");
  assert.eq([sys.localStorage.getItem("hopper.best"), fu.getStringFromFile(fu.getWritablePath() + "hopper/last.txt")],
            ["3", "Ada 3"]);
});

// The TTF configuration's table: a required field left out (or of another
// kind) is refused with a line naming it; an optional one is not; a field of
// another name is named and the label made.
test("the TTF configuration: the page's required fields are refused when missing, with a line naming them", () => {
  const rows = tableAfter("Labels");
  assert.eq(rows.map((r) => names(r[0])[0]).sort(), Object.keys(TTF).sort());
  for (const [cell, required] of rows) {
    const field = names(cell)[0];
    for (const [value, what] of [[undefined, "undefined"], [{}, "an object"], [true, "true"]]) {
      const config = Object.assign({}, TTF, { [field]: value });
      if (value === undefined) delete config[field];
      const r = harness.call(() => cc.Label.createWithTTF(config, "abc"));
      if (required === "yes") {
        assert.eq([r.status, r.message], ["threw", "js_cocos2dx_Label_createWithTTF : Error processing arguments"], field);
        assert.eq(r.logs.slice(1), ["js_cocos2dx_Label_createWithTTF : Error processing arguments",
          `cc.Label.createWithTTF: the TTF configuration's ${field} is ${what}: ` +
          (field === "fontFilePath" ? "the font file's path (a string) was expected"
            : "a string was expected (every configuration has one: \"\" unless glyphs is 3)")], field);
        const node = new cc.Label();
        const s = harness.call(() => node.setTTFConfig(config));
        assert.eq([s.status, s.logs[2]], ["threw", r.logs[2].replace("cc.Label.createWithTTF", "cc.Label.prototype.setTTFConfig")]);
      } else if (value === undefined) {
        assert.eq(r.status, "ok", field);
        assert.ok(r.value instanceof cc.Label);
        // A size left out loads no font, and a line says so; the rest keep their defaults.
        assert.eq(r.logs.length, field === "fontSize" ? 1 : 0, `${field}: ${r.logs}`);
      }
    }
  }
  // Fields of other names: one line names them (at most four), the label is made as before.
  for (const [extra, named] of [[{ distanceFieldEnabled: true }, "field distanceFieldEnabled is"],
    [{ size: 30, font: "x", a: 1, b: 2, c: 3, 7: 0 }, "fields 7, size, font, a and 2 more are"]]) {
    const r = harness.call(() => cc.Label.createWithTTF(Object.assign({}, TTF, extra), "abc"));
    assert.eq(r.status, "ok");
    assert.eq(r.value.getContentSize(), cc.Label.createWithTTF(TTF, "abc").getContentSize());
    assert.eq(r.logs, [`cc.Label.createWithTTF: the TTF configuration's ${named} not read (the fields read are ` +
      "fontFilePath, fontSize, outlineSize, glyphs, customGlyphs and distanceFieldEnable)"]);
  }
  // A configuration used before is looked at again once it has another field.
  const reused = Object.assign({}, TTF);
  assert.eq(harness.logs(() => cc.Label.createWithTTF(reused, "abc")), []);
  reused.distanceFieldEnabled = true;
  assert.eq(harness.logs(() => cc.Label.createWithTTF(reused, "abc")).length, 1);
  delete reused.distanceFieldEnabled;
  assert.eq(harness.logs(() => cc.Label.createWithTTF(reused, "abc")), []);
  // An array given as the configuration: its elements are not named.
  const listed = Object.assign([1, 2, 3], TTF);
  assert.eq(harness.logs(() => cc.Label.createWithTTF(listed, "abc")), []);
  // The other arguments are named too, and a configuration that is no object.
  for (const [args, line] of [
    [[TTF, undefined], "argument 2 (the text) is undefined: a string was expected"],
    [[TTF, "a", "left"], "argument 3 (the horizontal alignment) is \"left\": a number was expected"],
    [[TTF, "a", 0, {}], "argument 4 (the maximum line width) is an object: a number was expected"],
    [["Arial", "a"], "the TTF configuration is \"Arial\": an object with fontFilePath and customGlyphs was expected"],
  ]) {
    const r = harness.call(() => cc.Label.createWithTTF(...args));
    assert.eq([r.status, r.logs.slice(1)], ["threw", ["js_cocos2dx_Label_createWithTTF : Error processing arguments",
      `cc.Label.createWithTTF: ${line}`]]);
  }
});

test("the shadow forms: colour, offset as a size and blur, each with its default", () => {
  const text = PAGE.slice(PAGE.indexOf("**Shadows.**"), PAGE.indexOf("**Boxes.**"));
  const red = { r: 255, g: 0, b: 0, a: 255 }, black = { r: 0, g: 0, b: 0, a: 255 };
  const forms = ["enableShadow()", "enableShadow(colour)", "enableShadow(colour, {width: 3, height: -3})",
    "enableShadow(colour, offset, blur)"];
  const cases = [[[], black, { width: 2, height: -2 }, 0], [[red], red, { width: 2, height: -2 }, 0],
    [[red, { width: 3, height: -3 }], red, { width: 3, height: -3 }, 0],
    [[red, { width: 3, height: -3 }, 2], red, { width: 3, height: -3 }, 2]];
  for (const make of [(t) => cc.Label.createWithTTF(TTF, t), (t) => ccui.Text.create(t, "Arial", 20)]) {
    for (const [args, colour, offset, blur] of cases) {
      assert.ok(text.includes("`" + forms[args.length] + "`"), forms[args.length]);
      const l = make("Ab");
      l.enableShadow(...args);
      assert.eq([l.isShadowEnabled(), l.getShadowColor(), l.getShadowOffset(), l.getShadowBlurRadius()],
                [true, colour, offset, blur], JSON.stringify(args));
    }
    // A point for the offset: NaN, silently.
    const l = make("Ab");
    assert.eq(harness.logs(() => l.enableShadow(red, { x: 3, y: -3 })), []);
    assert.eq(Object.values(l.getShadowOffset()).map(Number.isNaN), [true, true]);
  }
  assert.ok(text.includes("`getShadowOffset()` then gives NaN for both"));
});

test("the clamping box one line high hides a score that wraps to its second line", () => {
  assert.ok(PAGE.includes("A clamping box only one line high shows nothing of a word that wraps"));
  const plain = (text) => cc.Label.createWithSystemFont(text, "Arial", 20);
  const box = { width: plain("Score: 12").getContentSize().width + 4, height: plain("Score: 12").getContentSize().height };
  const boxed = (text) => {
    const l = plain(text);
    l.setDimensions(box.width, box.height);
    l.setOverflow(1);
    return l;
  };
  assert.eq(drawnInk(boxed("Score: 12")).lit, drawnInk(plain("Score: 12")).lit, "it fits: all of it");
  assert.eq(drawnInk(boxed("Score: 1200")).lit, drawnInk(boxed("Score:")).lit, "the number wraps and is cut");
  assert.ok(drawnInk(boxed("Score:")).lit > 0);
});

test("the edit box: its length in characters, modes and flags that refuse nothing", () => {
  const box = ccui.EditBox.create({ width: 200, height: 40 }, null);
  assert.eq(box.getMaxLength(), -1);
  box.setString("Émilie Ångström");
  box.setMaxLength(3);
  assert.eq(box.getString(), "Émi");
  box.setMaxLength(0);
  box.setString("Émilie Ångström");
  assert.eq(box.getString(), "Émilie Ångström");
  for (let mode = 0; mode <= 6; mode++) {
    box.setInputMode(mode);
    for (let flag = 0; flag <= 5; flag++) {
      box.setInputFlag(flag);
      box.setString("abc Déf 12");
      assert.eq(box.getString(), "abc Déf 12", `mode ${mode}, flag ${flag}`);
    }
  }
  assert.ok(PAGE.includes("at most n characters (not bytes)"));
});

test("the edit box's methods are its own; the physics names are cp's", () => {
  for (const row of tableAfter("Edit boxes"))
    for (const call of names(row[0])) {
      const method = call.split("(")[0];
      assert.eq(typeof ccui.EditBox.prototype[method], "function", method);
    }
  assert.eq([typeof ccui.EditBox.prototype.setText, typeof ccui.EditBox.prototype.getText], ["undefined", "undefined"]);
  const space = new cp.Space();
  const body = space.addBody(new cp.Body(1, 1));
  const shape = new cp.CircleShape(body, 1, { x: 0, y: 0 });
  for (const row of tableAfter("Physics"))
    for (const call of row.flatMap(names)) {
      const m = /^(new )?(cp|space|body|shape)\.(\w+)/.exec(call);
      if (!m) continue;
      const owner = m[2] === "cp" ? cp : { space, body, shape }[m[2]];
      assert.eq(typeof owner[m[3]], "function", call);
    }
  for (const form of ["applyImpulseAtLocalPoint", "applyForceAtLocalPoint"]) assert.eq(typeof body[form], "function");
  for (const cls of PAGE.match(/`cc\.Transition\w+`/g)) assert.eq(typeof cc[cls.slice(4, -1)].create, "function", cls);
});

test("the folder calls make, find and remove folders; a writer makes none", () => {
  const base = fu.getWritablePath() + "first-game/";
  fu.removeDirectory(base);
  const deep = base + "a/b/";
  assert.eq([fu.isDirectoryExist(deep), fu.writeStringToFile("x", deep + "save.txt")], [false, false]);
  assert.eq([fu.createDirectory(deep), fu.createDirectory(deep), fu.isDirectoryExist(deep)], [true, true, true]);
  assert.eq(fu.writeStringToFile("x", deep + "save.txt"), true);
  assert.eq([fu.isFileExist(deep + "save.txt"), fu.getFileSize(deep + "save.txt"), fu.getFileSize(deep + "none")],
            [true, 1, -1]);
  assert.eq([fu.removeDirectory(base), fu.removeDirectory(base), fu.isFileExist(deep + "save.txt")], [true, false, false]);
  assert.ok(PAGE.includes('`getStringFromFile(path)` gives `""` and logs `FileUtils: "path" not found`'));
});

// The readers of a missing file: one rule, a line naming it.
const MISSING = fu.getWritablePath() + "first-game/none/save.txt";
const line = (text) => new RegExp("^" + text.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&") + "$");
loggedCases([
  ["getStringFromFile of a missing file", () => fu.getStringFromFile(MISSING), (v) => v === "",
    line(`FileUtils: "${MISSING}" not found`)],
  ["getValueMapFromFile of a missing file", () => fu.getValueMapFromFile(MISSING), (v) => JSON.stringify(v) === "{}",
    line(`FileUtils: property list "${MISSING}" not found`)],
  ["getValueVectorFromFile of a missing file", () => fu.getValueVectorFromFile(MISSING), (v) => JSON.stringify(v) === "[]",
    line(`FileUtils: property list "${MISSING}" not found`)],
  ["isFileExist of a missing file: no line", () => fu.isFileExist(MISSING), (v) => v === false, null],
]);
