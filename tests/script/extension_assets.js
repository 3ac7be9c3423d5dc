// The asset manager against the loopback peer (tests/peers/http_peer.js),
// which serves the files this test writes into its scratch directory under
// /files/...: version checks, updates, md5 checks, failures, retries and
// resuming, unsafe asset paths, zip archives, and the bindings' messages.
// Every wait is bounded (testPeer.until).
const peer = testPeer.start();
const base = `http://127.0.0.1:${peer.port}`;
const fu = cc.FileUtils.getInstance();
const dispatcher = cc.Director.getInstance().getEventDispatcher();
const CODE = { NO_LOCAL: 0, DOWNLOAD_MANIFEST: 1, PARSE_MANIFEST: 2, NEW_VERSION: 3, UP_TO_DATE: 4, PROGRESSION: 5,
  ASSET_UPDATED: 6, ERROR_UPDATING: 7, FINISHED: 8, FAILED: 9, DECOMPRESS: 10 };
const MD5 = { "alpha v1": "41014f91fd875b1f91968e91f90fa4dc", "alpha v2": "dbcd938b5d952c4e05c5bc306781f2c8",
  "beta v2": "8a19fbec7b3cf19fa03375f62e52e09b", gamma: "05b048d7242cb7b8b57cfa3b1d65ecea",
  delta: "63bcabf86a9a991864777c631c5b7617" };
let serial = 0;

// A manifest: version, {path: text or [text, md5]} and more fields.
function manifest(version, files, extra) {
  const assets = {};
  for (const [path, v] of Object.entries(files)) {
    const [text, md5] = Array.isArray(v) ? v : [v, MD5[v]];
    assets[path] = { md5, size: text.length };
  }
  return Object.assign({ version, packageUrl: `${base}/files/srv${serial}/pkg`,
    remoteManifestUrl: `${base}/files/srv${serial}/project.manifest`, assets }, extra || {});
}

// A fresh case: a local manifest, a server side (manifest and files) and a
// storage folder of its own. Gives {local, storage, srv}.
function setUp(localManifest, remoteManifest, serverFiles) {
  serial++;
  const srv = `srv${serial}`;
  const local = `local${serial}/project.manifest`;
  if (localManifest) harness.writeFile(local, JSON.stringify(localManifest(serial)));
  if (remoteManifest) harness.writeFile(`${srv}/project.manifest`, JSON.stringify(remoteManifest(serial)));
  for (const [path, text] of Object.entries(serverFiles || {})) harness.writeFile(`${srv}/pkg/${path}`, text);
  return { local, storage: `${fu.getWritablePath()}store${serial}/`, srv };
}

function request(method, path, body, ms) {
  const xhr = new XMLHttpRequest();
  let done = false;
  xhr.onloadend = () => { done = true; };
  xhr.open(method, base + path);
  if (body === undefined) xhr.send();
  else xhr.send(body);
  assert.ok(testPeer.until(() => done, ms || 5000), `${method} ${path}`);
  return xhr.responseText;
}
const get = (path) => request("GET", path);
// The peer writes a zip archive ({entries, cut}) into the scratch directory
// and answers its md5 (compressing tens of megabytes of zeros takes a while
// on a busy machine).
const zip = (path, archive) => request("POST", `/zip/${path}`, JSON.stringify(archive), 30000);
// Everything under a folder of the scratch directory, sorted.
const list = (path) => get(`/list/${path}`).split("\n");
const hits = (path) => Number(get(`/hits/${path}`));

const ENDS_CHECK = [0, 1, 2, 3, 4];
const ENDS_UPDATE = [0, 1, 2, 4, 8, 9];

