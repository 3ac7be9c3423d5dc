#!/usr/bin/env bash
# Widgets drawn in a real window (under Xvfb when there is no display), one
# cell per case: colour and opacity set on image views, buttons, bars,
# sliders, texts, check boxes, layouts, plain widgets and a control button
# (and reached through tint and fade actions); check boxes and radio buttons
# made from image files in each state; flipped images; a page view's
# indicator dots; fixed-size texts aligned in their area. Frame 60 is saved
# and one pixel (or the lit pixels of a box) checked per case. With a third
# argument the frame is also copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
mkdir -p "$WORK/res"
python3 - "$WORK/res" <<'IMAGES'
import struct, sys, zlib
def png(name, w, h, colour):
    # colour(x, y) with y from the top, as the file stores rows.
    rows = b"".join(b"\0" + bytes(c for x in range(w) for c in colour(x, y)) for y in range(h))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    open(sys.argv[1] + "/" + name, "wb").write(data)
png("white.png", 32, 32, lambda x, y: (255, 255, 255))
png("red.png", 16, 16, lambda x, y: (255, 0, 0))
png("green.png", 32, 32, lambda x, y: (0, 255, 0))
png("blue.png", 32, 32, lambda x, y: (0, 0, 255))
png("yellow.png", 16, 16, lambda x, y: (255, 255, 0))
png("digits.png", 64, 16, lambda x, y: (255, 255, 255))
# Quarters: top left red, top right green, bottom left blue, bottom right yellow.
QUARTERS = [[(255, 0, 0), (0, 255, 0)], [(0, 0, 255), (255, 255, 0)]]
png("quarters.png", 32, 32, lambda x, y: QUARTERS[y // 16][x // 16])
IMAGES
cat > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var scene = new cc.Scene();
  var RED = { r: 255, g: 0, b: 0 }, GREEN = { r: 0, g: 255, b: 0 }, BLUE = { r: 0, g: 0, b: 255 };
  // Cell i is 120 x 120, eight to a row from the top left; its centre:
  function centre(i) { return { x: 60 + 120 * (i % 8), y: 708 - 120 * Math.floor(i / 8) }; }
  function place(i, node) {
    var c = centre(i);
    node.setPosition(c.x, c.y);
    scene.addChild(node);
    return node;
  }
  function image(file) { return ccui.ImageView.create(file); }
  var cases = [
    // 0-12: colour and opacity.
    function () { return image("res/white.png"); },
    function () { var v = image("res/white.png"); v.setColor(RED); return v; },
    function () { var v = image("res/white.png"); v.setOpacity(0); return v; },
    function () { var b = ccui.Button.create("res/white.png"); b.setColor(GREEN); return b; },
    function () { var b = ccui.LoadingBar.create("res/white.png", 100); b.setColor(BLUE); return b; },
    function () { var s = new ccui.Slider(); s.loadBarTexture("res/white.png"); s.setColor(RED); return s; },
    function () {
      var t = ccui.Text.create("MM", "DejaVu Sans", 40);
      t.setColor(RED);
      return t;
    },
    function () { var a = ccui.TextAtlas.create("00", "res/digits.png", 16, 16, "0"); a.setColor(GREEN); return a; },
    function () { var c = ccui.CheckBox.create("res/white.png", "res/red.png"); c.setColor(BLUE); return c; },
    function () {
      var layout = new ccui.Layout();
      layout.setContentSize(32, 32);
      layout.setAnchorPoint(0.5, 0.5);
      var child = image("res/white.png");
      child.setPosition(16, 16);
      layout.addChild(child);
      layout.setColor(RED);
      return layout;
    },
    function () {
      var widget = new ccui.Widget();
      widget.addChild(new cc.Sprite("res/white.png"));
      widget.setOpacity(0);
      return widget;
    },
    function () {
      var button = cc.ControlButton.create("", "Arial", 12);
      var background = new ccui.Scale9Sprite();
      background.initWithFile("res/white.png");
      button.setBackgroundSpriteForState(background, 1);
      button.setPreferredSize({ width: 40, height: 40 });
      button.setColor(RED);
      return button;
    },
    function () {
      var v = image("res/white.png");
      v.runAction(cc.TintTo.create(0.1, 0, 0, 255));
      var b = ccui.Button.create("res/white.png");
      b.setPosition(16, -20);
      b.runAction(cc.FadeOut.create(0.1));
      v.addChild(b);
      return v;
    },
    // 13-16: check buttons from image files.
    function () { return ccui.CheckBox.create("res/white.png", "res/red.png"); },
    function () { var c = ccui.CheckBox.create("res/white.png", "res/red.png"); c.setSelected(true); return c; },
    function () {
      var c = ccui.CheckBox.create("res/white.png", "res/green.png", "res/red.png", "res/blue.png", "res/yellow.png");
      c.setSelected(true);
      c.setEnabled(false);
      return c;
    },
    function () { var r = ccui.RadioButton.create("res/white.png", "res/red.png"); r.setSelected(true); return r; },
    // 17-19: flips.
    function () { var v = image("res/quarters.png"); v.setFlippedX(true); return v; },
    function () { var b = ccui.Button.create("res/quarters.png"); b.setFlippedY(true); return b; },
    function () {
      var v = image("res/quarters.png");
      v.setAnchorPoint(0, 0);
      v.setFlippedX(true);
      v.setFlippedY(true);
      return v;
    },
    // 20: a page view of three pages turned to the last, its dots 30 apart.
    function () {
      var pages = new ccui.PageView();
      pages.setContentSize(100, 100);
      pages.setAnchorPoint(0.5, 0.5);
      for (var i = 0; i < 3; ++i) pages.addPage(new ccui.Layout());
      pages.setIndicatorEnabled(true);
      pages.setIndicatorSpaceBetweenIndexNodes(30);
      pages.setIndicatorSelectedIndexColor(RED);
      pages.scrollToPage(2);
      return pages;
    },
  ];
  for (var i = 0; i < cases.length; ++i) place(i, cases[i]());

  // Fixed-size texts, 240 x 40 from x 20 on the bottom rows, and one of
  // 120 x 100 that wraps: their lit pixels are checked by box.
  function fixedText(x, y, w, h, text, hAlign, vAlign) {
    var t = ccui.Text.create(text, "DejaVu Sans", 20);
    t.ignoreContentAdaptWithSize(false);
    t.setContentSize(w, h);
    t.setTextHorizontalAlignment(hAlign);
    t.setTextVerticalAlignment(vAlign);
    t.setAnchorPoint(0, 0);
    t.setPosition(x, y);
    scene.addChild(t);
  }
  fixedText(20, 200, 240, 40, "MM", 0, 0);   // left, top
  fixedText(20, 140, 240, 40, "MM", 1, 1);   // centre, centre
  fixedText(20, 80, 240, 40, "MM", 2, 2);    // right, bottom
  fixedText(300, 80, 120, 160, "MM MM MM MM", 0, 0);  // wraps at 120
  scene.schedule(function () {
    if (director.getTotalFrames() > 70) close();
  }, 0);
  director.runWithScene(scene);
})();
SCENE

