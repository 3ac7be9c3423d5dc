// The global class "XMLHttpRequest": construction, the receiver checks, the
// handler properties and the state properties (no request goes out here).
const HANDLERS = ["onloadstart", "onabort", "onerror", "onload", "onloadend", "ontimeout", "onreadystatechange"];
const METHODS = ["open", "abort", "send", "setRequestHeader", "getAllResponseHeaders", "getResponseHeader",
  "overrideMimeType", "retain", "release"];
const STATE = ["responseType", "withCredentials", "timeout", "readyState", "status", "statusText", "responseText",
  "responseXML", "response"];

test("a global class without class marks: methods and accessors in table order", () => {
  const d = Object.getOwnPropertyDescriptor(globalThis, "XMLHttpRequest");
  assert.eq(typeof d.value, "function");
  const proto = XMLHttpRequest.prototype;
  assert.eq(Object.keys(proto), HANDLERS.concat(STATE, METHODS));
  for (const name of METHODS) {
    const m = Object.getOwnPropertyDescriptor(proto, name);
    assert.eq([typeof m.value, m.value.length, m.enumerable, m.configurable], ["function", 0, true, false], name);
  }
  for (const name of HANDLERS.concat(STATE)) {
    const a = Object.getOwnPropertyDescriptor(proto, name);
    const settable = HANDLERS.includes(name) || ["responseType", "withCredentials", "timeout"].includes(name);
    assert.eq([typeof a.get, typeof a.set, a.enumerable, a.configurable],
      ["function", settable ? "function" : "undefined", true, false], name);
  }
  for (const mark of ["_className", "__nativeObj", "__is_ref"]) assert.eq(mark in proto, false, mark);
  assert.eq(Object.getPrototypeOf(proto), Object.prototype);
});

test("with and without new: a request in its first state", () => {
  for (const xhr of [new XMLHttpRequest(), XMLHttpRequest(), XMLHttpRequest(1, 2, 3)]) {
    assert.ok(xhr instanceof XMLHttpRequest);
    assert.eq([xhr.readyState, xhr.status, xhr.statusText, xhr.responseText, xhr.withCredentials, xhr.timeout],
      [0, 0, "", "", true, "0"]);
    assert.eq([xhr.responseXML, xhr.response], [null, ""]);
    for (const name of HANDLERS) assert.eq(xhr[name], null, name);
  }
});

// A request object that another class's ctor linked to a node of its own.
function relinkedToNode(request) {
  cc.Node.prototype.ctor.call(request);
  return request;
}

for (const [what, receiver] of [["a plain object", {}], ["a number", 5], ["undefined", undefined],
  ["the prototype", XMLHttpRequest.prototype], ["a node", new cc.Node()],
  ["a request re-linked to a node", relinkedToNode(new XMLHttpRequest())]]) {
  test(`${what} as this: the three receiver messages`, () => {
    const proto = XMLHttpRequest.prototype;
    for (const name of METHODS.slice(0, 7))
      assert.throws(() => proto[name].call(receiver, "GET", "x"), `Invalid object call for function ${name}`);
    for (const name of HANDLERS.concat(STATE)) {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      assert.throws(() => d.get.call(receiver), `Invalid getter call for property ${name}`);
      if (d.set) assert.throws(() => d.set.call(receiver, 1), `Invalid setter call for property ${name}`);
    }
  });
}

test("retain and release do nothing on any receiver", () => {
  assert.eq(XMLHttpRequest.prototype.retain.call(undefined), undefined);
  assert.eq(new XMLHttpRequest().release(1, 2), undefined);
});

test("a handler is replaced by an object only; other values keep it", () => {
  for (const name of HANDLERS) {
    const xhr = new XMLHttpRequest();
    const f = () => 1, g = { not: "callable" };
    xhr[name] = f;
    assert.eq(xhr[name], f, name);
    for (const v of [null, undefined, 3, "text", true]) {
      xhr[name] = v;
      assert.eq(xhr[name], f, `${name} = ${String(v)}`);
    }
    xhr[name] = g;
    assert.eq(xhr[name], g, name);
  }
});

test("handlers are kept with the request's object and given back when replaced", () => {
  const xhr = new XMLHttpRequest();
  const f = function first() {}, g = function second() {};
  xhr.onload = f;
  assert.eq(jsb.nativeRefsOf(xhr).get(f), 1);
  xhr.onload = g;
  const refs = jsb.nativeRefsOf(xhr);
  assert.eq(refs.has(f), false, "the replaced handler is withdrawn");
  assert.eq(refs.get(g), 1);
});

test("a dropped request goes with handlers that reach it", () => {
  const before = settledRefs();
  (function () {
    const xhr = new XMLHttpRequest();
    xhr.onerror = function () { return xhr.status; };
    xhr.ontimeout = function () { return xhr; };
  })();
  assert.eq(settledRefs(), before);
});

test("responseType: text, arraybuffer and json; other strings keep it; a non-string fails", () => {
  const xhr = new XMLHttpRequest();
  xhr.responseType = "json";
  assert.eq(xhr.responseType, "json");
  for (const other of ["", "blob", "JSON", "document"]) {
    xhr.responseType = other;
    assert.eq(xhr.responseType, "json", other);
  }
  xhr.responseType = "arraybuffer";
  assert.eq(xhr.responseType, "arraybuffer");
  xhr.responseType = "text";
  assert.eq(xhr.responseType, "text");
  for (const bad of [1, null, undefined, {}, ["json"]])
    assert.throws(() => { xhr.responseType = bad; }, "Invalid response type");
  const set = Object.getOwnPropertyDescriptor(XMLHttpRequest.prototype, "responseType").set;
  assert.throws(() => set.call(xhr), "Invalid response type");
});