// Starts `start(manager)` with a listener on the manager and waits for one of
// the ending codes; gives the events as plain records.
function run(manager, start, ends) {
  const events = [];
  const listener = cc.EventListenerAssetsManager.create(manager, (e) => {
    events.push({ code: e.getEventCode(), id: e.getAssetId(), percent: e.getPercent(), byFile: e.getPercentByFile(),
      curle: e.getCURLECode(), message: e.getMessage() });
  });
  dispatcher.addEventListenerWithFixedPriority(listener, 1);
  start(manager);
  const ended = testPeer.until(() => events.some((e) => ends.includes(e.code)), 8000);
  harness.step(2);  // nothing more comes after the end
  dispatcher.removeListener(listener);
  assert.ok(ended, `no end: ${JSON.stringify(events)}`);
  return events;
}
const codes = (events) => events.map((e) => e.code);
const readFile = (path) => (fu.isFileExist(path) ? fu.getStringFromFile(path) : null);

const V1 = (s) => manifest("1.9.0", { "a.txt": "alpha v1", "c.txt": "gamma" });
const V2 = (s) => manifest("1.10.0", { "a.txt": "alpha v2", "sub/b.txt": "beta v2", "c.txt": "gamma" },
  { searchPaths: ["sub/", "../outside/"] });

test("checkUpdate finds a newer version with one event", () => {
  const c = setUp(V1, V2, {});
  const manager = new cc.AssetsManager(c.local, c.storage);
  assert.eq(manager.getState(), 0);
  assert.eq(manager.getStoragePath(), c.storage);
  const local = manager.getLocalManifest();
  assert.ok(local instanceof cc.Manifest);
  assert.ok(manager.getLocalManifest() === local, "the same manifest object");
  assert.eq([local.getVersion(), local.isLoaded(), local.getPackageUrl()], ["1.9.0", true, `${base}/files/srv${serial}/pkg`]);
  assert.eq(manager.getRemoteManifest(), null);
  const events = run(manager, (m) => m.checkUpdate(), ENDS_CHECK);
  assert.eq(codes(events), [CODE.NEW_VERSION]);
  assert.eq(manager.getState(), 7);
  assert.eq(manager.getRemoteManifest().getVersion(), "1.10.0");
  assert.eq(manager.getRemoteManifest().getSearchPaths(), ["sub/", "../outside/"]);
});

test("update fetches the changed units, writes them whole and finishes", () => {
  const c = setUp(V1, V2, { "a.txt": "alpha v2", "sub/b.txt": "beta v2", "c.txt": "gamma" });
  const manager = cc.AssetsManager.create(c.local, c.storage);
  const events = run(manager, (m) => m.update(), ENDS_UPDATE);
  const list = codes(events);
  assert.eq(list[0], CODE.NEW_VERSION);
  assert.eq(list[list.length - 1], CODE.FINISHED);
  const updated = events.filter((e) => e.code === CODE.ASSET_UPDATED).map((e) => e.id).sort();
  assert.eq(updated, ["a.txt", "sub/b.txt"]);
  const progress = events.filter((e) => e.code === CODE.PROGRESSION);
  assert.eq(progress.length, 2);
  assert.eq(progress.map((e) => e.byFile), [50, 100]);
  assert.eq(progress[1].percent, 100);
  assert.eq(manager.getState(), 10);
  assert.eq([readFile(c.storage + "a.txt"), readFile(c.storage + "sub/b.txt")], ["alpha v2", "beta v2"]);
  assert.eq(readFile(c.storage + "c.txt"), null, "an unchanged unit is not fetched");
  assert.eq(hits(`${c.srv}/pkg/c.txt`), 0);
  assert.ok(!fu.isFileExist(c.storage + "a.txt.part"));
  assert.eq(JSON.parse(readFile(c.storage + "project.manifest")).version, "1.10.0");
  const paths = fu.getSearchPaths();
  assert.eq(paths.slice(0, 2), [c.storage, c.storage + "sub/"]);
  assert.ok(!paths.some((p) => p.includes("outside")), "a search path leaving the storage is left out");
  assert.eq(fu.fullPathForFilename("b.txt"), c.storage + "sub/b.txt");
  assert.eq(manager.getLocalManifest().getVersion(), "1.10.0");

  // A later manager on the same storage starts from the saved manifest.
  const again = new cc.AssetsManager(c.local, c.storage);
  assert.eq(again.getLocalManifest().getVersion(), "1.10.0");
  assert.eq(codes(run(again, (m) => m.checkUpdate(), ENDS_CHECK)), [CODE.UP_TO_DATE]);
  assert.eq(again.getState(), 10);
  assert.eq(codes(run(again, (m) => m.update(), ENDS_UPDATE)), [CODE.UP_TO_DATE]);
});

