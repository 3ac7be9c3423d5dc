// The global class WebSocket against a real `ws` server on 127.0.0.1
// (tests/net/ws_server.js, started and stopped here).

const port = testNet.start("ws_server.js");
const url = (path) => `ws://127.0.0.1:${port}${path}`;

// Frames run (each handing the socket events of the frame to scripts) until
// `cond` holds, at most `ms` of real time.
function until(cond, ms = 5000) {
  const end = Date.now() + ms;
  while (!cond() && Date.now() < end) {
    harness.step(1);
    testNet.sleep(2);
  }
  return cond();
}
function serverSaw(event, path) {
  return testNet.lines().filter((l) => l.event === event && (path === undefined || l.path === path));
}
// A socket whose events are recorded as [type, data] in `log`.
function recorded(u, protocols) {
  const ws = protocols === undefined ? new WebSocket(u) : new WebSocket(u, protocols);
  const log = [];
  ws.onopen = (e) => log.push([e.type]);
  ws.onmessage = (e) => log.push([e.type, e.data]);
  ws.onerror = (e) => log.push([e.type, "data" in e]);
  ws.onclose = (e) => log.push([e.type]);
  return { ws, log, closed: () => log.some((e) => e[0] === "close") };
}
const bytes = (buffer) => Array.from(new Uint8Array(buffer));
// A path as it goes on the wire: what a request line cannot carry (controls,
// space, DEL, non-ASCII characters) percent-encoded, as browsers send it.
const wire = (path) => path.replace(/[^\x21-\x7e]/gu, (ch) => encodeURIComponent(ch));

test("registration: the global class, its constants, methods and accessor", () => {
  assert.eq([WebSocket.CONNECTING, WebSocket.OPEN, WebSocket.CLOSING, WebSocket.CLOSED], [0, 1, 2, 3]);
  const d = Object.getOwnPropertyDescriptor(WebSocket, "OPEN");
  assert.eq([d.writable, d.enumerable, d.configurable], [false, true, false]);
  WebSocket.OPEN = 7;
  assert.eq(WebSocket.OPEN, 1);
  assert.eq([WebSocket.prototype.send.length, WebSocket.prototype.close.length], [1, 0]);
  const r = Object.getOwnPropertyDescriptor(WebSocket.prototype, "readyState");
  assert.eq([typeof r.get, r.set, r.enumerable, r.configurable], ["function", undefined, true, false]);
  assert.eq([WebSocket.prototype._className, WebSocket.prototype.__nativeObj], [undefined, undefined]);
});

test("constructor forms and messages", () => {
  assert.throws(() => new WebSocket(), "wrong number of arguments: 0, was expecting 1");
  assert.throws(() => new WebSocket("a", [], 3), "wrong number of arguments: 3, was expecting 2");
  assert.throws(() => new WebSocket({}), "Error processing arguments");
  assert.throws(() => new WebSocket(url("/echo"), {}), "Object must be an array");
  assert.throws(() => new WebSocket(url("/echo"), ["a", {}]), "Error processing arguments");
  const a = recorded(url("/echo"));
  assert.eq([a.ws.URL, a.ws.protocol, a.ws.readyState], [url("/echo"), "", WebSocket.CONNECTING]);
  const u = Object.getOwnPropertyDescriptor(a.ws, "URL");
  assert.eq([u.writable, u.enumerable, u.configurable], [false, true, false]);
  const n = WebSocket(42, 5);  // without new; a number as URL
  assert.ok(n instanceof WebSocket);
  assert.eq(n.URL, 42);
  assert.ok(until(() => a.log.length > 0));
  assert.eq(a.log, [["open"]]);
  assert.eq(a.ws.readyState, WebSocket.OPEN);
  a.ws.close();
  assert.eq(a.ws.readyState, WebSocket.CLOSING);
  assert.ok(until(a.closed));
});

