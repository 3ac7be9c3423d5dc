// The global class SocketIO against a real `socket.io` server on 127.0.0.1
// (tests/net/sio_server.js, started and stopped here; its behaviour per
// event is listed at its top).

const { port, rawPort } = (() => {
  testNet.start("sio_server.js");
  return testNet.lines()[0];
})();
const url = (path = "/") => `http://127.0.0.1:${port}${path}`;
const rawUrl = (mode) => `http://127.0.0.1:${rawPort}/?mode=${mode}`;

// Frames run (each handing the connections' events to scripts) until `cond`
// holds, at most `ms` of real time. Waits end as soon as the condition holds;
// the bound is for a sanitizer build on a busy machine.
const until = (cond, ms = 20000) => testPeer.until(cond, ms);
const serverSaw = (event, filter = () => true) => testNet.lines().filter((l) => l.event === event && filter(l));
const BASE_EVENTS = ["connect", "message", "disconnect", "error"];
// A client whose events are recorded as [name, data, this === client] in `log`.
function recorded(u, names = []) {
  const c = SocketIO.connect(u);
  const log = [];
  if (!c) return { c, log };
  for (const name of [...BASE_EVENTS, ...names]) c.on(name, function (data) { log.push([name, data, this === c]); });
  const seen = (name) => log.filter((e) => e[0] === name).map((e) => e[1]);
  return { c, log, seen, has: (name) => seen(name).length > 0, ended: () => log.some((e) => e[0] === "disconnect" || e[0] === "error") };
}
function connected(u, names) {
  const r = recorded(u, names);
  assert.ok(until(() => r.has("connect")), `connected to ${u}: ${JSON.stringify(r.log)}`);
  return r;
}
function leave(r) {
  r.c.disconnect();
  assert.ok(until(r.ended));
}
const invalid = (f) => assert.throws(f, "Invalid Native Object");

test("registration: the refused constructor, statics, methods and the tag accessor", () => {
  assert.eq(typeof SocketIO, "function");
  const refused = "SocketIO isn't meant to be instantiated, use SocketIO.connect() instead";
  assert.throws(() => new SocketIO(), refused);
  assert.throws(() => SocketIO(), refused);
  assert.eq([SocketIO.connect.length, SocketIO.close.length], [1, 0]);
  const p = SocketIO.prototype;
  assert.eq([p.send.length, p.emit.length, p.disconnect.length, p.on.length], [1, 2, 0, 2]);
  const tag = Object.getOwnPropertyDescriptor(p, "tag");
  assert.eq([typeof tag.get, typeof tag.set, tag.enumerable, tag.configurable], ["function", "function", true, false]);
  assert.eq([p._className, p.__nativeObj, p.__is_ref], [undefined, undefined, undefined]);
  assert.eq(SocketIO.close(), undefined);
  assert.throws(() => SocketIO.close(1), "JSB SocketIO.close: Wrong number of arguments");
  assert.throws(() => SocketIO.connect(), "JSB SocketIO.connect: Wrong number of arguments");
  assert.throws(() => SocketIO.connect("a", "b", "c"), "JSB SocketIO.connect: Wrong number of arguments");
  for (const bad of [{}, null, undefined, true]) assert.throws(() => SocketIO.connect(bad), "Error processing arguments");
  for (const f of [() => p.send.call({}, "x"), () => p.emit.call({}, "a", "b"), () => p.disconnect.call(p),
    () => p.on.call(undefined, "a", () => {}), () => tag.get.call({}), () => tag.set.call({}, "t")]) invalid(f);
});

test("URLs without a usable host give null at once", () => {
  const bad = ["", "nonsense", "127.0.0.1:80", "ftp://127.0.0.1/", "http://", "http:///chat", "http://:80/",
    "http://127.0.0.1:99999/", "http://127.0.0.1:/", "http://127.0.0.1:8x/", "http://a b/", "http://user@127.0.0.1/",
    "http://[::1/", "http://127.0.0.1/a\u0001b", 12];
  const before = testNet.counts();
  for (const u of bad) assert.eq(SocketIO.connect(u), null, String(u));
  assert.eq(testNet.counts(), before, "nothing was made");
});

