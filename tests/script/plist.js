// cc.PlistParser: property-list XML into script values through JSON text,
// and the lifetime of the singletons' unowned wrappers.

const plist = (body) => `<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">${body}</plist>`;
const parse = (text) => cc.PlistParser.getInstance().parse(text);

test("element table: containers, scalars and nesting", () => {
  const cases = [
    ["<dict><key>a</key><integer>1</integer><key>b</key><array><string>x</string><true/></array></dict>",
     { a: 1, b: ["x", true] }],
    ["<array><integer>1</integer><real>2.5</real><false/></array>", [1, 2.5, false]],
    ["<dict></dict>", {}],
    ["<dict/>", {}],
    ["<array></array>", []],
    ["<array/>", []],
    ["<dict><key>k</key><dict><key>n</key><array><array/><dict/></array></dict></dict>", { k: { n: [[], {}] } }],
    ["<array><integer> 7 </integer><real>-1e3</real></array>", [7, -1000]],
  ];
  for (const [body, expected] of cases) assert.eq(parse(plist(body)), expected, body);
});

test("line feeds become spaces; quotes, backslashes and control characters survive", () => {
  assert.eq(parse(plist("<dict><key>k</key><string>line1\nline2</string></dict>")), { k: "line1 line2" });
  const tricky = 'say "hi" \\ back\ttab\u0001';
  const escaped = tricky.replace(/&/g, "&amp;").replace(/</g, "&lt;");
  assert.eq(parse(plist(`<dict><key>${escaped}</key><string>${escaped}</string></dict>`)), { [tricky]: tricky });
  // XML turns a raw carriage return into a line feed; a character reference keeps it.
  assert.eq(parse(plist("<array><string>a\rb&#13;c</string></array>")), ["a b\rc"]);
  // A crafted string stays one string: it adds no key.
  const crafted = '","admin":true,"x":"';
  const r = parse(plist(`<dict><key>name</key><string>${crafted}</string></dict>`));
  assert.eq(Object.keys(r), ["name"]);
  assert.eq(r.name, crafted);
  assert.eq(parse(plist("<dict><key>\u00e9\u4e2d</key><string>\u{1F600}</string></dict>")), { "\u00e9\u4e2d": "\u{1F600}" });
});

test("what the element table cannot express fails with a parse error", () => {
  const cases = [
    "",
    "not xml at all",
    plist("<dict><key>d</key><date>2024-01-01T00:00:00Z</date></dict>"),
    plist("<dict><key>d</key><data>AAEC</data></dict>"),
    plist("<dict><key>dangling</key></dict>"),
    plist("<dict><key>a</key><string>unclosed</dict>"),
  ];
  for (const text of cases) {
    const r = harness.call(() => parse(text));
    assert.eq([r.status, r.message], ["threw", "js_PlistParser_parse : parse error"], text);
    assert.eq(r.logs, [], text);
  }
});

test("the same result whatever the receiver; the file reader agrees", () => {
  const text = cc.FileUtils.getInstance().getStringFromFile("res/list.plist");
  const expected = [1, "two", [3.5]];
  assert.eq(cc.PlistParser.prototype.parse.call({}, text), expected);
  assert.eq(cc.PlistParser.prototype.parse.call(undefined, text), expected);
  assert.eq(parse(text), cc.FileUtils.getInstance().getValueVectorFromFile("res/list.plist"));
});

test("counts, conversions and init", () => {
  const p = cc.PlistParser.getInstance();
  assert.throws(() => p.parse(), "js_PlistParser_parse : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => p.parse("a", "b"), "js_PlistParser_parse : wrong number of arguments: 2, was expecting 1");
  const r = harness.call(() => p.parse({ toString() { throw new Error("no"); } }));
  assert.eq(r.status, "threw");
  assert.throws(() => p.parse(12), "js_PlistParser_parse : parse error");
  assert.eq(p.init("UTF-8"), true);
  assert.eq(p.init("utf8"), true);
  assert.eq(p.init("latin1"), false);
  assert.throws(() => p.init(), "js_cocos2dx_SAXParser_init : wrong number of arguments: 0, was expecting 1");
  assert.eq(cc.PlistParser.getInstance(1, 2), p, "arguments are ignored");
  assert.stops(() => new cc.PlistParser());
  assert.eq(p.__hook, undefined);
  assert.eq(cc.PlistParser.prototype._className, "SAXParser");
});

test("unowned singleton wrappers are never handed out dead", () => {
  // Nothing holds these wrappers: a collection takes them, and getInstance
  // makes fresh ones (without the mark) for the same engine objects.
  (() => {
    cc.PlistParser.getInstance().mark = 1;
    cc.FileUtils.getInstance().mark = 1;
  })();
  assert.eq(cc.PlistParser.getInstance().mark, 1, "alive while not collected");
  harness.gc();
  harness.gc(true);
  const p = cc.PlistParser.getInstance();
  const f = cc.FileUtils.getInstance();
  assert.eq([p.mark, f.mark], [undefined, undefined]);
  assert.eq(p.parse(plist("<array><true/></array>")), [true]);
  assert.eq(p.init("UTF-8"), true);
  assert.ok(f.isFileExist("main.js"));
});
