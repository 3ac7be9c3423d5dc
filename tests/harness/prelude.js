// Loaded before every script test file: test(), assert.*.
var __harnessCases = [];

function test(name, fn) {
  __harnessCases.push({ name: String(name), fn: fn });
}

var assert = (function () {
  function show(v) {
    if (typeof v === "string") return JSON.stringify(v);
    if (typeof v === "number" && Object.is(v, -0)) return "-0";
    if (Array.isArray(v)) return "[" + v.map(show).join(", ") + "]";
    if (v && typeof v === "object") {
      try {
        return JSON.stringify(v);
      } catch (e) {
        return String(v);
      }
    }
    return String(v);
  }

  function isPlain(v) {
    if (!v || typeof v !== "object") return false;
    var proto = Object.getPrototypeOf(v);
    return proto === null || proto === Object.prototype;
  }

  function deepEqual(a, b) {
    if (Object.is(a, b)) return true;
    if (Array.isArray(a) && Array.isArray(b)) {
      if (a.length !== b.length) return false;
      for (var i = 0; i < a.length; i++) if (!deepEqual(a[i], b[i])) return false;
      return true;
    }
    if (isPlain(a) && isPlain(b)) {
      var ka = Object.keys(a).sort(), kb = Object.keys(b).sort();
      if (!deepEqual(ka, kb)) return false;
      for (var j = 0; j < ka.length; j++) if (!deepEqual(a[ka[j]], b[ka[j]])) return false;
      return true;
    }
    return false;
  }

  function fail(message, note) {
    throw new Error((note ? note + ": " : "") + message);
  }

  function near(a, b, eps) {
    if (Array.isArray(a) && Array.isArray(b))
      return a.length === b.length && a.every(function (x, i) { return near(x, b[i], eps); });
    return typeof a === "number" && typeof b === "number" && Math.abs(a - b) <= eps;
  }

  function describe(r) {
    return r.status + (r.message ? " (" + r.message + ")" : "");
  }

  return {
    eq: function (actual, expected, note) {
      if (!deepEqual(actual, expected)) fail("expected " + show(expected) + ", got " + show(actual), note);
    },
    near: function (actual, expected, eps, note) {
      if (eps === undefined) eps = 1e-6;
      if (!near(actual, expected, eps)) fail("expected " + show(expected) + " within " + eps + ", got " + show(actual), note);
    },
    ok: function (value, note) {
      if (!value) fail("expected a true value, got " + show(value), note);
    },
    throws: function (fn, expected, note) {
      var r = harness.call(fn);
      if (r.status !== "threw") fail("expected a thrown error " + show(String(expected)) + ", but it ended " + describe(r), note);
      if (expected instanceof RegExp ? !expected.test(r.message) : r.message !== expected)
        fail("expected the error " + show(String(expected)) + ", got " + show(r.message), note);
      return r;
    },
    stops: function (fn, note) {
      var r = harness.call(fn);
      if (r.status !== "stopped") fail("expected an uncatchable stop, but it ended " + describe(r), note);
      return r;
    },
  };
})();

// Frames for the action tests: frames of 0.25 s (exact in single precision;
// an interval action's first step starts its clock at time 0, so a 1 s action
// is sampled at t = 0, 0.25, 0.5, 0.75, 1).
var actionFrames = {
  dt: 0.25,
  step: function (count) {
    harness.step(count, actionFrames.dt);
  },
  // A fresh running scene holding `node` (a new cc.Node when not given).
  stage: function (node) {
    var director = cc.Director.getInstance();
    var scene = new cc.Scene();
    if (director.getRunningScene()) director.replaceScene(scene);
    else director.runWithScene(scene);
    actionFrames.step(1);
    node = node || new cc.Node();
    scene.addChild(node);
    return node;
  },
  // Runs `action` on `node` and returns read(node) after each of `count` frames.
  trace: function (node, action, count, read) {
    node.runAction(action);
    var out = [];
    for (var i = 0; i < count; i++) {
      actionFrames.step(1);
      out.push(read(node));
    }
    return out;
  },
};