test("a version file that is not newer stops the check before the manifest", () => {
  const c = setUp((s) => manifest("2.0", { "a.txt": "alpha v1" }, { remoteVersionUrl: `${base}/files/srv${s}/version.manifest` }),
    (s) => manifest("3.0", { "a.txt": "alpha v2" }), {});
  harness.writeFile(`${c.srv}/version.manifest`, JSON.stringify({ version: "2.0.0" }));
  const manager = new cc.AssetsManager(c.local, c.storage);
  assert.eq(manager.getLocalManifest().getVersionFileUrl(), `${base}/files/${c.srv}/version.manifest`);
  assert.eq(codes(run(manager, (m) => m.checkUpdate(), ENDS_CHECK)), [CODE.UP_TO_DATE]);
  assert.eq(hits(`${c.srv}/project.manifest`), 0);
  assert.eq(hits(`${c.srv}/version.manifest`), 1);
  // A newer version file leads on to the manifest.
  harness.writeFile(`${c.srv}/version.manifest`, JSON.stringify({ version: "3.0" }));
  const other = new cc.AssetsManager(c.local, c.storage);
  assert.eq(codes(run(other, (m) => m.checkUpdate(), ENDS_CHECK)), [CODE.NEW_VERSION]);
  assert.eq(hits(`${c.srv}/project.manifest`), 1);
});

test("versions compare number by number", () => {
  for (const [local, remote, code] of [["1.9.0", "1.10.0", CODE.NEW_VERSION], ["1.10.0", "1.9.9", CODE.UP_TO_DATE],
    ["1.0", "1.0.0", CODE.UP_TO_DATE], ["1.0", "1.0.1", CODE.NEW_VERSION], ["2", "10", CODE.NEW_VERSION]]) {
    const c = setUp(() => manifest(local, {}), () => manifest(remote, {}), {});
    const manager = new cc.AssetsManager(c.local, c.storage);
    assert.eq(codes(run(manager, (m) => m.checkUpdate(), ENDS_CHECK)), [code], `${local} vs ${remote}`);
  }
});

test("a unit whose md5 differs fails unwritten; downloadFailedAssets fetches only it", () => {
  const c = setUp(V1, (s) => manifest("2.0", { "a.txt": "alpha v2", "d.txt": ["delta", MD5.delta] }),
    { "a.txt": "alpha v2", "d.txt": "not delta" });
  const manager = new cc.AssetsManager(c.local, c.storage);
  const events = run(manager, (m) => m.update(), ENDS_UPDATE);
  const failed = events.filter((e) => e.code === CODE.ERROR_UPDATING);
  assert.eq(failed.map((e) => e.id), ["d.txt"]);
  assert.ok(/md5/.test(failed[0].message), failed[0].message);
  assert.eq(codes(events).pop(), CODE.FAILED);
  assert.eq(manager.getState(), 11);
  assert.eq(readFile(c.storage + "d.txt"), null);
  assert.eq(readFile(c.storage + "a.txt"), "alpha v2");
  assert.eq(readFile(c.storage + "project.manifest"), null, "no manifest saved after a failure");

  harness.writeFile(`${c.srv}/pkg/d.txt`, "delta");
  const retry = run(manager, (m) => m.downloadFailedAssets(), ENDS_UPDATE);
  assert.eq(retry.filter((e) => e.code === CODE.ASSET_UPDATED).map((e) => e.id), ["d.txt"]);
  assert.eq(codes(retry).pop(), CODE.FINISHED);
  assert.eq(retry.filter((e) => e.code === CODE.PROGRESSION).map((e) => e.byFile), [100]);
  assert.eq([hits(`${c.srv}/pkg/a.txt`), hits(`${c.srv}/pkg/d.txt`)], [1, 2]);
  assert.eq(readFile(c.storage + "d.txt"), "delta");
  assert.eq(manager.getState(), 10);
});

