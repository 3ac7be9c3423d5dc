// cc.Label in a box that shrinks or clamps its text: text that fits the box
// keeps its size and all its letters, whatever its glyphs' ink does past the
// text's lines at the box's edges (a bearing left of the pen, a hook past the
// last advance, a glyph taller than the line), in TTF and system fonts, with
// and without an outline. Checked from the pixels the labels draw.

const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const NIMBUS = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
// How far a line's ink rises above the font's ascender (0: not at all).
const inkAbove = (file, size, text) =>
  Math.max(0, Math.max(...Array.from(text, (c) => testFonts.glyph(file, size, c).top)) - testFonts.metrics(file, size).ascender);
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

// --- at the box's edge ---------------------------------------------------------------------------
// A bitmap font whose glyphs reach past their cells as the TTF words above do: "J" 4 px left of
// the pen, "f" 7 px past its advance, "V" 2 px past it, "█" 3 px above and below the line; its
// page is opaque white, so a glyph's quad is its ink.
const EDGE_FONT = "edges.fnt", SPACED_FONT = "spaced.fnt";
(function writeEdgeFont() {
  const glyphs = [
    // [code, width, height, xoffset, yoffset, xadvance] (base 16, line height 20)
    [32, 0, 0, 0, 0, 5], [74, 10, 14, -4, 2, 8], [97, 8, 10, 1, 6, 10], [111, 8, 10, 1, 6, 10],
    [102, 12, 14, 1, 2, 6], [86, 12, 14, 0, 2, 10], [65, 10, 14, 0, 2, 10], [117, 8, 10, 1, 6, 10],
    [109, 14, 10, 1, 6, 16], [112, 8, 14, 1, 6, 10], [0x2588, 12, 26, 0, -3, 12],
  ];
  const lines = ['info face="Edges" size=16', "common lineHeight=20 base=16 scaleW=32 scaleH=32 pages=1",
                 'page id=0 file="edges.png"'];
  for (const [id, w, h, xo, yo, xa] of glyphs)
    lines.push(`char id=${id} x=0 y=0 width=${w} height=${h} xoffset=${xo} yoffset=${yo} xadvance=${xa} page=0`);
  lines.push("kerning first=65 second=86 amount=-2", "kerning first=86 second=65 amount=-2");
  harness.writeFile(EDGE_FONT, lines.join("\n") + "\n");
  // The same font with a space that has a size (a 4 x 14 box of the page's ink).
  harness.writeFile(SPACED_FONT, lines.join("\n").replace(/char id=32 [^\n]*/,
    "char id=32 x=0 y=0 width=4 height=14 xoffset=0 yoffset=2 xadvance=5 page=0") + "\n");
  images3d.png("edges.png", 32, 32, () => [255, 255, 255, 255]);
})();

// What a label draws: its letters' sizes, its quads (corners and the texture coordinates of the
// top left and bottom right) in its own space (it is drawn at the origin,
// anchored at its bottom left) and, for rendered text (not a bitmap font), each layer's pixels.
function drawing(label, rendered = true) {
  label.setAnchorPoint(0, 0);
  label.setPosition(0, 0);
  const quads = drawnQuads(label).map((q) => ({ x0: q.bl[0], y0: q.bl[1], x1: q.tr[0], y1: q.tr[1], uv: [q.uv[0], q.uv[3]] }));
  const layers = !rendered ? [] : renderProbe.batches().map(({ texture }) =>
    ({ w: texture.getPixelsWide(), h: texture.getPixelsHigh(), alpha: renderProbe.alphas(texture) }));
  return { sizes: letterSizes(label), quads, layers };
}
const near = (a, b) => Math.abs(a - b) < 2e-3;
const nearPoint = (a, b) => near(a[0], b[0]) && near(a[1], b[1]);
// The `w` x `h` pixels of `layer` from column x, row y (rows from the top).
const region = (layer, x, y, w, h) => {
  const out = [];
  for (let row = y; row < y + h; row += 1) out.push(...layer.alpha.subarray(row * layer.w + x, row * layer.w + x + w));
  return out;
};
// `quads` moved by (dx, dy) and cut to a `w` x `h` box, their texture coordinates with them.
function movedAndCut(quads, dx, dy, w, h) {
  const out = [];
  for (const q of quads) {
    const [x0, y0, x1, y1] = [q.x0 + dx, q.y0 + dy, q.x1 + dx, q.y1 + dy];
    const [cx0, cy0, cx1, cy1] = [Math.max(x0, 0), Math.max(y0, 0), Math.min(x1, w), Math.min(y1, h)];
    if (!(cx0 < cx1 && cy0 < cy1)) continue;
    const [[u0, v0], [u1, v1]] = q.uv;  // top left, bottom right (v runs down)
    const u = (x) => u0 + (x - x0) / (x1 - x0) * (u1 - u0), v = (y) => v0 + (y1 - y) / (y1 - y0) * (v1 - v0);
    out.push({ x0: cx0, y0: cy0, x1: cx1, y1: cy1, uv: [[u(cx0), v(cy1)], [u(cx1), v(cy0)]] });
  }
  return out;
}
const sameQuads = (a, b) => a.length === b.length && a.every((q, i) =>
  [q.x0, q.y0, q.x1, q.y1].every((v, k) => near(v, [b[i].x0, b[i].y0, b[i].x1, b[i].y1][k])) &&
  nearPoint(q.uv[0], b[i].uv[0]) && nearPoint(q.uv[1], b[i].uv[1]));