// Steps frames until `done()`, for at most ten seconds (for work that runs
// on another thread, as a texture cache's decoding).
function stepUntil(done) {
  var end = Date.now() + 10000;
  while (!done() && Date.now() < end) harness.step();
  return done();
}

// One test per [name, call, check, line] case: the call ends normally, its
// value passes check, and it logs one line matching the RegExp line (no line
// when line is null).
function loggedCases(cases) {
  cases.forEach(function (c) {
    var name = c[0], call = c[1], check = c[2], line = c[3];
    test(name, function () {
      var r = harness.call(call);
      assert.eq(r.status, "ok", r.message);
      assert.ok(check(r.value), "result " + r.value);
      if (line) {
        assert.eq(r.logs.length, 1, r.logs.join("\n"));
        assert.ok(line.test(r.logs[0]), r.logs[0]);
      } else {
        assert.eq(r.logs, []);
      }
    });
  });
}

// One test per [name, make, line] loop case: make(scene) (the running
// scene) ends normally with one line matching the RegExp line (none when
// line is null), and what it made is gone once the frames and collections
// have settled: the live reference count is back where it was. A first
// call, uncounted, loads what caches keep.
function loopCases(cases) {
  cases.forEach(function (c) {
    var name = c[0], make = c[1], line = c[2];
    test(name, function () {
      var director = cc.Director.getInstance();
      harness.logs(function () { make(director.getRunningScene()); });
      var before = settledRefs();
      var r = harness.call(function () { make(director.getRunningScene()); });
      assert.eq(r.status, "ok", r.message);
      if (line) {
        assert.eq(r.logs.length, 1, r.logs.join("\n"));
        assert.ok(line.test(r.logs[0]), r.logs[0]);
      } else {
        assert.eq(r.logs, []);
      }
      assert.eq(settledRefs() - before, 0);
    });
  });
}

// Frames and full collections, `rounds` of each (4 by default), so that
// chains of dropped objects (each freeing the next) are gone; gives the live
// reference count after them.
function settledRefs(rounds) {
  for (var i = 0; i < (rounds || 4); i++) {
    harness.step();
    harness.gc();
  }
  return harness.liveRefs();
}

// Frames and compacting collections until a dropped scene is gone with its
// parts: a part whose script object a node holds (a nav-mesh agent) and
// whose callback closes over the scene takes one collection to be found, one
// to go.
function collectScenes() {
  for (var i = 0; i < 4; i++) {
    harness.step(1);
    harness.gc(true);
  }
}

// A picture whose native memory makes a scene that leaves the stage worth a
// collection of the host's own.
function heavyPicture() {
  var node = new cc.DrawNode();
  for (var i = 0; i < 4000; i++)
    node.drawSegment({ x: i % 300, y: (i * 7) % 200 }, { x: (i * 3) % 300, y: i % 200 }, 1, { r: 1, g: 0, b: 0, a: 1 });
  return node;
}

// Scenes of a heavy picture each, replaced in turn: what was dropped before
// goes in the collections of the host's own that they start.
function flushScenes() {
  for (var i = 0; i < 4; i++) {
    (function () {
      var scene = new cc.Scene();
      scene.addChild(heavyPicture());
      cc.Director.getInstance().replaceScene(scene);
    })();
    harness.step(10);
  }
}

// The live references that three replaced scenes leave behind: each a new
// scene with `heard` = [], given its parts by `add(scene)`, run for `frames`
// frames, handed to `running(scene)` (which checks what it heard), then
// replaced and collected. One scene runs first, so that what caches keep is
// loaded already.
function replacedSceneRefs(add, frames, running) {
  var director = cc.Director.getInstance();
  var play = function () {
    (function () {
      var scene = new cc.Scene();
      scene.heard = [];
      add(scene);
      director.replaceScene(scene);
    })();
    harness.step(frames);
    running(director.getRunningScene());
    director.replaceScene(new cc.Scene());
    collectScenes();
  };
  play();
  var before = harness.liveRefs();
  for (var round = 0; round < 3; round++) play();
  return harness.liveRefs() - before;
}