test("connect: the events the server sends on connection; on chains; callbacks see the client", () => {
  const c = SocketIO.connect(url(), { ignored: true });
  assert.ok(c instanceof SocketIO);
  const log = [];
  assert.eq(c.on("connect", function (d) { log.push(["connect", d, this === c]); }), c);
  c.on("welcome", function (d) { log.push(["welcome", d, this === c]); });
  c.on("disconnect", function (d) { log.push(["disconnect", d, this === c]); });
  assert.ok(until(() => log.length === 2));
  assert.eq(log, [["connect", null, true], ["welcome", "hello /", true]]);
  c.disconnect();
  assert.ok(until(() => log.length === 3));
  assert.eq(log[2], ["disconnect", null, true]);
});

test("tag: the text set, the empty text for what cannot be read", () => {
  const r = recorded(url());
  assert.eq(r.c.tag, "");
  for (const [value, expected] of [["lobby", "lobby"], [5, "5"], [{}, ""], ["x\u00e9", "x\u00e9"], [null, ""]]) {
    r.c.tag = value;
    assert.eq(r.c.tag, expected, String(value));
  }
  leave(r);
});

test("emit and send round trips through the echoing server; what the server saw", () => {
  const r = connected(url(), ["echo", "welcome"]);
  const payloads = ["h\u00e9llo \u2713", '{"a":1}', "a\u0000b", 42, "long " + "x".repeat(100000)];
  for (const p of payloads) r.c.emit("echo", p);
  r.c.send("plain");
  r.c.emit("echo", "");
  assert.ok(until(() => r.seen("echo").length === payloads.length + 1 && r.has("message")));
  const brief = (texts) => texts.map((t) => (typeof t === "string" ? t.slice(0, 20) + "/" + t.length : t));
  assert.eq(brief(r.seen("echo")), brief([...payloads.map(String), null]), "the texts come back as they went");
  assert.eq(r.seen("message"), ["plain"]);
  const echoed = () => serverSaw("event", (l) => l.name === "echo" || l.name === "message").map((l) => [l.name, l.args]);
  assert.ok(until(() => echoed().length >= 7), "the server's lines were read");
  const saw = echoed();
  assert.eq(saw.slice(-7).map(([name, args]) => [name, brief(args)]),
    [...payloads.map((p) => ["echo", brief([String(p)])]), ["message", ["plain/5"]], ["echo", ["/0"]]],
    "each payload went out as one string argument");
  const conn = serverSaw("connection").pop();
  assert.eq([conn.transport, conn.protocol, conn.query.EIO, conn.query.transport, conn.nsp], ["websocket", 4, "4", "websocket", "/"]);
  assert.ok(r.log.every((e) => e[2]), "this is the client in every callback");
  leave(r);
});

test("argument counts and conversions of the methods", () => {
  const r = recorded(url());
  const c = r.c;
  assert.throws(() => c.send(), "Wrong number of arguments");
  assert.throws(() => c.send("a", "b"), "Wrong number of arguments");
  assert.throws(() => c.emit("x"), "JSB SocketIO.emit: Wrong number of arguments");
  assert.throws(() => c.disconnect(1), "JSB SocketIO.disconnect: Wrong number of arguments");
  assert.throws(() => c.on("x"), "JSB SocketIO.on: Wrong number of arguments");
  for (const f of [() => c.send({}), () => c.send(null), () => c.emit({}, "x"), () => c.emit("x", [1]), () => c.on(undefined, () => {})])
    assert.throws(f, "Error processing arguments");
  leave(r);
});

test("events emitted before the connection is accepted go out once it is, in order", () => {
  const r = recorded(url(), ["echo"]);
  r.c.emit("echo", "first");
  r.c.send("second");
  r.c.emit("echo", "third");
  assert.ok(until(() => r.seen("echo").length === 2 && r.has("message")));
  assert.eq(r.seen("echo"), ["first", "third"]);
  assert.eq(r.log[0][0], "connect");
  leave(r);
});

