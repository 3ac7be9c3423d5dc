#!/usr/bin/env bash
# Widgets that lay out or clip by their own area, drawn in a real window
# (under Xvfb when there is no display): fixed-size text fields with each
# pair of alignments (text, placeholder, password, maximum length, wrapping),
# edit boxes narrower than what they show (text, placeholder, password
# bullets, wrapped lines) and layouts turned 45 degrees that clip a child larger than themselves:
# by stencil, by scissor, a stencil layout inside another and a clipping
# node inside one. Frame 60 is saved and the lit pixels of a box, or one
# pixel, checked per case. With a third argument the frame is also copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
cat > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var scene = new cc.Scene();
  var WHITE = { r: 255, g: 255, b: 255, a: 255 };

  // Fields of 200 x 40: column by horizontal, row by vertical alignment.
  function field(x, y, w, h, hAlign, vAlign, setUp) {
    var f = ccui.TextField.create("", "DejaVu Sans", 20);
    f.ignoreContentAdaptWithSize(false);
    f.setContentSize(w, h);
    f.setTextHorizontalAlignment(hAlign);
    f.setTextVerticalAlignment(vAlign);
    f.setAnchorPoint(0, 0);
    f.setPosition(x, y);
    setUp(f);
    scene.addChild(f);
  }
  for (var h = 0; h < 3; ++h)
    for (var v = 0; v < 3; ++v)
      field(20 + 230 * h, 700 - 60 * v, 200, 40, h, v, function (f) { f.setString("MM"); });
  field(20, 500, 200, 40, 2, 0, function (f) {
    f.setPlaceHolder("PP");
    f.setPlaceHolderColor(WHITE);
  });
  field(250, 500, 200, 40, 2, 2, function (f) {
    f.setPasswordEnabled(true);
    f.setString("abcd");
  });
  field(480, 500, 200, 40, 0, 1, function (f) {
    f.setMaxLengthEnabled(true);
    f.setMaxLength(2);
    f.setString("MMMMMM");
  });
  field(720, 420, 120, 100, 0, 0, function (f) { f.setString("MM MM MM MM"); });

  // Edit boxes of DejaVu Sans 20 (a line 23 high; "Tap to start" 112 wide,
  // its bullets 144) along the bottom.
  function editBox(x, w, h, mode, setUp) {
    var box = ccui.EditBox.create({ width: w, height: h }, null);
    box.setFont("DejaVu Sans", 20);
    box.setPlaceholderFont("DejaVu Sans", 20);
    box.setPlaceholderFontColor(WHITE);
    box.setInputMode(mode);
    setUp(box);
    box.setAnchorPoint(0, 0);
    box.setPosition(x, 60);
    scene.addChild(box);
  }
  editBox(40, 56, 23, 6, function (b) { b.setString("Tap to start"); });
  editBox(160, 56, 23, 6, function (b) { b.setPlaceHolder("Tap to start"); });
  editBox(280, 112, 23, 6, function (b) { b.setInputFlag(0); b.setString("Tap to start"); });
  editBox(460, 70, 48, 0, function (b) { b.setString("Tap to start the game"); });
  editBox(600, 56, 23, 0, function (b) { b.setPlaceHolder("Tap to start"); });

  // 100 x 100 layouts turned 45 degrees about their centres, each with a
  // child of 300 x 300 over it.
  function turnedLayout(x, y, type, colour) {
    var layout = new ccui.Layout();
    layout.setContentSize(100, 100);
    layout.setAnchorPoint(0.5, 0.5);
    layout.setPosition(x, y);
    layout.setRotation(45);
    layout.setClippingEnabled(true);
    layout.setClippingType(type);
    var child = cc.LayerColor.create(colour, 300, 300);
    child.setPosition(-100, -100);
    layout.addChild(child);
    return layout;
  }
  var RED = { r: 255, g: 0, b: 0, a: 255 }, GREEN = { r: 0, g: 255, b: 0, a: 255 };
  var BLUE = { r: 0, g: 0, b: 255, a: 255 };
  scene.addChild(turnedLayout(120, 250, 0, RED));
  scene.addChild(turnedLayout(330, 250, 1, RED));
  // A stencil layout of 50 x 50 in the middle of another.
  var outer = turnedLayout(540, 250, 0, RED);
  var inner = turnedLayout(50, 50, 0, BLUE);
  inner.setContentSize(50, 50);
  inner.setRotation(0);
  outer.addChild(inner);
  scene.addChild(outer);
  // A clipping node (a square of 30 x 30) in the middle of a stencil layout.
  var holder = turnedLayout(750, 250, 0, RED);
  var square = new cc.DrawNode();
  square.drawSolidRect({ x: -15, y: -15 }, { x: 15, y: 15 }, WHITE);
  var clip = cc.ClippingNode.create(square);
  clip.setPosition(50, 50);
  var green = cc.LayerColor.create(GREEN, 300, 300);
  green.setPosition(-150, -150);
  clip.addChild(green);
  holder.addChild(clip);
  scene.addChild(holder);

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
BLACK, RED, GREEN, BLUE = (0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)
def near(p, q): return all(abs(a - b) < 24 for a, b in zip(p, q))
checks = []

