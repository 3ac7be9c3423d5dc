// The script-level fuzzer, run by jsb_fuzz (tests/fuzz/fuzz_main.cpp).
//
// It walks the script namespaces the host and its modules installed, finds
// every class (constructor, static functions, prototype methods and accessors
// along the prototype chain) and every free function, and calls them with
// receivers of every kind (real instances, instances of other classes, plain
// objects, undefined, the prototype itself, stale wrappers) and tables of
// hostile arguments, with collections, frames and scene-graph churn in
// between. Nothing here names a class it fuzzes except the few it needs to
// build trees and stale objects: classes added later are fuzzed as they come.
//
// A run is fixed by its seed (its own generator; Math.random is never used).
// A call that crashes, trips a sanitizer or an assertion, hangs, or returns
// normally with an exception left pending is a failure; a native that
// reports an error (throws or stops) is fine.

var fuzzMain = (function () {
  "use strict";

  var globalObject = this;
  // The globals there are when this file is loaded: the host's and the
  // game's. Those added later come from the test harness's prelude, which
  // jsb_fuzz loads next for its fixture makers (`populated`): not fuzzed.
  var globalsAtLoad = new Set(Object.getOwnPropertyNames(globalObject));

  // -------------------------------------------------------------------------
  // Never called: each would end the program or the runtime under the fuzzer,
  // or make the run depend on the wall clock. (A director `end()` the calls ask
  // for is taken back by the fuzzer's frame instead, so `end` and the
  // functions that end when the scene stack runs out are fuzzed.)
  var NEVER_CALLED = {
    "close": "tears the runtime down and ends the program",
    "__restartVM": "restarts the runtime: the fuzzer's own state would go with it",
    "cc.Director.prototype.restart": "restarts the runtime at the next frame",
    "cc.Director.prototype.mainLoop": "a frame with the wall clock's delta: runs would not replay (the fuzzer runs frames itself)",
  };

  // Functions that remove, rename or write files by path: called only with
  // paths that stay below the fuzzer's working directory (no absolute path,
  // no "..", no object that could convert to one), so a run never deletes or
  // overwrites the build tree or the user's files.
  var PATH_WRITERS = /(^|\.)(remove\w*|rename\w*|write\w*|createDirectory|saveToFile|setWritablePath)$/;

  function staysInWorkDir(args) {
    for (var i = 0; i < args.length; i++) {
      var v = args[i];
      if (typeof v === "string") {
        if (v.charAt(0) === "/" || v.indexOf("..") >= 0) return false;
      } else if ((typeof v === "object" && v !== null) || typeof v === "function") {
        return false;
      }
    }
    return true;
  }

  // Known faults that other changes are mending: kept out of runs unless
  // --with-known is given. Each entry names the fault and matches the calls
  // that reach it (`c`: {name, receiverKind, argKinds}).
  var KNOWN_FAULTS = [];

  // Namespaces of the test host (tests/support), not of the game: these and
  // any global whose name says "test" (the test host's own classes and hooks).
  var TEST_ONLY = { harness: 1, engineInput: 1, audioCapture: 1, fuzz: 1, fuzzMain: 1 };
  var TEST_NAME = /test/i;

  // The language's own globals.
  var STANDARD = {};
  ("undefined globalThis Function Object eval Array Boolean JSON Date Math isNaN isFinite parseInt parseFloat NaN " +
    "Infinity Number escape unescape decodeURI encodeURI decodeURIComponent encodeURIComponent String RegExp Error " +
    "InternalError AggregateError EvalError RangeError ReferenceError SyntaxError TypeError URIError ArrayBuffer " +
    "Int8Array Uint8Array Int16Array Uint16Array Int32Array Uint32Array Float32Array Float64Array Uint8ClampedArray " +
    "BigInt64Array BigUint64Array BigInt Proxy WeakMap Map Set DataView Symbol Intl Reflect WeakSet Promise " +
    "WebAssembly SharedArrayBuffer Atomics WeakRef FinalizationRegistry")
    .split(" ")
    .forEach(function (name) { STANDARD[name] = 1; });

  // -------------------------------------------------------------------------
  // The generator: sfc32, seeded from one number.

  function Rng(seed) {
    var a = 0x9e3779b9, b = 0x243f6a88, c = 0xb7e15162, d = (seed >>> 0) ^ 0x5bd1e995;
    var hi = Math.floor(seed / 4294967296) >>> 0;
    a ^= hi;
    function next() {
      a >>>= 0; b >>>= 0; c >>>= 0; d >>>= 0;
      var t = (a + b) | 0;
      a = b ^ (b >>> 9);
      b = (c + (c << 3)) | 0;
      c = (c << 21) | (c >>> 11);
      d = (d + 1) | 0;
      t = (t + d) | 0;
      c = (c + t) | 0;
      return t >>> 0;
    }
    for (var i = 0; i < 16; i++) next();
    this.next = next;
  }
  Rng.prototype.int = function (n) { return n <= 0 ? 0 : this.next() % n; };
  Rng.prototype.pick = function (list) { return list[this.int(list.length)]; };
  Rng.prototype.chance = function (p) { return this.next() < p * 4294967296; };

  // -------------------------------------------------------------------------
  // Discovery.

  var classes = [];          // {name, ctor, proto, subclasses: [], instances: []}
  var classByProto = new Map();
  var functions = [];        // {name, fn, kind, holder, cls}
  var functionSeen = new Set();

  function describe(fn) {
    try {
      return Function.prototype.toString.call(fn);
    } catch (e) {
      return "";
    }
  }

  function isClass(fn) {
    var proto;
    try {
      proto = fn.prototype;
    } catch (e) {
      return false;
    }
    if (!proto || typeof proto !== "object") return false;
    if (Object.prototype.hasOwnProperty.call(proto, "__nativeObj")) return true;
    // Script classes (cc.Class and whatever extends a class).
    return Object.getOwnPropertyNames(proto).length > 1 || Object.getPrototypeOf(proto) !== Object.prototype;
  }

  function addFunction(name, fn, kind, holder, cls) {
    if (typeof fn !== "function") return;
    var key = kind === "method" || kind === "getter" || kind === "setter" ? fn : name;
    if (functionSeen.has(key)) return;
    functionSeen.add(key);
    functions.push({ name: name, fn: fn, kind: kind, holder: holder, cls: cls, native: /\[native code\]/.test(describe(fn)) });
  }

  function addClass(name, ctor) {
    if (classByProto.has(ctor.prototype)) return;
    var cls = { name: name, ctor: ctor, proto: ctor.prototype, subclasses: [], instances: [] };
    classes.push(cls);
    classByProto.set(ctor.prototype, cls);
    addFunction("new " + name, ctor, "construct", null, cls);
    addFunction(name + "()", ctor, "call", null, cls);
    Object.getOwnPropertyNames(ctor).forEach(function (key) {
      if (key === "prototype" || key === "length" || key === "name" || key === "caller" || key === "arguments") return;
      var d = Object.getOwnPropertyDescriptor(ctor, key);
      if (d.get) addFunction("get " + name + "." + key, d.get, "static", ctor, cls);
      if (d.set) addFunction("set " + name + "." + key, d.set, "static", ctor, cls);
      if (typeof d.value === "function") {
        if (isClass(d.value)) walk(d.value, name + "." + key, 1);
        else addFunction(name + "." + key, d.value, "static", ctor, cls);
      }
    });
  }

  // The methods of every class, along the prototype chain: a method defined
  // on a parent is called on instances of every subclass.
  function addMethods(cls) {
    var proto = cls.proto;
    Object.getOwnPropertyNames(proto).forEach(function (key) {
      if (key === "constructor") return;
      var d = Object.getOwnPropertyDescriptor(proto, key);
      var where = cls.name + ".prototype." + key;
      if (d.get) addFunction("get " + where, d.get, "getter", proto, cls);
      if (d.set) addFunction("set " + where, d.set, "setter", proto, cls);
      if (typeof d.value === "function") addFunction(where, d.value, "method", proto, cls);
    });
  }

  function walk(value, path, depth, visited) {
    visited = visited || new Set();
    if (visited.has(value)) return;
    visited.add(value);
    if (typeof value === "function") {
      if (isClass(value)) addClass(path, value);
      else addFunction(path, value, "function", null, null);
      return;
    }
    if (!value || typeof value !== "object" || depth > 4) return;
    if (Array.isArray(value) || ArrayBuffer.isView(value)) return;
    if (classByProto.has(Object.getPrototypeOf(value))) {
      found.push(value);  // an instance kept on a namespace (a singleton)
      return;
    }
    Object.getOwnPropertyNames(value).forEach(function (key) {
      var d = Object.getOwnPropertyDescriptor(value, key);
      var where = path ? path + "." + key : key;
      if (d.get) addFunction("get " + where, d.get, "function", value, null);
      if (d.set) addFunction("set " + where, d.set, "function", value, null);
      if ("value" in d && d.value !== value) {
        if (typeof d.value === "function") {
          if (isClass(d.value)) addClass(where, d.value);
          else addFunction(where, d.value, "function", value, null);
        } else if (d.value && typeof d.value === "object") {
          walk(d.value, where, depth + 1, visited);
        }
      }
    });
  }

  var found = [];

  function discover(only) {
    Object.getOwnPropertyNames(globalObject).forEach(function (key) {
      if (STANDARD[key] || TEST_ONLY[key] || TEST_NAME.test(key) || !globalsAtLoad.has(key)) return;
      var d = Object.getOwnPropertyDescriptor(globalObject, key);
      if (!("value" in d)) return;
      var v = d.value;
      if (typeof v === "function") {
        if (isClass(v)) addClass(key, v);
        else addFunction(key, v, "function", globalObject, null);
      } else if (v && typeof v === "object") {
        walk(v, key, 1);
      }
    });
    classes.forEach(addMethods);
    // Subclass lists: every class is among its own.
    classes.forEach(function (cls) {
      for (var p = cls.proto; p && p !== Object.prototype; p = Object.getPrototypeOf(p)) {
        var owner = classByProto.get(p);
        if (owner) owner.subclasses.push(cls);
      }
    });
    var never = new Set();
    functions = functions.filter(function (f) {
      var base = f.name.replace(/^(get |set |new )/, "").replace(/\(\)$/, "");
      if (NEVER_CALLED[f.name] || NEVER_CALLED[base]) {
        never.add(f.fn);
        return false;
      }
      return true;
    });
    // The same function reached under another name is never called either.
    functions = functions.filter(function (f) { return !never.has(f.fn) || f.kind === "construct"; });
    neverCalled = never;
    if (only) {
      var re = new RegExp(only);
      functions = functions.filter(function (f) { return re.test(f.name); });
    }
  }

  var neverCalled = new Set();

  // -------------------------------------------------------------------------
  // The run's state.

  var rng;
  var options;
  var stats = { calls: 0, ok: 0, threw: 0, stopped: 0, frames: 0, collections: 0, trees: 0, populated: 0 };
  var pool = [];           // bound objects met so far (instances, found, returned)
  var stale = [];          // wrappers whose native is gone or was only lent
  var poolSeen = new WeakSet();
  var POOL_LIMIT = 400;
  var current = null;      // the receiver of the call being made (the destroyers' target)
  var inFrame = false;
  var failure = null;

  function classOf(obj) {
    for (var p = Object.getPrototypeOf(obj), n = 0; p && n < 64; p = Object.getPrototypeOf(p), n++) {
      var cls = classByProto.get(p);
      if (cls) return cls;
    }
    return null;
  }

  function remember(value) {
    if (!value || (typeof value !== "object" && typeof value !== "function") || poolSeen.has(value)) return;
    if (typeof value === "function") return;
    var cls;
    try {
      if (Object.prototype.hasOwnProperty.call(value, "__nativeObj")) return;  // a prototype
      cls = classOf(value);
    } catch (e) {
      return;  // a proxy
    }
    if (!cls) return;
    poolSeen.add(value);
    var entry = { obj: value, cls: cls };
    if (pool.length < POOL_LIMIT) pool.push(entry);
    else pool[rng.int(pool.length)] = entry;
    if (cls.instances.length < 6) cls.instances.push(value);
    else cls.instances[rng.int(6)] = value;
  }

  function instanceOf(cls) {
    // An instance of the class or of one of its subclasses.
    for (var tries = 0; tries < 4; tries++) {
      var sub = rng.pick(cls.subclasses);
      if (sub && sub.instances.length) return rng.pick(sub.instances);
    }
    return cls.instances.length ? rng.pick(cls.instances) : undefined;
  }

  function anyObject() {
    return pool.length ? rng.pick(pool).obj : {};
  }

  // -------------------------------------------------------------------------
  // Calls. Every call the fuzzer makes goes through here: it is noted first
  // (the crash report shows it), then made through the runner, which says
  // how it ended.

  var argLabels = [];

  var lastNote = "";

  function note(name, receiverLabel, labels) {
    stats.calls++;
    handlerCalls = 0;
    lastNote = "#" + stats.calls + " " + name + " | this: " + receiverLabel + " | args(" + labels.length + "): [" +
               labels.join(", ") + "]";
    fuzz.note(lastNote);
  }

  function invoke(fn, thisv, args) {
    var status = fuzz.invoke(fn, thisv, args);
    var result = fuzz.lastResult();
    stats[status === "ok" || status === "pending" ? "ok" : status === "threw" ? "threw" : "stopped"]++;
    if (status === "pending" && !failure) {
      var left = "?";
      tryDo(function () { left = String(result) + (result && result.stack ? " at " + result.stack.replace(/\n/g, " < ") : ""); });
      failure = "the call returned normally with an exception left pending: " + left + "\n  failing call: " + lastNote +
                "\n  replay: " + options.replay + " --calls " + stats.calls + options.replaySuffix;
    }
    fuzz.idle();
    if (status === "ok") remember(result);
    return result;
  }

  function call(f, thisv, thisLabel, args, labels) {
    if (/FileUtils|Image|RenderTexture/.test(f.name) && PATH_WRITERS.test(f.name) && !staysInWorkDir(args)) {
      stats.skippedPaths = (stats.skippedPaths || 0) + 1;
      return undefined;
    }
    note(f.name, thisLabel, labels);
    var saved = current;
    current = thisv;
    try {
      if (f.kind === "construct") return invoke(Reflect.construct, undefined, [f.fn, args]);
      return invoke(f.fn, thisv, args);
    } finally {
      current = saved;
    }
  }

  // -------------------------------------------------------------------------
  // What hostile callbacks do to the call's receiver (or the world) while the
  // native is converting its arguments or calling back.

  function tryDo(fn) {
    try {
      fn();
    } catch (e) {
      // a destroyer that fails is fine: it is a hostile script
    }
  }

  var DESTROYERS = [
    ["removeFromParent", function (r) { if (r && typeof r.removeFromParent === "function") r.removeFromParent(); }],
    ["removeAllChildren", function (r) {
      if (r && typeof r.removeAllChildren === "function") r.removeAllChildren();
      if (r && typeof r.getParent === "function") {
        var p = r.getParent();
        if (p) p.removeAllChildren();
      }
    }],
    ["destroyTaskPool", function () { cc.AsyncTaskPool.destroyInstance(); }],
    ["relink", function (r) { if (r && typeof r.ctor === "function") r.ctor(); }],
    ["relink+frame", function (r) {
      if (r && typeof r.ctor === "function") r.ctor();
      frame(1);
    }],
    ["gc", function () { harness.gc(false); }],
    ["shrinkingGc", function () { harness.gc(true); }],
    ["frame", function () { frame(1); }],
    ["cleanup", function (r) { if (r && typeof r.cleanup === "function") r.cleanup(); }],
    ["replaceScene", function () {
      var director = cc.Director.getInstance();
      director.runWithScene(new cc.Scene());
      frame(1);
    }],
  ];

  function destroyer() {
    var d = rng.pick(DESTROYERS);
    var label = d[0];
    var act = d[1];
    return {
      label: label,
      run: function (target) {
        if (target === undefined) target = current;
        tryDo(function () { act(target); });
      },
    };
  }

  // -------------------------------------------------------------------------
  // Arguments.

  var HUGE_STRING = new Array(1 << 20).join("x");
  var NUMBERS = [
    ["undefined", undefined], ["null", null], ["true", true], ["false", false], ["0", 0], ["-0", -0], ["1", 1],
    ["-1", -1], ["0.5", 0.5], ["NaN", NaN], ["Infinity", Infinity], ["-Infinity", -Infinity], ["2^31", 2147483648],
    ["2^31-1", 2147483647], ["-2^31", -2147483648], ["2^32", 4294967296], ["2^53", 9007199254740992],
    ["-2^53", -9007199254740992], ["1e308", 1e308], ["-1e308", -1e308], ["5e-324", 5e-324], ["3", 3], ["100", 100],
    ["-100000", -100000],
  ];
  var STRINGS = [
    ["''", ""], ["'a'", "a"], ["'0'", "0"], ["'-1'", "-1"], ["'NaN'", "NaN"], ["huge string", HUGE_STRING],
    ["'a\\0b'", "a\0b"], ["'\\0'", "\0"], ["lone surrogate", "\uD800x"], ["'%s%n%x'", "%s%n%x%s%s%s"],
    ["'..'", "../.."], ["emoji", "\uD83D\uDE00"], ["'res/none.png'", "res/none.png"], ["'main.js'", "main.js"],
  ];

  function sparseArray(length) {
    var a = [];
    a[3] = 1;
    a.length = length;
    // Read as a number or a string, an array joins its elements: 2^32-1 of
    // them would only keep the language's join busy. Array readers see the
    // length all the same.
    Object.defineProperty(a, "toString", { value: function () { return "sparse"; } });
    return a;
  }

  function deepArray(depth) {
    var a = [];
    for (var i = 0; i < depth; i++) a = [a];
    return a;
  }

  function cycle() {
    var o = { x: 1, y: 2 };
    o.self = o;
    o.child = { parent: o };
    var a = [1, 2];
    a.push(a);
    o.list = a;
    return o;
  }

  function throwing() {
    throw new Error("fuzz: a hostile value threw");
  }

  var RECORD_KEYS = ["x", "y", "z", "w", "width", "height", "r", "g", "b", "a", "src", "dst", "origin", "size",
                     "length", "0", "1", "name", "tag", "file", "key", "value", "type"];

  // Each maker returns [label, value]; `d` is a destroyer for the hostile ones.
  var OBJECT_MAKERS = [
    function () { return ["{}", {}]; },
    function () { return ["{x:1,y:2}", { x: 1, y: 2 }]; },
    function () { return ["{x:NaN,y:Inf}", { x: NaN, y: Infinity, width: NaN, height: -Infinity }]; },
    function () { return ["{width:-1,height:1e308}", { width: -1, height: 1e308, x: -1e308, y: 1e308 }]; },
    function () { return ["{r:300,g:-5,b:NaN,a:1e10}", { r: 300, g: -5, b: NaN, a: 1e10 }]; },
    function () { return ["{src:-1,dst:2^31}", { src: -1, dst: 2147483648 }]; },
    function () { return ["Object.create(null)", Object.create(null)]; },
    function () { return ["cycle", cycle()]; },
    function () { return ["[]", []]; },
    function () { return ["[1,2,3]", [1, 2, 3]]; },
    function () { return ["[NaN x16]", new Array(16).fill(NaN)]; },
    function () { return ["[1..16]", [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]]; },
    function () { return ["[0.5 x7]", [0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5]]; },
    function () { return ["sparse[1000]", sparseArray(1000)]; },
    function () { return ["sparse[2^32-1]", sparseArray(4294967295)]; },
    function () { return ["deep[10000]", deepArray(10000)]; },
    function () { return ["[objects]", [anyObject(), anyObject(), anyObject()]]; },
    function () { return ["[strings]", ["a", "", HUGE_STRING, "a\0b"]]; },
    function () { return ["[{x,y} x3]", [{ x: 1, y: 2 }, { x: 3, y: 4 }, { x: NaN, y: 0 }]]; },
    function () { return ["{a:[...],b:{...}}", { a: [1, "x", null], b: { c: true }, n: 1e308 }]; },
    function () { return ["Float32Array(16)", new Float32Array(16)]; },
    function () { return ["Uint8Array(0)", new Uint8Array(0)]; },
    function () { return ["Int32Array[3]", new Int32Array([1, -1, 2147483647])]; },
    function () { return ["Float64Array(4)", new Float64Array([NaN, Infinity, -0, 1e308])]; },
    function () { return ["ArrayBuffer(8)", new ArrayBuffer(8)]; },
    function () { return ["DataView", new DataView(new ArrayBuffer(4))]; },
    function () { return ["Symbol()", Symbol("fuzz")]; },
    function () { return ["1n", BigInt(1)]; },
    function () { return ["new Date(NaN)", new Date(NaN)]; },
    function () { return ["/re/", /re/g]; },
    function () { return ["new Map", new Map([[1, 2]])]; },
    function () { return ["Promise", Promise.resolve(1)]; },
  ];

  var FUNCTION_MAKERS = [
    function () { return ["function(){}", function () {}]; },
    function () { return ["function(){return true}", function () { return true; }]; },
    function () { return ["function throws", function () { throwing(); }]; },
    function () { return ["native function", Math.max]; },
    function () { return ["a bound class", rng.pick(classes).ctor]; },
    function () { return ["class (not callable)", class {}]; },
    function () { return ["bound function", function () { return 1; }.bind(null)]; },
    function () { return ["generator function", function* () { yield 1; }]; },
    function () {
      var d = destroyer();
      return ["function→" + d.label, function () { d.run(); return true; }];
    },
  ];

  var HOSTILE_MAKERS = [
    function () { return ["valueOf throws", { valueOf: throwing, toString: throwing }]; },
    function () {
      var d = destroyer();
      return ["valueOf→" + d.label, { valueOf: function () { d.run(); return 1; } }];
    },
    function () {
      var d = destroyer();
      return ["toString→" + d.label, { toString: function () { d.run(); return "a"; }, valueOf: undefined }];
    },
    function () {
      var d = destroyer();
      var o = {};
      RECORD_KEYS.forEach(function (key) {
        Object.defineProperty(o, key, { get: function () { d.run(); return 1; }, enumerable: true });
      });
      return ["getters→" + d.label, o];
    },
    function () {
      var o = {};
      RECORD_KEYS.forEach(function (key) { Object.defineProperty(o, key, { get: throwing, enumerable: true }); });
      return ["getters throw", o];
    },
    function () {
      var d = destroyer();
      var a = [1, 2, 3, 4];
      Object.defineProperty(a, 1, { get: function () { d.run(); return 2; } });
      return ["array getter→" + d.label, a];
    },
    function () {
      var d = destroyer();
      var handler = {
        get: function (t, k) {
          d.run();
          return k === "length" ? 4 : 1;
        },
        has: function () { d.run(); return true; },
        ownKeys: function () { d.run(); return ["x", "y"]; },
        getOwnPropertyDescriptor: function () { return { value: 1, enumerable: true, configurable: true }; },
      };
      return ["proxy→" + d.label, new Proxy({}, handler)];
    },
    function () {
      var handler = {
        get: throwing, has: throwing, ownKeys: throwing, getOwnPropertyDescriptor: throwing,
        getPrototypeOf: throwing, defineProperty: throwing, set: throwing, apply: throwing,
      };
      return ["proxy throws", new Proxy({}, handler)];
    },
    function () {
      var handler = { get: function (t, k) { if (k === "length") throwing(); return t[k]; } };
      return ["array proxy, length throws", new Proxy([1, 2, 3], handler)];
    },
    function () {
      var target = rng.pick(pool);
      return ["proxy of " + (target ? target.cls.name : "{}"), new Proxy(target ? target.obj : {}, {})];
    },
    function () {
      var handler = { get: function (t, k) { return k === "length" ? 4294967295 : undefined; } };
      return ["proxy length 2^32-1", new Proxy([], handler)];
    },
  ];

  function boundObject() {
    if (!pool.length) return ["{}", {}];
    var e = rng.pick(pool);
    return ["obj(" + e.cls.name + ")", e.obj];
  }

  function staleObject() {
    if (!stale.length) return boundObject();
    var e = rng.pick(stale);
    return ["stale(" + e.label + ")", e.obj];
  }

  function argument() {
    var roll = rng.int(100);
    if (roll < 22) return rng.pick(NUMBERS);
    if (roll < 32) return rng.pick(STRINGS);
    if (roll < 52) return rng.pick(OBJECT_MAKERS)();
    if (roll < 58) return rng.pick(FUNCTION_MAKERS)();
    if (roll < 78) return boundObject();
    if (roll < 83) return staleObject();
    return rng.pick(HOSTILE_MAKERS)();
  }

  // Script functions (the boot scripts' own) walk what they are given: huge
  // values only make them slow, so they get the other values.
  var HUGE = /huge|2\^32-1|deep\[/;

  // Plain values that conversions accept, so that calls get past their
  // checks into the engine and change its state.
  var BENIGN_MAKERS = [
    function () { return ["0", 0]; },
    function () { return ["1", 1]; },
    function () { return ["2", 2]; },
    function () { return ["10", 10]; },
    function () { return ["0.5", 0.5]; },
    function () { return ["true", true]; },
    function () { return ["'a'", "a"]; },
    function () { return ["{x:1,y:2}", { x: 1, y: 2 }]; },
    function () { return ["{width:10,height:10}", { width: 10, height: 10 }]; },
    function () { return ["{r:1,g:2,b:3,a:255}", { r: 1, g: 2, b: 3, a: 255 }]; },
    function () { return ["{x,y,width,height}", { x: 1, y: 2, width: 30, height: 40 }]; },
    function () { return ["function(){}", function () {}]; },
    function () { return ["[1,2]", [1, 2]]; },
    function () { return ["[objects]", [anyObject(), anyObject()]]; },
    boundObject,
    boundObject,
    boundObject,
  ];

  function argumentList(scriptFunction, declared) {
    // Half of the calls give the declared number of arguments, mostly plain
    // ones; the others any number of anything.
    var plausible = rng.chance(0.5);
    var count = plausible ? Math.max(0, Math.min(8, declared + rng.int(3) - 1)) : rng.int(6);
    var args = [], labels = [];
    for (var i = 0; i < count; i++) {
      var a = plausible && rng.chance(0.75) ? rng.pick(BENIGN_MAKERS)() : argument();
      while (scriptFunction && HUGE.test(a[0])) a = argument();
      labels.push(a[0]);
      args.push(a[1]);
    }
    return [args, labels];
  }

  // -------------------------------------------------------------------------
  // Receivers.

  function receiverFor(f) {
    var roll = rng.int(100);
    var cls = f.cls;
    if (f.kind === "method" || f.kind === "getter" || f.kind === "setter") {
      if (roll < 60) {
        var own = instanceOf(cls);
        if (own !== undefined) return [own, "instance(" + classOf(own).name + ")"];
        ensureInstance(cls);
        own = instanceOf(cls);
        if (own !== undefined) return [own, "instance(" + classOf(own).name + ")"];
      }
    } else if (f.kind === "static" || f.kind === "function") {
      if (roll < 60) return [f.holder, f.holder === globalObject ? "the global" : "its holder"];
    } else if (roll < 40) {
      return [undefined, "undefined"];
    }
    roll = rng.int(10);
    if (roll < 3) {
      var other = boundObject();
      return [other[1], "other " + other[0]];
    }
    if (roll < 4) return [{}, "plain object"];
    if (roll < 5) return [undefined, "undefined"];
    if (roll < 6) return [cls ? cls.proto : Object.prototype, "the prototype"];
    if (roll < 7) return [null, "null"];
    if (roll < 8) {
      var s = staleObject();
      return [s[1], s[0]];
    }
    if (roll < 9) {
      var target = cls && instanceOf(cls);
      return [new Proxy(target || {}, {}), "proxy of an instance"];
    }
    var ext = extendedInstance(cls);
    return ext ? [ext, "extended instance(" + cls.name + ")"] : [5, "5"];
  }

  // -------------------------------------------------------------------------
  // Making instances: new, create(), getInstance(), with no arguments or a few.

  function ensureInstance(cls) {
    if (cls.instances.length) return;
    var ways = [];
    if (!neverCalled.has(cls.ctor)) ways.push(["new " + cls.name, function (args) { return Reflect.construct(cls.ctor, args); }]);
    ["create", "getInstance"].forEach(function (key) {
      var fn;
      try {
        fn = Object.prototype.hasOwnProperty.call(cls.ctor, key) ? cls.ctor[key] : undefined;
      } catch (e) {
        fn = undefined;
      }
      if (typeof fn === "function" && !neverCalled.has(fn))
        ways.push([cls.name + "." + key, function (args) { return fn.apply(cls.ctor, args); }]);
    });
    for (var i = 0; i < ways.length && !cls.instances.length; i++) {
      var way = ways[i];
      var made = make(way, [], []);
      if (!cls.instances.length) {
        var a = argumentList(false, 1);
        made = make(way, a[0], a[1]);
      }
      remember(made);
    }
  }

  function make(way, args, labels) {
    note(way[0], "(making an instance)", labels);
    return invoke(function () { return way[1](args); }, undefined, []);
  }

  var extended = new Map();

  // An instance of a script subclass (cc.Class.extend) of the class: a plain
  // object that the class's ctor linked to a native.
  function extendedInstance(cls) {
    if (!cls || typeof cls.ctor.extend !== "function") return undefined;
    var list = extended.get(cls);
    if (list && list.length && rng.chance(0.7)) return rng.pick(list);
    var made;
    note("extend and construct " + cls.name, "(making an instance)", []);
    made = invoke(function () {
      var Sub = cls.ctor.extend({ fuzzField: 1 });
      return new Sub();
    }, undefined, []);
    if (!made || typeof made !== "object") return list && list.length ? rng.pick(list) : undefined;
    if (!list) extended.set(cls, (list = []));
    if (list.length < 3) list.push(made);
    else list[rng.int(3)] = made;
    return made;
  }

  // -------------------------------------------------------------------------
  // Frames, collections, scene-graph churn and stale wrappers.

  function frame(count) {
    if (inFrame) return;  // frames do not nest
    inFrame = true;
    try {
      fuzz.frame(count);
      stats.frames += count;
    } finally {
      inFrame = false;
    }
  }

  function runningScene() {
    var director = cc.Director.getInstance();
    var scene = null;
    tryDo(function () { scene = director.getRunningScene(); });
    if (!scene) {
      tryDo(function () {
        scene = new cc.Scene();
        director.runWithScene(scene);
      });
      frame(1);
    }
    tryDo(function () { if (director.isPaused()) director.resume(); });
    return scene;
  }

  // Builds a tree of pool nodes and fresh ones under the running scene,
  // removes parts of it, drops every reference and collects.
  function treeSequence() {
    stats.trees++;
    note("tree sequence", "-", []);
    var scene = runningScene();
    var NodeClass = cc.Node;
    var nodes = [];
    tryDo(function () {
      for (var i = 0; i < 8; i++) {
        var n = rng.chance(0.5) && pool.length ? rng.pick(pool).obj : new NodeClass();
        if (!(n instanceof NodeClass)) n = new NodeClass();
        var parent = nodes.length && rng.chance(0.7) ? rng.pick(nodes) : scene;
        tryDo(function () { parent.addChild(n, rng.int(5) - 2, rng.int(100)); });
        nodes.push(n);
        if (rng.chance(0.3)) tryDo(function () { n.schedule(function () { tickChurn(n); }, 0); });
        if (rng.chance(0.2)) tryDo(function () { n.scheduleUpdate(); });
        if (rng.chance(0.3)) sabotageHandlers(n);
      }
    });
    frame(1);
    for (var k = 0; k < 3; k++) {
      var victim = rng.pick(nodes);
      tryDo(function () {
        if (rng.chance(0.5)) victim.removeFromParent();
        else victim.removeAllChildren();
      });
    }
    nodes = null;
    harness.gc(rng.chance(0.5));
    frame(2);
    // Children found again after their wrappers may have been collected.
    tryDo(function () {
      var children = scene.getChildren();
      for (var i = 0; i < children.length && i < 10; i++) remember(children[i]);
    });
    fuzz.idle();
  }

  // Handlers the engine calls on the node's script object (node events,
  // update) that damage the node, its parent or the world, or throw.
  var HANDLERS = ["onEnter", "onExit", "onEnterTransitionDidFinish", "onExitTransitionDidStart", "cleanup", "update"];

  var handlerCalls = 0;
  var handlerDepth = 0;

  function describeObject(obj) {
    var cls = null;
    tryDo(function () { cls = classOf(obj); });
    return cls ? cls.name : typeof obj;
  }

  function sabotageHandlers(node) {
    var name = rng.pick(HANDLERS);
    if (rng.chance(0.2)) {
      tryDo(function () { Object.defineProperty(node, name, { value: throwing, configurable: true, writable: true }); });
      return;
    }
    var d = destroyer();
    var onParent = rng.chance(0.3);
    tryDo(function () {
      Object.defineProperty(node, name, {
        configurable: true,
        writable: true,
        value: function () {
          // A handler that damages its parent can make the engine call the
          // handlers of that parent's children again: script recursion that
          // branches at every level, which would only keep the fuzzer busy.
          if (handlerDepth > 0) return;
          var target = this;
          handlerCalls++;
          fuzz.detail("the " + name + " handler (→" + d.label + ") called back on " + describeObject(target) +
                      ", handler call " + handlerCalls + " of this call");
          if (onParent) tryDo(function () { target = target.getParent() || target; });
          handlerDepth++;
          try {
            d.run(target);
          } finally {
            handlerDepth--;
          }
        },
      });
    });
  }

  // Populated objects made from the test fixtures (the prelude's
  // `populated`: a skinned model with attach nodes, an armature with child
  // armatures, a node with script components, a Chipmunk space with
  // collision handlers, a builder graph). Some join the pool as receivers
  // and arguments (all of the first ones), the others are shown in the
  // running scene or left bare, then dropped: the collections and the scene
  // change that follow run their destruction between calls.
  function populatedSequence(keepAll) {
    var makers = globalObject.populated && globalObject.populated.makers;
    if (!makers) return;
    stats.populated++;
    note("populated sequence", "-", []);
    tryDo(function () { globalObject.populated.files(); });
    var scene = runningScene();
    Object.keys(makers).forEach(function (kind) {
      var made = null;
      tryDo(function () { made = makers[kind](); });
      if (!made) return;
      if (keepAll || rng.chance(0.3)) made.forEach(remember);
      else if (rng.chance(0.5)) tryDo(function () { scene.addChild(made[0]); });
    });
    frame(1);
    if (rng.chance(0.5)) {
      tryDo(function () { cc.Director.getInstance().runWithScene(new cc.Scene()); });
      frame(1);
    }
    harness.gc(rng.chance(0.5));
    frame(1);
    harness.gc(false);
    fuzz.idle();
  }

  function tickChurn(node) {
    if (rng.chance(0.1)) tryDo(function () { node.removeFromParent(); });
  }

  // Wrappers that outlive their native or were only lent for a call: events
  // and touches kept from handlers, a task pool after destroyInstance, an
  // object relinked by ctor.
  function staleSequence() {
    note("stale sequence", "-", []);
    tryDo(function () {
      var pool = cc.AsyncTaskPool.getInstance();
      cc.AsyncTaskPool.destroyInstance();
      stale.push({ label: "destroyed task pool", obj: pool });
    });
    tryDo(function () {
      var scene = runningScene();
      var node = new cc.Node();
      scene.addChild(node);
      var listener = cc.EventListenerTouchOneByOne.create();
      listener.onTouchBegan = function (touch, event) {
        stale.push({ label: "touch kept from a handler", obj: touch });
        stale.push({ label: "event kept from a handler", obj: event });
        return true;
      };
      listener.onTouchEnded = listener.onTouchBegan;
      cc.Director.getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, node);
      engineInput.touchesBegin([[0, 10, 10]]);
      engineInput.touchesEnd([[0, 10, 10]]);
      var keys = cc.EventListenerKeyboard.create();
      keys.onKeyPressed = function (code, event) { stale.push({ label: "key event kept from a handler", obj: event }); };
      cc.Director.getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, node);
      engineInput.key(rng.int(200), true);
      engineInput.key(rng.int(200), false);
      if (rng.chance(0.5)) node.removeFromParent();
    });
    tryDo(function () {
      var relinked = new cc.Node();
      var old = relinked;
      relinked.ctor();
      stale.push({ label: "node relinked by ctor", obj: old });
    });
    while (stale.length > 40) stale.splice(rng.int(stale.length), 1);
    frame(1);
    fuzz.idle();
  }

  // -------------------------------------------------------------------------
  // The main loop: rounds over every function in a shuffled order.

  function knownFault(c) {
    for (var i = 0; i < KNOWN_FAULTS.length; i++) if (KNOWN_FAULTS[i].match(c)) return KNOWN_FAULTS[i];
    return null;
  }

  function fuzzOne(f) {
    var r = receiverFor(f);
    var a = argumentList(!f.native, declaredLength(f.fn));
    if (!options.withKnown && KNOWN_FAULTS.length) {
      var fault = knownFault({ name: f.name, kind: f.kind, receiverKind: r[1], argKinds: a[1] });
      if (fault) {
        stats.skippedKnown = (stats.skippedKnown || 0) + 1;
        return;
      }
    }
    call(f, r[0], r[1], a[0], a[1]);
  }

  function declaredLength(fn) {
    try {
      var n = fn.length;
      return typeof n === "number" && n >= 0 && n < 16 ? n : 1;
    } catch (e) {
      return 1;
    }
  }

  function shuffle(list) {
    for (var i = list.length - 1; i > 0; i--) {
      var j = rng.int(i + 1);
      var t = list[i];
      list[i] = list[j];
      list[j] = t;
    }
    return list;
  }

  function report() {
    fuzz.print("fuzz: seed " + options.seed + ": " + stats.calls + " calls (" + stats.ok + " returned, " + stats.threw +
               " threw, " + stats.stopped + " stopped), " + stats.frames + " frames, " + stats.collections +
               " collections, " + stats.trees + " tree sequences, " + stats.populated + " populated sequences" +
               (stats.skippedKnown ? ", " + stats.skippedKnown + " calls skipped as known faults" : "") + ", " +
               functions.length + " functions of " + classes.length + " classes, " +
               ((fuzz.now() - startedAt) / 1000).toFixed(1) + " s");
  }

  var startedAt = 0;

  return function (opts) {
    options = opts;
    startedAt = fuzz.now();
    rng = new Rng(opts.seed);
    discover(opts.only);
    found.forEach(remember);
    fuzz.print("fuzz: seed " + opts.seed + ", " + functions.length + " functions of " + classes.length +
               " classes; never called: " + Object.keys(NEVER_CALLED).join(", "));
    runningScene();
    populatedSequence(true);
    var limit = opts.calls > 0 ? opts.calls : Infinity;
    var deadline = opts.seconds > 0 ? startedAt + opts.seconds * 1000 : Infinity;
    var order = functions.slice();
    var round = 0;
    while (stats.calls < limit && !failure) {
      shuffle(order);
      round++;
      for (var i = 0; i < order.length && stats.calls < limit && !failure; i++) {
        fuzzOne(order[i]);
        if (rng.chance(1 / 100)) {
          var frames = 1 + rng.int(3);
          note("frames", "-", [String(frames)]);
          frame(frames);
          fuzz.idle();
        }
        if (rng.chance(1 / 400)) {
          var shrinking = rng.chance(0.5);
          note(shrinking ? "shrinking collection" : "collection", "-", []);
          stats.collections++;
          harness.gc(shrinking);
          fuzz.idle();
        }
        if (rng.chance(1 / 300)) treeSequence();
        if (rng.chance(1 / 500)) staleSequence();
        if (rng.chance(1 / 3000)) populatedSequence(false);
        if ((stats.calls & 1023) === 0 && fuzz.now() > deadline) limit = 0;
      }
    }
    if (failure) {
      fuzz.print("\nFUZZ FAILURE: " + failure);
      report();
      return 1;
    }
    report();
    return 0;
  };
}).call(this);
