// cc.FileUtils on the real file system: resolution, reads and writes that
// round-trip through each other, directories, and the natives' messages.
// Files are written below the writable path, in a directory of this run.

const fu = cc.FileUtils.getInstance();
const scratch = fu.getWritablePath() + "files_utils/";

// The UTF-8 bytes of a string, as a string of byte values.
const utf8 = (s) => unescape(encodeURIComponent(s));
const bytesText = (bytes) => String.fromCharCode(...bytes);

function fresh(dir) {
  fu.removeDirectory(scratch + dir);
  assert.ok(fu.createDirectory(scratch + dir));
  return scratch + dir + "/";
}

// Runs fn with the search configuration restored afterwards.
function withSearch(fn) {
  const paths = fu.getSearchPaths(), orders = fu.getSearchResolutionsOrder();
  try {
    fn();
  } finally {
    fu.setSearchPaths(paths);
    fu.setSearchResolutionsOrder(orders);
  }
}

test("getInstance: one unowned wrapper", () => {
  assert.eq(cc.FileUtils.getInstance(), fu);
  assert.eq(fu.__hook, undefined);
  assert.stops(() => new cc.FileUtils());
  assert.throws(() => cc.FileUtils.getInstance(1), "js_cocos2dx_FileUtils_getInstance : wrong number of arguments");
});

test("strings, data, maps and vectors round-trip through their writers and readers", () => {
  const dir = fresh("roundtrip");
  const text = "line one\nzwei – ünïcode ✓\n\"quoted\" \\ back\u0001";
  assert.ok(fu.writeStringToFile(text, dir + "a.txt"));
  assert.eq(fu.getStringFromFile(dir + "a.txt"), text);
  const bytes = fu.getDataFromFile(dir + "a.txt");
  assert.ok(bytes instanceof Uint8Array);
  assert.eq(bytesText(bytes), utf8(text));
  assert.eq(fu.getFileSize(dir + "a.txt"), bytes.length);

  const raw = new Uint8Array([0, 1, 2, 255, 128, 10, 13, 0]);
  assert.eq(fu.writeDataToFile(raw, dir + "b.bin"), true);
  assert.eq(Array.from(fu.getDataFromFile(dir + "b.bin")), Array.from(raw));
  assert.eq(fu.getFileSize(dir + "b.bin"), 8);

  const map = { name: "a <b> & \"c\"", n: 42, neg: -3, r: 0.1, yes: true, no: false,
                list: [1, "two", [3.5], { deep: "x" }], nested: { k: { kk: 1 } }, emptyMap: {}, emptyList: [] };
  assert.ok(fu.writeToFile(map, dir + "m.plist"));
  assert.eq(fu.getValueMapFromFile(dir + "m.plist"), map);
  assert.ok(fu.writeValueMapToFile(map, dir + "m2.plist"));
  assert.eq(fu.createDictionaryWithContentsOfFile(dir + "m2.plist"), map);
  // The text written is the one read back as data.
  assert.eq(fu.getValueMapFromData(fu.getStringFromFile(dir + "m2.plist"),
                                   fu.getDataFromFile(dir + "m2.plist").length), map);

  const vector = [1, 2.25, "s", true, { a: [false] }];
  assert.ok(fu.writeValueVectorToFile(vector, dir + "v.plist"));
  assert.eq(fu.getValueVectorFromFile(dir + "v.plist"), vector);
});

// Texts a property list must carry as they are: carriage returns, white
// space alone or around a text, the empty text, characters XML escapes.
const storedTexts = ["a\r\nb\rc\n", "   ", "", " ", "\t", "\n", "\r", "\r\n", "\v\f", " a ", "\n\tx\n", "x\r",
                     "<&>]]>\"'", "é \r ✓"];