test("incoming arguments of every kind become one text", () => {
  const names = ["none", "object", "number", "several", "binary", "nested", "empty", "unicode", "ask", "last"];
  const r = connected(url(), names);
  const logs = harness.logs(() => {
    r.c.emit("kinds", "");
    assert.ok(until(() => r.has("last")));
  });
  const got = Object.fromEntries(r.log.filter((e) => names.includes(e[0])).map((e) => [e[0], e[1]]));
  assert.eq(got, {
    none: null, object: '{"a":1,"b":[true,null]}', number: "42", several: '["a",2,{"c":3}]',
    binary: '{"base64":"AQID/w=="}', nested: '{"name":"x","data":{"base64":"aGk="}}', empty: null,
    unicode: "h\u00e9llo \u2713\u0000x", ask: "q", last: "end",
  });
  assert.eq(logs, [], "the event \"default\", which nobody registered, called nothing");
  assert.ok(until(() => serverSaw("acked").length === 1));
  assert.eq(serverSaw("acked")[0].args, [], "an acknowledgement without arguments");
  leave(r);
});

test("a later on replaces the callback; a callback that throws is reported and the next still runs", () => {
  const r = connected(url());
  const calls = [];
  r.c.on("echo", () => calls.push("first"));
  r.c.on("echo", (d) => calls.push("second " + d));
  r.c.emit("echo", "a");
  assert.ok(until(() => calls.length === 1));
  let thrown = 0;
  r.c.on("echo", () => { thrown++; throw new Error("thrown by a callback"); });
  r.c.emit("echo", "b");
  r.c.on("welcome", null);
  assert.ok(until(() => thrown === 1), "the echo of b reached the throwing callback");
  r.c.on("echo", function (d) {
    calls.push("self " + d);
    this.on("echo", (e) => calls.push("replaced " + e));
  });
  r.c.emit("echo", "c");
  r.c.emit("echo", "d");
  assert.ok(until(() => calls.length === 3));
  assert.eq(calls, ["second a", "self c", "replaced d"]);
  leave(r);
});

test("an idle connection stays up over many ping intervals", () => {
  const r = connected(url(), ["pongs", "echo"]);
  const end = Date.now() + 1200;
  until(() => Date.now() > end, 2000);  // the server pings every 150 ms
  r.c.emit("pongs", "");
  assert.ok(until(() => r.has("pongs")));
  assert.ok(Number(r.seen("pongs")[0]) >= 4, `pongs: ${r.seen("pongs")[0]}`);
  assert.eq(r.has("disconnect"), false);
  r.c.emit("echo", "still here");
  assert.ok(until(() => r.has("echo")));
  leave(r);
});

test("disconnect from either side; the client object is unlinked after its last event", () => {
  const cases = [
    ["client", (c) => c.disconnect(), "client namespace disconnect"],
    ["server", (c) => c.emit("bye", ""), "server namespace disconnect"],
    ["transport", (c) => c.emit("drop", ""), "forced close"],
  ];
  for (const [side, end, reason] of cases) {
    const r = connected(url(`/?side=${side}`));
    const before = serverSaw("disconnect").length;
    end(r.c);
    assert.ok(until(r.ended), side);
    assert.eq(r.log.slice(1).map((e) => e.slice(0, 2)), [["disconnect", null]], side);
    assert.ok(until(() => serverSaw("disconnect").length > before), side);
    assert.eq(serverSaw("disconnect").pop().reason, reason, side);
    for (const f of [() => r.c.send("x"), () => r.c.emit("a", "b"), () => r.c.disconnect(), () => r.c.on("a", () => {}),
      () => r.c.tag, () => { r.c.tag = "t"; }]) invalid(f);
  }
});