test("a later manager resumes without fetching verified units again", () => {
  const c = setUp(V1, V2, { "a.txt": "alpha v2", "c.txt": "gamma" });  // sub/b.txt missing: 404
  const first = new cc.AssetsManager(c.local, c.storage);
  const events = run(first, (m) => m.update(), ENDS_UPDATE);
  const failed = events.find((e) => e.code === CODE.ERROR_UPDATING);
  assert.eq([failed.id, failed.curle], ["sub/b.txt", 22]);
  assert.eq(codes(events).pop(), CODE.FAILED);
  harness.writeFile(`${c.srv}/pkg/sub/b.txt`, "beta v2");
  const second = new cc.AssetsManager(c.local, c.storage);
  const resumed = run(second, (m) => m.update(), ENDS_UPDATE);
  assert.eq(codes(resumed).pop(), CODE.FINISHED);
  assert.eq([hits(`${c.srv}/pkg/a.txt`), hits(`${c.srv}/pkg/sub/b.txt`)], [1, 2]);
  assert.eq(readFile(c.storage + "sub/b.txt"), "beta v2");
});

test("asset paths leaving the storage are refused before any request", () => {
  const bad = ["../evil.txt", "/tmp/abs.txt", "x/../../y.txt", "..", "a\\..\\b.txt"];
  const files = { "a.txt": "alpha v2" };
  for (const p of bad) files[p] = "gamma";
  const c = setUp(V1, (s) => manifest("2.0", files), { "a.txt": "alpha v2" });
  const manager = new cc.AssetsManager(c.local, c.storage);
  const events = run(manager, (m) => m.update(), ENDS_UPDATE);
  assert.eq(events.filter((e) => e.code === CODE.ERROR_UPDATING).map((e) => e.id).sort(), bad.slice().sort());
  assert.eq(events.filter((e) => e.code === CODE.ASSET_UPDATED).map((e) => e.id), ["a.txt"]);
  assert.eq(codes(events).pop(), CODE.FAILED);
  for (const p of ["evil.txt", "y.txt"]) assert.eq(hits(`${c.srv}/${p}`), 0, p);
  assert.ok(!fu.isFileExist(fu.getWritablePath() + "evil.txt"));
  assert.ok(!fu.isFileExist(`${fu.getWritablePath()}store${serial}/../y.txt`));
});

test("failures of the manifest: refused port, 404, 500, junk, not a manifest, no local manifest", () => {
  const cases = [
    [`http://127.0.0.1:${peer.refusedPort}/project.manifest`, CODE.DOWNLOAD_MANIFEST, 7],
    [`${base}/status/404`, CODE.DOWNLOAD_MANIFEST, 22],
    [`${base}/status/500`, CODE.DOWNLOAD_MANIFEST, 22],
    [`${base}/junk`, CODE.DOWNLOAD_MANIFEST, null],
    [`${base}/bad.json`, CODE.PARSE_MANIFEST, 0],
    [`${base}/json`, CODE.PARSE_MANIFEST, 0],
  ];
  for (const [url, code, curle] of cases) {
    const c = setUp(() => manifest("1.0", {}, { remoteManifestUrl: url }), null, {});
    const manager = new cc.AssetsManager(c.local, c.storage);
    const events = run(manager, (m) => m.checkUpdate(), ENDS_CHECK);
    assert.eq(codes(events), [code], url);
    if (curle !== null) assert.eq(events[0].curle, curle, url);
    else assert.ok(events[0].curle > 0, url);
    assert.eq(manager.getState(), 11, url);
    // update() after a failed check checks again.
    assert.eq(codes(run(manager, (m) => m.update(), ENDS_UPDATE)), [code], url);
  }
  const c = setUp(null, null, {});
  const manager = new cc.AssetsManager(c.local, c.storage);
  assert.eq(manager.getLocalManifest(), null);
  assert.eq(codes(run(manager, (m) => m.checkUpdate(), ENDS_CHECK)), [CODE.NO_LOCAL]);
  assert.eq(codes(run(manager, (m) => m.update(), ENDS_UPDATE)), [CODE.NO_LOCAL]);
});

