// Tables of boxed labels over texts, fonts and sizes, checked from the pixels they draw:
// - a box of the label's own getContentSize() (clamping, or with no overflow) keeps every letter
//   and every pixel of it but the ink above the label's top (accents over capitals, a "$"), which
//   moves the lines down only where the box has room below them, and is cut where it has not;
// - a shrinking box holds the text's shadow, at any offset, in boxes of the text's size and in
//   narrow boxes the text wraps in.

const NIMBUS = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const ttf = (file) => (text, size) =>
  cc.Label.createWithTTF({ fontFilePath: file, fontSize: size, outlineSize: 0, glyphs: 0, customGlyphs: "",
                           distanceFieldEnable: false }, text);
const system = (family, outline = 0) => (text, size) => {
  const label = cc.Label.createWithSystemFont(text, family, size);
  if (outline) label.enableOutline({ r: 0, g: 0, b: 255, a: 255 }, outline);
  return label;
};

// What drawnInk says of a label drawn at the origin.
function drawnInkAt0(label) {
  label.setAnchorPoint(0, 0);
  label.setPosition(0, 0);
  return drawnInk(label);
}
const rowsOf = (layer, from, count) => layer.alpha.subarray(from * layer.w, (from + count) * layer.w);
const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
const lit = (layer) => layer.alpha.reduce((n, a) => n + (a > 0), 0);
// How many rows `boxed` shows `plain` lower by (its rows above `boxed`'s top cut), when it shows it
// whole but for rows above its top: -1 when it does not (a row differs, or ink at the bottom is lost).
function rowsMovedDown(plain, boxed) {
  if (plain.w !== boxed.w || plain.h < boxed.h) return -1;
  const above = plain.h - boxed.h;
  for (let k = 0; k <= above; k += 1) {
    if (rowsOf(plain, plain.h - k, k).some((a) => a > 0)) break;  // moved further, ink would be lost below
    if (same(rowsOf(boxed, 0, boxed.h), rowsOf(plain, above - k, boxed.h))) return k;
  }
  return -1;
}

// Texts with accents over capitals (and in the Nimbus fonts "$") and descenders below; fonts with
// such ink ("Arial" and "Times New Roman" are Nimbus fonts) and without (DejaVu Sans).
const TEXTS = ["\u00C9clair glaze", "\u00C5\u00C9\u00D6 jpg", "\u00C9t\u00E9 gym", "\u00C5ngstr\u00F6m quay", "\u00D1and\u00FA y jaguar",
               "\u00D6l, \u00C4pfel", "$100 gig", "\u00C2\u00CA\u00CE", "Jump", "\u00C5g\n\u00C9jp", "\u00DCber\njetzt"];
const FONTS = [["system font Arial", system("Arial")], ["system font Arial, outline 2", system("Arial", 2)],
               ["system font Times New Roman", system("Times New Roman")], ["TTF Nimbus Sans", ttf(NIMBUS)],
               ["TTF DejaVu Sans", ttf(SANS)]];
const SIZES = [12, 16, 20, 24, 32];

for (const [kind, make] of FONTS) {
  test(`${kind}: a box of the label's own size keeps every letter, cutting only ink above its top`, () => {
    for (const size of SIZES) {
      for (const text of TEXTS) {
        const bare = make(text, size);
        const sizes = letterSizes(bare);
        const plain = labelLayers(bare);
        const { width, height } = bare.getContentSize();
        const note = `${size} ${JSON.stringify(text)}`;
        assert.ok(plain.length > 0 && lit(plain[plain.length - 1]) > 20, note);
        for (const overflow of [0, 1]) {
          const boxed = make(text, size);
          boxed.setDimensions(width, height);
          boxed.setOverflow(overflow);
          const drawn = labelLayers(boxed);
          const cell = `${note}, overflow ${overflow}`;
          assert.eq(letterSizes(boxed), sizes, cell);
          assert.eq(drawn.length, plain.length, cell);
          // Every layer moved down alike, by no more than the ink above the top.
          const moved = drawn.map((layer, i) => rowsMovedDown(plain[i], layer));
          assert.ok(moved[0] >= 0 && moved.every((k) => k === moved[0]), `${cell}: moved ${moved}`);
        }
        // A shrinking box of that size draws every letter (smaller where the ink above needs it), inside it.
        const shrunk = make(text, size);
        shrunk.setDimensions(width, height);
        shrunk.setOverflow(2);
        assert.eq(letterSizes(shrunk).map(Boolean), sizes.map(Boolean), note + ", shrinking");
        const ink = drawnInkAt0(shrunk);
        assert.ok(ink.lit > 20 && ink.left > 0 && ink.right < width && ink.bottom > 0 && ink.top < height,
                  `${note}, shrinking: ${JSON.stringify([ink.left, ink.right, ink.bottom, ink.top])} in ${width} x ${height}`);
      }
    }
  });
}

