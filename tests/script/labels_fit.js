// cc.Label in a box that shrinks or clamps its text: text that fits the box
// keeps its size and all its letters, whatever its glyphs' ink does past the
// text's lines at the box's edges (a bearing left of the pen, a hook past the
// last advance, a glyph taller than the line), in TTF and system fonts, with
// and without an outline. Checked from the pixels the labels draw.

const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const BLUE = { r: 0, g: 0, b: 255, a: 255 };
const FONTS = [
  ["TTF", (text, outline) => cc.Label.createWithTTF(
    { fontFilePath: SANS, fontSize: 24, outlineSize: outline, glyphs: 0, customGlyphs: "", distanceFieldEnable: false }, text)],
  ["system font", (text, outline) => {
    const label = cc.Label.createWithSystemFont(text, "DejaVu Sans", 24);
    if (outline) label.enableOutline(BLUE, outline);
    return label;
  }],
];
// Words starting with ink left of the pen (T, J, j, Y, ƒ), ending with ink past the
// advance (V, f), a glyph taller than the line (█); and words without any of it.
const WORDS = ["Tap to start", "Jump", "jump", "Try again", "Twelve", "Yes", "Two lines", "V", "f", "\u2588", "\u2588O",
               "\u0192x", "tap to start", "Play", "Options", "Level 1", "Volume", "Attack"];
const LINES = ["Two\nlines", "Jump\n\u2588", "a\nTf"];

// Each layer the label drew (an outline's ring first, then the text): its size
// and its pixels' alpha, rows from the top.
function drawn(label) {
  drawnQuads(label);
  return renderProbe.batches().map(({ texture }) =>
    ({ w: texture.getPixelsWide(), h: texture.getPixelsHigh(), alpha: renderProbe.alphas(texture) }));
}
const lit = (layer) => layer.alpha.reduce((n, a) => n + (a > 0), 0);
// The alpha of `layer`'s pixels in a `w` x `h` corner at its top left, rows from the top.
const corner = (layer, w, h) => {
  const out = [];
  for (let y = 0; y < h; y += 1) out.push(...layer.alpha.subarray(y * layer.w, y * layer.w + w));
  return out;
};
// The sizes of the letters drawn (null for a character that draws nothing).
const letterSizes = (label) => {
  const sizes = [];
  for (let i = 0; i < label.getStringLength(); i += 1) {
    const letter = label.getLetter(i);
    sizes.push(letter && letter.getContentSize());
  }
  return sizes;
};
const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

for (const [fontName, make] of FONTS) {
  for (const outline of [0, 2]) {
    const kind = `${fontName}${outline ? ", outline " + outline : ""}`;

    test(`${kind}: words that fit a shrinking 300 x 40 box draw at their size, as without the box`, () => {
      for (const word of WORDS) {
        const bare = make(word, outline);
        const plain = drawn(bare);
        const boxed = make(word, outline);
        boxed.setOverflow(2);
        boxed.setDimensions(300, 40);
        const layers = drawn(boxed);
        const note = JSON.stringify(word);
        assert.eq([letterSizes(boxed), layers.length], [letterSizes(bare), plain.length], note);
        // Both are aligned to the top left: the box's corner shows the label's pixels; the
        // box may show more of ink that passes the line (below it, or past the last advance).
        const [text, plainText] = [layers[layers.length - 1], plain[plain.length - 1]];
        assert.ok(lit(plainText) > 20 && same(corner(text, plainText.w, plainText.h), Array.from(plainText.alpha)), note);
        if (outline) {
          const ring = corner(layers[0], plain[0].w, plain[0].h);
          assert.ok(plain[0].alpha.every((a, i) => ring[i] >= a), note + ": the ring");
        }
      }
    });

    test(`${kind}: a shrinking or clamping box of the label's own size draws it as it is`, () => {
      for (const text of [...WORDS, ...LINES]) {
        const bare = make(text, outline);
        const plain = drawn(bare);
        const { width, height } = bare.getContentSize();
        for (const overflow of [1, 2]) {
          const boxed = make(text, outline);
          boxed.setOverflow(overflow);
          boxed.setDimensions(width, height);
          const layers = drawn(boxed);
          const note = JSON.stringify([text, overflow]);
          assert.eq([letterSizes(boxed), layers.length], [letterSizes(bare), plain.length], note);
          assert.ok(lit(plain[plain.length - 1]) > 20, note);
          layers.forEach((layer, i) => assert.ok(layer.w === plain[i].w && same(layer.alpha, plain[i].alpha), note));
        }
      }
    });
  }
}

// Text that does not fit still shrinks until it does, and a clamping box still drops
// the letters past its right edge and the lines below it.
test("text larger than its box shrinks to fit it, and a clamping box drops what passes it", () => {
  const [, ttf] = FONTS[0];
  const wide = ttf("Tap to start", 0);
  wide.setOverflow(2);
  wide.setDimensions(100, 40);
  // Each letter at the scale the box takes: "p" as tall as in the unboxed label times that scale.
  const scaleOf = (label, i, bare) => label.getLetter(i).getContentSize().height / bare.getLetter(i).getContentSize().height;
  const wideScale = scaleOf(wide, 2, ttf("Tap to start", 0));
  assert.ok(wideScale > 0.5 && wideScale < 0.9, wideScale);
  assert.eq(letterSizes(wide).filter(Boolean).length, 10);
  assert.ok(lit(drawn(wide)[0]) > 200);
  const tall = ttf("Two\nlines", 0);
  tall.setOverflow(2);
  tall.setDimensions(300, 40);
  const tallScale = scaleOf(tall, 0, ttf("Two\nlines", 0));
  assert.ok(tallScale > 0.5 && tallScale < 1, tallScale);
  // A clamping box of "Jump"'s size keeps "Jump" and drops what follows past its right edge or below it.
  const { width, height } = ttf("Jump", 0).getContentSize();
  const [all, none] = [[true, true, true, true], [false, false, false, false]];
  for (const [text, kept] of [["Jump", all], ["JumpJump", [...all, ...none]], ["Jump\nJump", [...all, false, ...none]]]) {
    const clamped = ttf(text, 0);
    clamped.enableWrap(false);
    clamped.setOverflow(1);
    clamped.setDimensions(width, height);
    assert.eq(letterSizes(clamped).map(Boolean), kept, text);
  }
});
