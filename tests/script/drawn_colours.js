// Colour and opacity reach what widgets, rich text and progress timers draw:
// set on them, cascaded from a parent, and in their states. Checked on the
// quads the renderer took.

const TINT = { r: 255, g: 128, b: 0 };
const WHITE = { r: 255, g: 255, b: 255 };
const rgba = (q) => q.color;
// The quads of an image of w x h points, as drawn unscaled.
const sized = (quads, w, h) =>
  quads.filter((q) => Math.abs(q.tr[0] - q.bl[0] - w) < 1e-3 && Math.abs(q.tr[1] - q.bl[1] - h) < 1e-3);

function slider() {
  const s = ccui.Slider.create("images/quad.png", "images/rgb.png");  // a 3 x 2 ball
  s.setPosition(100, 100);
  return s;
}

function richText() {
  const rich = ccui.RichText.create();
  rich.pushBackElement(ccui.RichElementText.create(1, WHITE, 255, "Hi", "Arial", 20));
  rich.pushBackElement(ccui.RichElementImage.create(2, WHITE, 255, "images/quad.png"));
  rich.setPosition(100, 100);
  return rich;
}

function timer() {
  const sprite = new cc.Sprite();
  sprite.initWithTexture(cc.Director.getInstance().getTextureCache().addImage("images/quad.png"));
  const t = cc.ProgressTimer.create(sprite);
  t.setType(1);  // a bar
  t.setPercentage(100);
  t.setPosition(100, 100);
  return t;
}

function potentiometer() {
  const pot = cc.ControlPotentiometer.create("images/quad.png", "images/rgb.png", "images/gray.png");
  pot.setValue(0.6);
  pot.setPosition(100, 100);
  return pot;
}

// A parent of `node` that cascades what `paint` sets on it.
function under(parent, node, paint) {
  parent.setCascadeColorEnabled(true);
  parent.setCascadeOpacityEnabled(true);
  parent.addChild(node);
  paint(parent);
  return parent;
}

const tinted = (n) => n.setColor(TINT);
const faded = (n) => n.setOpacity(0);
const tintCheck = (q) => assert.eq(rgba(q).slice(0, 3), [TINT.r, TINT.g, TINT.b]);
const fadeCheck = (q) => assert.eq(rgba(q)[3], 0);

// [name, make: () => [shown root, watched], the quads to check in what was drawn, check]
const CASES = [
  ["slider ball, setColor", () => { const s = slider(); tinted(s); return s; }, (qs) => sized(qs, 3, 2), tintCheck],
  ["slider ball, setOpacity(0)", () => { const s = slider(); faded(s); return s; }, (qs) => sized(qs, 3, 2), fadeCheck],
  ["slider ball, in a layout at opacity 0", () => under(new ccui.Layout(), slider(), faded), (qs) => sized(qs, 3, 2), fadeCheck],
  ["slider ball, in a tinted layout", () => under(new ccui.Layout(), slider(), tinted), (qs) => sized(qs, 3, 2), tintCheck],
  ["slider ball, disabled", () => {
    const s = slider();
    s.loadSlidBallTextureDisabled("images/gray.png");  // 2 x 2
    tinted(s);
    s.setEnabled(false);
    return s;
  }, (qs) => sized(qs, 2, 2), tintCheck],
  ["slider ball, disabled at opacity 0", () => {
    const s = slider();
    s.loadSlidBallTextureDisabled("images/gray.png");
    s.setEnabled(false);
    faded(s);
    return s;
  }, (qs) => sized(qs, 2, 2), fadeCheck],
  ["rich text, setColor", () => { const r = richText(); tinted(r); return r; }, (qs) => qs, tintCheck],
  ["rich text, setOpacity(0)", () => { const r = richText(); faded(r); return r; }, (qs) => qs, fadeCheck],
  ["rich text, in a tinted layout", () => under(new ccui.Layout(), richText(), tinted), (qs) => qs, tintCheck],
  ["rich text, tinted before it is laid out", () => {
    const r = richText();
    tinted(r);
    r.formatText();
    r.pushBackElement(ccui.RichElementText.create(3, WHITE, 255, "more", "Arial", 20));
    return r;
  }, (qs) => qs, tintCheck],
  ["progress timer, under a tinted parent", () => under(new cc.Node(), timer(), tinted), (qs) => qs, tintCheck],
  ["progress timer, under a parent at opacity 0", () => under(new cc.Node(), timer(), faded), (qs) => qs, fadeCheck],
  ["progress timer, setColor", () => { const t = timer(); tinted(t); return t; }, (qs) => qs, tintCheck],
  ["potentiometer, setColor", () => { const p = potentiometer(); tinted(p); return p; }, (qs) => qs, tintCheck],
  ["potentiometer, setOpacity(0)", () => { const p = potentiometer(); faded(p); return p; }, (qs) => qs, fadeCheck],
  ["potentiometer, in a tinted layout", () => under(new ccui.Layout(), potentiometer(), tinted), (qs) => qs, tintCheck],
];

for (const [name, make, pick, check] of CASES) {
  test(name, () => {
    const picked = pick(drawnQuads(make()));
    assert.ok(picked.length > 0, "something of it is drawn");
    for (const q of picked) check(q);
  });
}

test("the potentiometer's progress is drawn, in the colour the timer's parent gives", () => {
  const pot = potentiometer();
  const plain = drawnQuads(pot).length;
  pot.getProgressTimer().setPercentage(0);
  assert.ok(drawnQuads(pot).length < plain, "the progress is among the quads checked above");
});