for (const text of storedTexts) {
  const shown = JSON.stringify(text);
  test(`property lists read back as written: ${shown} as a key and a value, nested`, () => {
    const dir = fresh("stored");
    const map = { [text]: text, outer: { [text]: [text, { [text]: text }], list: [text] } };
    const vector = [text, [text, { [text]: [text] }], { [text]: text }];
    const maps = [
      ["writeToFile", fu.writeToFile(map, dir + "a.plist"), fu.getValueMapFromFile(dir + "a.plist")],
      ["writeValueMapToFile", fu.writeValueMapToFile(map, dir + "b.plist"),
       fu.createDictionaryWithContentsOfFile(dir + "b.plist")],
      ["getValueMapFromData", true,
       fu.getValueMapFromData(fu.getStringFromFile(dir + "b.plist"), fu.getDataFromFile(dir + "b.plist").length)],
    ];
    for (const [name, wrote, back] of maps) {
      assert.eq(wrote, true, name);
      assert.eq(back, map, name);
    }
    assert.eq(fu.writeValueVectorToFile(vector, dir + "v.plist"), true);
    assert.eq(fu.getValueVectorFromFile(dir + "v.plist"), vector);
  });
}

// Maps keyed by numbers (levels, slots): names that look like array indices
// are keys as any other, at every depth, through every writer and reader.
test("map keys that look like array indices round-trip through every writer and reader", () => {
  const dir = fresh("index_keys");
  const slots = { 0: "tutorial", 1: { stars: 3, 0: [0, { 7: "seven" }] }, 42: true, "01": "padded", "-1": -1,
                  2147483647: "last int", 4294967295: 0.5, name: "n" };
  const map = { ...slots, nested: { 0: slots, 9: {} } };
  const vector = [slots, [slots], { 3: slots }];
  const parse = (text) => cc.PlistParser.getInstance().parse(text);
  for (const [writer, write] of [["writeToFile", (path) => fu.writeToFile(map, path)],
                                 ["writeValueMapToFile", (path) => fu.writeValueMapToFile(map, path)]]) {
    const path = dir + writer + ".plist";
    assert.eq(write(path), true, writer);
    const text = fu.getStringFromFile(path);
    for (const [reader, back] of [
      ["getValueMapFromFile", fu.getValueMapFromFile(path)],
      ["createDictionaryWithContentsOfFile", fu.createDictionaryWithContentsOfFile(path)],
      ["getValueMapFromData", fu.getValueMapFromData(text, fu.getDataFromFile(path).length)],
      ["cc.PlistParser", parse(text)],
    ]) {
      assert.eq(back, map, `${writer}, read by ${reader}`);
    }
  }
  assert.eq(fu.writeValueVectorToFile(vector, dir + "v.plist"), true);
  assert.eq(fu.getValueVectorFromFile(dir + "v.plist"), vector);
  assert.eq(parse(fu.getStringFromFile(dir + "v.plist")), vector);
});

// Lists and maps nest in a property list as deep as it reads back (96
// levels, the outermost one included); a save nested deeper is refused with
// a line, and the old save stays.
const nestedList = (levels) => {
  let v = ["leaf", 1];
  for (let i = 1; i < levels; i++) v = [v];
  return v;
};
const nestedMap = (levels) => {
  let v = { leaf: "x", n: 1 };
  for (let i = 1; i < levels; i++) v = { [String(i % 3)]: v };
  return v;
};
const deepWriters = [
  ["writeToFile", nestedMap, (v, path) => fu.writeToFile(v, path), (path) => fu.getValueMapFromFile(path)],
  ["writeValueMapToFile", nestedMap, (v, path) => fu.writeValueMapToFile(v, path),
   (path) => fu.createDictionaryWithContentsOfFile(path)],
  ["writeValueVectorToFile", nestedList, (v, path) => fu.writeValueVectorToFile(v, path),
   (path) => fu.getValueVectorFromFile(path)],
  // A map holding lists, a list holding maps.
  ["writeToFile, lists inside", (n) => ({ a: nestedList(n - 1) }), (v, path) => fu.writeToFile(v, path),
   (path) => fu.getValueMapFromFile(path)],
  ["writeValueVectorToFile, maps inside", (n) => [nestedMap(n - 1)], (v, path) => fu.writeValueVectorToFile(v, path),
   (path) => fu.getValueVectorFromFile(path)],
];
for (const [writer, make, write, read] of deepWriters) {
  test(`${writer}: 96 levels of nesting read back as written`, () => {
    const path = fresh("deep") + "save.plist";
    const value = make(96);
    const r = harness.call(() => write(value, path));
    assert.eq([r.status, r.value, r.logs], ["ok", true, []]);
    assert.eq(read(path), value);
    assert.eq(cc.PlistParser.getInstance().parse(fu.getStringFromFile(path)), value);
  });
}
loggedCases(deepWriters.flatMap(([writer, make, write]) => [97, 100, 200].map((levels) => [
  `${writer}: ${levels} levels of nesting are refused, the old save stays`,
  () => {
    const path = fresh("deep") + "save.plist";
    assert.ok(fu.writeStringToFile("the old save", path));
    const wrote = write(make(levels), path);
    assert.eq(fu.getStringFromFile(path), "the old save");
    return wrote;
  },
  (wrote) => wrote === false,
  /^FileUtils: the property list for ".*\/save\.plist" is not written: lists and maps nest deeper than 96 levels$/,
])));

