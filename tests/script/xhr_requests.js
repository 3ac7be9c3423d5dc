// XMLHttpRequest against the loopback peer (tests/peers/http_peer.js): the
// handler order and ready states, the bytes that reach the server, response
// headers, bodies as text, JSON and array buffers, time-out, abort, failures
// and the size caps. Every wait is bounded (testPeer.until).
const peer = testPeer.start();
const base = `http://127.0.0.1:${peer.port}`;
const HANDLERS = ["onloadstart", "onabort", "onerror", "onload", "onloadend", "ontimeout", "onreadystatechange"];

// Every handler of `xhr` records "<handler>:<readyState>".
function watch(xhr) {
  const calls = [];
  for (const name of HANDLERS) xhr[name] = function () { calls.push(`${name}:${xhr.readyState}`); };
  return calls;
}

function ended(calls) {
  return () => calls.some((c) => c.startsWith("onloadend"));
}

// Opens, sends and waits for onloadend; gives the calls.
function fetchOnce(xhr, method, path, body, setup) {
  const calls = watch(xhr);
  xhr.open(method, path.startsWith("/") ? base + path : path);
  if (setup) setup(xhr);
  if (body === undefined) xhr.send();
  else xhr.send(body);
  assert.ok(testPeer.until(ended(calls)), `${method} ${path} never ended: ${calls}`);
  return calls;
}

// Waits until the client has called back every request (the late ones too).
function drained() {
  assert.ok(testPeer.until(() => testPeer.pending() === 0), "requests still under way");
  harness.step(2);
}

function requestCount() {
  const xhr = new XMLHttpRequest();
  fetchOnce(xhr, "GET", "/count");
  return Number(xhr.responseText);
}

// The request as the peer received it: head lines and body bytes.
function received(xhr) {
  const bytes = new Uint8Array(xhr.response);
  const text = String.fromCharCode(...bytes);
  const end = text.indexOf("\r\n\r\n");
  return { lines: text.slice(0, end).split("\r\n"), body: Array.from(bytes.slice(end + 4)) };
}

function echo(method, body, setup) {
  const xhr = new XMLHttpRequest();
  xhr.responseType = "arraybuffer";
  fetchOnce(xhr, method, "/echo", body, setup);
  assert.eq(xhr.status, 200);
  return received(xhr);
}

const SUCCESS = ["onloadstart:1", "onreadystatechange:4", "onload:4", "onloadend:4"];
const FAILURE = ["onloadstart:1", "onerror:1", "onloadend:1"];

test("a 404 is a received response: handler order and states", () => {
  const xhr = new XMLHttpRequest();
  assert.eq(fetchOnce(xhr, "GET", "/status/404"), SUCCESS);
  assert.eq([xhr.readyState, xhr.status, xhr.statusText, xhr.responseText], [4, 404, "404 Not Found", "status"]);
});

test("statusText is the code and the whole reason phrase, without the line end", () => {
  const xhr = new XMLHttpRequest();
  fetchOnce(xhr, "GET", "/reason");
  assert.eq([xhr.status, xhr.statusText], [200, "200 All Good Here"]);
});

test("response headers: names lower-cased, the last line of a name wins, one blank dropped, no CR", () => {
  const xhr = new XMLHttpRequest();
  fetchOnce(xhr, "GET", "/headers");
  for (const [name, value] of [["Content-Type", "text/plain"], ["CONTENT-TYPE", "text/plain"], ["x-twice", "second"],
    ["X-Spaced", "  two blanks"], ["x-colon", "a: b"], ["content-length", "7"], ["X-None", undefined]])
    assert.eq(xhr.getResponseHeader(name), value, name);
  const lines = xhr.getAllResponseHeaders().split("\n");
  assert.eq(lines.pop(), "");
  assert.eq(lines.slice().sort(), ["content-length: 7", "content-type: text/plain", "x-colon: a: b",
    "x-spaced:   two blanks", "x-twice: second"]);
});

test("the server receives merged headers (names differing in case stay apart) and a typed-array body", () => {
  const got = echo("POST", new Uint8Array([0, 1, 2, 255]), (xhr) => {
    xhr.setRequestHeader("X-A", "1");
    xhr.setRequestHeader("X-A", 2);
    xhr.setRequestHeader("x-a", "3");
  });
  assert.eq(got.lines[0], "POST /echo HTTP/1.1");
  assert.ok(got.lines.includes("X-A: 1,2") && got.lines.includes("x-a: 3"), got.lines.join(" | "));
  assert.ok(got.lines.includes("Content-Length: 4"), got.lines.join(" | "));
  assert.ok(!got.lines.some((l) => /^expect:/i.test(l)), "no Expect header");
  assert.eq(got.body, [0, 1, 2, 255]);
});