test("manifests nested deeper than 512 levels are refused like malformed ones", () => {
  const deep = `{"version":"9.0","assets":{},"x":${"[".repeat(1000000)}${"]".repeat(1000000)}}`;
  const deepAt = (n) => `${"[".repeat(n)}${"]".repeat(n)}`;
  // The remote manifest: the parse-error event.
  let c = setUp(V1, null, {});
  harness.writeFile(`${c.srv}/project.manifest`, deep);
  let manager = new cc.AssetsManager(c.local, c.storage);
  let events;
  let logs = harness.logs(() => { events = run(manager, (m) => m.checkUpdate(), ENDS_CHECK); });
  assert.eq(codes(events), [CODE.PARSE_MANIFEST]);
  assert.ok(logs.some((l) => /^Manifest: JSON parse error at offset \d+: nested deeper than 512 levels$/.test(l)), JSON.stringify(logs));
  // A version file: the manifest decides; 512 levels are read.
  c = setUp((s) => manifest("1.0", {}, { remoteVersionUrl: `${base}/files/srv${s}/version.manifest` }), V2, {});
  harness.writeFile(`${c.srv}/version.manifest`, deep);
  manager = new cc.AssetsManager(c.local, c.storage);
  assert.eq(codes(run(manager, (m) => m.checkUpdate(), ENDS_CHECK)), [CODE.NEW_VERSION]);
  // A local manifest: none is loaded.
  c = setUp(null, null, {});
  harness.writeFile(c.local, deep);
  logs = harness.logs(() => { manager = new cc.AssetsManager(c.local, c.storage); });
  assert.eq(manager.getLocalManifest(), null);
  assert.ok(logs.some((l) => /nested deeper than 512 levels/.test(l)), JSON.stringify(logs));
  harness.writeFile(c.local, `{"version":"3.0","x":${deepAt(511)}}`);
  assert.eq(new cc.AssetsManager(c.local, c.storage).getLocalManifest().getVersion(), "3.0");
});

test("a local manifest that cannot be had is one log line and a null manifest", () => {
  for (const [text, reason] of [
    [null, "is missing or empty"],
    ["[]", "is not a manifest: the top level is not an object"],
    ["{}", "is not a manifest: it has no \"version\" text"],
    ['{"version": 5}', "is not a manifest: it has no \"version\" text"],
    ['{"version": "1.0", "assets": []}', "is not a manifest: its \"assets\" is not an object"],
  ]) {
    const c = setUp(null, null, {});
    if (text !== null) harness.writeFile(c.local, text);
    let manager;
    const logs = harness.logs(() => { manager = new cc.AssetsManager(c.local, c.storage); });
    assert.eq(manager.getLocalManifest(), null, String(text));
    assert.eq(logs, [`AssetsManager: no local manifest: "${c.local}" ${reason}`], String(text));
  }
});

test("a listener hears only its own manager", () => {
  const c = setUp(V1, V2, {});
  const a = new cc.AssetsManager(c.local, c.storage);
  const b = new cc.AssetsManager(c.local, c.storage);
  const heard = [];
  const other = cc.EventListenerAssetsManager.create(b, (e) => heard.push(e.getEventCode()));
  dispatcher.addEventListenerWithFixedPriority(other, 1);
  const none = cc.EventListenerAssetsManager.create(null, (e) => heard.push("none"));
  dispatcher.addEventListenerWithFixedPriority(none, 1);
  assert.eq(codes(run(a, (m) => m.checkUpdate(), ENDS_CHECK)), [CODE.NEW_VERSION]);
  assert.eq(heard, []);
  // An event a script dispatches reaches the listeners of its manager.
  dispatcher.dispatchEvent(new cc.EventAssetsManager("__cc_assets_manager_event", b, 5));
  assert.eq(heard, [5]);
  dispatcher.removeListener(other);
  dispatcher.removeListener(none);
});