// Files earlier versions wrote (carriage returns as they were, white space
// alone, a key of white space) and a list edited by hand (tabs, CR LF line
// ends, an empty element) read as they did; only the entry of the empty key,
// which was left out, is there now.
test("property lists earlier versions wrote read as before", () => {
  assert.eq(fu.getValueMapFromFile("res/saved_earlier.plist"), {
    list: ["", "", "", { "": [""] }], lines: "\n\tx\n", pad: "  a  ", "": 1, blank: "", cr: "a\nb\nc\n",
  });
  assert.eq(fu.getValueVectorFromFile("res/edited_earlier.plist"),
            ["one", "\n\t\ttwo lines\n\t", "", { "  spaced  ": 7, empty: "" }, []]);
});

test("files whose size the system gives as 0 are read to their end", () => {
  // The kernel's files report no size; their text is there all the same.
  const status = fu.getStringFromFile("/proc/self/status");
  assert.ok(/^Name:\t/.test(status) && /\nPid:\t\d+\n/.test(status), status.slice(0, 40));
  assert.eq(fu.getFileSize("/proc/self/status"), 0);
  const bytes = fu.getDataFromFile("/proc/self/cmdline");
  assert.ok(bytes.length > 0 && bytes[bytes.length - 1] === 0, "the command line, ending in a NUL");
  // A file longer than one read, and an empty one.
  const dir = fresh("whole");
  const long = "0123456789abcdef".repeat(4096) + "end";
  assert.ok(fu.writeStringToFile(long, dir + "long.txt"));
  assert.eq(fu.getStringFromFile(dir + "long.txt"), long);
  assert.eq(fu.getDataFromFile(dir + "long.txt").length, long.length);
  assert.ok(fu.writeStringToFile("", dir + "empty.txt"));
  assert.eq(fu.getStringFromFile(dir + "empty.txt"), "");
});

test("property lists from files: every element kind", () => {
  const map = fu.getValueMapFromFile("res/sample.plist");
  assert.eq(map, {
    name: "hero & \"friends\"", count: 42, ratio: 0.5, alive: true, hidden: false,
    born: "2024-01-02T03:04:05Z", blob: "AAEC", frames: ["a.png", -7, { x: 1.25 }], empty: {},
  });
  assert.eq(fu.getValueVectorFromFile("res/list.plist"), [1, "two", [3.5]]);
});

test("missing, malformed and mismatched property lists give empty results and a log line", () => {
  const cases = [
    [() => fu.getValueMapFromFile("res/nothing.plist"), {}],
    [() => fu.getValueMapFromFile("res/broken.plist"), {}],
    [() => fu.getValueMapFromFile("res/list.plist"), {}],
    [() => fu.getValueVectorFromFile("res/sample.plist"), []],
    [() => fu.createDictionaryWithContentsOfFile("res/broken.plist"), {}],
  ];
  for (const [fn, expected] of cases) {
    const r = harness.call(fn);
    assert.eq(r.status, "ok");
    assert.eq(r.value, expected);
    assert.eq(r.logs.length, 1, String(fn));
  }
  assert.eq(fu.getStringFromFile("res/nothing.txt"), "");
  assert.eq(fu.getFileSize("res/nothing.txt"), -1);
});