test("echo: text, NUL characters, binary buffers and views, empty messages", () => {
  const s = recorded(url("/echo"));
  assert.ok(until(() => s.log.length === 1));
  const buffer = new Uint8Array([1, 2, 3, 250]).buffer;
  const view = new Uint8Array([9, 8, 7, 6, 5]).subarray(1, 4);
  const dv = new DataView(new Uint8Array([4, 5, 6, 7]).buffer, 2, 2);
  const sent = ["héllo ✓", "a\u0000b", "", buffer, view, dv, new ArrayBuffer(0), new Float32Array([1.5])];
  for (const x of sent) s.ws.send(x);
  assert.ok(until(() => s.log.length === 1 + sent.length));
  const got = s.log.slice(1).map(([type, data]) => (typeof data === "string" ? data : bytes(data)));
  assert.eq(got, ["héllo ✓", "a\u0000b", "", [1, 2, 3, 250], [8, 7, 6], [6, 7], [], bytes(new Float32Array([1.5]).buffer)]);
  assert.ok(s.log[4][1] instanceof ArrayBuffer);
  const texts = serverSaw("message", "/echo").filter((m) => !m.binary).map((m) => m.text);
  assert.ok(texts.includes("a\u0000b") && texts.includes("héllo ✓"), JSON.stringify(texts));
  assert.throws(() => s.ws.send(), "wrong number of arguments: 0, was expecting 1");
  assert.throws(() => s.ws.send("a", "b"), "wrong number of arguments: 2, was expecting 1");
  for (const bad of [null, undefined, 5, true, {}, [1, 2]]) {
    assert.throws(() => s.ws.send(bad), "data type to be sent is unsupported.", String(bad));
  }
  assert.throws(() => s.ws.close(1), "wrong number of arguments: 1, was expecting 0");
  assert.throws(() => WebSocket.prototype.send.call({}, "x"), "Invalid Native Object");
  s.ws.close();
  assert.ok(until(s.closed));
  assert.ok(until(() => serverSaw("close", "/echo").some((c) => c.code === 1000)), "the server saw a normal close");
});

test("frames from the server: empty messages, NUL characters, fragments, and text that is not UTF-8", () => {
  const s = recorded(url("/frames"));
  assert.ok(until(s.closed));
  const [open, emptyBinary, emptyText, nul, lead, joined, close] = s.log;
  assert.eq(open, ["open"]);
  assert.ok(emptyBinary[1] instanceof ArrayBuffer && emptyBinary[1].byteLength === 0);
  assert.eq([emptyText, nul, lead, joined], [["message", ""], ["message", "a\u0000b"], ["message", "\u0000lead"], ["message", "hé there"]]);
  assert.eq(close, ["close"], "the text that is not UTF-8 closed the socket without onmessage");
  assert.eq(s.log.length, 7);
  assert.throws(() => s.ws.readyState, "Invalid Native Object");
});

test("the sub-protocols the server saw", () => {
  const cases = [[["chat", "superchat"], "chat, superchat"], ["chat", "chat"], [7, ""], [null, ""], [[], ""]];
  cases.forEach(([protocols, expected], i) => {
    const s = recorded(url(`/echo/p${i}`), protocols);
    assert.ok(until(() => s.log.length > 0));
    assert.eq(s.log, [["open"]], String(protocols));
    s.ws.close();
    assert.ok(until(s.closed));
    assert.eq(serverSaw("connection", `/echo/p${i}`)[0].protocol, expected);
  });
});

test("a close from the server; after onclose the object has no socket", () => {
  const s = recorded(url("/close"));
  let state = -1;
  s.ws.onclose = function (e) {
    s.log.push([e.type]);
    state = this.readyState;
  };
  assert.ok(until(s.closed));
  assert.eq(s.log, [["open"], ["close"]]);
  assert.eq(state, WebSocket.CLOSED, "CLOSED inside onclose");
  for (const f of [() => s.ws.readyState, () => s.ws.send("x"), () => s.ws.close()]) assert.throws(f, "Invalid Native Object");
});

test("failed connections: onerror, then onclose, once", () => {
  const failing = [url("/reject"), "ws://127.0.0.1:1/", "http://127.0.0.1/", "ws://", "ws://example.com/", "nonsense"];
  const sockets = failing.map((u) => recorded(u));
  assert.ok(until(() => sockets.every((s) => s.closed())));
  harness.step(3);
  sockets.forEach((s, i) => assert.eq(s.log, [["error", false], ["close"]], failing[i]));
});