// A case whose storage is in the scratch directory (so the peer can list it)
// and whose remote manifest names `assets` as they stand; the server side is
// made by `serve(srv)` first.
function archiveCase(assets, serve) {
  const srv = `srv${serial + 1}`;
  const made = serve(srv);
  const c = setUp(V1, (s) => Object.assign(manifest("2.0", {}), { assets: assets(made) }), {});
  const scratch = fu.fullPathForFilename(c.local).slice(0, -c.local.length);
  c.folder = `unzip${serial}`;
  c.storage = `${scratch}${c.folder}/`;
  return c;
}

test("a compressed unit is unpacked into the storage path and removed", () => {
  const c = archiveCase((md5) => ({ "pack.zip": { md5, compressed: true }, "a.txt": { md5: MD5["alpha v2"] } }), (srv) => {
    harness.writeFile(`${srv}/pkg/a.txt`, "alpha v2");
    return zip(`${srv}/pkg/pack.zip`, { entries: [{ name: "pack/one.txt", text: "one ".repeat(50) }, { name: "pack/sub/" },
      { name: "pack/sub/two.txt", text: "two", store: true }, { name: "pack.zip", text: "named like its archive" }] });
  });
  const manager = new cc.AssetsManager(c.local, c.storage);
  const events = run(manager, (m) => m.update(), ENDS_UPDATE);
  assert.eq(codes(events).pop(), CODE.FINISHED, JSON.stringify(events));
  assert.eq(events.filter((e) => e.code === CODE.ASSET_UPDATED).map((e) => e.id).sort(), ["a.txt", "pack.zip"]);
  assert.eq(list(c.folder), ["a.txt", "pack.zip", "pack/", "pack/one.txt", "pack/sub/", "pack/sub/two.txt", "project.manifest"]);
  assert.eq([readFile(c.storage + "pack/one.txt"), readFile(c.storage + "pack/sub/two.txt")], ["one ".repeat(50), "two"]);
  assert.eq(readFile(c.storage + "pack.zip"), "named like its archive", "the archive itself is gone");
});

test("a bad archive fails with ERROR_DECOMPRESS and leaves nothing of itself", () => {
  const BAD = {
    "crc.zip": { entries: [{ name: "crc/ok.txt", text: "fine" }, { name: "crc/bad.txt", text: "bad", badCrc: true }] },
    "dotdot.zip": { entries: [{ name: "fine.txt", text: "x" }, { name: "sub/../../evil.txt", text: "x" }] },
    "abs.zip": { entries: [{ name: "/tmp/lorvenhall-abs-entry.txt", text: "x" }] },
    "longname.zip": { entries: [{ name: "../" + "n".repeat(65000), text: "x" }] },
    "cut.zip": { entries: [{ name: "cut/long.txt", text: "long ".repeat(200) }], cut: 60 },
    "nested.zip": { entries: [{ name: "n", text: "a file" }, { name: "n/inside.txt", text: "under a file" }] },
    // Past the unpacked-size ceilings (64 MiB an entry, 256 MiB in all): a
    // real bomb, and headers that claim more than the bytes give.
    "bomb.zip": { entries: [{ name: "bomb/small.txt", text: "x" }, { name: "bomb/zeros.bin", zeros: 65 * 2 ** 20 }] },
    "huge.zip": { entries: [{ name: "huge/one.txt", text: "x", declared: 2 ** 32 - 1 }] },
    "many.zip": { entries: [0, 1, 2, 3, 4].map((i) => ({ name: `many/${i}.txt`, text: "x", declared: 60 * 2 ** 20 })) },
    // Past the entry ceiling (10,000): empty files, each a file to make.
    "crowd.zip": { entries: Array.from({ length: 10001 }, (_, i) => ({ name: `crowd/${i}`, store: true })) },
  };
  const c = archiveCase((md5s) => {
    const assets = { "a.txt": { md5: MD5["alpha v2"] }, "junk.zip": { md5: MD5.gamma, compressed: true } };
    for (const [name, md5] of Object.entries(md5s)) assets[name] = { md5, compressed: true };
    return assets;
  }, (srv) => {
    harness.writeFile(`${srv}/pkg/a.txt`, "alpha v2");
    harness.writeFile(`${srv}/pkg/junk.zip`, "gamma");  // not an archive
    const md5s = {};
    for (const [name, archive] of Object.entries(BAD)) md5s[name] = zip(`${srv}/pkg/${name}`, archive);
    return md5s;
  });
  const manager = new cc.AssetsManager(c.local, c.storage);
  let events;
  const logs = harness.logs(() => { events = run(manager, (m) => m.update(), ENDS_UPDATE); });
  const failed = events.filter((e) => e.code === CODE.DECOMPRESS);
  assert.eq(failed.map((e) => e.id).sort(), ["abs.zip", "bomb.zip", "crc.zip", "crowd.zip", "cut.zip", "dotdot.zip",
    "huge.zip", "junk.zip", "longname.zip", "many.zip", "nested.zip"]);
  // A long entry name is cut in the message and the log line.
  const long = failed.find((e) => e.id === "longname.zip").message;
  assert.ok(long.length < 400 && long.includes("n".repeat(190)) && long.includes("(65003 bytes)"), long.slice(0, 500));
  assert.ok(logs.filter((l) => l.includes("longname.zip")).every((l) => l.length < 600), "log lines are short");
  assert.eq(logs.filter((l) => l.includes("crowd.zip")),
    ["AssetsManagerEx: crowd.zip cannot be unpacked: the archive holds more than 10000 entries"]);
  for (const e of failed) assert.ok(/archive|entr/.test(e.message), e.message);
  assert.eq(codes(events).pop(), CODE.FAILED);
  assert.eq(manager.getState(), 11);
  assert.eq(list(c.folder), ["a.txt"]);
  assert.ok(!fu.isFileExist(c.storage + "../evil.txt") && !fu.isFileExist("/tmp/lorvenhall-abs-entry.txt"));
});