test("getValueMapFromData parses the bytes it is given and refuses sizes outside the text", () => {
  const text = '<plist><dict><key>é</key><string>ü</string></dict></plist>';
  const bytes = utf8(text).length;
  assert.eq(fu.getValueMapFromData(text, bytes), { "é": "ü" });
  assert.eq(fu.getValueMapFromData(text, 0), {});
  const r = harness.call(() => fu.getValueMapFromData(text, text.length - 20));
  assert.eq([r.status, r.value], ["ok", {}], "a cut text is malformed");
  for (const size of [-1, bytes + 1, 1e9]) {
    assert.throws(() => fu.getValueMapFromData(text, size),
                  "js_cocos2dx_FileUtils_getValueMapFromData : Error processing arguments", String(size));
  }
  assert.throws(() => fu.getValueMapFromData(text),
                "js_cocos2dx_FileUtils_getValueMapFromData : wrong number of arguments: 1, was expecting 2");
});

test("search paths: order, front insertion, caching and resolution directories", () => {
  withSearch(() => {
    const dir = fresh("search");
    fu.createDirectory(dir + "one/hd");
    fu.createDirectory(dir + "two");
    fu.writeStringToFile("one", dir + "one/f.txt");
    fu.writeStringToFile("two", dir + "two/f.txt");
    fu.writeStringToFile("one-hd", dir + "one/hd/g.txt");
    fu.writeStringToFile("one-g", dir + "one/g.txt");

    fu.setSearchPaths([dir + "one", 5, dir + "two"]);
    assert.eq(fu.getSearchPaths(), [dir + "one/", dir + "two/"], "non-strings skipped, slash added");
    assert.eq(fu.getStringFromFile("f.txt"), "one");
    assert.eq(fu.fullPathForFilename("f.txt"), dir + "one/f.txt");
    assert.eq(fu.fullPathForFilename("f.txt"), dir + "one/f.txt", "cached");
    fu.addSearchPath(dir + "two", true);
    assert.eq(fu.getStringFromFile("f.txt"), "two", "front wins, the cache was dropped");
    fu.addSearchPath(dir + "x");
    fu.addSearchPath(dir + "y", false);
    fu.addSearchPath(dir + "z", 1);
    assert.eq(fu.getSearchPaths(), [dir + "z/", dir + "two/", dir + "one/", dir + "two/", dir + "x/", dir + "y/"]);

    const copy = fu.getSearchPaths();
    copy.push("changed");
    assert.eq(fu.getSearchPaths().length, 6, "a copy each time");
    assert.ok(fu.getSearchPaths() !== fu.getSearchPaths());

    fu.setSearchPaths([dir + "one"]);
    assert.eq(fu.getSearchResolutionsOrder(), [""]);
    assert.eq(fu.getStringFromFile("g.txt"), "one-g");
    fu.setSearchResolutionsOrder(["hd"]);
    assert.eq(fu.getSearchResolutionsOrder(), ["hd/", ""]);
    assert.eq(fu.getStringFromFile("g.txt"), "one-hd");
    fu.addSearchResolutionsOrder("sd", true);
    fu.addSearchResolutionsOrder("ld");
    assert.eq(fu.getSearchResolutionsOrder(), ["sd/", "hd/", "", "ld/"]);

    // A file removed behind the cache's back is not reported as found.
    fu.removeFile(dir + "one/hd/g.txt");
    assert.eq(fu.fullPathForFilename("g.txt"), dir + "one/g.txt");
    assert.eq(fu.fullPathForFilename("none.txt"), "");
  });
  assert.ok(fu.isFileExist("main.js"), "configuration restored");
});

test("filename lookup dictionary renames before the search", () => {
  assert.eq(fu.fullPathForFilename("alias.png"), "");
  fu.loadFilenameLookup("res/lookup.plist");
  assert.ok(fu.fullPathForFilename("alias.png").endsWith("/res/rgb_3x1.png"));
  assert.eq(fu.fullPathFromRelativeFile("alias.png", "/some/dir/file.plist"), "/some/dir/res/rgb_3x1.png");
  assert.eq(fu.fullPathFromRelativeFile("/abs/x.png", "/some/dir/file.plist"), "/abs/x.png");
  assert.throws(() => fu.loadFilenameLookup({}),
                "js_cocos2dx_FileUtils_loadFilenameLookupDictionaryFromFile : Error processing arguments");
});