test("bodies: a whole string with NUL and UTF-8, an ArrayBuffer, the bytes a DataView views", () => {
  assert.eq(echo("POST", "a\0é").body, [0x61, 0, 0xc3, 0xa9]);
  assert.eq(echo("put", new Uint16Array([0x0201]).buffer).body, [1, 2]);
  const bytes = new Uint8Array([9, 8, 7, 6, 5]);
  assert.eq(echo("PUT", new DataView(bytes.buffer, 1, 3)).body, [8, 7, 6]);
  assert.eq(echo("post", new Float32Array(0)).body, []);
});

test("no body on GET, on DELETE or on a method of another spelling, which goes out as written", () => {
  for (const method of ["GET", "get", "DELETE", "Post", "PATCH"]) {
    const got = echo(method, "ignored body");
    assert.eq(got.lines[0], `${method.toLowerCase() === "get" ? "GET" : method} /echo HTTP/1.1`);
    assert.eq(got.body, [], method);
    assert.ok(!got.lines.some((l) => /^content-length: [1-9]/i.test(l)), `${method}: ${got.lines.join(" | ")}`);
  }
});

test("one object makes several requests; a later POST does not send an earlier body", () => {
  const xhr = new XMLHttpRequest();
  xhr.responseType = "arraybuffer";
  fetchOnce(xhr, "POST", "/echo", "first");
  assert.eq(received(xhr).body.length, 5);
  fetchOnce(xhr, "POST", "/echo");
  assert.eq(received(xhr).body, []);
  xhr.responseType = "text";
  assert.eq(fetchOnce(xhr, "GET", "/status/201"), SUCCESS);
  assert.eq([xhr.status, xhr.responseText], [201, "status"]);
  assert.eq(fetchOnce(xhr, "GET", "/text"), SUCCESS);
  assert.eq(xhr.responseText, "héllo wörld ✓");
});

test("JSON: by URL and by type; a body that is not JSON gives its text and leaves nothing pending", () => {
  const byUrl = new XMLHttpRequest();
  fetchOnce(byUrl, "GET", "/x.json");
  assert.eq(byUrl.responseType, "json");
  assert.eq(byUrl.response, { a: [1, 2, { b: null }], s: "é" });
  const byType = new XMLHttpRequest();
  fetchOnce(byType, "GET", "/json", undefined, (x) => { x.responseType = "json"; });
  assert.eq(byType.response.a[2], { b: null });
  const bad = new XMLHttpRequest();
  fetchOnce(bad, "GET", "/bad.json");
  const r = harness.call(() => bad.response);
  assert.eq([r.status, r.value], ["ok", "not json {"]);
  const empty = new XMLHttpRequest();
  fetchOnce(empty, "GET", "/size/0", undefined, (x) => { x.responseType = "json"; });
  assert.eq(empty.response, "");
});

test("array buffers keep zero bytes, responseText stops at the first; an empty body is an empty buffer", () => {
  const xhr = new XMLHttpRequest();
  xhr.responseType = "arraybuffer";
  fetchOnce(xhr, "GET", "/bytes");
  assert.ok(xhr.response instanceof ArrayBuffer);
  assert.eq(Array.from(new Uint8Array(xhr.response)), [0x41, 0, 0x42, 0, 0, 0xff, 0x43]);
  assert.ok(xhr.response !== xhr.response, "a new buffer each time");
  assert.eq(xhr.responseText, "A");
  fetchOnce(xhr, "GET", "/size/0");
  assert.eq(xhr.response.byteLength, 0);
});

test("large bodies: every read is a whole copy of its own", () => {
  for (const size of [2 << 20, (3 << 20) + 5]) {
    const xhr = new XMLHttpRequest();
    xhr.responseType = "arraybuffer";
    fetchOnce(xhr, "GET", `/size/${size}`);
    const first = new Uint8Array(xhr.response);
    first.fill(0, 0, 4096);
    first[size - 1] = 1;
    const second = new Uint8Array(xhr.response);
    assert.eq([first.byteLength, second.byteLength], [size, size]);
    assert.ok(second.every((b) => b === 0x78), `${size}: the second read still holds the body`);
  }
});