def extent(x0, y0, x1, y1):
    pixels = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if sum(at(x, y)) > 300]
    if not pixels: return None
    xs, ys = [p[0] for p in pixels], [p[1] for p in pixels]
    return min(xs), min(ys), max(xs), max(ys)

# Where the ink of a field at (x, y) of w x h may lie, by alignment.
HORIZONTAL = {
    "left": lambda x, w, e: e[0] < x + 10 and e[2] < x + w / 2,
    "left edge": lambda x, w, e: e[0] < x + 10,
    "centre": lambda x, w, e: abs((e[0] + e[2]) / 2 - (x + w / 2)) < 6,
    "right": lambda x, w, e: e[2] > x + w - 10 and e[0] > x + w / 2,
}
VERTICAL = {
    "top": lambda y, h, e: e[3] > y + h - 8,
    "centre": lambda y, h, e: abs((e[1] + e[3]) / 2 - (y + h / 2)) < 6,
    "bottom": lambda y, h, e: e[1] < y + 8,
    "lower half": lambda y, h, e: e[3] < y + h / 2,
}
def field(name, x, y, w, h, horizontal, vertical, more=None):
    e = extent(x - 4, y - 4, x + w + 4, y + h + 4)
    checks.append(("%s: ink drawn" % name, e is not None, e))
    if e is None: return
    checks.append(("%s: at the %s" % (name, horizontal), HORIZONTAL[horizontal](x, w, e), e))
    checks.append(("%s: at the %s" % (name, vertical), VERTICAL[vertical](y, h, e), e))
    if more: checks.append(("%s: %s" % (name, more[0]), more[1](e), e))

NAMES = ["left", "centre", "right"], ["top", "centre", "bottom"]
for hi, horizontal in enumerate(NAMES[0]):
    for vi, vertical in enumerate(NAMES[1]):
        field("text %s %s" % (horizontal, vertical), 20 + 230 * hi, 700 - 60 * vi, 200, 40, horizontal, vertical)
field("placeholder", 20, 500, 200, 40, "right", "top")
field("password", 250, 500, 200, 40, "right", "lower half",
      ("no letters, only dots", lambda e: e[3] - e[1] < 12))
field("maximum length", 480, 500, 200, 40, "left", "centre", ("two letters", lambda e: e[2] - e[0] < 60))
field("wrapped", 720, 420, 120, 100, "left edge", "top",
      ("within its width, on two lines", lambda e: e[0] >= 720 and e[2] < 840 and e[3] - e[1] > 30))

# Edit boxes at (x, 60) of w x h: all their ink inside them, what is in view by the check.
def edit_box(name, x, w, h, what, check):
    e = extent(x - 40, 60 - 40, x + w + 40, 60 + h + 40)
    checks.append(("edit box, %s: ink drawn" % name, e is not None, e))
    if e is None: return
    checks.append(("edit box, %s: inside the box" % name, e[0] >= x and e[2] < x + w and e[1] >= 60 and e[3] < 60 + h, e))
    checks.append(("edit box, %s: %s" % (name, what), check(e), e))
edit_box("text wider than the box", 40, 56, 23, "its end at the right edge", lambda e: e[2] > 40 + 56 - 6)
edit_box("placeholder wider than the box", 160, 56, 23, "its start at the left edge", lambda e: e[0] < 160 + 4)
edit_box("password", 280, 112, 23, "one line of dots up to the right edge",
         lambda e: e[3] - e[1] < 12 and e[2] > 280 + 112 - 8 and e[0] < 280 + 8)
edit_box("wrapped text", 460, 70, 48, "two lines", lambda e: e[3] - e[1] > 25)
edit_box("wrapped placeholder", 600, 56, 23, "one line", lambda e: e[3] - e[1] < 23)

# (name, pixel, colour): each turned layout is a diamond of half-diagonal
# 70.7 around its centre; its box reaches 70.7 from the centre each way.
PIXELS = [
    ("stencil: centre", (120, 250), RED),
    ("stencil: inside the diamond", (175, 250), RED),
    ("stencil: inside the diamond, low", (120, 190), RED),
    ("stencil: box corner outside the diamond", (65, 305), BLACK),
    ("stencil: other box corner outside the diamond", (175, 195), BLACK),
    ("stencil: outside the box", (120, 330), BLACK),
    ("scissor: centre", (330, 250), RED),
    ("scissor: box corner outside the diamond", (275, 305), RED),
    ("scissor: outside the box", (420, 250), BLACK),
    ("nested stencil: centre in both", (540, 250), BLUE),
    ("nested stencil: in the outer only", (590, 250), RED),
    ("nested stencil: outer box corner", (485, 305), BLACK),
    ("clipping node in stencil layout: centre", (750, 250), GREEN),
    ("clipping node in stencil layout: in the layout only", (790, 250), RED),
    ("clipping node in stencil layout: box corner", (695, 305), BLACK),
]
for name, (x, y), want in PIXELS:
    seen = at(x, y)
    checks.append(("%s at (%d, %d)" % (name, x, y), near(seen, want), seen))
report(checks)
CHECK