test("directories, rename, remove, existence and extensions", () => {
  const dir = fresh("dirs");
  assert.ok(fu.createDirectory(dir + "a/b/c"));
  assert.ok(fu.isDirectoryExist(dir + "a/b/c"));
  fu.writeStringToFile("x", dir + "a/b/c/x.txt");
  fu.writeStringToFile("y", dir + "a/y.txt");
  assert.ok(fu.renameFile(dir + "a", "y.txt", "z.txt"));
  assert.eq(fu.getStringFromFile(dir + "a/z.txt"), "y");
  assert.ok(!fu.isFileExist(dir + "a/y.txt"));
  assert.ok(fu.renameFile(dir + "a/z.txt", dir + "w.txt"));
  assert.eq(fu.getStringFromFile(dir + "w.txt"), "y");
  assert.eq(fu.renameFile(dir + "nothing", dir + "w2.txt"), false);
  assert.ok(fu.removeFile(dir + "w.txt"));
  assert.eq(fu.removeFile(dir + "w.txt"), false);
  assert.ok(fu.removeDirectory(dir + "a"));
  assert.ok(!fu.isDirectoryExist(dir + "a"));
  assert.ok(!fu.isFileExist(dir + "a/b/c/x.txt"));
  assert.eq(fu.removeDirectory(dir + "a"), false);
  assert.ok(fu.isAbsolutePath("/x") && !fu.isAbsolutePath("x"));
  assert.eq(["a/b.PNG", "c.tar.gz", "noext", "dir.d/file"].map((p) => fu.getFileExtension(p)), [".png", ".gz", "", ""]);
  assert.eq(fu.getSuitableFOpen("é.txt"), "é.txt");
  assert.ok(fu.isPopupNotify());
  fu.setPopupNotify(false);
  assert.eq(fu.isPopupNotify(), false);
  fu.setPopupNotify(true);
});

test("writable path: made on first use, settable", () => {
  const old = fu.getWritablePath();
  assert.ok(old.endsWith("/") && fu.isDirectoryExist(old));
  fu.setWritablePath(scratch + "w/here");
  assert.eq(fu.getWritablePath(), scratch + "w/here/");
  assert.ok(fu.isDirectoryExist(scratch + "w/here"));
  fu.setWritablePath(old);
  assert.eq(fu.getWritablePath(), old);
});

// A save into a folder that is not there gives false and a line saying why;
// once createDirectory has made the folder, the same save is made.
test("writers report failure with false", () => {
  const writers = [
    (path) => fu.writeStringToFile("x", path),
    (path) => fu.writeDataToFile(new Uint8Array(1), path),
    (path) => fu.writeToFile({ a: 1 }, path),
    (path) => fu.writeValueMapToFile({ a: 1 }, path),
    (path) => fu.writeValueVectorToFile([1], path),
  ];
  fu.removeDirectory(scratch + "no");
  const bad = scratch + "no/such/dir/f";
  const file = fresh("refused") + "file";
  assert.ok(fu.writeStringToFile("a file, not a folder", file));
  for (const write of writers) {
    for (const [path, reason] of [
      [bad, "its folder does not exist (createDirectory makes it)"],
      [file + "/f", "its folder cannot be opened (Not a directory)"],
    ]) {
      const r = harness.call(() => write(path));
      assert.eq([r.status, r.value, r.logs], ["ok", false, [`FileUtils: "${path}" is not saved: ${reason}`]], write);
    }
  }
  assert.ok(fu.createDirectory(scratch + "no/such/dir"));
  for (const write of writers) assert.eq(write(bad), true, write);
  fu.removeDirectory(scratch + "no");
});

test("a refused save logs one line naming the call and why", () => {
  const dir = scratch + "refused/";
  assert.ok(fu.createDirectory(dir + "folder"));
  for (const [save, line] of [
    [() => fu.writeStringToFile("x", dir + "folder"), "is not saved: open: Is a directory"],
    [() => fu.writeDataToFile(new Uint8Array(1), dir + "folder/"), "is not saved: open: Is a directory"],
  ]) {
    let saved;
    const logs = harness.logs(() => { saved = save(); });
    assert.eq(saved, false);
    assert.eq(logs.length, 1);
    assert.ok(logs[0].includes(line), logs[0]);
  }
});