// A scene that notes its stage events in `events`: "<tag> enter", "<tag> enterDone"
// (onEnterTransitionDidFinish), "<tag> exitStart" (onExitTransitionDidStart),
// "<tag> exit" and "<tag> cleanup".
function trackedScene(tag, events) {
  var Tracked = cc.Scene.extend({
    onEnter: function () { events.push(tag + " enter"); this._super(); },
    onEnterTransitionDidFinish: function () { events.push(tag + " enterDone"); this._super(); },
    onExitTransitionDidStart: function () { events.push(tag + " exitStart"); this._super(); },
    onExit: function () { events.push(tag + " exit"); this._super(); },
    cleanup: function () { events.push(tag + " cleanup"); this._super(); },
  });
  return new Tracked();
}

// The events of `events` that the tracked scene `tag` noted, without the tag.
function sceneEvents(events, tag) {
  return events.filter(function (e) { return e.indexOf(tag + " ") === 0; })
    .map(function (e) { return e.slice(tag.length + 1); });
}

// Runs `body(scene)` on a fresh running scene pushed over the current one;
// afterwards cancels every touch still down and pops the scene.
function onTouchStage(body) {
  var director = cc.Director.getInstance();
  var scene = new cc.Scene();
  director.pushScene(scene);
  harness.step();
  try {
    body(scene);
  } finally {
    engineInput.cancelAllTouches();
    director.popScene();
    harness.step();
  }
}

// The program tests' line for a 3D point seen by `camera`: "at_<name> x y"
// (screen points, origin bottom left).
function screenPoint(camera, name, x, y, z) {
  var p = camera.projectGL({ x: x, y: y, z: z });
  return "at_" + name + " " + p.x + " " + p.y;
}

// Shows the given nodes (taken from any parent they have) in a fresh running
// scene, draws a frame and returns the quads it drew (renderProbe.quads()).
function drawnQuads() {
  var director = cc.Director.getInstance();
  var scene = new cc.Scene();
  for (var i = 0; i < arguments.length; i++) {
    arguments[i].removeFromParent();
    scene.addChild(arguments[i]);
  }
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(2);
  return renderProbe.quads();
}

// Each layer a label drew at the origin (an outline's ring first, then the
// text): its texture's size and alpha values, rows from the top.
function labelLayers(label) {
  label.setAnchorPoint(0, 0);
  label.setPosition(0, 0);
  drawnQuads(label);
  return renderProbe.batches().map(function (batch) {
    var texture = batch.texture;
    return { w: texture.getPixelsWide(), h: texture.getPixelsHigh(), alpha: renderProbe.alphas(texture) };
  });
}

// The sizes of the letters a label draws (null for a character that draws nothing).
function letterSizes(label) {
  var sizes = [];
  for (var i = 0; i < label.getStringLength(); i += 1) {
    var letter = label.getLetter(i);
    sizes.push(letter && letter.getContentSize());
  }
  return sizes;
}

// The quads a frame of `node` drew (drawnQuads) and where their lit pixels
// (alpha > 0) are on the screen: their centres' extent, the screen rows they
// light and how many there are (in all, and each quad's in `quadLit`). The quads
// must be upright, one texel a point (labels', sprites'; a quad cut at an edge
// shows its texture from the texel there on).
function drawnInk(node) {
  var quads = drawnQuads(node);
  var textures = [];
  renderProbe.batches().forEach(function (batch) {
    for (var i = 0; i < batch.count; i += 1) textures.push(batch.texture);
  });
  var out = { quads: quads, alphas: [], left: Infinity, right: -Infinity, bottom: Infinity, top: -Infinity,
              rows: new Set(), lit: 0, quadLit: [] };
  quads.forEach(function (q, n) {
    var texture = textures[n];
    var w = texture.getPixelsWide(), h = texture.getPixelsHigh();
    var alpha = renderProbe.alphas(texture);
    out.alphas.push({ w: w, h: h, alpha: alpha });
    // The texels the quad shows: from its top left corner's to its bottom right one's.
    var u0 = Math.round(q.uv[0][0] * w), v0 = Math.round(q.uv[0][1] * h);
    var u1 = Math.round(q.uv[2][0] * w), v1 = Math.round(q.uv[1][1] * h);
    var lit = 0;
    for (var ty = v0; ty < v1; ty += 1) {
      for (var tx = u0; tx < u1; tx += 1) {
        if (alpha[ty * w + tx] === 0) continue;
        var x = q.tl[0] + (tx - u0) + 0.5, y = q.tl[1] - (ty - v0) - 0.5;
        out.left = Math.min(out.left, x);
        out.right = Math.max(out.right, x);
        out.bottom = Math.min(out.bottom, y);
        out.top = Math.max(out.top, y);
        out.rows.add(Math.floor(y));
        lit += 1;
      }
    }
    out.lit += lit;
    out.quadLit.push(lit);
  });
  return out;
}

