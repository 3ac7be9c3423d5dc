// Every XML reader of the host (property lists read by file utilities, sprite
// frames and cc.PlistParser; tile maps and their external tilesets; rich text)
// refuses a text with an element of more than 64 attributes, with one log line
// and the reader's failure value, and still reads one of 64. The XML library
// costs n * n for an element of n attributes: unbounded, 100,000 of them take
// minutes (bench_files measures the refusal).

const fu = cc.FileUtils.getInstance();
const fixture = (path) => fu.fullPathForFilename(path);

// ` a0="0" a1="1" ...`: n attributes, alternating quotes.
const attrs = (n) => {
  let s = "";
  for (let i = 0; i < n; i++) s += i % 2 ? ` a${i}="${i}"` : ` a${i}='${i}'`;
  return s;
};
const MANY = 100000;
const TOO_MANY = "an element has more than 64 attributes";

// Texts whose one crowded element holds `n` attributes, every other element
// few enough.
const plistMap = (n) => `<?xml version="1.0"?><plist version="1.0"><dict${attrs(n)}><key>k</key><string>v</string></dict></plist>`;
const plistArray = (n) => `<?xml version="1.0"?><plist version="1.0"><array><string${attrs(n)}>v</string></array></plist>`;
const TILES = fixture("maps/tiles.png");
const tmx = (n, tileset) => `<?xml version="1.0"?><map version="1.0" orientation="orthogonal" width="2" height="2" ` +
  `tilewidth="8" tileheight="8">${tileset || `<tileset firstgid="1" name="t" tilewidth="8" tileheight="8">` +
  `<image source="${TILES}" width="16" height="16"/></tileset>`}<editorsettings${attrs(n)}/>` +
  `<layer name="l" width="2" height="2"><data encoding="csv">1,2,3,4</data></layer></map>`;
const tsx = (n) => `<?xml version="1.0"?><tileset name="t" tilewidth="8" tileheight="8">` +
  `<image source="${TILES}" width="16" height="16"/><grid${attrs(n)}/></tileset>`;
// The closing tag counts too: the library reads attributes there as well.
const richText = (n) => `<font face="x">hi</font${attrs(n)}>`;

const isEmptyMap = (v) => v && typeof v === "object" && !Array.isArray(v) && Object.keys(v).length === 0;
const isMapOfK = (v) => v && v.k === "v";
const tmxInfoOk = (v) => v instanceof cc.TMXMapInfo && v.getLayers().length === 1;