test("namespaces: joined with the connection; unknown or refused ones give an error", () => {
  const chat = connected(url("/chat"), ["welcome", "echo"]);
  assert.ok(until(() => chat.has("welcome")));
  assert.eq(chat.seen("welcome"), ["hello /chat"]);
  chat.c.emit("echo", "in chat");
  assert.ok(until(() => chat.has("echo")));
  assert.eq(serverSaw("event", (l) => l.args[0] === "in chat")[0].nsp, "/chat");
  leave(chat);
  for (const [path, message] of [["/nowhere", "Invalid namespace"], ["/locked", "not allowed here"]]) {
    const r = recorded(url(path));
    assert.ok(until(r.ended), path);
    assert.eq(r.log.map((e) => e.slice(0, 2)), [["error", message]], path);
    invalid(() => r.c.emit("a", "b"));
  }
});

test("connections that fail give one error with a text", () => {
  const failing = ["http://127.0.0.1:1/", "ws://127.0.0.1:1/chat", "http://example.com/", rawUrl("garbage"), rawUrl("closing")];
  const clients = failing.map((u) => recorded(u));
  assert.ok(until(() => clients.every((r) => r.ended())));
  harness.step(3);
  clients.forEach((r, i) => {
    assert.eq(r.log.length, 1, failing[i]);
    assert.eq(r.log[0][0], "error", failing[i]);
    assert.ok(typeof r.log[0][1] === "string" && r.log[0][1].length > 0, failing[i]);
  });
  assert.ok(/handshake/.test(clients[3].log[0][1]), clients[3].log[0][1]);
});

test("packets nested deeper than 512 levels, malformed or not an event are dropped and logged; the connection goes on", () => {
  let r;
  const logs = harness.logs(() => {
    r = recorded(rawUrl("deep"), ["deep", "within", "after"]);
    assert.ok(until(() => r.has("after")), JSON.stringify(r.log));
  });
  assert.eq(r.seen("deep"), []);
  assert.eq(r.seen("within"), ["[".repeat(511) + "]".repeat(511)], "the deepest packet read");
  assert.eq(r.seen("after"), ["still here"]);
  assert.eq(logs.filter((l) => /nested deeper than 512 levels/.test(l)).length, 1, JSON.stringify(logs));
  assert.eq(logs.filter((l) => /^SocketIO: an event of \S+ cannot be read: .*; dropped$/.test(l)).length, 3, JSON.stringify(logs));
  assert.ok(!r.ended());
  leave(r);
});

test("events past 64 MiB filled in, or with attachments past 64 MiB, are dropped and logged; the connection goes on", () => {
  let r, arrived;
  const logs = harness.logs(() => {
    r = recorded(rawUrl("fill"), ["many", "single", "pair", "few", "after"]);
    // 150 MiB pass through the peer: a loaded machine needs time for them.
    arrived = until(() => r.has("after"), 90000);
  });
  assert.ok(arrived, JSON.stringify(r.log));
  for (const dropped of ["many", "single", "pair"]) assert.eq(r.seen(dropped), [], dropped);
  assert.eq(r.seen("few"), ['[{"base64":"AQI="},{"base64":"AQI="}]']);
  assert.eq(r.seen("after"), ["still here"]);
  // 70 placeholders of 1 MiB (1398104 bytes of base64 each), and one of 49 MiB.
  const filled = (bytes) => `SocketIO: an event of ${rawUrl("fill")} would be ${bytes} bytes with its attachments ` +
    "filled in as base64, over 64 MiB; dropped";
  const many = '["many",' + new Array(70).fill('{"_placeholder":true,"num":0}').join(",") + "]";
  const single = '["single",{"_placeholder":true,"num":0}]';
  assert.eq(logs.filter((l) => l.startsWith("SocketIO: ")), [
    filled(many.length + 70 * 1398104),
    filled(single.length + Math.ceil((49 << 20) / 3) * 4),
    `SocketIO: the attachments of an event of ${rawUrl("fill")} pass 64 MiB together; dropped`,
  ]);
  assert.ok(!r.ended());
  leave(r);
});

test("a packet that takes longer than the heartbeat to arrive keeps the connection while its bytes flow", () => {
  const r = recorded(rawUrl("trickle"), ["slow", "after"]);
  assert.ok(until(() => r.has("after") || r.ended()), JSON.stringify(r.log));
  assert.eq(r.seen("slow").map((data) => JSON.parse(data).base64.length), [Math.ceil((64 << 10) / 3) * 4]);
  assert.eq(r.seen("after"), ["still here"]);
  assert.ok(!r.ended(), JSON.stringify(r.log));
  leave(r);
});