// Below the last line's deepest letter, a box of the label's own size has the room the font
// leaves under its descenders: the lines move down by that room or the ink above, the less of
// the two (in Nimbus Sans, "Arial": "ÅÉÖ" goes down as far as its accents need).
test("the lines move down as far as the room below their letters allows, and no further", () => {
  const make = system("Arial");
  for (const size of [12, 16, 20, 24, 32]) {
    const { ascender, height } = testFonts.metrics(NIMBUS, size);
    for (const text of ["\u00C5\u00C9\u00D6", "\u00C5\u00C9\u00D6 jpg", "\u00C9t\u00E9 gym", "$100 gig", "\u00C5g\n\u00C9jp", "\u00C5\u00C9\u00D6\nace"]) {
      const bare = make(text, size);
      const [plain] = labelLayers(bare);
      const boxed = make(text, size);
      boxed.setDimensions(bare.getContentSize().width, bare.getContentSize().height);
      boxed.setOverflow(1);
      const descent = Math.max(0, ...Array.from(text.split("\n").pop(), (c) => {
        const glyph = testFonts.glyph(NIMBUS, size, c);
        return glyph.rows - glyph.top;
      }));
      const above = plain.h - bare.getContentSize().height;
      assert.ok(above > 0, text);
      assert.eq(rowsMovedDown(plain, labelLayers(boxed)[0]), Math.min(above, height - ascender - descent), `${size} ${JSON.stringify(text)}`);
    }
  }
});

// Shadows in shrinking boxes: nothing lit outside the box (a lit pixel's centre inside it), the
// shadow whole (as many pixels lit as the text), every letter drawn.
const SHADOW_TEXTS = ["$100 gig", "Jump high", "\u00C5\u00C9\u00D6 jpg", "Play again", "gy", "Score: 100", "Tap to start",
                      "\u00C9t\u00E9 gym"];
const OFFSETS = [[3, -3], [-3, 3], [2, -2], [-2, -2], [0, -4], [4, 0], [3, 3]];
// Boxes from the label's size: its own, a little larger, and narrow ones the text wraps in.
const BOXES = [["own", (w, h) => [w, h]], ["larger", (w, h) => [w + 2, h + 2]],
               ["half as wide, two lines", (w, h) => [Math.round(w / 2) + 4, 2 * h]],
               ["narrow, two lines and a little", (w, h) => [Math.round(w * 0.6), 2 * h + 4]],
               ["a third as wide, three lines", (w, h) => [Math.max(12, Math.round(w / 3)), 3 * h]]];
for (const [family, sizes] of [["Arial", [12, 16, 20]], ["Times New Roman", [16, 24]], ["DejaVu Sans", [16, 24]]]) {
  test(`${family}: a shrinking box holds the text's shadow whole, at every offset`, () => {
    for (const size of sizes) {
      for (const text of SHADOW_TEXTS) {
        const bare = cc.Label.createWithSystemFont(text, family, size);
        const present = letterSizes(bare).map(Boolean);
        const own = bare.getContentSize();
        for (const [boxName, box] of BOXES) {
          const [width, height] = box(own.width, own.height);
          for (const [x, y] of OFFSETS) {
            const label = cc.Label.createWithSystemFont(text, family, size);
            label.setOverflow(2);
            label.setDimensions(width, height);
            label.enableShadow({ r: 0, g: 0, b: 0, a: 255 }, { width: x, height: y }, 0);
            const note = `${size} ${JSON.stringify(text)} ${boxName} ${width} x ${height}, shadow (${x}, ${y})`;
            const ink = drawnInkAt0(label);
            assert.ok(ink.left > 0 && ink.right < width && ink.bottom > 0 && ink.top < height,
                      `${note}: ${JSON.stringify([ink.left, ink.right, ink.bottom, ink.top])}`);
            assert.eq(ink.quadLit.length, 2, note);
            assert.ok(ink.quadLit[1] > 20 && ink.quadLit[0] === ink.quadLit[1], `${note}: lit ${ink.quadLit}`);
            assert.eq(letterSizes(label).map(Boolean), present, note);
          }
        }
      }
    }
  });
}