save_frame

check_frame <<'CHECK'
import sys
from png_frame import report, scene_frame

width, height, at = scene_frame(sys.argv[1])
BLACK, WHITE, RED, GREEN = (0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0)
BLUE, YELLOW = (0, 0, 255), (255, 255, 0)
def centre(i): return 60 + 120 * (i % 8), 708 - 120 * (i // 8)
def near(p, q): return all(abs(a - b) < 24 for a, b in zip(p, q))

# (name, cell, offset from its centre, colour)
CELLS = [
    ("untinted image view stays white", 0, (0, 0), WHITE),
    ("image view at red", 1, (0, 0), RED),
    ("image view at opacity 0", 2, (0, 0), BLACK),
    ("button at green", 3, (0, 0), GREEN),
    ("loading bar at blue", 4, (0, 0), BLUE),
    ("slider's bar at red", 5, (10, 0), RED),
    ("text atlas at green", 7, (0, 0), GREEN),
    ("check box's background at blue", 8, (12, 12), BLUE),
    ("check box is drawn at its image's size", 8, (20, 20), BLACK),
    ("layout's child at red", 9, (0, 0), RED),
    ("widget's child at opacity 0", 10, (0, 0), BLACK),
    ("control button's background at red", 11, (15, 15), RED),
    ("image view tinted blue by an action", 12, (0, 0), BLUE),
    ("button faded out by an action", 12, (0, -36), BLACK),
    ("check box: background", 13, (12, 12), WHITE),
    ("check box: no cross when not selected", 13, (0, 0), WHITE),
    ("check box: cross when selected", 14, (0, 0), RED),
    ("check box: background around the cross", 14, (12, 12), WHITE),
    ("disabled check box: disabled cross", 15, (0, 0), YELLOW),
    ("disabled check box: disabled background", 15, (12, 12), BLUE),
    ("radio button: cross when selected", 16, (0, 0), RED),
    ("radio button: background", 16, (12, -12), WHITE),
    ("image view flipped on x: top left green", 17, (-8, 8), GREEN),
    ("image view flipped on x: bottom right blue", 17, (8, -8), BLUE),
    ("button flipped on y: top left blue", 18, (-8, 8), BLUE),
    ("button flipped on y: bottom right green", 18, (8, -8), GREEN),
    ("flipped both ways in place: bottom left green", 19, (8, 8), GREEN),
    ("flipped both ways in place: top right blue", 19, (24, 24), BLUE),
    ("flipped both ways in place: bottom right red", 19, (24, 8), RED),
    ("flipped both ways in place: nothing left of it", 19, (-8, 8), BLACK),
    ("page dots: first white", 20, (-30, -40), WHITE),
    ("page dots: second white", 20, (0, -40), WHITE),
    ("page dots: current (third) red", 20, (30, -40), RED),
    ("page dots: nothing between", 20, (15, -40), BLACK),
]
checks = []
for name, cell, (dx, dy), want in CELLS:
    x, y = centre(cell)
    seen = at(x + dx, y + dy)
    checks.append(("%s at (%d, %d)" % (name, x + dx, y + dy), near(seen, want), seen))

def lit_in(x0, y0, x1, y1, test):
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1) if test(at(x, y))]
def lit(p): return sum(p) > 300