// A text the host cannot encode (no memory to flatten the string or to copy
// it) fails the call as out of memory before anything is written: the save
// file keeps what it held.
const unencodable = (unit) => unit.repeat((1 << 26) / unit.length);
for (const [what, call, native] of [
  ["writeStringToFile, a one-byte text", (path) => fu.writeStringToFile(unencodable("v"), path), "writeStringToFile"],
  ["writeStringToFile, a two-byte text", (path) => fu.writeStringToFile(unencodable("ключ"), path), "writeStringToFile"],
  ["writeStringToFile, a path", () => fu.writeStringToFile("new", unencodable("p")), "writeStringToFile"],
  ["isFileExist, a path", () => fu.isFileExist(unencodable("p")), "isFileExist"],
]) {
  test(`${what} that cannot be encoded: "out of memory", the file is kept`, () => {
    if (harness.sanitized) return;  // the address space cannot be limited there
    const path = fresh("unencodable") + "save.txt";
    assert.ok(fu.writeStringToFile("the saved game", path));
    const r = harness.call(() => harness.shortOfMemory(32 << 20, () => call(path)));
    assert.eq([r.status, r.message, r.logs], ["threw", `js_cocos2dx_FileUtils_${native} : out of memory`,
                                             [`js_cocos2dx_FileUtils_${native} : out of memory`]]);
    assert.eq(fu.getStringFromFile(path), "the saved game");
  });
}

// Bytes that memory cannot hold a copy of are not saved: the call gives
// false with a line, and the old save stays.
test("writeDataToFile short of memory: false with a line, the old save is kept", () => {
  if (harness.sanitized) return;  // the address space cannot be limited there
  const path = fresh("short") + "save.bin";
  assert.ok(fu.writeStringToFile("the saved game", path));
  const big = new Uint8Array(30 << 20).fill(7);
  const r = harness.call(() => harness.shortOfMemory(8 << 20, () => fu.writeDataToFile(big, path)));
  assert.eq([r.status, r.value], ["ok", false]);
  assert.eq(r.logs, [`FileUtils: the data to write to "${path}" cannot be held: out of memory`]);
  assert.eq(fu.getStringFromFile(path), "the saved game");
  assert.eq(fu.writeDataToFile(big.subarray(0, 3), path), true, "with room, the same call saves");
  assert.eq(Array.from(fu.getDataFromFile(path)), [7, 7, 7]);
});

// A value that a writer cannot convert for want of memory is refused as out
// of memory, in its message and its line.
for (const [writer, call] of [
  ["writeToFile", (value, path) => fu.writeToFile({ big: value }, path)],
  ["writeValueMapToFile", (value, path) => fu.writeValueMapToFile({ big: value }, path)],
  ["writeValueVectorToFile", (value, path) => fu.writeValueVectorToFile([value], path)],
]) {
  test(`${writer} short of memory: "out of memory", in its line too`, () => {
    if (harness.sanitized) return;  // the address space cannot be limited there
    const path = fresh("short") + "save.plist";
    assert.ok(fu.writeStringToFile("the saved game", path));
    const value = Array.from({ length: 1 << 20 }, (_, i) => ({ i, name: "entry" }));
    const r = harness.call(() => harness.shortOfMemory(8 << 20, () => call(value, path)));
    assert.eq(r.status, "threw");
    assert.ok(/(^| : )out of memory$/.test(r.message), r.message);
    assert.eq(r.logs, [`js_cocos2dx_FileUtils_${writer} : out of memory`]);
    assert.eq(fu.getStringFromFile(path), "the saved game");
  });
}