test("binary events of more than 1,024 attachments are dropped with one line each; the connection goes on", () => {
  let r, arrived;
  const logs = harness.logs(() => {
    r = recorded(rawUrl("lots"), ["lots", "more", "after"]);
    arrived = until(() => r.has("after"));
  });
  assert.ok(arrived, JSON.stringify(r.log));
  assert.eq([r.seen("lots"), r.seen("more"), r.seen("after")], [[], [], ["still here"]]);
  assert.eq(logs.filter((l) => l.startsWith("SocketIO: ")),
            new Array(2).fill(`SocketIO: a binary event of ${rawUrl("lots")} has more than 1024 attachments; dropped`));
  assert.ok(!r.ended());
  leave(r);
});

for (const [mode, error] of [["deepopen", /^the handshake of .* cannot be read$/],
                             ["deeprefusal", /^the server refused the connection to /]]) {
  test(`a handshake packet nested too deep (${mode}) ends the connection with an error`, () => {
    let r;
    const logs = harness.logs(() => {
      r = recorded(rawUrl(mode));
      assert.ok(until(r.ended));
    });
    assert.eq(r.log.length, 1);
    assert.eq(r.log[0][0], "error");
    assert.ok(error.test(r.log[0][1]), r.log[0][1]);
    assert.ok(logs.some((l) => /nested deeper than 512 levels/.test(l)), JSON.stringify(logs));
  });
}

test("a server that stops answering pings: disconnect", () => {
  const r = connected(rawUrl("mute"));
  assert.ok(until(r.ended, 3000));
  assert.eq(r.log.map((e) => e.slice(0, 2)), [["connect", null], ["disconnect", null]]);
  assert.ok(until(() => serverSaw("raw-close", (l) => l.mode === "mute").length === 1), "the transport was closed");
});

test("the URL's query goes to the handshake, but not over what the transport sets", () => {
  const earlier = serverSaw("connection").length;
  const r = connected(`ws://127.0.0.1:${port}/chat?token=abc&EIO=3&transport=polling`);
  // (The server's line can reach the test after the client's connect event.)
  assert.ok(until(() => serverSaw("connection").length > earlier));
  const conn = serverSaw("connection")[earlier];
  assert.eq([conn.nsp, conn.query.token, conn.query.EIO, conn.query.transport], ["/chat", "abc", "4", "websocket"]);
  leave(r);
});

// The transport's request line carries printable ASCII only (the server's HTTP
// parser refuses the rest): the query goes out as browsers send it, what a
// request line cannot carry percent-encoded and nothing else changed.
test("the query reaches the server percent-encoded; the server reads it back as written", () => {
  const transport = "/socket.io/?EIO=4&transport=websocket&";
  const rows = [
    ["/?token=é", "token=%C3%A9", { token: "é" }],
    ["/chat?token=%C3%A9", "token=%C3%A9", { token: "é" }],
    ["/?name=a b&x=ü\u{1F600}&y=100%25", "name=a%20b&x=%C3%BC%F0%9F%98%80&y=100%25", { name: "a b", x: "ü\u{1F600}", y: "100%" }],
  ];
  for (const [path, query, parsed] of rows) {
    const earlier = serverSaw("connection").length;
    const r = connected(url(path));
    assert.ok(until(() => serverSaw("connection").length > earlier));
    const conn = serverSaw("connection")[earlier];
    assert.eq(conn.url, transport + query, path);
    for (const [key, value] of Object.entries(parsed)) assert.eq(conn.query[key], value, `${path}: ${key}`);
    leave(r);
  }
});

