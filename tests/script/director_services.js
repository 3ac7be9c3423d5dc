// cc.Application, cc.Device, cc.Configuration and cc.AsyncTaskPool.

test("application: an unowned singleton wrapper", () => {
  const app = cc.Application.getInstance();
  assert.ok(app instanceof cc.Application);
  assert.eq(cc.Application.getInstance(), app);
  assert.eq(app.__hook, undefined);
  assert.eq(typeof app.getTargetPlatform(), "number");
  assert.eq(app.getTargetPlatform(), app.getTargetPlatform() | 0);
  assert.eq(app.getCurrentLanguage(), app.getCurrentLanguage() | 0);
  assert.eq(typeof app.getVersion(), "string");
  assert.stops(() => new cc.Application());
  assert.throws(() => cc.Application.getInstance(0), "js_cocos2dx_Application_getInstance : wrong number of arguments");
  assert.throws(() => app.openURL(), "js_cocos2dx_Application_openURL : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => app.openURL({}), "js_cocos2dx_Application_openURL : Error processing arguments");
});

test("device: statics only, refusing constructor", () => {
  assert.throws(() => new cc.Device(),
                "Constructor for the requested class is not available, please refer to the API reference.");
  assert.eq(Object.getOwnPropertyNames(cc.Device.prototype).filter((k) => typeof cc.Device.prototype[k] === "function"),
            ["constructor"]);
  const dpi = cc.Device.getDPI();
  assert.ok(dpi > 0 && dpi === (dpi | 0));
  for (const call of [() => cc.Device.setAccelerometerEnabled(true), () => cc.Device.setAccelerometerInterval(0.5),
                      () => cc.Device.setKeepScreenOn({}), () => cc.Device.vibrate(0.2), () => cc.Device.vibrate("0.1")]) {
    assert.eq(harness.call(call).status, "ok");
  }
  const cases = [
    [() => cc.Device.vibrate("abc"), "js_cocos2dx_Device_vibrate : Error processing arguments"],
    [() => cc.Device.vibrate(), "js_cocos2dx_Device_vibrate : wrong number of arguments"],
    [() => cc.Device.setAccelerometerInterval(undefined), "js_cocos2dx_Device_setAccelerometerInterval : Error processing arguments"],
    [() => cc.Device.setKeepScreenOn(), "js_cocos2dx_Device_setKeepScreenOn : wrong number of arguments"],
    [() => cc.Device.getDPI(1), "js_cocos2dx_Device_getDPI : wrong number of arguments"],
  ];
  for (const [fn, message] of cases) assert.throws(fn, message);
});

test("configuration: a retaining singleton wrapper", () => {
  const conf = cc.Configuration.getInstance();
  assert.eq(cc.Configuration.getInstance(), conf);
  assert.ok(conf.__hook !== undefined);
  assert.stops(() => new cc.Configuration());
});

test("configuration values: set, get, defaults and unknown keys", () => {
  const conf = cc.Configuration.getInstance();
  const cases = [[7, 7], [2.5, 2.5], ["text", "text"], [true, true], [[1, "a"], [1, "a"]]];
  for (const [value, expected] of cases) {
    conf.setValue("test.key", value);
    assert.eq(conf.getValue("test.key"), expected, String(value));
  }
  conf.setValue("test.map", { a: 1, b: "two" });
  const map = conf.getValue("test.map");
  assert.eq([map.a, map.b], [1, "two"]);
  assert.eq(conf.getValue("no.such.key"), null);
  assert.eq(conf.getValue("no.such.key", 42), 42);
  assert.eq(conf.getValue("no.such.key", "fallback"), "fallback");
  assert.eq(conf.getValue("test.key", 42), [1, "a"], "a stored value wins over the default");
  // Numbers are read as strings for the key.
  conf.setValue(5, "five");
  assert.eq(conf.getValue("5"), "five");
  assert.throws(() => conf.getValue({}), "js_cocos2dx_Configuration_getValue : Error processing arguments");
  assert.throws(() => conf.setValue("k"), "js_cocos2dx_Configuration_setValue : wrong number of arguments: 1, was expecting 2");
});

test("configuration queries and the information text", () => {
  const conf = cc.Configuration.getInstance();
  for (const name of ["supportsPVRTC", "supportsNPOT", "supportsETC", "supportsS3TC", "supportsATITC", "supportsBGRA8888",
                      "supportsDiscardFramebuffer", "supportsShareableVAO", "supportsOESDepth24",
                      "supportsOESPackedDepthStencil"]) {
    assert.eq(typeof conf[name](), "boolean", name);
  }
  for (const name of ["getMaxTextureSize", "getMaxModelviewStackDepth", "getMaxTextureUnits", "getAnimate3DQuality",
                      "getMaxSupportDirLightInShader", "getMaxSupportPointLightInShader", "getMaxSupportSpotLightInShader"]) {
    const v = conf[name]();
    assert.eq(v, v | 0, name);
  }
  assert.eq(conf.checkForGLExtension(""), false);
  assert.eq(conf.checkForGLExtension("GL_NO_SUCH_thing"), false);
  conf.setValue("test.info", "shown");
  const info = conf.dumpInfo();
  assert.ok(info.includes("test.info: shown"), info);
  assert.ok(info.includes("cocos2d.x.version"), info);
  assert.eq(conf.init(), true);
  conf.gatherGPUInfo();
  assert.throws(() => cc.Configuration.prototype.dumpInfo.call({}), "js_cocos2dx_Configuration_getInfo : Invalid Native Object");
});

test("configuration files", () => {
  const conf = cc.Configuration.getInstance();
  harness.writeFile("conf_ok.plist", `<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>metadata</key><dict><key>format</key><integer>1</integer></dict>
  <key>data</key><dict>
    <key>cocos2d.x.fps</key><integer>30</integer>
    <key>game.title</key><string>Lorvenhall &amp; co</string>
    <key>game.speed</key><real>1.5</real>
    <key>game.flag</key><true/>
  </dict>
</dict></plist>`);
  conf.loadConfigFile("conf_ok.plist");
  assert.eq(conf.getValue("cocos2d.x.fps"), 30);
  assert.eq(conf.getValue("game.title"), "Lorvenhall & co");
  assert.eq(conf.getValue("game.speed"), 1.5);
  assert.eq(conf.getValue("game.flag"), true);

  harness.writeFile("conf_bad.plist", `<plist><dict><key>data</key><dict><key>game.other</key><string>x</string></dict></dict></plist>`);
  for (const file of ["conf_bad.plist", "no_such_file.plist"]) {
    const logs = harness.logs(() => conf.loadConfigFile(file));
    assert.eq(logs.length, 1, file);
  }
  assert.eq(conf.getValue("game.other"), null);
  // Deep nesting is refused, not followed.
  harness.writeFile("conf_deep.plist", "<plist>" + "<array>".repeat(100000) + "</plist>");
  assert.eq(harness.logs(() => conf.loadConfigFile("conf_deep.plist")).length, 1);
  harness.removeFile("conf_deep.plist");
  harness.removeFile("conf_ok.plist");
  harness.removeFile("conf_bad.plist");
});

test("configuration: destroyInstance ends the singleton, the old object stays usable", () => {
  const old = cc.Configuration.getInstance();
  old.setValue("survives", 1);
  cc.Configuration.destroyInstance();
  const fresh = cc.Configuration.getInstance();
  assert.ok(fresh !== old);
  assert.eq(fresh.getValue("survives"), null);
  assert.eq(old.getValue("survives"), 1, "the old object holds its configuration");
  harness.gc(true);
  assert.eq(old.getValue("survives"), 1);
  assert.throws(() => cc.Configuration.destroyInstance(1), "js_cocos2dx_Configuration_destroyInstance : wrong number of arguments");
});

test("async task pool: an unowned singleton; destroyInstance unlinks its object", () => {
  const pool = cc.AsyncTaskPool.getInstance();
  assert.eq(cc.AsyncTaskPool.getInstance(), pool);
  assert.eq(pool.__hook, undefined);
  for (const type of [0, 1, 2, 3, -1, 99, 2.7]) pool.stopTasks(type);
  assert.throws(() => pool.stopTasks("io"), "js_cocos2dx_AsyncTaskPool_stopTasks : Error processing arguments");
  assert.throws(() => pool.stopTasks(), "js_cocos2dx_AsyncTaskPool_stopTasks : wrong number of arguments: 0, was expecting 1");
  assert.stops(() => new cc.AsyncTaskPool());

  cc.AsyncTaskPool.destroyInstance();
  assert.throws(() => pool.stopTasks(0), "js_cocos2dx_AsyncTaskPool_stopTasks : Invalid Native Object");
  const fresh = cc.AsyncTaskPool.getInstance();
  assert.ok(fresh !== pool);
  fresh.stopTasks(0);
  // Destroying when there is no pool does nothing.
  cc.AsyncTaskPool.destroyInstance();
  cc.AsyncTaskPool.destroyInstance();
  assert.throws(() => cc.AsyncTaskPool.destroyInstance(0), "js_cocos2dx_AsyncTaskPool_destroyInstance : wrong number of arguments");
});