// [reader, make the file(s) for `n` attributes, read (gives the value), good value check, refusal check, line]
const readers = [
  ["getValueMapFromFile", (n) => harness.writeFile("h_attrs.plist", plistMap(n)),
   () => fu.getValueMapFromFile("h_attrs.plist"), isMapOfK, isEmptyMap,
   /^FileUtils: property list "h_attrs\.plist": an element has more than 64 attributes$/],
  ["createDictionaryWithContentsOfFile", (n) => harness.writeFile("h_attrs.plist", plistMap(n)),
   () => fu.createDictionaryWithContentsOfFile("h_attrs.plist"), isMapOfK, isEmptyMap,
   /^FileUtils: property list "h_attrs\.plist": an element has more than 64 attributes$/],
  ["getValueVectorFromFile", (n) => harness.writeFile("h_attrs_list.plist", plistArray(n)),
   () => fu.getValueVectorFromFile("h_attrs_list.plist"), (v) => v.length === 1 && v[0] === "v",
   (v) => Array.isArray(v) && v.length === 0,
   /^FileUtils: property list "h_attrs_list\.plist": an element has more than 64 attributes$/],
  ["getValueMapFromData", (n) => { globalThis.xmlText = plistMap(n); },
   () => fu.getValueMapFromData(xmlText, xmlText.length), isMapOfK, isEmptyMap,
   /^FileUtils: property list data: an element has more than 64 attributes$/],
  // The cache reads a file once: each case has its own.
  ["sprite frames", (n) => {
    globalThis.framesFile = `h_attrs_frames_${n}.plist`;
    harness.writeFile(framesFile, `<?xml version="1.0"?><plist version="1.0"><dict${attrs(n)}><key>frames</key>` +
      `<dict><key>f_${n}</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict></dict></dict></plist>`);
  }, () => {
    cc.SpriteFrameCache.getInstance().addSpriteFrames(framesFile, fixture("images/sheet.png"));
    return cc.SpriteFrameCache.getInstance().getSpriteFrame(framesFile.replace(/^h_attrs_frames_(\d+).*/, "f_$1"));
  }, (v) => v instanceof cc.SpriteFrame, (v) => v === null,
   /^FileUtils: property list "\S*h_attrs_frames_\d+\.plist": an element has more than 64 attributes$/],
  ["cc.TMXMapInfo.create", (n) => harness.writeFile("maps/h_attrs.tmx", tmx(n)),
   () => cc.TMXMapInfo.create("maps/h_attrs.tmx"), tmxInfoOk, (v) => v === null,
   /^TMX: \S*maps\/h_attrs\.tmx: an element has more than 64 attributes$/],
  ["cc.TMXMapInfo.createWithXML", (n) => { globalThis.xmlText = tmx(n); },
   () => cc.TMXMapInfo.createWithXML(xmlText, ""), tmxInfoOk, (v) => v === null,
   /^TMX: \(text\): an element has more than 64 attributes$/],
  ["cc.TMXTiledMap.create", (n) => harness.writeFile("maps/h_attrs.tmx", tmx(n)),
   () => cc.TMXTiledMap.create("maps/h_attrs.tmx"), (v) => v instanceof cc.TMXTiledMap, (v) => v === null,
   /^TMX: \S*maps\/h_attrs\.tmx: an element has more than 64 attributes$/],
  ["cc.TMXTiledMap.createWithXML", (n) => { globalThis.xmlText = tmx(n); },
   () => cc.TMXTiledMap.createWithXML(xmlText, ""), (v) => v instanceof cc.TMXTiledMap, (v) => v === null,
   /^TMX: \(text\): an element has more than 64 attributes$/],
  ["an external tileset", (n) => {
    harness.writeFile("maps/h_attrs.tsx", tsx(n));
    harness.writeFile("maps/h_attrs_ext.tmx", tmx(0, `<tileset firstgid="1" source="h_attrs.tsx"/>`));
  }, () => cc.TMXMapInfo.create("maps/h_attrs_ext.tmx"), tmxInfoOk, (v) => v === null,
   /^TMX: \S*maps\/h_attrs_ext\.tmx: tileset file h_attrs\.tsx is not read: an element has more than 64 attributes$/],
  ["ccui.RichText.createWithXML", (n) => { globalThis.xmlText = richText(n); },
   () => ccui.RichText.createWithXML(xmlText), (v) => v instanceof ccui.RichText, (v) => v === null,
   /^SAXParser: the XML text is not read: an element has more than 64 attributes$/],
];

for (const [reader, make, read, good, refused, line] of readers) {
  test(`${reader}: an element of 64 attributes is read`, () => {
    make(64);
    const r = harness.call(read);
    assert.eq(r.status, "ok", r.message);
    assert.ok(good(r.value), `result ${r.value}`);
    assert.eq(r.logs, []);
  });
  for (const n of [65, MANY]) {
    test(`${reader}: an element of ${n} attributes is refused`, () => {
      make(n);
      const r = harness.call(read);
      assert.eq(r.status, "ok", r.message);
      assert.ok(refused(r.value), `result ${r.value}`);
      assert.eq(r.logs.length, 1, r.logs.join("\n"));
      assert.ok(line.test(r.logs[0]), r.logs[0]);
    });
  }
}

// cc.PlistParser raises its parse error for text it cannot read; the log line
// says why.
test("cc.PlistParser: 64 attributes read, 100,000 refused", () => {
  const p = cc.PlistParser.getInstance();
  assert.eq(p.parse(plistMap(64)), { k: "v" });
  const r = harness.call(() => p.parse(plistMap(MANY)));
  assert.eq(r.status, "threw");
  assert.eq(r.message, "js_PlistParser_parse : parse error");
  assert.eq(r.logs.length, 1, r.logs.join("\n"));
  assert.eq(r.logs[0], `SAXParser: the XML text is not read: ${TOO_MANY}`);
});