test("hand-written natives: counts, conversions and messages", () => {
  const cases = [
    [() => fu.getDataFromFile(), "wrong number of arguments: 0, was expecting 1"],
    [() => fu.getDataFromFile("res/nothing.bin"), "get file(res/nothing.bin) data fails"],
    [() => fu.writeDataToFile([1, 2, 3], scratch + "x.bin"), "js_cocos2dx_CCFileUtils_writeDataToFile : Error processing arguments"],
    [() => fu.writeDataToFile(new Uint8Array(1)), "js_cocos2dx_CCFileUtils_writeDataToFile : wrong number of arguments: 1, was expecting 2"],
    [() => fu.getSearchPaths(1), "wrong number of arguments: 1, was expecting 0"],
    [() => fu.setSearchPaths(), "wrong number of arguments: 0, was expecting 1"],
    [() => fu.setSearchPaths("a"), "Object must be an array"],
    [() => fu.setSearchResolutionsOrder(7), "Object must be an array"],
    [() => fu.getSearchResolutionsOrder(1, 2), "wrong number of arguments: 2, was expecting 0"],
    [() => fu.createDictionaryWithContentsOfFile(), "wrong number of arguments: 0, was expecting 1"],
    [() => fu.createDictionaryWithContentsOfFile({}), "Error processing arguments"],
    [() => fu.getDataFromFile.call({}, "x"), "Invalid Native Object"],
    [() => fu.setSearchPaths.call({}, []), "Invalid Native Object"],
    [() => fu.writeDataToFile.call({}, 1, 2), "js_cocos2dx_CCFileUtils_writeDataToFile : Invalid Native Object"],
  ];
  for (const [fn, message] of cases) assert.throws(fn, message);
  // The array refusal logs both reports.
  const r = harness.call(() => fu.setSearchPaths("a"));
  assert.eq(r.logs.filter((l) => !l.startsWith("jsb: ERROR")), ["Object must be an array", "Error processing arguments"]);
  // createDictionaryWithContentsOfFile reads through the singleton whatever
  // its receiver.
  assert.eq(fu.createDictionaryWithContentsOfFile.call(cc.FileUtils.getInstance(), "res/list.plist"), {});
});

test("generated natives: overloads, defaults and messages", () => {
  const cases = [
    [() => fu.renameFile("a"), "js_cocos2dx_FileUtils_renameFile : wrong number of arguments"],
    [() => fu.renameFile({}, "b"), "js_cocos2dx_FileUtils_renameFile : wrong number of arguments"],
    [() => fu.renameFile("a", "b", {}), "js_cocos2dx_FileUtils_renameFile : wrong number of arguments"],
    [() => fu.addSearchPath(), "js_cocos2dx_FileUtils_addSearchPath : wrong number of arguments: 0, was expecting 1"],
    [() => fu.addSearchPath("a", true, 3), "js_cocos2dx_FileUtils_addSearchPath : wrong number of arguments: 3, was expecting 1"],
    [() => fu.fullPathForFilename(), "js_cocos2dx_FileUtils_fullPathForFilename : wrong number of arguments: 0, was expecting 1"],
    [() => fu.writeToFile(5, "x"), "js_cocos2dx_FileUtils_writeToFile : Error processing arguments"],
    [() => cc.FileUtils.setDelegate(), "js_cocos2dx_FileUtils_setDelegate : wrong number of arguments"],
    [() => cc.FileUtils.setDelegate(3), "js_cocos2dx_FileUtils_setDelegate : Error processing arguments"],
    [() => cc.FileUtils.setDelegate({}), "Invalid Native Object"],
    [() => fu.isFileExist.call(new cc.Node(), "x"), "js_cocos2dx_FileUtils_isFileExist : Invalid Native Object"],
  ];
  for (const [fn, message] of cases) assert.throws(fn, message);
  // A number is taken as its decimal text.
  const dir = fresh("numbers");
  fu.writeStringToFile("n", dir + "5");
  assert.ok(fu.renameFile(dir, 5, 6));
  assert.eq(fu.getStringFromFile(dir + "6"), "n");
  cc.FileUtils.setDelegate(fu);
  assert.eq(cc.FileUtils.getInstance(), fu, "the same delegate changes nothing");
});

test("setDelegate(null) unlinks the old wrapper; getInstance makes a fresh object", () => {
  const paths = fu.getSearchPaths(), writable = fu.getWritablePath();
  // Replaced while an argument is converted: the call does not reach the
  // deleted object.
  const size = { valueOf() { cc.FileUtils.setDelegate(null); return 0; } };
  assert.throws(() => fu.getValueMapFromData("<plist/>", size),
                "js_cocos2dx_FileUtils_getValueMapFromData : Invalid Native Object");
  assert.throws(() => fu.getWritablePath(), "js_cocos2dx_FileUtils_getWritablePath : Invalid Native Object");
  assert.throws(() => fu.getDataFromFile("main.js"), "Invalid Native Object");
  const next = cc.FileUtils.getInstance();
  assert.ok(next !== fu);
  next.setSearchPaths(paths);
  next.setWritablePath(writable);
  assert.ok(next.isFileExist("main.js"));
  next.removeDirectory(scratch);
});
