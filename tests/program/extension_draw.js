// Run by tests/program/gl_draw.sh (third argument extension_draw) as the
// game's main.js in a real window: a scroll view clips its content to its
// view rectangle (and does not when clipping is off), a table shows its rows
// in data-source order before and after scrolling, a button shows each
// state's background and title colour and zooms while highlighted, and a
// slider draws its progress up to its thumb.
var GL = { RGBA: 0x1908, UNSIGNED_BYTE: 0x1401, NO_ERROR: 0 };
require("program_checks.js");

try {
  var scene = new cc.Scene();
  // A w x h rectangle of colour c ([r, g, b]), drawn by a draw node.
  function paint(w, h, c) {
    var node = new cc.DrawNode();
    node.drawSolidRect({ x: 0, y: 0 }, { x: w, y: h }, { r: c[0], g: c[1], b: c[2], a: 255 });
    node.setContentSize(w, h);
    return node;
  }

  // Two 100 x 100 views over a 300 x 300 red container: the first clips.
  function scrollView(x, clipping) {
    var view = cc.ScrollView.create({ width: 100, height: 100 });
    view.setPosition(x, 50);
    view.setClippingToBounds(clipping);
    view.addChild(paint(300, 300, [255, 0, 0]));
    view.setContentSize({ width: 300, height: 300 });
    view.setContentOffset({ x: -100, y: -100 });
    scene.addChild(view);
    return view;
  }
  scrollView(50, true);
  scrollView(300, false);

  // A top-down table of ten 100 x 20 rows in a 100 x 60 view at (600, 50):
  // row i is painted with COLOURS[i].
  var COLOURS = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0], [0, 255, 255], [255, 0, 255],
    [255, 255, 255], [128, 0, 0], [0, 128, 0], [0, 0, 128]];
  var table = cc.TableView.create({
    numberOfCellsInTableView: function () { return COLOURS.length; },
    tableCellSizeForIndex: function () { return { width: 100, height: 20 }; },
    tableCellAtIndex: function (t, idx) {
      var cell = t.dequeueCell() || new cc.TableViewCell();
      cell.removeAllChildren();
      var c = COLOURS[idx];
      cell.addChild(paint(100, 20, c));
      return cell;
    },
  }, { width: 100, height: 60 });
  table.setVerticalFillOrder(0);
  table.setPosition(600, 50);
  scene.addChild(table);

  // A 100 x 40 button centred at (850, 100): a gray background tinted blue
  // when normal, green when highlighted; a white title, red when highlighted.
  var button = cc.ControlButton.create("MMMM", "Arial", 28);
  var normal = new ccui.Scale9Sprite();
  normal.initWithFile("images/gray.png");
  normal.setColor({ r: 0, g: 0, b: 255 });
  var pressed = new ccui.Scale9Sprite();
  pressed.initWithFile("images/gray.png");
  pressed.setColor({ r: 0, g: 255, b: 0 });
  button.setBackgroundSpriteForState(normal, 1);
  button.setBackgroundSpriteForState(pressed, 2);
  button.setTitleColorForState({ r: 255, g: 255, b: 255 }, 1);
  button.setTitleColorForState({ r: 255, g: 0, b: 0 }, 2);
  button.setPreferredSize({ width: 100, height: 40 });
  button.setPosition(850, 100);
  scene.addChild(button);

  // A slider at half its range, scaled 50 times from 2 x 2 sprites: gray
  // background (about 100/255), progress tinted red, a small blue thumb.
  function graySprite(r, g, b) {
    var s = new cc.Sprite();
    s.initWithFile("images/gray.png");
    s.setColor({ r: r, g: g, b: b });
    return s;
  }
  var thumb = graySprite(0, 0, 255);
  thumb.setScale(0.2);
  var slider = cc.ControlSlider.create(graySprite(255, 255, 255), graySprite(255, 0, 0), thumb);
  slider.setValue(0.5);
  slider.setScale(50);
  slider.setPosition(150, 400);
  scene.addChild(slider);

  function pixelAt(x, y) {
    var p = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, p);
    return Array.prototype.slice.call(p, 0, 3);
  }
  // The distinct colours of a block (each channel rounded to 16).
  function coloursIn(x, y, w, h) {
    var p = new Uint8Array(w * h * 4);
    gl.readPixels(x, y, w, h, GL.RGBA, GL.UNSIGNED_BYTE, p);
    var seen = {};
    for (var i = 0; i < w * h; i++) {
      var key = [p[i * 4], p[i * 4 + 1], p[i * 4 + 2]].map(function (v) { return Math.round(v / 16) * 16; }).join(",");
      seen[key] = (seen[key] || 0) + 1;
    }
    return seen;
  }
  // The table's rows, top to bottom (the middle of each 20-point row).
  function rows() { return [pixelAt(650, 100), pixelAt(650, 80), pixelAt(650, 60)]; }

  var frames = 0, first = null, second = null;
  var Reader = cc.GLNode.extend({
    draw: function () {
      frames++;
      var now = {
        clippedInside: pixelAt(100, 100), clippedOutside: pixelAt(160, 100), clippedAbove: pixelAt(100, 170),
        unclippedOutside: pixelAt(410, 100), rows: rows(),
        buttonColours: coloursIn(805, 85, 90, 30), buttonEdge: pixelAt(853 + 50, 100),
        slider: [pixelAt(110, 400), pixelAt(150, 400), pixelAt(190, 400)],
      };
      if (frames === 3) first = now;
      if (frames === 20) second = now;
    },
  });
  scene.addChild(new Reader(), 10);
  cc.Director.getInstance().runWithScene(scene);

  var ticker = new cc.Node();
  scene.addChild(ticker);
  ticker.schedule(function () {
    if (frames === 4) {
      table.setContentOffset({ x: 0, y: table.getContentOffset().y + 40 });
      button.setHighlighted(true);
    }
    if (frames < 21) return;
    try {
      var near = function (p, c) { return p && Math.abs(p[0] - c[0]) <= 8 && Math.abs(p[1] - c[1]) <= 8 && Math.abs(p[2] - c[2]) <= 8; };
      var has = function (colours, key) { return (colours[key] || 0) > 0; };
      check("a clipping scroll view shows its content inside its view", near(first.clippedInside, [255, 0, 0]), first.clippedInside);
      check("and nothing outside it", near(first.clippedOutside, [0, 0, 0]) && near(first.clippedAbove, [0, 0, 0]),
        [first.clippedOutside, first.clippedAbove]);
      check("without clipping the content shows outside the view", near(first.unclippedOutside, [255, 0, 0]), first.unclippedOutside);
      check("the table's first rows in data-source order", near(first.rows[0], COLOURS[0]) && near(first.rows[1], COLOURS[1]) &&
        near(first.rows[2], COLOURS[2]), first.rows);
      check("after scrolling two rows", near(second.rows[0], COLOURS[2]) && near(second.rows[1], COLOURS[3]) &&
        near(second.rows[2], COLOURS[4]), second.rows);
      // gray.png is about 100/255: tinted blue (0, 0, ~100), green (0, ~100, 0).
      var blueKey = null, greenKey = null;
      Object.keys(first.buttonColours).forEach(function (k) { var c = k.split(",").map(Number); if (c[0] === 0 && c[1] === 0 && c[2] >= 80 && c[2] <= 112) blueKey = k; });
      Object.keys(second.buttonColours).forEach(function (k) { var c = k.split(",").map(Number); if (c[0] === 0 && c[2] === 0 && c[1] >= 80 && c[1] <= 112) greenKey = k; });
      check("the normal background and white title", blueKey !== null && has(first.buttonColours, "256,256,256"), first.buttonColours);
      check("the highlighted background and red title", greenKey !== null && has(second.buttonColours, "256,0,0") &&
        !has(second.buttonColours, "256,256,256"), second.buttonColours);
      check("a highlighted button is zoomed", near(first.buttonEdge, [0, 0, 0]) && second.buttonEdge && second.buttonEdge[1] > 60,
        [first.buttonEdge, second.buttonEdge]);
      var gray = function (p) { return p && p[0] > 80 && p[0] < 120 && Math.abs(p[0] - p[1]) < 8 && Math.abs(p[1] - p[2]) < 8; };
      check("a slider draws its progress up to the thumb, the background after it", first.slider[0][0] > 80 &&
        first.slider[0][1] < 8 && first.slider[1][2] > 80 && first.slider[1][0] < 8 && gray(first.slider[2]), first.slider);
      check("no GL error", gl.getError() === GL.NO_ERROR, gl.getError());
      results.push("extension_draw done");
    } catch (e) {
      results.push("FAIL - the check threw: " + e.message);
    }
    finish();
  }, 0);
} catch (e) {
  results.push("FAIL - the script threw: " + e.message + " " + e.stack);
  finish();
}