const BM_WORDS = ["Jao", "aof", "\u2588", "V", "AVA", "Jump", "Vf\nJ\u2588"];
// Text that ends in a space or starts with one, and text wrapped in a width (a label of that
// width, its lines aligned in it): the spaces past a line's end have no part in its fit.
const SPACED_WORDS = ["Play ", "Score: 10 ", " a ", "Play", "Tap to start "];
const wrapped = (make, width) => (text) => {
  const label = make(text);
  label.setDimensions(width, 0);
  return label;
};
const EDGE_KINDS = [
  ...FONTS.flatMap(([name, make]) => [0, 2].map((outline) =>
    [`${name}${outline ? ", outline " + outline : ""}`, (text) => make(text, outline),
     ["V", "\u2588", "AVA", "Jump", "jump", "Tap to start", "f", "Two\nlines"], true])),
  ["bitmap font", (text) => cc.Label.createWithBMFont(EDGE_FONT, text), BM_WORDS, false],
  ...FONTS.flatMap(([name, make]) => [
    [`${name}, outline 2, spaces`, (text) => make(text, 2), SPACED_WORDS, true],
    [`${name}, outline 2, wrapped at 60`, wrapped((text) => make(text, 2), 60), ["Yes you can", "Yes you can "], true],
  ]),
  // Accented capitals that rise above the font's ascender ("Helvetica" is Nimbus Sans: see
  // labels_accents.js), drawn above the label's top: a box holds them as much higher.
  ...[0, 2].map((outline) => [`system font Helvetica${outline ? ", outline " + outline : ""}, accents`,
    (text) => {
      const label = cc.Label.createWithSystemFont(text, "Helvetica", 24);
      if (outline) label.enableOutline(BLUE, outline);
      return label;
    }, ["\u00C5\u00C9\u00D6", "\u00C1\u00C8\u00CE\u00D1\u00DC", "\u00C5b\n\u00C9g", "$100"], true,
    (text) => inkAbove(NIMBUS, 24, text.split("\n")[0])]),
  ["bitmap font with a sized space", (text) => cc.Label.createWithBMFont(SPACED_FONT, text), ["Jao ", " a ", "aof ", "Jao\nJ "], false],
  ["bitmap font with a sized space, wrapped at 40", wrapped((text) => cc.Label.createWithBMFont(SPACED_FONT, text), 40),
   ["Jao Jao Jao", "Jao aof "], false],
];
// Horizontal and vertical alignment, and where each puts the text in room left over (0: at
// the left or top, 1: at the right or bottom).
const ALIGNMENTS = [["left, top", 0, 0, 0], ["centre", 1, 1, 0.5], ["right, bottom", 2, 2, 1]];
// Boxes larger than the label by these many pixels across and up.
const ROOMIER = [[0, 0], [1, 0], [2, 0], [3, 0], [0, 1], [0, 2], [0, 3], [1, 3]];

