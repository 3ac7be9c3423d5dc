// Hostile text given to the readers that do not go through the JSON parser
// (bitmap fonts, char maps, tile maps, configuration files, armatures built
// from data) and to node-name patterns: each case is made here, small, and
// ends in the call's failure value (or its capped result) with at most one
// log line naming the file or the limit; nothing crashes or hangs.

const long = (n, c = "x") => c.repeat(n);

// Runs `make`, then `call`; checks the value and the log lines it wrote.
function expectCase(name, { make, call, check, logs }) {
  test(name, () => {
    if (make) make();
    const r = harness.call(call);
    assert.eq(r.status, "ok", `${r.status}: ${r.message}`);
    check(r.value);
    assert.eq(r.logs.length, logs.length, JSON.stringify(r.logs.map((l) => l.slice(0, 200))));
    logs.forEach((pattern, i) => assert.ok(pattern.test(r.logs[i]), r.logs[i].slice(0, 200)));
  });
}

// --- bitmap fonts and char maps: read by a tokenizer, whatever the length of a value --------------

// The fixtures' images, by full path: the files made here lie in the scratch directory.
const fixture = (path) => cc.FileUtils.getInstance().fullPathForFilename(path);
const FNT_COMMON = "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1 packed=0\n" +
  `page id=0 file="${fixture("fonts/tiny.png")}"\n` +
  "char id=65   x=0  y=0  width=10  height=14  xoffset=1  yoffset=2  xadvance=12  page=0\n";
const plist = (pairs) => `<?xml version="1.0"?><plist version="1.0"><dict>${pairs}</dict></plist>`;
const CHARMAP_PAIRS = `<key>textureFilename</key><string>${fixture("fonts/digits.png")}</string>` +
  "<key>itemWidth</key><integer>16</integer><key>itemHeight</key> <integer> 24 </integer>" +
  "<key>firstChar</key><integer>48</integer>";
const width = (label, text) => {
  label.setString(text);
  return label.getContentSize().width;
};