x, y = centre(6)
text = lit_in(x - 60, y - 60, x + 60, y + 60, lambda p: sum(p) > 150)
checks.append(("text at red: letters drawn", len(text) > 50, len(text)))
checks.append(("text at red: no white letters", not any(at(*p)[1] > 100 for p in text), len(text)))

def extent(box):
    pixels = lit_in(*box, lit)
    if not pixels: return None
    xs, ys = [p[0] for p in pixels], [p[1] for p in pixels]
    return min(xs), min(ys), max(xs), max(ys)
def within(name, box, test):
    e = extent(box)
    checks.append((name, e is not None and test(*e), e))
within("left top text: at the left", (20, 200, 260, 240), lambda x0, y0, x1, y1: x0 < 30 and x1 < 100)
within("left top text: at the top", (20, 200, 260, 240), lambda x0, y0, x1, y1: y1 > 232)
within("centred text: in the middle", (20, 140, 260, 180), lambda x0, y0, x1, y1: abs((x0 + x1) / 2 - 140) < 6)
within("right bottom text: at the right", (20, 80, 260, 120), lambda x0, y0, x1, y1: x1 > 250 and x0 > 160)
within("right bottom text: at the bottom", (20, 80, 260, 120), lambda x0, y0, x1, y1: y0 < 88)
within("wrapped text: within its width", (290, 70, 440, 250), lambda x0, y0, x1, y1: x0 >= 300 and x1 < 420)
within("wrapped text: on two lines from the top", (290, 70, 440, 250), lambda x0, y0, x1, y1: y1 > 225 and y1 - y0 > 30)
report(checks)
CHECK