test("a long query: up to what the transport's opening handshake carries it connects; past it, one line and an error", () => {
  // The transport's path is /socket.io/?EIO=4&transport=websocket&token=...:
  // 44 bytes and the token, at most 2,032 (the WebSocket client's limit),
  // counted percent-encoded: an é is 6 bytes there.
  const line = (token, bytes) => new RegExp(`^WebSocket: the request for "ws://127\\.0\\.0\\.1:\\d+/socket\\.io/\\?EIO=4&transport=websocket&token=${token}.*" is too long for the opening handshake: a path of ${bytes} bytes percent-encoded, over 2032$`);
  // [a token that fits, one a byte too long, that one as the log line shows
  // it (the URL's first 200 bytes) and as the error names it]
  const rows = [
    ["t".repeat(1988), "t".repeat(1989), "t+", "t+"],
    ["é".repeat(331) + "tt", "é".repeat(331) + "ttt", "é+", "é+t+"],
  ];
  for (const [fits, passes, logged, named] of rows) {
    const earlier = serverSaw("connection").length;
    const r = connected(url(`/?token=${fits}`));
    assert.ok(until(() => serverSaw("connection").length > earlier));
    assert.eq(serverSaw("connection")[earlier].query.token, fits);
    assert.eq(serverSaw("connection")[earlier].url.length, 2032);
    leave(r);
    let refused;
    const logs = harness.logs(() => {
      refused = recorded(url(`/?token=${passes}`));
      assert.ok(until(refused.ended));
    });
    assert.eq(logs.length, 1, JSON.stringify(logs.map((l) => l.slice(0, 200))));
    assert.ok(line(logged, 2033).test(logs[0]), logs[0].slice(0, 300));
    assert.eq(refused.log.map((e) => e[0]), ["error"]);
    assert.ok(new RegExp(`^the connection to http://127\\.0\\.0\\.1:\\d+/\\?token=${named} failed$`).test(refused.log[0][1]),
              refused.log[0][1].slice(0, 200));
  }
});

test("a client that no script references still gets its events until it ends", () => {
  const log = [];
  (function () {
    SocketIO.connect(url("/?lost")).on("connect", function () { log.push("connect"); this.emit("echo", "kept"); })
      .on("echo", function (d) { log.push(d); this.disconnect(); })
      .on("disconnect", () => log.push("disconnect"));
  })();
  harness.gc(true);
  assert.ok(until(() => log.includes("disconnect")));
  assert.eq(log, ["connect", "kept", "disconnect"]);
});

test("a reconnect loop of 1,000 connections grows nothing", () => {
  const settled = () => {
    harness.step(2);
    harness.gc();
    return testNet.counts();
  };
  assert.ok(until(() => testNet.counts().sioClients === 0 && testNet.counts().sockets === 0));
  const before = settled();
  const total = 1000, parallel = 25;
  let started = 0, done = 0, errors = 0;
  function next() {
    started++;
    SocketIO.connect(url("/?loop")).on("connect", function () { this.disconnect(); })
      .on("disconnect", () => { done++; if (started < total) next(); })
      .on("error", () => { errors++; done++; if (started < total) next(); });
  }
  for (let i = 0; i < parallel; i++) next();
  assert.ok(until(() => done === total, 60000), `${done} of ${total}`);
  assert.eq(errors, 0);
  assert.ok(until(() => testNet.counts().sioClients === before.sioClients && testNet.counts().sockets === before.sockets));
  assert.eq(settled(), before, "engine clients, script objects, proxies and kept values");
  // The server may still be closing the last ones: asked again until it has.
  const probe = connected(url(), ["count"]);
  for (let i = 0; i < 50 && probe.seen("count").pop() !== "1"; i++) {
    const asked = probe.seen("count").length;
    probe.c.emit("count", "");
    assert.ok(until(() => probe.seen("count").length > asked));
    if (probe.seen("count").pop() !== "1") testNet.sleep(20);
  }
  assert.eq(probe.seen("count").pop(), "1", "the server's open connections: the probe's alone");
  leave(probe);
});

test("the engine's clients all end", () => {
  assert.ok(until(() => testNet.counts().sioClients === 0 && testNet.liveSockets() === 0), JSON.stringify(testNet.counts()));
  testNet.stop();
});