// Widgets on a running scene, touched at GL points (origin bottom left).
var widgetStage = {
  // onTouchStage (a running scene first, when there is none), giving
  // body's result.
  run: function (body) {
    var director = cc.Director.getInstance();
    if (!director.getRunningScene()) {
      director.runWithScene(new cc.Scene());
      harness.step();
    }
    var result;
    onTouchStage(function (scene) {
      result = body(scene);
    });
    return result;
  },
  // [[id, viewX, viewY]] for a GL point.
  at: function (id, x, y) {
    return [[id, x, cc.Director.getInstance().getWinSize().height - y]];
  },
  // A touch going down at (x, y), moving through `moves` ([x, y] pairs) and
  // ending where it last was.
  drag: function (x, y, moves) {
    engineInput.touchesBegin(widgetStage.at(0, x, y));
    (moves || []).forEach(function (p) {
      x = p[0];
      y = p[1];
      engineInput.touchesMove(widgetStage.at(0, x, y));
    });
    engineInput.touchesEnd(widgetStage.at(0, x, y));
  },
  // A widget with its lower left corner at (x, y) added to `parent`.
  place: function (parent, widget, x, y) {
    widget.setAnchorPoint(0, 0);
    widget.setPosition(x, y);
    parent.addChild(widget);
    return widget;
  },
};

// A texture of `w` x `h` pixels (a text texture with a fixed size).
function sizedTexture(w, h) {
  var t = new cc.Texture2D();
  assert.eq(t.initWithString("#", "Arial", 12, { width: w, height: h }), true);
  return t;
}

// A sprite showing such a texture (content size w x h).
function sizedSprite(w, h) {
  var s = new cc.Sprite();
  s.initWithTexture(sizedTexture(w, h));
  return s;
}