test("timeout reads back as decimal text, converted as strtoll reads ToString", () => {
  const xhr = new XMLHttpRequest();
  for (const [value, read] of [[2500, "2500"], ["5000", "5000"], [1.5, "1"], ["  -42xyz", "-42"], ["abc", "0"],
    [1e21, "1"], [true, "0"], [null, "0"], [{ toString: () => "77" }, "77"]]) {
    xhr.timeout = value;
    assert.eq(xhr.timeout, read, String(value));
  }
  xhr.timeout = 10;
  const r = harness.call(() => { xhr.timeout = { toString() { throw new Error("no text"); } }; });
  assert.eq([r.status, r.message], ["threw", "no text"]);
  assert.eq(xhr.timeout, "10");
});

test("withCredentials: null keeps it, booleans store themselves, undefined and 0 store false", () => {
  const xhr = new XMLHttpRequest();
  for (const [value, read] of [[false, false], [null, false], [true, true], [undefined, false], [7, true], [0, false],
    ["", true], ["0", true], [{}, true], [-1, true]]) {
    xhr.withCredentials = value;
    assert.eq(xhr.withCredentials, read, String(value));
  }
});

test("overrideMimeType changes nothing and gives undefined", () => {
  const xhr = new XMLHttpRequest();
  assert.eq(xhr.overrideMimeType("text/plain", 1, {}), undefined);
  assert.eq([xhr.readyState, xhr.responseType], [0, "text"]);
});

test("open: fewer than two arguments fails and changes nothing", () => {
  const xhr = new XMLHttpRequest();
  assert.throws(() => xhr.open("GET"), "invalid call: MinXmlHttpRequest::open");
  assert.throws(() => xhr.open(), "invalid call: MinXmlHttpRequest::open");
  assert.eq(xhr.readyState, 0);
});

test("open: ready state 1; a URL ending in .json makes the type JSON, which a later open keeps", () => {
  const xhr = new XMLHttpRequest();
  xhr.open("GET", "http://127.0.0.1:1/a.json");
  assert.eq([xhr.readyState, xhr.status, xhr.responseType], [1, 0, "json"]);
  xhr.open("GET", "http://127.0.0.1:1/b.txt");
  assert.eq(xhr.responseType, "json");
  const short = new XMLHttpRequest();
  short.open("GET", ".json");
  assert.eq(short.responseType, "text", "a URL of five bytes");
  short.open("GET", "x.JSON");
  assert.eq(short.responseType, "text", "case-sensitive");
});

test("open: method and URL through ToString; a throwing conversion fails open", () => {
  const xhr = new XMLHttpRequest();
  xhr.open({ toString: () => "GET" }, 12345);
  assert.eq(xhr.readyState, 1);
  const fresh = new XMLHttpRequest();
  const r = harness.call(() => fresh.open("GET", { toString() { throw new Error("bad url"); } }));
  assert.eq([r.status, r.message, fresh.readyState], ["threw", "bad url", 0]);
});

test("abort: ready state 0 and onabort, called with no arguments and not on the request", () => {
  const xhr = new XMLHttpRequest();
  const calls = [];
  xhr.onabort = function () { calls.push([arguments.length, this === xhr, xhr.readyState]); };
  xhr.open("GET", "http://127.0.0.1:1/");
  xhr.abort();
  assert.eq(calls, [[0, false, 0]]);
});

test("a throwing handler is reported and does not stop the request object", () => {
  const xhr = new XMLHttpRequest();
  xhr.onabort = () => { throw new Error("handler fails"); };
  const r = harness.call(() => xhr.abort());
  assert.eq(r.status, "ok");
  assert.ok(/handler fails/.test(harness.lastFormattedLog()), harness.lastFormattedLog());
});

test("setRequestHeader: fewer than two arguments stops without a message", () => {
  const xhr = new XMLHttpRequest();
  assert.stops(() => xhr.setRequestHeader("X-A"));
});

for (const [name, value, message] of [
  ["Bad Name", "v", "setRequestHeader: the header name is not an HTTP token"],
  ["", "v", "setRequestHeader: the header name is not an HTTP token"],
  ["X-A\r\nX-Injected", "v", "setRequestHeader: the header name is not an HTTP token"],
  ["X-A", "v\r\nX-Injected: 1", "setRequestHeader: the header value holds CR, LF or NUL"],
  ["X-A", "v\nw", "setRequestHeader: the header value holds CR, LF or NUL"],
  ["X-A", "v\0w", "setRequestHeader: the header value holds CR, LF or NUL"],
]) {
  test(`setRequestHeader refuses ${JSON.stringify([name, value])}`, () => {
    assert.throws(() => new XMLHttpRequest().setRequestHeader(name, value), message);
  });
}

test("send: a value that is not a string or buffer stops without a message", () => {
  for (const bad of [null, undefined, 5, true, {}, [1, 2]]) {
    const xhr = new XMLHttpRequest();
    let started = false;
    xhr.onloadstart = () => { started = true; };
    assert.stops(() => xhr.send(bad), String(bad));
    assert.eq(started, false);
  }
});

test("getResponseHeader without a string stops; getAllResponseHeaders of no response is empty", () => {
  const xhr = new XMLHttpRequest();
  assert.stops(() => xhr.getResponseHeader());
  assert.stops(() => xhr.getResponseHeader(5));
  assert.eq(xhr.getResponseHeader("content-type"), undefined);
  assert.eq(xhr.getAllResponseHeaders(), "");
});

test("response of a JSON or array-buffer request is null before a response", () => {
  const xhr = new XMLHttpRequest();
  xhr.responseType = "json";
  assert.eq(xhr.response, null);
  xhr.responseType = "arraybuffer";
  assert.eq(xhr.response, null);
});