test("a refused connection takes the failure path; the earlier body stays", () => {
  const xhr = new XMLHttpRequest();
  fetchOnce(xhr, "GET", "/text");
  assert.eq(fetchOnce(xhr, "GET", `http://127.0.0.1:${peer.refusedPort}/`), FAILURE);
  assert.eq([xhr.readyState, xhr.status, xhr.statusText, xhr.responseText], [1, 0, "", "héllo wörld ✓"]);
  xhr.responseType = "arraybuffer";
  assert.eq(xhr.response, null, "no buffer of a failed request");
});

test("a connection closed without a response fails", () => {
  assert.eq(fetchOnce(new XMLHttpRequest(), "GET", "/close"), FAILURE);
});

test("only http and https: other schemes and URLs that do not parse fail and send nothing", () => {
  const before = requestCount();
  for (const url of [`ftp://127.0.0.1:${peer.port}/echo`, `file:///etc/hostname`, `gopher://127.0.0.1:${peer.port}/`,
    `127.0.0.1:${peer.port}/echo`, "", "http://"])
    assert.eq(fetchOnce(new XMLHttpRequest(), "GET", url), FAILURE, JSON.stringify(url));
  assert.eq(requestCount(), before + 1, "only the count request itself reached the peer");
});

test("a method text that is not a token fails without reaching the peer", () => {
  const before = requestCount();
  assert.eq(fetchOnce(new XMLHttpRequest(), "GET / HTTP/1.1\r\nX: y\r\n\r\nGET", "/echo"), FAILURE);
  assert.eq(requestCount(), before + 1);
});

test("size caps: 32 MiB of body and 64 KiB of header block by default; past a cap the request fails with one line", () => {
  assert.eq(testPeer.caps(), [32 * 1024 * 1024, 64 * 1024]);
  const passes = (what, path, limit) =>
    `HttpClient: the ${what} of the response of ${base}${path} passes ${limit}, the most the client takes; the request fails`;
  // [body cap, header cap, path, the calls, the log lines]
  const rows = [
    [1000, 500, "/size/1000", SUCCESS, []],
    [1000, 500, "/size/1001", FAILURE, [passes("body", "/size/1001", "1000 bytes")]],
    [1 << 20, 500, `/size/${(1 << 20) + 1}`, FAILURE, [passes("body", `/size/${(1 << 20) + 1}`, "1048576 bytes (1 MiB)")]],
    [1000, 500, "/header/300", SUCCESS, []],
    [1000, 500, "/header/600", FAILURE, [passes("header block", "/header/600", "500 bytes")]],
    [1000, 2048, "/header/3000", FAILURE, [passes("header block", "/header/3000", "2048 bytes (2 KiB)")]],
  ];
  try {
    for (const [body, header, path, expected, lines] of rows) {
      testPeer.caps(body, header);
      const xhr = new XMLHttpRequest();
      let calls;
      const logs = harness.logs(() => { calls = fetchOnce(xhr, "GET", path); });
      assert.eq(calls, expected, path);
      assert.eq(logs, lines, path);
      if (expected === FAILURE) assert.eq([xhr.status, xhr.readyState], [0, 1], path);
    }
  } finally {
    testPeer.caps(32 * 1024 * 1024, 64 * 1024);
  }
});

// A request line carries printable ASCII only: the path and query go out as
// browsers send them, what it cannot carry percent-encoded and nothing else
// changed (an escape already there is not encoded again).
test("URLs with non-ASCII characters, spaces and controls reach the server percent-encoded", () => {
  const rows = [
    ["/echo/café?name=é", "/echo/caf%C3%A9?name=%C3%A9"],
    ["/echo/k%C3%A9?name=%C3%A9&r=100%", "/echo/k%C3%A9?name=%C3%A9&r=100%"],
    ["/echo/r;a=1,b?x=:/?@!$'()*+,;=[]~", "/echo/r;a=1,b?x=:/?@!$'()*+,;=[]~"],
    ["/echo/a b?c d\te\x7f\u{1F600}", "/echo/a%20b?c%20d%09e%7F%F0%9F%98%80"],
    ["/echo/f?x=é#part é", "/echo/f?x=%C3%A9"],
  ];
  for (const [path, target] of rows) {
    const xhr = new XMLHttpRequest();
    xhr.responseType = "arraybuffer";
    assert.eq(fetchOnce(xhr, "GET", path), SUCCESS, path);
    assert.eq(received(xhr).lines[0], `GET ${target} HTTP/1.1`, path);
  }
});