// An offset larger than the box leaves no room for the shadow at any size: the text is fitted alone,
// not shrunk to nothing, and what of its shadow would pass the box is cut.
test("a shadow offset past a shrinking box is cut at its edges; the text keeps its size", () => {
  const sizes = letterSizes(cc.Label.createWithSystemFont("gy", "Arial", 16));
  for (const [x, y] of [[30, 0], [0, -30], [-30, 30], [20, 20]]) {
    const label = cc.Label.createWithSystemFont("gy", "Arial", 16);
    label.setOverflow(2);
    label.setDimensions(20, 20);
    label.enableShadow({ r: 0, g: 0, b: 0, a: 255 }, { width: x, height: y }, 0);
    const ink = drawnInkAt0(label);
    const note = JSON.stringify([x, y, ink.left, ink.right, ink.bottom, ink.top, ink.quadLit]);
    assert.ok(ink.lit > 50 && ink.left > 0 && ink.right < 20 && ink.bottom > 0 && ink.top < 20, note);
    assert.eq(letterSizes(label), sizes, note);
  }
});

// Every box (clamping, shrinking, or of no overflow) draws nothing outside it, shadow and glow
// included: a clamping box, or one of no overflow, lays its text out as without a shadow and
// cuts the shadow at its edges (every text pixel whose shadow falls inside the box casts it
// there, no other).
const CUT_FONTS = [["system font Arial", system("Arial")], ["TTF Nimbus Sans", ttf(NIMBUS)], ["TTF DejaVu Sans", ttf(SANS)],
                   ["system font DejaVu Sans, outline 2", system("DejaVu Sans", 2)]];
const CUT_OFFSETS = [[2, -2], [3, -3], [8, -8], [-3, 3], [8, 8], [-8, -8], [0, -30]];
for (const [kind, make] of CUT_FONTS) {
  test(`${kind}: a box of any overflow cuts the text's shadow and glow at its edges`, () => {
    for (const size of [16, 36]) {
      for (const text of ["\u00C5\u00C9\u00D6 jpg", "Jump high", "gy", "Score: 100"]) {
        const own = make(text, size).getContentSize();
        for (const overflow of [0, 1, 2]) {
          const bare = make(text, size);
          bare.setDimensions(own.width, own.height);
          bare.setOverflow(overflow);
          const layers = labelLayers(bare);
          const sizes = letterSizes(bare);
          const textLayer = layers[layers.length - 1];
          for (const [x, y] of CUT_OFFSETS) {
            const label = make(text, size);
            label.setDimensions(own.width, own.height);
            label.setOverflow(overflow);
            label.enableShadow({ r: 0, g: 0, b: 0, a: 255 }, { width: x, height: y }, 0);
            const note = `${size} ${JSON.stringify(text)}, overflow ${overflow}, shadow (${x}, ${y})`;
            const ink = drawnInkAt0(label);
            assert.ok(ink.lit > 20 && ink.left > 0 && ink.right < own.width && ink.bottom > 0 && ink.top < own.height,
                      `${note}: ${JSON.stringify([ink.left, ink.right, ink.bottom, ink.top])} in ${own.width} x ${own.height}`);
            if (overflow === 2) continue;  // a shrinking box fits its shadow (above)
            assert.eq(letterSizes(label), sizes, note);
            const drawn = labelLayers(label);
            assert.ok(same(drawn[drawn.length - 1].alpha, textLayer.alpha), `${note}: the text's pixels`);
            // The text's pixels (centres) moved by the offset that land inside the box.
            let cast = 0;
            for (let row = 0; row < textLayer.h; row += 1)
              for (let col = 0; col < textLayer.w; col += 1) {
                if (textLayer.alpha[row * textLayer.w + col] === 0) continue;
                const cx = col + 0.5 + x, cy = textLayer.h - row - 0.5 + y;
                if (cx > 0 && cx < own.width && cy > 0 && cy < own.height) cast += 1;
              }
            // (A shadow quad cut to a part of the box where the text casts nothing lights nothing.)
            const shadowLit = ink.quadLit.length > layers.length ? ink.quadLit[0] : 0;
            assert.eq(shadowLit, cast, `${note}: the shadow's pixels`);
          }
          const glowing = make(text, size);
          glowing.setDimensions(own.width, own.height);
          glowing.setOverflow(overflow);
          glowing.enableGlow({ r: 0, g: 255, b: 0, a: 255 });
          const glow = drawnInkAt0(glowing);
          assert.ok(glow.left > 0 && glow.right < own.width && glow.bottom > 0 && glow.top < own.height,
                    `${size} ${JSON.stringify(text)}, overflow ${overflow}, glow: ${JSON.stringify([glow.left, glow.right, glow.bottom, glow.top])}`);
        }
      }
    }
  });
}