function boxedLabel(make, text, overflow, h, v, width, height) {
  const label = make(text);
  label.setOverflow(overflow);
  label.setAlignment(h, v);
  label.setDimensions(width, height);
  return label;
}
const inBox = (quads, w, h) => quads.every((q) => q.x0 >= -0.01 && q.y0 >= -0.01 && q.x1 <= w + 0.01 && q.y1 <= h + 0.01);

for (const [kind, make, words, rendered, above = () => 0] of EDGE_KINDS) {
  for (const [alignment, h, v, at] of ALIGNMENTS) {
    for (const [overflow, mode] of [[1, "clamping"], [2, "shrinking"]]) {
      test(`${kind}, ${alignment}: a ${mode} box at least the label's size draws it as without a box, one smaller draws nothing outside`, () => {
        for (const text of words) {
          const bare = make(text);
          bare.setAlignment(h, v);
          const plain = drawing(bare, rendered);
          // The label's size, with the ink it draws above its top.
          const a = above(text);
          const own = { width: bare.getContentSize().width, height: bare.getContentSize().height + a };
          for (const [dw, dh] of ROOMIER) {
            const [width, height] = [own.width + dw, own.height + dh];
            const boxed = drawing(boxedLabel(make, text, overflow, h, v, width, height), rendered);
            const note = JSON.stringify([text, dw, dh]);
            assert.ok(inBox(boxed.quads, width, height), note + ": ink outside the box");
            // Every letter at its size; the text where the alignment puts it (its lines, moved
            // down no further than the ink above them needs).
            assert.eq(boxed.sizes, plain.sizes, note);
            const [dx, dy] = [dw * at, Math.max(0, (a + dh) * at - a)];
            if (!rendered) {
              assert.ok(plain.quads.length > 0 && sameQuads(boxed.quads, movedAndCut(plain.quads, dx, dh - dy, width, height)), note);
            } else if (Number.isInteger(dx) && Number.isInteger(dy)) {
              assert.eq(boxed.layers.length, plain.layers.length, note);
              boxed.layers.forEach((layer, i) => {
                const { w, h: rows, alpha } = plain.layers[i];
                assert.ok(same(region(layer, dx, dy, w, rows), Array.from(alpha)), note + ": layer " + i);
              });
            }
          }
          for (const [w, hh] of [[own.width / 2, own.height], [own.width, own.height / 2]]) {
            const boxed = drawing(boxedLabel(make, text, overflow, h, v, w, hh), rendered);
            const note = JSON.stringify([text, w, hh]);
            assert.ok(inBox(boxed.quads, w, hh), note + ": ink outside the box");
            if (overflow === 2) {
              // Every letter, smaller.
              assert.ok(boxed.quads.length > 0, note + ": something drawn");
              assert.ok(boxed.sizes.every((s, i) => Boolean(s) === Boolean(plain.sizes[i]) &&
                                          (!s || s.height < plain.sizes[i].height)), note);
            }
          }
        }
      });
    }
  }
}

test("a bitmap font's letter passing a clamping box keeps its part inside, with the part of its image that shows there", () => {
  const { width, height } = cc.Label.createWithBMFont(EDGE_FONT, "Jao").getContentSize();
  assert.eq([width, height], [28, 20]);
  const label = cc.Label.createWithBMFont(EDGE_FONT, "Jao");
  label.setOverflow(1);
  label.setDimensions(width, height);
  // "J" (10 x 14 from x -4, its image the page's 10 x 14 top left corner) loses its 4 left columns.
  const [j] = drawing(label, false).quads;
  assert.eq([j.x0, j.y0, j.x1, j.y1], [0, 4, 6, 18]);
  assert.ok(nearPoint(j.uv[0], [4 / 32, 0]) && nearPoint(j.uv[1], [10 / 32, 14 / 32]), JSON.stringify(j.uv));
});

