// The core module's hand-written surface (auto/cocos2dx_manual.bind): each
// row's owner, declared count and attributes.

function attributes(target, name) {
  const d = Object.getOwnPropertyDescriptor(target, name);
  assert.ok(d, name);
  return [typeof d.value, d.value.length, d.enumerable, d.writable, d.configurable];
}

test("attributes by owner: prototypes, constructors, namespaces and the exceptions", () => {
  const rows = [
    // Prototype rows: enumerable and permanent.
    [cc.Node.prototype, "schedule", 1, true, true],
    [cc.ActionInterval.prototype, "easing", 0, true, true],
    [cc.Action.prototype, "retain", 0, true, true],
    [cc.RenderTexture.prototype, "saveToFile", 4, true, true],
    // Constructor and namespace rows: read-only and permanent.
    [cc.PlistParser, "getInstance", 0, false, false],
    [cc.Sequence, "create", 0, false, false],
    [cc.CallFunc, "create", 1, false, false],
    [cc, "pAdd", 1, false, false],
    [cc, "registerTargetedDelegate", 1, false, false],
    [cc.math, "mat4Multiply", 2, false, false],
    // parse: read-only on its prototype; the search-list functions: permanent only.
    [cc.PlistParser.prototype, "parse", 1, false, false],
    [cc.FileUtils.prototype, "getSearchPaths", 0, false, true],
    [cc.FileUtils.prototype, "setSearchResolutionsOrder", 1, false, true],
  ];
  for (const [target, name, length, enumerable, writable] of rows) {
    assert.eq(attributes(target, name), ["function", length, enumerable, writable, false], name);
  }
});

test("retain and release are one pair of natives wherever they are defined", () => {
  const owners = [cc.EventListener.prototype, cc.Action.prototype, cc.ActionManager.prototype];
  for (const p of owners) {
    assert.eq(p.retain.call(null, 1, 2), undefined);
    assert.eq(p.release.call(null), undefined);
  }
});

test("rows define in table order after the generated table", () => {
  // Enumerable rows new on the prototype follow the table's names, in row order.
  assert.eq(Object.keys(cc.FileUtils.prototype).slice(-3),
            ["createDictionaryWithContentsOfFile", "getDataFromFile", "writeDataToFile"]);
  assert.eq(Object.keys(cc.ActionInterval.prototype).slice(-4), ["repeat", "repeatForever", "_speed", "easing"]);
});