// Glyphs whose outline, rounded out to whole pixels, passes their ink by a row too faint to light
// (the foot of "y" in Times New Roman 24, stacked marks of fallback fonts): a box (of no overflow,
// or clamping) moves its lines down by the lit rows above its top, as far as the lit rows under
// them leave room (an outline's ring is ink too), and shows the plain label's text pixels there.
// The lit rows: those of any layer (outline and text). (An outline's ring is drawn from the text
// the image holds: a box shows more of it under a descender than the plain label's image does, and
// none around ink cut at its top.)
const litRowsOf = (layers) => {
  const lit = [];
  for (let row = 0; row < layers[0].h; row += 1)
    if (layers.some((l) => l.alpha.subarray(row * l.w, (row + 1) * l.w).some((a) => a > 0))) lit.push(row);
  return lit;
};
const STACKED_FONTS = [["system font Times New Roman", system("Times New Roman")], ["system font Courier New", system("Courier New")],
                       ["system font Times New Roman, outline 2", system("Times New Roman", 2)],
                       ["TTF DejaVu Sans, outline 2", (text, size) =>
                         cc.Label.createWithTTF({ fontFilePath: SANS, fontSize: size, outlineSize: 2, glyphs: 0, customGlyphs: "",
                                                  distanceFieldEnable: false }, text)],
                       ["system font Arial", system("Arial")]];
for (const [kind, make] of STACKED_FONTS) {
  test(`${kind}: a box moves its lines down by the lit rows above it, as far as the lit rows under them allow`, () => {
    for (const size of [10, 12, 16, 20, 24, 28, 32, 40, 48]) {
      for (const text of ["\u1EAA\u1EC4\u1ED6 \u1EF5y", "\u01FA\u01FC gy", "\u00C5\u00C9\u00D6 jpg", "\u00C9g"]) {
        const bare = make(text, size);
        const own = bare.getContentSize();
        const plain = labelLayers(bare);
        const lit = litRowsOf(plain);
        const above = plain[0].h - own.height;  // image rows over the label's top
        for (const more of [0, 1, 2, 3]) {
          const height = own.height + more;
          // The move: the lit rows above the top, or the room under the lowest lit row, the less.
          const move = Math.max(0, Math.min(above - lit[0], above + height - 1 - lit[lit.length - 1]));
          for (const overflow of [0, 1]) {
            const boxed = make(text, size);
            boxed.setDimensions(own.width, height);
            boxed.setOverflow(overflow);
            const drawn = labelLayers(boxed);
            const note = `${size} ${JSON.stringify(text)}, ${own.width} x ${height}, overflow ${overflow}`;
            assert.eq(drawn.length, plain.length, note);
            const layer = drawn[drawn.length - 1], from = plain[plain.length - 1];
            for (let row = 0; row < layer.h; row += 1) {
              const source = row + above - move;
              const want = source < from.h ? rowsOf(from, source, 1) : new Uint8Array(layer.w);
              assert.ok(same(rowsOf(layer, row, 1), want), `${note}: row ${row} (moved ${move})`);
            }
          }
        }
      }
    }
  });
}