test("a manager collected in the middle of an update sends nothing, writes nothing and closes its transfers", () => {
  const c = setUp(V1, (s) => manifest("2.0", { "a.txt": "alpha v2" }, { packageUrl: `${base}/slowfiles/10000/srv${s}/pkg` }),
    { "a.txt": "alpha v2" });
  const unit = `${c.srv}/pkg/a.txt`;
  const heard = [];
  (function () {
    const manager = new cc.AssetsManager(c.local, c.storage);
    const listener = cc.EventListenerAssetsManager.create(manager, (e) => heard.push(e.getEventCode()));
    dispatcher.addEventListenerWithFixedPriority(listener, 1);
    manager.update();
  })();
  assert.ok(testPeer.until(() => heard.includes(CODE.NEW_VERSION)));
  assert.ok(testPeer.until(() => get(`/held/${unit}`) === "1"), "the unit is under way");
  harness.gc();
  harness.gc();
  // Closed at once: the peer would answer only after 10 s (bounded well below that on a busy machine).
  assert.ok(testPeer.until(() => get(`/held/${unit}`) === "0", 1000), "the peer saw the unit's connection close");
  testPeer.until(() => false, 300);
  assert.eq(heard, [CODE.NEW_VERSION]);
  assert.eq(readFile(c.storage + "a.txt"), null);
  assert.eq(hits(unit), 0, "the connection closed before the peer answered");
});

test("the callback's event is valid only inside the call; its this", () => {
  const c = setUp(V1, V2, {});
  const manager = new cc.AssetsManager(c.local, c.storage);
  let kept = null, self = null, inside = null;
  const listener = cc.EventListenerAssetsManager.create(manager, function (e) {
    kept = e;
    self = this;
    inside = [e instanceof cc.EventAssetsManager, e.getAssetsManagerEx() === manager, e.getMessage()];
  });
  dispatcher.addEventListenerWithFixedPriority(listener, 1);
  manager.checkUpdate();
  assert.ok(testPeer.until(() => kept !== null));
  dispatcher.removeListener(listener);
  assert.eq(inside, [true, true, ""]);
  assert.ok(self === cc.EventListenerAssetsManager);
  assert.throws(() => kept.getEventCode(), "js_cocos2dx_extension_EventAssetsManagerEx_getEventCode : Invalid Native Object");

  const made = new cc.EventListenerAssetsManager();
  let initThis = null;
  assert.eq(made.init(manager, function () { initThis = this; }), true);
  dispatcher.addEventListenerWithFixedPriority(made, 1);
  manager.checkUpdate();  // checked already: ALREADY_UP_TO_DATE or NEW_VERSION_FOUND again
  assert.ok(testPeer.until(() => initThis !== null));
  dispatcher.removeListener(made);
  assert.ok(initThis === made);
});

