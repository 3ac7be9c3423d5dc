// Run by tests/program/gl_draw.sh (third argument extension_value_draw,
// fourth "peer": the loopback HTTP peer runs and its port is in
// peer_port.txt) as the game's main.js in a real window: textures loaded
// with jsb.loadRemoteImg from PNGs the peer makes are drawn by sprites; two
// switches (on and off) made of them show the thumb at the right or left end
// with the on or off sprite beside it, clipped to the mask; a colour picker
// set to blue shows its hue ring and its saturation / brightness square.
var GL = { RGBA: 0x1908, UNSIGNED_BYTE: 0x1401, NO_ERROR: 0 };
require("program_checks.js");

try {
  var port = cc.FileUtils.getInstance().getStringFromFile("peer_port.txt").trim();
  var base = "http://127.0.0.1:" + port + "/png/";
  var WANT = { mask: "100/40/ffffff", on: "100/40/00ff00", off: "100/40/ff0000", thumb: "40/40/0000ff",
    remote: "64/64/ff8000" };
  var textures = {}, pending = Object.keys(WANT).length;
  var scene = new cc.Scene();
  cc.Director.getInstance().runWithScene(scene);

  function pixelAt(x, y) {
    var p = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, p);
    return Array.prototype.slice.call(p, 0, 3);
  }
  var sprite = function (name) {
    var s = new cc.Sprite();
    s.initWithTexture(textures[name]);
    return s;
  };

  function build() {
    var remote = sprite("remote");
    remote.setPosition(100, 600);
    scene.addChild(remote);
    // 100 x 40 switches centred at (400, 600) (on) and (400, 500) (off).
    var on = cc.ControlSwitch.create(sprite("mask"), sprite("on"), sprite("off"), sprite("thumb"));
    on.setPosition(400, 600);
    scene.addChild(on);
    var off = cc.ControlSwitch.create(sprite("mask"), sprite("on"), sprite("off"), sprite("thumb"));
    off.setOn(false);
    off.setPosition(400, 500);
    scene.addChild(off);
    // A 120 x 120 colour picker centred at (760, 560): ring centre there, the
    // square 728 ... 792 both ways.
    var picker = cc.ControlColourPicker.create();
    picker.setPosition(760, 560);
    picker.setColor({ r: 0, g: 0, b: 255 });
    scene.addChild(picker);

    var frames = 0, seen = null;
    var Reader = cc.GLNode.extend({
      draw: function () {
        if (++frames !== 3) return;
        seen = {
          remote: pixelAt(100, 600),
          on: [pixelAt(340, 600), pixelAt(370, 600), pixelAt(430, 600), pixelAt(460, 600)],
          off: [pixelAt(340, 500), pixelAt(370, 500), pixelAt(430, 500), pixelAt(460, 500)],
          ring: [pixelAt(813, 560), pixelAt(760, 613), pixelAt(707, 560)],
          square: [pixelAt(785, 585), pixelAt(732, 585), pixelAt(732, 532), pixelAt(785, 532)],
        };
      },
    });
    scene.addChild(new Reader(), 10);
    var ticker = new cc.Node(), checked = false;
    scene.addChild(ticker);
    ticker.schedule(function () {
      if (frames < 4 || checked) return;
      checked = true;
      try {
        var near = function (p, c, tolerance) {
          var t = tolerance || 8;
          return p && Math.abs(p[0] - c[0]) <= t && Math.abs(p[1] - c[1]) <= t && Math.abs(p[2] - c[2]) <= t;
        };
        var BLACK = [0, 0, 0], GREEN = [0, 255, 0], RED = [255, 0, 0], BLUE = [0, 0, 255];
        check("a remote texture is drawn", near(seen.remote, [255, 128, 0]), seen.remote);
        check("a switch that is on: the on sprite left of the thumb at the right end, clipped to the mask",
          near(seen.on[0], BLACK) && near(seen.on[1], GREEN) && near(seen.on[2], BLUE) && near(seen.on[3], BLACK), seen.on);
        check("a switch that is off: the thumb at the left end, the off sprite right of it",
          near(seen.off[0], BLACK) && near(seen.off[1], BLUE) && near(seen.off[2], RED) && near(seen.off[3], BLACK), seen.off);
        check("the hue ring: red at the right, yellow-green at the top, cyan at the left",
          near(seen.ring[0], RED, 24) && near(seen.ring[1], [128, 255, 0], 24) && near(seen.ring[2], [0, 255, 255], 24), seen.ring);
        // Hue 240 at saturation s (left to right) and brightness v (bottom to
        // top) across the square from (728, 528): v * (1 - s, 1 - s, 1).
        var expected = [[785, 585], [732, 585], [732, 532], [785, 532]].map(function (p) {
          var s = (p[0] + 0.5 - 728) / 64, v = (p[1] + 0.5 - 528) / 64;
          return [v * (1 - s) * 255, v * (1 - s) * 255, v * 255];
        });
        check("the square shows the hue by saturation and brightness", seen.square.every(function (p, i) {
          return near(p, expected[i], 12);
        }), [seen.square, expected]);
        check("no GL error", gl.getError() === GL.NO_ERROR, gl.getError());
        results.push("extension_value_draw done");
      } catch (e) {
        results.push("FAIL - the check threw: " + e.message);
      }
      finish();
    }, 0);
  }

  Object.keys(WANT).forEach(function (name) {
    jsb.loadRemoteImg(base + WANT[name], function (ok, texture) {
      if (!ok) {
        results.push("FAIL - the texture " + name + " did not load");
        finish();
        return;
      }
      textures[name] = texture;
      if (--pending === 0) build();
    });
  });
} catch (e) {
  results.push("FAIL - the script threw: " + e.message + " " + e.stack);
  finish();
}