// Boxes with no lit-free row left under their lowest ink: the ink above the top that the lines
// cannot move down for is cut there. Rows of the plain label's image, each row with the box's
// height over the label's own, the rows the lines move down from the box's top and the lit rows
// cut at the top (of the text, and of the outline's ring):
// - DejaVu Sans 32 with outline 2, "ẪỄỖ ỵy", 139 x 41: the text lights 41 rows of the 45-row image
//   (2-42), 2 of them over the top; the ring lights all 45 (0-44), 4 over the top, and its bottom
//   row (round the foot of "ỵ" and "y") is the label's own. A box of the label's size has no row
//   below to move into: it cuts 2 rows of the text and 4 of the ring; each row more keeps one more.
// - Times New Roman 24, "ẪỄỖ ỵy", 87 x 29: the stacked marks rise 9 rows over the top (image rows
//   0-8), and the font leaves 7 rows under the foot of "ỵ": the lines move down 7 rows and the box
//   cuts the top 2 rows of the marks; a box 1 row larger moves them 8 rows and cuts 1.
const NO_ROOM = [["TTF DejaVu Sans, outline 2", (text, size) =>
                   cc.Label.createWithTTF({ fontFilePath: SANS, fontSize: size, outlineSize: 2, glyphs: 0, customGlyphs: "",
                                            distanceFieldEnable: false }, text),
                  32, "\u1EAA\u1EC4\u1ED6 \u1EF5y", [139, 41, 45], [[0, 0, 2, 4], [1, 1, 1, 3], [2, 2, 0, 2], [4, 4, 0, 0]]],
                 ["system font Times New Roman", system("Times New Roman"), 24, "\u1EAA\u1EC4\u1ED6 \u1EF5y", [87, 29, 38],
                  [[0, 7, 2], [1, 8, 1], [2, 9, 0]]]];
test("a box with no room under its lowest ink cuts the ink above its top that the lines cannot move down for", () => {
  const litRowCount = (layer, from, to) => {
    let n = 0;
    for (let row = from; row < to; row += 1) n += rowsOf(layer, row, 1).some((a) => a > 0);
    return n;
  };
  for (const [kind, make, size, text, [w, h, imageHeight], rows] of NO_ROOM) {
    const bare = make(text, size);
    const plain = labelLayers(bare);
    assert.eq([bare.getContentSize().width, bare.getContentSize().height, plain[0].h], [w, h, imageHeight], kind);
    const above = imageHeight - h;
    for (const [more, moved, ...cut] of rows) {
      for (const overflow of [0, 1]) {
        const boxed = make(text, size);
        boxed.setDimensions(w, h + more);
        boxed.setOverflow(overflow);
        const drawn = labelLayers(boxed);
        const note = `${kind} ${size} ${JSON.stringify(text)}, ${w} x ${h + more}, overflow ${overflow}`;
        assert.eq(drawn.length, plain.length, note);
        // The text's rows are the plain label's, moved down by `moved` rows from the top.
        const layer = drawn[drawn.length - 1], from = plain[plain.length - 1];
        for (let row = 0; row < layer.h; row += 1) {
          const source = row + above - moved;
          const want = source < from.h ? rowsOf(from, source, 1) : new Uint8Array(layer.w);
          assert.ok(same(rowsOf(layer, row, 1), want), `${note}: row ${row}`);
        }
        // What is cut: the lit rows (text, then ring) over the box's top; and where something is,
        // the box's bottom row is lit.
        assert.eq(plain.map((l) => litRowCount(l, 0, above - moved)).reverse(), cut, note);
        if (cut.some((n) => n > 0)) assert.ok(drawn.some((l) => litRowCount(l, l.h - 1, l.h) === 1), `${note}: bottom row`);
      }
    }
  }
});