// Model files for the 3D tests, written into the scratch folder.
var models3d = {
  // A cube of side `size` around the origin (faces counter-clockwise seen
  // from outside), with normals and texture coordinates; `mtl` ({Kd, map})
  // adds a material file named after the model.
  cube: function (path, size, mtl) {
    var h = size / 2;
    var lines = [];
    var base = path.replace(/\.obj$/, "");
    if (mtl) lines.push("mtllib " + base.split("/").pop() + ".mtl");
    lines.push("o cube");
    var corners = [[-h, -h, -h], [h, -h, -h], [h, h, -h], [-h, h, -h], [-h, -h, h], [h, -h, h], [h, h, h], [-h, h, h]];
    corners.forEach(function (c) { lines.push("v " + c.join(" ")); });
    lines.push("vt 0 0", "vt 1 0", "vt 1 1", "vt 0 1");
    var faces = [[[4, 5, 6, 7], [0, 0, 1]], [[1, 0, 3, 2], [0, 0, -1]], [[5, 1, 2, 6], [1, 0, 0]],
                 [[0, 4, 7, 3], [-1, 0, 0]], [[7, 6, 2, 3], [0, 1, 0]], [[0, 1, 5, 4], [0, -1, 0]]];
    faces.forEach(function (f) { lines.push("vn " + f[1].join(" ")); });
    if (mtl) lines.push("usemtl skin");
    faces.forEach(function (f, n) {
      lines.push("f " + f[0].map(function (v, k) { return (v + 1) + "/" + (k + 1) + "/" + (n + 1); }).join(" "));
    });
    harness.writeFile(path, lines.join("\n") + "\n");
    if (mtl) {
      var m = ["newmtl skin", "Kd " + (mtl.Kd || [1, 1, 1]).join(" ")];
      if (mtl.map) m.push("map_Kd " + mtl.map);
      harness.writeFile(base + ".mtl", m.join("\n") + "\n");
    }
  },
  base64: function (bytes) {
    var abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    var out = "";
    for (var i = 0; i < bytes.length; i += 3) {
      var n = (bytes[i] << 16) | ((bytes[i + 1] || 0) << 8) | (bytes[i + 2] || 0);
      out += abc[(n >> 18) & 63] + abc[(n >> 12) & 63] + (i + 1 < bytes.length ? abc[(n >> 6) & 63] : "=") +
        (i + 2 < bytes.length ? abc[n & 63] : "=");
    }
    return out;
  },
  // A glTF file of a quad (x -0.5..0.5, y 0..1 at z 0, base colour `color`)
  // skinned wholly to the joint "arm" (child of "root", resting at y 1),
  // with the animations "move" (arm from x 0 to 2 over a second, linear) and
  // "hop" (arm up to y 3 at 0.5 s, step).
  skinnedQuad: function (path, color) {
    var floats = [], shorts = [], views = [], accessors = [];
    function add(values, type, count, component, target) {
      var list = component === 5126 ? floats : shorts;
      var offset = list.length * (component === 5126 ? 4 : 2);
      values.forEach(function (v) { list.push(v); });
      accessors.push({ view: component === 5126 ? 0 : 1, offset: offset, type: type, count: count,
                       componentType: component });
      return accessors.length - 1;
    }
    var pos = add([-0.5, 0, 0, 0.5, 0, 0, 0.5, 1, 0, -0.5, 1, 0], "VEC3", 4, 5126);
    var nor = add([0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1], "VEC3", 4, 5126);
    var uv = add([0, 1, 1, 1, 1, 0, 0, 0], "VEC2", 4, 5126);
    var wts = add([1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0], "VEC4", 4, 5126);
    var ibm = add([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                   1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1], "MAT4", 2, 5126);
    var t2 = add([0, 1], "SCALAR", 2, 5126);
    var moveOut = add([0, 1, 0, 2, 1, 0], "VEC3", 2, 5126);
    var hopIn = add([0, 0.5], "SCALAR", 2, 5126);
    var hopOut = add([0, 1, 0, 0, 3, 0], "VEC3", 2, 5126);
    var jts = add([1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0], "VEC4", 4, 5123);
    var idx = add([0, 1, 2, 0, 2, 3], "SCALAR", 6, 5123);
    var bytes = new Uint8Array(floats.length * 4 + shorts.length * 2);
    new Float32Array(bytes.buffer, 0, floats.length).set(floats);
    new Uint16Array(bytes.buffer, floats.length * 4, shorts.length).set(shorts);
    var gltf = {
      asset: { version: "2.0" },
      scene: 0,
      scenes: [{ nodes: [0, 2] }],
      nodes: [{ name: "root", children: [1] }, { name: "arm", translation: [0, 1, 0] },
              { name: "quad", mesh: 0, skin: 0 }],
      meshes: [{ name: "quad", primitives: [{ attributes: { POSITION: pos, NORMAL: nor, TEXCOORD_0: uv,
                                                           JOINTS_0: jts, WEIGHTS_0: wts },
                                              indices: idx, material: 0 }] }],
      materials: [{ name: "paint", pbrMetallicRoughness: { baseColorFactor: color || [1, 1, 1, 1] } }],
      skins: [{ joints: [0, 1], inverseBindMatrices: ibm }],
      animations: [
        { name: "move", samplers: [{ input: t2, output: moveOut, interpolation: "LINEAR" }],
          channels: [{ sampler: 0, target: { node: 1, path: "translation" } }] },
        { name: "hop", samplers: [{ input: hopIn, output: hopOut, interpolation: "STEP" }],
          channels: [{ sampler: 0, target: { node: 1, path: "translation" } }] }],
      buffers: [{ byteLength: bytes.length,
                  uri: "data:application/octet-stream;base64," + models3d.base64(bytes) }],
      bufferViews: [{ buffer: 0, byteOffset: 0, byteLength: floats.length * 4 },
                    { buffer: 0, byteOffset: floats.length * 4, byteLength: shorts.length * 2 }],
      accessors: accessors.map(function (a) {
        return { bufferView: a.view, byteOffset: a.offset, componentType: a.componentType, count: a.count,
                 type: a.type };
      }),
    };
    harness.writeFile(path, JSON.stringify(gltf));
  },
};

