// jsb.loadRemoteImg against the loopback peer (tests/peers/http_peer.js,
// which makes PNGs at /png/<w>/<h>/<rrggbb>): decoding and caching under the
// URL, the callback's arguments, `this` and timing, failures, and the
// argument checks. Every wait is bounded (testPeer.until).
const peer = testPeer.start();
const base = `http://127.0.0.1:${peer.port}`;
const cache = cc.Director.getInstance().getTextureCache();
const global = globalThis;

// Loads `url` and waits for the callback; gives {args, self, sync}.
function load(url) {
  const call = { args: null, self: null, sync: true, count: 0 };
  jsb.loadRemoteImg(url, function () {
    call.args = Array.from(arguments);
    call.self = this;
    call.count++;
  });
  call.sync = call.args !== null;
  assert.ok(testPeer.until(() => call.args !== null), `no callback for ${url}`);
  harness.step(2);
  assert.eq(call.count, 1, "called once");
  return call;
}
const count = () => Number((() => {
  const xhr = new XMLHttpRequest();
  let done = false;
  xhr.onloadend = () => { done = true; };
  xhr.open("GET", `${base}/count`);
  xhr.send();
  testPeer.until(() => done);
  return xhr.responseText;
})());

test("a remote PNG becomes a cached texture, handed over after the call", () => {
  const url = `${base}/png/8/4/ff0000`;
  const call = load(url);
  assert.eq(call.sync, false);
  assert.eq(call.args.length, 2);
  assert.eq(call.args[0], true);
  const texture = call.args[1];
  assert.ok(texture instanceof cc.Texture2D);
  assert.eq([texture.getPixelsWide(), texture.getPixelsHigh()], [8, 4]);
  assert.ok(call.self === global, "this is the global object");
  assert.ok(cache.getTextureForKey(url) === texture, "cached under the URL");

  // Served from the cache: no request, same texture, still after the call.
  const before = count();
  const again = load(url);
  assert.eq(again.sync, false);
  assert.eq(again.args[0], true);
  assert.ok(again.args[1] === texture);
  assert.eq(count(), before + 1, "only the counting request reached the peer");
});

test("failures give a single false", () => {
  for (const path of [`${base}/text`, `${base}/status/404`, `${base}/status/500`, `${base}/junk`,
    `http://127.0.0.1:${peer.refusedPort}/x.png`, "ftp://127.0.0.1/x.png", "not a url", `${base}/size/0`]) {
    const call = load(path);
    assert.eq(call.args, [false], path);
    assert.eq(cache.getTextureForKey(path), null, path);
  }
});

test("redirects are followed up to five", () => {
  const png = `${base}/png/2/2/00ff00`;
  // /redirect/<n>/<path> ends at /files/<path>; the file is a PNG the peer made.
  const xhr = new XMLHttpRequest();
  let done = false;
  xhr.responseType = "arraybuffer";
  xhr.onloadend = () => { done = true; };
  xhr.open("GET", png);
  xhr.send();
  assert.ok(testPeer.until(() => done));
  harness.writeBytes("img/green.png", Array.from(new Uint8Array(xhr.response)));
  assert.eq(load(`${base}/redirect/5/img/green.png`).args[0], true);
  assert.eq(load(`${base}/redirect/6/img/green.png`).args, [false]);
});

test("a null callback still downloads and caches", () => {
  const url = `${base}/png/3/3/0000ff`;
  jsb.loadRemoteImg(url, null);
  assert.ok(testPeer.until(() => cache.getTextureForKey(url) !== null));
  assert.eq(cache.getTextureForKey(url).getPixelsWide(), 3);
  for (const odd of [undefined, 5, "text", true]) jsb.loadRemoteImg(`${base}/png/1/1/000000/${typeof odd}`, odd);
  assert.ok(testPeer.until(() => testPeer.pending() === 0));
  harness.step(2);
});

test("a callback that throws is quiet; the body cap", () => {
  const url = `${base}/png/2/2/ffffff/throws`;
  let called = false;
  jsb.loadRemoteImg(url, () => { called = true; throw new Error("boom"); });
  assert.ok(testPeer.until(() => called));
  harness.step(1);
  // An endless body is cut off at the client's cap and fails.
  const caps = testPeer.caps();
  testPeer.caps(1 << 20, caps[1]);
  const call = load(`${base}/endless`);
  testPeer.caps(caps[0], caps[1]);
  assert.eq(call.args, [false]);
});

test("arguments", () => {
  assert.throws(() => jsb.loadRemoteImg(`${base}/png/1/1/000000`), "js_load_remote_image : wrong number of arguments");
  assert.throws(() => jsb.loadRemoteImg(), "js_load_remote_image : wrong number of arguments");
  assert.throws(() => jsb.loadRemoteImg({}, null), "js_load_remote_image : Error processing arguments");
  const call = load(12345);  // a number is its decimal text: not a URL
  assert.eq(call.args, [false]);
  assert.eq(jsb.loadRemoteImg(`${base}/png/1/1/000000`, null), undefined);
});

test("the peer stops", () => {
  assert.ok(testPeer.until(() => testPeer.pending() === 0), "requests under way");
  testPeer.stop();
});

// Left pending on purpose: the program ends before either is delivered (a
// texture found in the cache goes on the next frame, a refused connection
// fails on a later one). The teardown cancels and lets go of both; the leak
// check of the sanitizer build sees any that stays.
test("loads still pending when the program ends", () => {
  let called = 0;
  jsb.loadRemoteImg(`${base}/png/8/4/ff0000`, () => { called++; });
  jsb.loadRemoteImg(`http://127.0.0.1:${peer.refusedPort}/never.png`, () => { called++; });
  assert.eq(called, 0);
});
