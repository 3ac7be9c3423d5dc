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