test("a callback that throws is reported and the next event still comes", () => {
  const c = setUp(V1, V2, { "a.txt": "alpha v2", "sub/b.txt": "beta v2" });
  const manager = new cc.AssetsManager(c.local, c.storage);
  let calls = 0;
  const listener = cc.EventListenerAssetsManager.create(manager, (e) => {
    calls++;
    throw new Error("boom");
  });
  dispatcher.addEventListenerWithFixedPriority(listener, 1);
  harness.logs(() => {
    manager.update();
    testPeer.until(() => manager.getState() === 10);
  });
  dispatcher.removeListener(listener);
  assert.eq(manager.getState(), 10);
  assert.ok(calls >= 5, `calls ${calls}`);
});

test("binding messages", () => {
  const E = "js_cocos2dx_extension_";
  assert.throws(() => new cc.AssetsManager("x.manifest"), `${E}AssetsManagerEx_constructor : Error processing arguments`);
  assert.throws(() => new cc.AssetsManager({}, "s"), `${E}AssetsManagerEx_constructor : Error processing arguments`);
  assert.ok(new cc.AssetsManager("x.manifest", "s", 5) instanceof cc.AssetsManager);
  assert.throws(() => cc.AssetsManager.create("x"), `${E}AssetsManagerEx_create : wrong number of arguments`);
  assert.throws(() => cc.AssetsManager.create({}, "s"), `${E}AssetsManagerEx_create : Error processing arguments`);
  assert.stops(() => new cc.Manifest());

  const manager = new cc.AssetsManager("none.manifest", "s");
  const create = cc.EventListenerAssetsManager.create;
  const listener = create(manager, 5);
  assert.ok(listener instanceof cc.EventListenerAssetsManager);
  assert.throws(() => create(5, () => {}), `${E}EventListenerAssetsManagerEx_create : Error processing arguments`);
  assert.throws(() => create({}, () => {}), "Invalid Native Object");
  assert.throws(() => create(manager), `${E}EventListenerAssetsManagerEx_create : wrong number of arguments`);
  assert.ok(create(null, () => {}) instanceof cc.EventListenerAssetsManager);
  const init = cc.EventListenerAssetsManager.prototype.init;
  assert.throws(() => init.call({}, manager, () => {}), `${E}EventListenerAssetsManagerEx_init : Invalid Native Object`);
  assert.throws(() => listener.init(manager), `${E}EventListenerAssetsManagerEx_init : wrong number of arguments: 1, was expecting 2`);
  assert.throws(() => listener.init("m", () => {}), `${E}EventListenerAssetsManagerEx_init : Error processing arguments`);

  const event = new cc.EventAssetsManager("name", null, 0);
  assert.eq([event.getAssetsManagerEx(), event.getEventCode(), event.getPercent(), event.getAssetId()], [null, 0, 0, ""]);
  assert.eq(new cc.EventAssetsManager("n", manager, 8).getAssetsManagerEx(), manager);
  assert.throws(() => new cc.EventAssetsManager("name"), `${E}EventAssetsManagerEx_constructor : Error processing arguments`);
  assert.throws(() => new cc.EventAssetsManager("name", null), `${E}EventAssetsManagerEx_constructor : Error processing arguments`);
  assert.throws(() => new cc.EventAssetsManager("name", {}, 0), "Invalid Native Object");
  assert.ok(event instanceof cc.EventCustom);
});

test("the peer stops", () => {
  assert.ok(testPeer.until(() => testPeer.pending() === 0), "requests under way");
  testPeer.stop();
});