for (const [name, file, text, call, expected, logs] of [
  ["a .fnt line with a 50,000-character quoted value", "fonts/h_long_quoted.fnt",
   `info face="${long(50000)}" size=16\n${FNT_COMMON}`, (f) => width(cc.Label.createWithBMFont(f, "A"), "AA"), 24, []],
  ["a .fnt line with a 50,000-character bare value", "fonts/h_long_bare.fnt",
   `info face=${long(50000)} size=16\n${FNT_COMMON}`, (f) => width(cc.Label.createWithBMFont(f, "A"), "AA"), 24, []],
  ["a .fnt of one 50,000-character line and no common line", "fonts/h_not_font.fnt",
   `info face="${long(50000)}`, (f) => cc.Label.createWithBMFont(f, "A"), null,
   [/^Label bitmap font: "fonts\/h_not_font\.fnt" is not a bitmap font description$/]],
  // Numbers that are not finite or absurdly large refuse the file.
  ["a .fnt with a metric of 1e30", "fonts/h_huge.fnt", FNT_COMMON.replace("xadvance=12", "xadvance=1e30"),
   (f) => cc.Label.createWithBMFont(f, "A"), null,
   [/^Label bitmap font: "fonts\/h_huge\.fnt" has a number out of range \(xadvance=1e30; at most 1e\+06, and finite\)$/]],
  ["a .fnt with a line height of inf", "fonts/h_inf.fnt", FNT_COMMON.replace("lineHeight=20", "lineHeight=inf"),
   (f) => cc.Label.createWithBMFont(f, "A"), null, [/^Label bitmap font: "fonts\/h_inf\.fnt" has a number out of range \(lineHeight=inf;/]],
  ["a .fnt with a character code past Unicode", "fonts/h_code.fnt", FNT_COMMON.replace("id=65", "id=-5"),
   (f) => cc.Label.createWithBMFont(f, "A"), null, [/^Label bitmap font: "fonts\/h_code\.fnt" has a number out of range \(id=-5;/]],
  // What the reader took before stays taken: CRLF line ends, a bare file
  // name, keys glued to the quote before them, white space inside a line.
  ["a .fnt with CRLF lines and pairs glued together", "fonts/h_crlf.fnt",
   FNT_COMMON.replace(/file="(.*)"/, "file=$1").replace("xadvance=12", 'face="a b"xadvance=20').replace(/\n/g, "\r\n"),
   (f) => width(cc.Label.createWithBMFont(f, "A"), "AA"), 40, []],
  ["a char map plist with a 50,000-character key", "fonts/h_long_key.plist",
   plist(`<key>${long(50000)}</key><string>x</string>${CHARMAP_PAIRS}`),
   (f) => width(cc.Label.createWithCharMap(f), "12"), 32, []],
  ["a char map plist with a 50,000-character value and no item size", "fonts/h_long_value.plist",
   plist(`<key>textureFilename</key><string>${long(50000)}</string><key>firstChar</key><integer>48</integer>`),
   (f) => cc.Label.createWithCharMap(f), null,
   [/^Label char map: "fonts\/h_long_value\.plist" has no "itemWidth"$/]],
  ["a char map plist of 20,000 unclosed keys", "fonts/h_open_keys.plist",
   plist(long(20000, "<key>  ")), (f) => cc.Label.createWithCharMap(f), null,
   [/^Label char map: "fonts\/h_open_keys\.plist" has no "textureFilename"$/]],
]) {
  expectCase(name, { make: () => harness.writeFile(file, text), call: () => call(file), check: (v) => assert.eq(v, expected), logs });
}

// --- node-name patterns --------------------------------------------------------------------------

function namedChildren(...names) {
  const root = new cc.Node();
  for (const n of names) {
    const child = new cc.Node();
    child.setName(n);
    root.addChild(child);
  }
  return root;
}
const found = (root, pattern) => {
  const seen = [];
  root.enumerateChildren(pattern, (n) => { seen.push(n.getName().length); });
  return seen;
};

const DEEP = long(20000, "(") + "a" + long(20000, ")");
for (const [name, names, pattern, expected, logs] of [
  ["a 50,000-character name against a*", [long(50000, "a"), "b"], "a*", [50000], []],
  ["a 50,000-character name against a pattern that backtracks", [long(50000, "a")], "(a|aa)*c", [], []],
  ["a 50,000-character name against a nested repetition", [long(50000, "a") + "b"], "(a*)*b", [50001], []],
  ["a pattern of 20,000 nested groups", ["a"], DEEP, [],
   [/^Node\.enumerateChildren: the pattern "\({200}\.\.\. \(40001 bytes\)" is refused: longer than 256 characters$/]],
  ["a pattern whose repetitions expand too far", ["a"], "((a{40}){40}){2}", [],
   [/^Node\.enumerateChildren: the pattern "\(\(a\{40\}\)\{40\}\)\{2\}" is refused: its repetitions expand past 2048 steps$/]],
  ["a back reference", ["aa"], "(a)\\1", [], [/is refused: back references are not supported$/]],
  ["an invalid pattern compares as text", ["a(", "a"], "a(", [2], []],
  ["a long plain name compares as text", [long(50000, "n")], long(50000, "n"), [50000], []],
]) {
  expectCase(`enumerateChildren: ${name}`, { call: () => found(namedChildren(...names), pattern), check: (v) => assert.eq(v, expected), logs });
}

// --- tile maps: one layer and the whole map are bounded -------------------------------------------

const tmx = (layers) => `<?xml version="1.0"?><map version="1.0" orientation="orthogonal" width="4096" height="4096" ` +
  `tilewidth="8" tileheight="8"><tileset firstgid="1" name="t" tilewidth="8" tileheight="8">` +
  `<image source="tiles.png" width="16" height="16"/></tileset>${layers}</map>`;
const layers = (count, w, h) => Array.from({ length: count }, (_, i) => `<layer name="l${i}" width="${w}" height="${h}"/>`).join("");
for (const [name, file, text, logs] of [
  ["64 layers of 4096 x 4096 without data", "maps/h_total.tmx", tmx(layers(64, 4096, 4096)),
   [/^TMX: \S*maps\/h_total\.tmx: more than 33554432 tiles in the map's layers$/]],
  ["three full layers", "maps/h_three.tmx", tmx(layers(3, 4096, 4096)),
   [/^TMX: \S*maps\/h_three\.tmx: more than 33554432 tiles in the map's layers$/]],
  ["one layer past the layer limit", "maps/h_layer.tmx", tmx(layers(1, 4097, 4096)),
   [/^TMX: \S*maps\/h_layer\.tmx: layer size out of range: more than 16777216 tiles in a layer$/]],
]) {
  expectCase(`TMX: ${name}`, { make: () => harness.writeFile(file, text), call: () => cc.TMXMapInfo.create(file),
    check: (v) => assert.eq(v, null), logs });
}

// --- configuration files: comments in a row, nesting ----------------------------------------------

// Each case reads its own key, so a case cannot see what an earlier one loaded.
const config = (key) => plist("<key>metadata</key><dict><key>format</key><integer>1</integer></dict>" +
  `<key>data</key><dict><key>${key}</key><integer>7</integer></dict>`);
for (const [name, key, text, expected, logs] of [
  ["a million comments in a row", "hostile.comments", long(1000000, "<!---->") + config("hostile.comments"), 7, []],
  ["comments between every tag", "hostile.between", config("hostile.between").replace(/></g, "><!-- x --><!----><"), 7, []],
  ["nesting past 256 levels", "hostile.deep", plist("<key>data</key>" + long(300, "<array>")), null,
   [/^Configuration: could not read the config file h_config\.plist: nested deeper than 256 levels$/]],
]) {
  expectCase(`Configuration: ${name}`, {
    make: () => harness.writeFile("h_config.plist", text),
    call: () => {
      cc.Configuration.getInstance().loadConfigFile("h_config.plist");
      return cc.Configuration.getInstance().getValue(key);
    },
    check: (v) => assert.eq(v, expected), logs });
}

// --- armatures: what one create nests is bounded, and each refusal logged once ---------------------

const manager = ccs.ArmatureDataManager.getInstance();
const boneList = (count, display) => Array.from({ length: count }, (_, i) => ({ name: `b${i}`, displays: display ? [display] : [] }));
for (const [name, file, armatures, create, logs] of [
  ["400 bones each showing the armature itself", "h_self.json",
   [{ name: "h_self", bones: boneList(400, { type: "armature", name: "h_self" }) }], "h_self",
   [/^Armature: armatures nest deeper than 16 levels; h_self and the deeper ones are left out$/,
    /^Armature: more than 16384 bones and displays in the nested armatures of one armature; \w+ and the later ones are left out$/]],
  ["200 bones each showing an armature of 200 bones", "h_wide.json",
   [{ name: "h_wide", bones: boneList(200, { type: "armature", name: "h_leaf" }) }, { name: "h_leaf", bones: boneList(200) }],
   "h_wide", [/^Armature: more than 16384 bones and displays in the nested armatures of one armature; \w+ and the later ones are left out$/]],
]) {
  expectCase(`Armature: ${name}`, {
    make: () => {
      harness.writeFile(file, JSON.stringify({ armatures }));
      manager.addArmatureFileInfo(file);
    },
    call: () => {
      const before = harness.liveRefs();
      const armature = ccs.Armature.create(create);
      return { armature, refs: harness.liveRefs() - before };
    },
    check: ({ armature, refs }) => {
      assert.ok(armature instanceof ccs.Armature);
      assert.ok(armature.getBone("b0") !== null);
      // About ten references a bone: bounded by the 16,384 nested parts (and
      // the armature's own few hundred), far below the millions an
      // unbounded build makes.
      assert.ok(refs < 20000 * 12, `${refs} references`);
    },
    logs });
}