// Widgets that box their labels: a title, a text area and a menu item a little larger than their
// text keep it at its size.
test("ccui.Button titles, ccui.Text and cc.MenuItemLabel boxes a little larger than their text draw it at its size", () => {
  const sizesOf = (label) => letterSizes(label).map((s) => s && [s.width, s.height]);
  for (const text of ["Tap to start", "Jump", "V", "\u2588"]) {
    const bare = cc.Label.createWithSystemFont(text, "DejaVu Sans", 24);
    const own = bare.getContentSize();
    const button = new ccui.Button();
    button.setTitleFontName("DejaVu Sans");
    button.setTitleFontSize(24);
    button.setTitleText(text);
    const title = button.getTitleRenderer();
    title.setOverflow(2);
    title.setDimensions(own.width + 3, own.height + 1);
    title.setAlignment(1, 1);
    assert.eq(sizesOf(title), sizesOf(bare), text + ": button title");
    const area = ccui.Text.create(text, "DejaVu Sans", 24);
    area.ignoreContentAdaptWithSize(false);
    area.setTextAreaSize({ width: own.width + 1, height: own.height + 2 });
    area.setTextHorizontalAlignment(2);
    const areaLabel = area.getVirtualRenderer();
    areaLabel.setOverflow(2);
    assert.eq(sizesOf(areaLabel), sizesOf(bare), text + ": text area");
    const itemLabel = cc.Label.createWithSystemFont(text, "DejaVu Sans", 24, { width: own.width + 2, height: own.height }, 1, 1);
    itemLabel.setOverflow(1);
    const item = new cc.MenuItemLabel(itemLabel);
    assert.ok(item.getLabel() === itemLabel);
    assert.eq(sizesOf(itemLabel), sizesOf(bare), text + ": menu item");
  }
});

// A system font's family takes the characters its match lacks from the fonts fontconfig ranks
// after it: DejaVu Serif has no stars, DejaVu Sans has them.
test("a system font draws the characters its match lacks from the next font that has them", () => {
  const stars = cc.Label.createWithSystemFont("\u2605\u2605\u2605", "DejaVu Serif", 26);
  assert.ok(stars.getContentSize().width > 40, stars.getContentSize().width);
  const [layer] = drawing(stars).layers;
  assert.ok(layer && lit(layer) > 100, layer && lit(layer));
  const title = cc.Label.createWithSystemFont("Level 1 \u2606\u2606\u2606", "DejaVu Serif", 26);
  const plain = cc.Label.createWithSystemFont("Level 1", "DejaVu Serif", 26);
  const [w, w0] = [title.getContentSize().width, plain.getContentSize().width];
  assert.ok(w > w0 + 40, [w, w0]);
  // The letters the font has look as they did.
  const [titleLayer] = drawing(title).layers, [plainLayer] = drawing(plain).layers;
  assert.ok(same(region(titleLayer, 0, 0, plainLayer.w - 1, plainLayer.h), region(plainLayer, 0, 0, plainLayer.w - 1, plainLayer.h)));
  assert.ok(lit(titleLayer) > lit(plainLayer) + 100, [lit(titleLayer), lit(plainLayer)]);
  // A character no font has still draws nothing.
  assert.eq(cc.Label.createWithSystemFont("\u{10FFFD}", "DejaVu Serif", 26).getContentSize().width, 0);
});

// A shrinking box shrinks a line height set on the label with its text.
test("a shrinking box shrinks a fixed line height with the text", () => {
  for (const [kind, make] of [["bitmap font", (t) => cc.Label.createWithBMFont(EDGE_FONT, t)], ["TTF", (t) => FONTS[0][1](t, 0)]]) {
    const label = make("Jao\nJao");
    label.setLineHeight(60);
    label.setOverflow(2);
    label.setDimensions(200, 60);
    // Two lines of 60 in 60: the letters (in the middle of their lines) fit at well over half
    // their size (their height against the unboxed one's), inside the box, one line over the other.
    const scale = label.getLetter(1).getContentSize().height / make("Jao").getLetter(1).getContentSize().height;
    assert.ok(scale > 0.5 && scale < 1, kind + ": " + scale);
    for (const i of [0, 1, 2, 4, 5, 6]) {
      const letter = label.getLetter(i), { width, height } = letter.getContentSize();
      const [x, y] = [letter.getPositionX(), letter.getPositionY()];
      assert.ok(x - width / 2 >= -8 && x + width / 2 <= 200 && y - height / 2 >= 0 && y + height / 2 <= 60, kind + ": " + i);
    }
    assert.ok(label.getLetter(5).getPositionY() < label.getLetter(1).getPositionY() - 20, kind);
  }
});