// Quotes that are not attribute values (in texts, comments, CDATA sections,
// the doctype and inside other values) are not counted.
test("quotes outside tags are not attributes", () => {
  const quotes = "\"'".repeat(200);
  const text = `<?xml version="1.0"?><!DOCTYPE plist "${quotes}"><plist version="1.0">` +
    `<!-- ${quotes} --><dict><key>k</key><string>${quotes.replace(/'/g, "&apos;")}</string>` +
    `<key>c</key><string><![CDATA[${quotes}<a ${quotes}>]]></string>` +
    `<key>v</key><string q="${"'".repeat(300)}" r='${"\"".repeat(300)}'>x</string></dict></plist>`;
  const r = harness.call(() => fu.getValueMapFromData(text, text.length));
  assert.eq(r.logs, []);
  assert.eq(r.value, { k: quotes, c: `${quotes}<a ${quotes}>`, v: "x" });
});

// Text nested deeper than the XML library reads (98 levels, the outermost
// element counted) is refused as too deep, not as malformed text, and text
// that is not well-formed says so: each reader gives its failure value and
// one line naming what it refused and why.
const nest = (levels, inner = "x") => "<g>".repeat(levels) + inner + "</g>".repeat(levels);
const TOO_DEEP = "elements nest deeper than 98 levels";
const deepTmx = (levels) => tmx(0).replace("<editorsettings/>", `<editorsettings>${nest(levels)}</editorsettings>`);
// <plist><dict> and the levels inside it.
const deepPlist = (levels) => `<plist version="1.0"><dict><key>k</key><string>v</string><key>n</key>` +
  `${nest(levels)}</dict></plist>`;
loggedCases([
  // [what, text or files, read, check]
  ["property list data at the depth bound", () => deepPlist(96), (t) => fu.getValueMapFromData(t, t.length),
   (v) => v.k === "v", null],
  ["property list data one level deeper", () => deepPlist(97), (t) => fu.getValueMapFromData(t, t.length), isEmptyMap,
   new RegExp(`^FileUtils: property list data: ${TOO_DEEP}$`)],
  ["rich text at the depth bound (inside its root)", () => nest(97), (t) => ccui.RichText.createWithXML(t),
   (v) => v instanceof ccui.RichText, null],
  ["rich text one level deeper", () => nest(98), (t) => ccui.RichText.createWithXML(t), (v) => v === null,
   new RegExp(`^SAXParser: the XML text is not read: ${TOO_DEEP}$`)],
  ["rich text nested 10,000 deep", () => nest(10000), (t) => ccui.RichText.createWithXML(t), (v) => v === null,
   new RegExp(`^SAXParser: the XML text is not read: ${TOO_DEEP}$`)],
  ["rich text not well-formed", () => "<b>never closed", (t) => ccui.RichText.createWithXML(t), (v) => v === null,
   /^RichText: the XML text is not read: it is not well-formed XML \(.*XML_ERROR_MISMATCHED_ELEMENT.*\)$/],
  ["rich text initWithXML not well-formed", () => "<", (t) => ccui.RichText.create().initWithXML(t),
   (v) => v === false, /^RichText: the XML text is not read: it is not well-formed XML \(.+\)$/],
  ["a tile map text nested 10,000 deep", () => deepTmx(10000), (t) => cc.TMXMapInfo.createWithXML(t, ""),
   (v) => v === null, new RegExp(`^TMX: \\(text\\): ${TOO_DEEP}$`)],
  ["a tile map file nested 10,000 deep", () => { harness.writeFile("maps/h_deep.tmx", deepTmx(10000)); return ""; },
   () => cc.TMXTiledMap.create("maps/h_deep.tmx"), (v) => v === null,
   new RegExp(`^TMX: \\S*maps/h_deep\\.tmx: ${TOO_DEEP}$`)],
  ["an external tileset nested 10,000 deep", () => {
    harness.writeFile("maps/h_deep.tsx", tsx(0).replace("<grid/>", `<grid>${nest(10000)}</grid>`));
    harness.writeFile("maps/h_deep_ext.tmx", tmx(0, `<tileset firstgid="1" source="h_deep.tsx"/>`));
    return "";
  }, () => cc.TMXMapInfo.create("maps/h_deep_ext.tmx"), (v) => v === null,
   new RegExp(`^TMX: \\S*maps/h_deep_ext\\.tmx: tileset file h_deep\\.tsx is not read: ${TOO_DEEP}$`)],
  ["a tile map text not well-formed", () => tmx(0).replace("</map>", ""), (t) => cc.TMXMapInfo.createWithXML(t, ""),
   (v) => v === null, /^TMX: the text is not well-formed XML$/],
].map(([what, make, read, check, line]) => [what, () => read(make()), check, line]));