test("time-out in frame time: ontimeout once with state 1, then state 0; the late response changes nothing", () => {
  const xhr = new XMLHttpRequest();
  const calls = watch(xhr);
  xhr.timeout = 1000;
  xhr.open("GET", base + "/late/3000");
  xhr.send();
  assert.ok(testPeer.until(() => calls.includes("ontimeout:1")), String(calls));
  assert.eq(xhr.readyState, 0);
  drained();
  assert.eq(calls, ["onloadstart:1", "ontimeout:1"]);
  assert.eq([xhr.readyState, xhr.status], [0, 0]);
});

test("a response before the time-out stops the tick", () => {
  const xhr = new XMLHttpRequest();
  xhr.timeout = 5000;
  const calls = fetchOnce(xhr, "GET", "/text");
  harness.step(400);
  assert.eq(calls, SUCCESS);
});

test("abort during a request: onabort, no time-out, and the late response runs nothing", () => {
  const xhr = new XMLHttpRequest();
  const calls = watch(xhr);
  xhr.timeout = 500;
  xhr.open("GET", base + "/late/150");
  xhr.send();
  xhr.abort();
  harness.step(60);
  drained();
  assert.eq(calls, ["onloadstart:1", "onabort:0"]);
  assert.eq([xhr.readyState, xhr.status, xhr.responseText], [0, 0, ""]);
});

test("send before open: onloadstart, then the response is ignored", () => {
  const xhr = new XMLHttpRequest();
  const calls = watch(xhr);
  xhr.send();
  drained();
  assert.eq(calls, ["onloadstart:0"]);
});

test("handlers run with no arguments and not on the request", () => {
  const xhr = new XMLHttpRequest();
  let seen = null;
  fetchOnce(xhr, "GET", "/text", undefined, (x) => {
    x.onload = function () { seen = [arguments.length, this === xhr]; };
  });
  assert.eq(seen, [0, false]);
});

test("a request script dropped while it is under way still runs its handlers, then goes", () => {
  const ran = [];
  const before = harness.liveRefs();
  (function () {
    const xhr = new XMLHttpRequest();
    for (const name of HANDLERS) xhr[name] = () => ran.push(name);
    xhr.open("GET", base + "/late/100");
    xhr.send();
  })();
  assert.eq(ran, ["onloadstart"]);
  harness.gc();
  drained();
  assert.eq(ran, ["onloadstart", "onreadystatechange", "onload", "onloadend"]);
  assert.ok(settledRefs() <= before, "the request's natives are gone");
});

// The usual handler reaches its request: an ended request goes with it.
test("ended requests whose handlers reach them go", () => {
  const run = () => {
    let ended = false;
    (function () {
      const xhr = new XMLHttpRequest();
      xhr.onreadystatechange = function () { if (xhr.readyState === 4) xhr.text = xhr.responseText; };
      xhr.onloadend = () => { ended = xhr.readyState === 4; };
      xhr.open("GET", base + "/count");
      xhr.send();
    })();
    assert.ok(testPeer.until(() => ended), "the request ended");
  };
  run();
  drained();
  const before = settledRefs();
  for (let i = 0; i < 10; i++) run();
  drained();
  assert.eq(settledRefs(), before);
});

test("a body the script holds is counted in the engine's total until its request goes", () => {
  settledRefs();
  const before = harness.nativeMemory().engine;
  let xhr = new XMLHttpRequest();
  assert.eq(fetchOnce(xhr, "GET", "/size/3000000"), SUCCESS);
  drained();
  assert.eq(xhr.responseText.length, 3000000);
  assert.ok(harness.nativeMemory().engine - before >= 3000000, "counted while held");
  xhr = null;
  settledRefs();
  assert.ok(harness.nativeMemory().engine - before < 100000, "given back");
});

test("a body there is no memory for fails its request as a network failure, with one line", () => {
  drained();
  const xhr = new XMLHttpRequest();
  let calls;
  testLibraryMemory.limit(256 * 1024);
  const logs = harness.logs(() => {
    try {
      calls = fetchOnce(xhr, "GET", "/size/2000000");
    } finally {
      testLibraryMemory.lift();
    }
  });
  assert.eq(calls, FAILURE);
  assert.eq([xhr.status, xhr.readyState, xhr.responseText], [0, 1, ""]);
  assert.eq(logs.filter((l) => / cannot be held: out of memory$/.test(l)).length, 1, logs.join("\n"));
  // With room again, the same request succeeds.
  assert.eq(fetchOnce(xhr, "GET", "/size/2000000"), SUCCESS);
  assert.eq(xhr.responseText.length, 2000000);
});

test("stop the peer", () => {
  drained();
  testPeer.stop();
});