// Images for tests: `images3d.png(path, w, h, pixel)` writes an RGBA PNG
// (stored, uncompressed) whose pixel (x, y), top row first, is pixel(x, y)
// = [r, g, b, a] (0..255).
var images3d = {
  crcTable: null,
  crc: function (bytes) {
    if (!images3d.crcTable) {
      images3d.crcTable = [];
      for (var n = 0; n < 256; n++) {
        var c = n;
        for (var k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        images3d.crcTable.push(c >>> 0);
      }
    }
    var crc = 0xffffffff;
    for (var i = 0; i < bytes.length; i++) crc = images3d.crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  },
  u32: function (v) { return [(v >>> 24) & 255, (v >>> 16) & 255, (v >>> 8) & 255, v & 255]; },
  chunk: function (type, data) {
    var typed = type.split("").map(function (ch) { return ch.charCodeAt(0); }).concat(data);
    return images3d.u32(data.length).concat(typed, images3d.u32(images3d.crc(typed)));
  },
  png: function (path, w, h, pixel) {
    var raw = [];
    for (var y = 0; y < h; y++) {
      raw.push(0);
      for (var x = 0; x < w; x++) raw.push.apply(raw, pixel(x, y));
    }
    var z = [0x78, 0x01];
    for (var at = 0; at < raw.length || at === 0; at += 65535) {
      var block = raw.slice(at, at + 65535);
      var last = at + 65535 >= raw.length ? 1 : 0;
      z.push(last, block.length & 255, block.length >>> 8, ~block.length & 255, (~block.length >>> 8) & 255);
      z.push.apply(z, block);
      if (last) break;
    }
    var a = 1, b = 0;
    for (var i = 0; i < raw.length; i++) {
      a = (a + raw[i]) % 65521;
      b = (b + a) % 65521;
    }
    z = z.concat(images3d.u32(((b << 16) | a) >>> 0));
    var bytes = [137, 80, 78, 71, 13, 10, 26, 10]
      .concat(images3d.chunk("IHDR", images3d.u32(w).concat(images3d.u32(h), [8, 6, 0, 0, 0])))
      .concat(images3d.chunk("IDAT", z), images3d.chunk("IEND", []));
    harness.writeBytes(path, bytes);
  },
};

// Populated engine objects made from small fixtures (written on first use),
// for tests of what their destruction does; the fuzzer starts from them too.
// Each maker gives the object and the parts of it worth keeping.
var populated = {
  // What the script components' onRemove found as their owner: "node" or
  // "null" (the last 64).
  ownersSeen: [],
  sawOwner: function (owner) {
    populated.ownersSeen.push(owner === null ? "null" : owner instanceof cc.Node ? "node" : typeof owner);
    if (populated.ownersSeen.length > 64) populated.ownersSeen.shift();
  },
  written: false,
  files: function () {
    if (populated.written) return;
    populated.written = true;
    models3d.skinnedQuad("populated_quad.gltf", [1, 0.5, 0, 1]);
    images3d.png("populated.png", 4, 4, function () { return [255, 255, 255, 255]; });
    harness.writeFile("populated_rider.json", JSON.stringify({
      version: 1.5,
      armatures: [
        { name: "populated_hero", bones: [{ name: "body", x: 10 }, { name: "arm", parent: "body", x: 5 }] },
        { name: "populated_rider", bones: [
          { name: "seat", displays: [{ type: "armature", name: "populated_hero" }] },
          { name: "spare", parent: "seat", displays: [{ type: "armature", name: "populated_hero" }] }] }],
      animations: [{ name: "populated_hero", movements: [{ name: "walk", duration: 4, loop: true, bones: [
        { name: "body", frames: [{ frameIndex: 0 }, { frameIndex: 2, x: 40, event: "step" }, { frameIndex: 4 }] }] }] }],
    }));
    ccs.ArmatureDataManager.getInstance().addArmatureFileInfo("populated_rider.json");
    harness.writeFile("populated_doc.ccbj", JSON.stringify({
      root: { class: "", name: "root", size: [64, 64], children: [
        { class: "Sprite", name: "logo", image: "populated.png", outlet: { target: "owner", name: "logo" } },
        { class: "Menu", name: "menu", children: [
          { class: "MenuItemImage", name: "play", image: "populated.png",
            callback: { target: "owner", selector: "onPlay:", events: 1 } }] },
        { class: "LayerColor", name: "shade", outlet: { target: "root", name: "shade" } }] },
      sequences: [{ id: 0, name: "intro", duration: 0.2, autoPlay: true,
        tracks: [{ node: "logo", property: "position", keyframes: [{ time: 0, value: [0, 0] }, { time: 0.2, value: [9, 9] }] }],
        callbacks: [{ time: 0.1, target: "root", selector: "onHalf" }] }],
    }));
    harness.writeFile("populated_component.js",
      "(class extends cc.ComponentJS { onRemove() { populated.sawOwner(this.getOwner()); } })");
  },
  makers: {
    "a skinned glTF model with attach nodes": function () {
      var sprite = jsb.Sprite3D.create("populated_quad.gltf");
      var arm = sprite.getAttachNode("arm");
      arm.addChild(new cc.Node());
      var animation = jsb.Animation3D.create("populated_quad.gltf", "move");
      return [sprite, arm, sprite.getAttachNode("root"), animation && jsb.Animate3D.create(animation)];
    },
    "an armature with child armatures": function () {
      var rider = ccs.Armature.create("populated_rider");
      var child = rider.getBone("seat").getChildArmature();
      child.getAnimation().play("walk");
      var events = [];
      child.getAnimation().setMovementEventCallFunc(function (arm, type) { events.push(type); });
      child.getAnimation().setFrameEventCallFunc(function (bone, name) { events.push(name); });
      return [rider, child, rider.getBone("spare")];
    },
    "a node with script components": function () {
      var node = new cc.Node();
      var Tracker = cc.Component.extend({ onRemove: function () { populated.sawOwner(this.getOwner()); } });
      var tracker = new Tracker();
      tracker.setName("tracker");
      node.addComponent(tracker);
      var file = cc.ComponentJS.create("populated_component.js");
      if (file) node.addComponent(file);
      return [node, tracker, file];
    },
    "a Chipmunk space with collision handlers": function () {
      var space = new cp.Space();
      space.setGravity({ x: 0, y: -100 });
      var ground = new cp.SegmentShape(space.getStaticBody(), { x: -100, y: 0 }, { x: 100, y: 0 }, 0);
      ground.setCollisionType(2);
      space.addShape(ground);
      var ball = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 5, { x: 0, y: 0 })));
      ball.setPosition({ x: 0, y: 8 });
      var shape = space.addShape(new cp.CircleShape(ball, 5, { x: 0, y: 0 }));
      shape.setCollisionType(1);
      space.addCollisionHandler(1, 2, function () { return space !== null; }, null, null, null);
      space.setDefaultCollisionHandler(null, function () { return ball; }, null, null);
      space.step(1 / 60);
      return [space, ball, shape];
    },
    "a builder graph": function () {
      var owner = { onPlay: function () {} };
      var reader = cc._Reader.create();
      var root = reader.load("populated_doc.ccbj", owner);
      root.onHalf = function () {};
      return [root, reader, reader.getAnimationManager()];
    },
  },
};