// The peer's HTTP parser (node's) refuses a request line with any byte that is
// not printable ASCII: the path and query go out as browsers send them, what
// a request line cannot carry percent-encoded and nothing else changed.
test("URLs with non-ASCII characters, spaces and controls reach a strict server percent-encoded", () => {
  const rows = [
    ["a path with é", "/echo/café", "/echo/caf%C3%A9"],
    ["a query with é", "/echo/q?name=é", "/echo/q?name=%C3%A9"],
    ["both", "/echo/café?name=é", "/echo/caf%C3%A9?name=%C3%A9"],
    ["escapes already there are kept", "/echo/k%C3%A9?name=%C3%A9", "/echo/k%C3%A9?name=%C3%A9"],
    ["a lone % and reserved characters as written", "/echo/r;a=1,b?x=100%&y=:/?@!$'()*+,;=[]~",
      "/echo/r;a=1,b?x=100%&y=:/?@!$'()*+,;=[]~"],
    ["space, tab, DEL and a character outside the BMP", "/echo/s a?b\tc\x7f\u{1F600}", "/echo/s%20a?b%09c%7F%F0%9F%98%80"],
    ["the fragment is not sent", "/echo/f?x=é#part é", "/echo/f?x=%C3%A9"],
  ];
  for (const [what, path, target] of rows) {
    let s;
    const logs = harness.logs(() => { s = recorded(url(path)); });
    assert.eq(logs, [], what);
    assert.ok(until(() => s.log.length > 0), what);
    assert.eq(s.log, [["open"]], what);
    assert.eq(s.ws.URL, url(path), `${what}: URL is the text given`);
    s.ws.send("é");
    assert.ok(until(() => s.log.length === 2), what);
    assert.eq(s.log[1], ["message", "é"], what);
    s.ws.close();
    assert.ok(until(s.closed), what);
    assert.eq(serverSaw("connection", target).length, 1, `${what}: ${JSON.stringify(serverSaw("connection").map((l) => l.path))}`);
  }
});

