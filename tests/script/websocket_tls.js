// wss:// and https:// connections against the TLS peer (tests/net/wss_server.js):
// a certificate authority it makes at start, and servers whose certificates
// it signed. The client verifies every certificate and its name; the tests
// trust the authority's file through the engine's setting (testNet.trustCa).

const { port, otherPort, ca } = (() => {
  testNet.start("wss_server.js");
  return testNet.lines()[0];
})();

// Waits end as soon as the condition holds; the bound is for a sanitizer build on a busy machine.
const until = (cond, ms = 20000) => testPeer.until(cond, ms);
function recorded(u) {
  const ws = new WebSocket(u);
  const log = [];
  ws.onopen = (e) => log.push([e.type]);
  ws.onmessage = (e) => log.push([e.type, typeof e.data === "string" ? e.data : Array.from(new Uint8Array(e.data))]);
  ws.onerror = (e) => log.push([e.type]);
  ws.onclose = (e) => log.push([e.type]);
  return { ws, log, closed: () => log.some((e) => e[0] === "close") };
}

test("a certificate that nothing trusts is refused: onerror, then onclose", () => {
  const s = recorded(`wss://127.0.0.1:${port}/echo`);
  assert.ok(until(s.closed));
  assert.eq(s.log, [["error"], ["close"]]);
  assert.eq(testNet.lines().filter((l) => l.event === "connection").length, 0);
});

test("trusting the authority's file: echo over wss://, by address and by name", () => {
  testNet.trustCa(ca);
  for (const host of ["127.0.0.1", "localhost"]) {
    const s = recorded(`wss://${host}:${port}/echo`);
    assert.ok(until(() => s.log.length === 1), host);
    s.ws.send("secret h\u00e9llo");
    s.ws.send(new Uint8Array([1, 2, 3]).buffer);
    assert.ok(until(() => s.log.length === 3), host);
    assert.eq(s.log, [["open"], ["message", "secret h\u00e9llo"], ["message", [1, 2, 3]]], host);
    s.ws.close();
    assert.ok(until(s.closed), host);
  }
});

test("a trusted certificate for another name is refused", () => {
  const s = recorded(`wss://127.0.0.1:${otherPort}/echo`);
  assert.ok(until(s.closed));
  assert.eq(s.log, [["error"], ["close"]]);
});

test("SocketIO over https://", () => {
  const log = [];
  const c = SocketIO.connect(`https://127.0.0.1:${port}/`);
  c.on("connect", () => { log.push("connect"); c.emit("echo", "over TLS"); });
  c.on("echo", (d) => { log.push(d); c.disconnect(); });
  c.on("disconnect", () => log.push("disconnect"));
  c.on("error", (e) => log.push("error " + e));
  assert.ok(until(() => log.length === 3));
  assert.eq(log, ["connect", "over TLS", "disconnect"]);
  assert.eq(testNet.lines().filter((l) => l.event === "sio-connection").map((l) => l.secure), [true]);
});

test("the connections all end", () => {
  testNet.trustCa("");
  assert.ok(until(() => testNet.liveSockets() === 0 && testNet.counts().sioClients === 0));
  testNet.stop();
});