// An edit box's placeholder (and its text) sit inside the box, in the middle of its height,
// whether the box was made by create or by new (given its size and background).
const EDIT_BOXES = [
  ["create", (size) => ccui.EditBox.create(size, null)],
  ["new", (size) => new ccui.EditBox(size, null)],
  ["new with a sprite", (size) => new ccui.EditBox(size, new ccui.Scale9Sprite())],
  ["new with a file", (size) => new ccui.EditBox(size, "", 0)],
];
test("an edit box's placeholder and text are drawn inside the box", () => {
  const cases = [["placeholder", (box) => box.setPlaceHolder("Your name")], ["text", (box) => box.setString("Anna")]];
  for (const [[made, make], [shown, set]] of EDIT_BOXES.flatMap((box) => cases.map((c) => [box, c]))) {
    const box = make({ width: 200, height: 50 });
    assert.eq(box.getContentSize(), { width: 200, height: 50 }, made);
    box.setPlaceholderFontSize(20);
    box.setFontSize(20);
    set(box);
    box.setAnchorPoint(0, 0);
    box.setPosition(100, 300);
    const quads = drawnQuads(box);
    const note = `${made}, ${shown}: ${JSON.stringify(quads)}`;
    assert.eq(quads.length, 1, note);
    const [q] = quads;
    assert.ok(q.bl[0] >= 100 && q.tr[0] <= 300 && q.bl[1] >= 300 && q.tr[1] <= 350, note);
    assert.ok(Math.abs((q.bl[1] + q.tr[1]) / 2 - 325) <= 1, note);
  }
});

// Where the pixels a node drew at the origin light the screen (drawnInk).
function litExtent(node) {
  node.setAnchorPoint(0, 0);
  node.setPosition(0, 0);
  const { left, right, bottom, top } = drawnInk(node);
  return { left, right, bottom, top };
}

// A shadow is drawn inside a shrinking box too: the fit counts it, on whichever side it falls.
// The text moves in from an edge its shadow would pass where the box leaves room (above "gy"),
// and shrinks where it does not (a box as wide as its text).
test("a shrinking box of the text's own size fits the text's shadow too", () => {
  const FITS = [["DejaVu Sans", SANS], ["Helvetica", NIMBUS]];
  const SHADOWS = [[{ width: 2, height: -3 }, true], [{ width: -2, height: 3 }, true], [{ width: 3, height: 0 }, true],
                   [{ width: 0, height: -3 }, false]];
  for (const [family, file] of FITS) {
    for (const text of ["gy", "Jump", "Tap to start", "\u00C5\u00C9g"]) {
      const bare = cc.Label.createWithSystemFont(text, family, 24);
      const sizes = letterSizes(bare);
      const width = bare.getContentSize().width, height = bare.getContentSize().height + inkAbove(file, 24, text);
      for (const [offset, across] of SHADOWS) {
        const note = `${family} ${JSON.stringify(text)} ${JSON.stringify(offset)}`;
        const label = cc.Label.createWithSystemFont(text, family, 24);
        label.setOverflow(2);
        label.setDimensions(width, height);
        assert.eq(letterSizes(label), sizes, note + ": without a shadow");
        label.enableShadow({ r: 0, g: 0, b: 0, a: 255 }, offset, 0);
        const drawn = litExtent(label);
        assert.ok(drawn.left >= 0 && drawn.right <= width && drawn.bottom >= 0 && drawn.top <= height,
                  `${note}: ${JSON.stringify(drawn)} outside ${width} x ${height}`);
        const shrunk = letterSizes(label).every((s, i) => !s || s.height < sizes[i].height);
        if (across) assert.ok(shrunk, note + ": smaller");
        else if (text === "gy") assert.eq(letterSizes(label), sizes, note + ": moved up, not smaller");
        label.disableEffect(2);  // the shadow
        assert.eq(letterSizes(label), sizes, note + ": the shadow gone");
      }
    }
  }
});