// What libwebsockets carries in the opening handshake, each part by its own
// limit: a path of 2,032 bytes (its request line), a host of 110 (its Origin
// line), and the header space shared by the path, the host three times, the
// sub-protocols offered and the one the server takes (the longest, counted as
// at least 20 bytes): 4,000 bytes of them, the path counted percent-encoded as
// it goes out. Past a limit the request is refused before it is made: one
// line, onerror, onclose.
test("requests up to what the opening handshake carries open and echo; past it they are refused with one line", () => {
  const path = (prefix, n) => prefix + "t".repeat(n - prefix.length);
  const protocolsOf = (count, width) => Array.from({ length: count }, (_, i) => `p${i}`.padEnd(width, "x"));
  const line = (detail) => new RegExp(`^WebSocket: the request for ".*" is too long for the opening handshake: ${detail}$`);
  const over = (n) =>
    line(`${n} bytes of path \\(percent-encoded\\), host three times, sub-protocols and the longest of them again, over 4000`);
  const accented = (prefix, n) => prefix + "é".repeat(300) + "t".repeat(n - prefix.length - 1800);
  // 187 sub-protocols of 19 bytes: 3,925 bytes offered with their separators.
  const many = protocolsOf(187, 19);
  const rows = [
    ["a path of 2,032 bytes", path("/echo/a?", 2032), undefined, "open"],
    ["a signed URL with a token of 2,500 bytes", path("/echo/b?token=", 2516), undefined,
      line("a path of 2516 bytes percent-encoded, over 2032")],
    ["a path of 2,033 bytes", path("/echo/c?", 2033), undefined, line("a path of 2033 bytes percent-encoded, over 2032")],
    ["a path of 16 MiB", path("/echo/d?", 16 << 20), undefined, line(`a path of ${16 << 20} bytes percent-encoded, over 2032`)],
    // 300 é of 6 bytes each once encoded: 832 bytes as written, 2,032 encoded.
    ["a path of 2,032 bytes percent-encoded", accented("/echo/h?", 2032), undefined, "open"],
    ["a path of 2,033 bytes percent-encoded (833 as written)", accented("/echo/i?", 2033), undefined,
      line("a path of 2033 bytes percent-encoded, over 2032")],
    // 8 + 1,800 + 3 x 9 + 2 x 1,082 = 3,999 with the path encoded
    ["one sub-protocol of 1,082 bytes with an accented path", accented("/echo/j?", 1808), ["s".repeat(1082)], "open"],
    ["one sub-protocol of 1,083 bytes with an accented path", accented("/echo/j?", 1808), ["s".repeat(1083)], over(4001)],
    ["a host of 111 bytes", `ws://${"h".repeat(111)}:${port}/echo`, undefined, line("a host of 111 bytes, over 110")],
    // 8 + 3 x 9 + 2 x 1,982 = 3,999
    ["one sub-protocol of 1,982 bytes", "/echo/e1", ["s".repeat(1982)], "open"],
    ["one sub-protocol of 1,983 bytes", "/echo/e1", ["s".repeat(1983)], over(4001)],
    ["one sub-protocol of 970 bytes with a path of 2,032", path("/echo/f?", 2032), ["s".repeat(970)], "open"],
    // 28 + 3 x 9 + 3,925 + 20 = 4,000
    ["187 sub-protocols with a path of 28 bytes", path("/echo/g?", 28), many, "open"],
    ["187 sub-protocols with a path of 29 bytes", path("/echo/g?", 29), many, over(4001)],
  ];
  for (const [what, where, protocols, expected] of rows) {
    const u = where.startsWith("ws://") ? where : url(where);
    let s;
    const logs = harness.logs(() => { s = recorded(u, protocols); });
    if (expected === "open") {
      assert.eq(logs, [], what);
      assert.ok(until(() => s.log.length > 0), what);
      assert.eq(s.log, [["open"]], what);
      s.ws.send("whole");
      assert.ok(until(() => s.log.length === 2), what);
      assert.eq(s.log[1], ["message", "whole"], what);
      s.ws.close();
      assert.ok(until(s.closed), what);
      const seen = serverSaw("connection", wire(where));
      assert.eq([seen.length, seen[0].protocol], [1, protocols ? protocols.join(", ") : ""], what);
    } else {
      assert.eq(logs.length, 1, what);
      assert.ok(expected.test(logs[0]), `${what}: ${logs[0].slice(0, 300)}`);
      assert.ok(until(s.closed), what);
      assert.eq(s.log, [["error", false], ["close"]], what);
    }
  }
});

test("a socket that no script references still gets its events until it closes", () => {
  const log = [];
  (function () {
    const ws = new WebSocket(url("/echo/lost"));
    ws.onopen = function () { log.push("open"); this.send("still here"); };
    ws.onmessage = function (e) { log.push(e.data); this.close(); };
    ws.onclose = () => log.push("close");
  })();
  harness.gc(true);
  assert.ok(until(() => log.includes("close")));
  harness.gc();
  assert.eq(log, ["open", "still here", "close"]);
});

test("handlers: one set after the message came is not called for it; undefined handlers are skipped", () => {
  const s = recorded(url("/echo/late"));
  assert.ok(until(() => s.log.length === 1));
  s.ws.onmessage = undefined;
  s.ws.send("one");
  assert.ok(until(() => serverSaw("message", "/echo/late").length === 1));
  for (let i = 0; i < 10; i++) {  // the echo of "one" comes while no handler is set
    testNet.sleep(20);
    harness.step(1);
  }
  const later = [];
  s.ws.onmessage = (e) => later.push(e.data);
  s.ws.send("two");
  assert.ok(until(() => later.length === 1));
  assert.eq(later, ["two"]);
  s.ws.close();
  assert.ok(until(s.closed));
});

test("the engine's connections all end", () => {
  assert.ok(until(() => testNet.liveSockets() === 0), `${testNet.liveSockets()} live`);
  testNet.stop();
});
