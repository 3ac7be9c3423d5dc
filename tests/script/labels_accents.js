// Letters whose ink rises above the font's ascender (accents over capitals in Nimbus Sans, the
// "Helvetica" of fonts-urw-base35, which tools/setup.sh installs, and in the Nimbus fonts "$" and
// some plain letters) are drawn whole, above the label's top: the label's size and baseline are
// its font's whatever its letters. Checked from the pixels the labels draw, against the glyphs
// FreeType renders.

const NIMBUS = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const ACCENTED = ["\u00C5\u00C9\u00D6", "\u00C1\u00C8\u00CE\u00D1\u00DC"];
const PLAIN = ["AEO", "AEINU"];

const lit = (layer) => layer.alpha.reduce((n, a) => n + (a > 0), 0);
const firstLitRow = (layer) => {
  for (let y = 0; y < layer.h; y += 1)
    for (let x = 0; x < layer.w; x += 1) if (layer.alpha[y * layer.w + x] > 0) return y;
  return -1;
};
// How far the text's ink rises above the font's ascender (0: not at all).
const inkAbove = (file, size, text) =>
  Math.max(0, Math.max(...Array.from(text, (c) => testFonts.glyph(file, size, c).top)) - testFonts.metrics(file, size).ascender);

test('"Helvetica" is Nimbus Sans (fonts-urw-base35), whose accented capitals rise above its ascender', () => {
  assert.eq(testFonts.match("Helvetica"), NIMBUS, "tools/setup.sh installs fonts-urw-base35");
  for (const text of ACCENTED) assert.ok(inkAbove(NIMBUS, 24, text) >= 4, text);
  for (const text of PLAIN) assert.eq(inkAbove(NIMBUS, 24, text), 0, text);
});

const ttfConfig = (file, size) =>
  ({ fontFilePath: file, fontSize: size, outlineSize: 0, glyphs: 0, customGlyphs: "", distanceFieldEnable: false });
const KINDS = [
  ["system font Helvetica", (text, size) => cc.Label.createWithSystemFont(text, "Helvetica", size), NIMBUS],
  ["TTF Nimbus Sans", (text, size) => cc.Label.createWithTTF(ttfConfig(NIMBUS, size), text), NIMBUS],
  ["cc.LabelTTF Helvetica", (text, size) => cc.LabelTTF.create(text, "Helvetica", size), NIMBUS],
  ["system font DejaVu Sans", (text, size) => cc.Label.createWithSystemFont(text, "DejaVu Sans", size), SANS],
];
for (const [kind, make, file] of KINDS) {
  test(`${kind}: accented capitals draw whole, as FreeType draws them, above a line of the font's height`, () => {
    for (const size of [24, 48]) {
      const { height } = testFonts.metrics(file, size);
      for (const text of [...ACCENTED, ...PLAIN]) {
        const note = `${text} at ${size}`;
        const above = inkAbove(file, size, text);
        const label = make(text, size);
        const reference = testFonts.line(file, size, text, above);
        assert.eq(label.getContentSize().height, height, note);
        const drawn = labelLayers(label);
        const layer = drawn[drawn.length - 1];
        assert.eq([layer.w, layer.h], [reference.w, reference.h], note);
        assert.ok(lit(layer) > 100 && layer.alpha.every((a, i) => a === reference.alpha[i]), note + ": pixels unlike FreeType's");
        // Every glyph's ink is there (none of these letters touch).
        const ink = Array.from(text, (c) => testFonts.glyph(file, size, c).ink).reduce((a, b) => a + b, 0);
        assert.eq(lit(layer), ink, note);
      }
    }
  });
}

test("outlined accented capitals draw whole, their ring too; lines after the first keep their height", () => {
  for (const outline of [1, 3]) {
    for (const text of ACCENTED) {
      const note = `${text}, outline ${outline}`;
      const label = cc.Label.createWithSystemFont(text, "Helvetica", 24);
      label.enableOutline({ r: 0, g: 0, b: 255, a: 255 }, outline);
      const [ring, layer] = labelLayers(label);
      const ink = Array.from(text, (c) => testFonts.glyph(NIMBUS, 24, c).ink).reduce((a, b) => a + b, 0);
      assert.eq(lit(layer), ink, note);
      // The ink starts the outline's width below the top, which the ring fills.
      assert.eq([firstLitRow(layer), firstLitRow(ring)], [outline, 0], note);
    }
  }
  // Two lines: each of the font's height, the second's accents reaching into the first.
  const { height } = testFonts.metrics(NIMBUS, 24);
  const above = inkAbove(NIMBUS, 24, ACCENTED[0]);
  const two = cc.Label.createWithSystemFont(`${ACCENTED[0]}\n${ACCENTED[0]}`, "Helvetica", 24);
  assert.eq(two.getContentSize().height, 2 * height);
  assert.eq(two.getLetter(0).getPositionY() - two.getLetter(4).getPositionY(), height);
  const [twoLayer] = labelLayers(two);
  assert.eq(twoLayer.h, 2 * height + above);
  const plainFirst = cc.Label.createWithSystemFont(`AEO\n${ACCENTED[0]}`, "Helvetica", 24);
  assert.eq([plainFirst.getContentSize().height, labelLayers(plainFirst)[0].h], [2 * height, 2 * height]);
});

// The fonts "Arial", "Times New Roman" and "Courier New" resolve to (Nimbus Sans, Roman and Mono,
// where "$", "|", "b", "d", "f" and others pass the ascender by a pixel or two at common sizes)
// and DejaVu Sans: in each, at each size, texts with and without such letters and accents are
// labels of one height with one baseline; their ink is drawn whole, as FreeType draws it.
const FAMILIES = ["Arial", "Times New Roman", "Courier New", "DejaVu Sans"];
const SIZES = [10, 12, 14, 16, 18, 24, 32, 36];
const TEXTS = ["100", "$100", "Hello", "world", "Lives 3", "jump", "bdfhk56$|", "!$/\\#|ij1", "Score: 0",
               "\u00C5\u00C9\u00D6", "\u00D1and\u00FA", "caf\u00E9"];
test("each font and size makes labels of one height and one baseline whatever their letters; ink drawn whole", () => {
  const changed = [];
  for (const family of FAMILIES) {
    const file = testFonts.match(family);
    for (const size of SIZES) {
      const { height } = testFonts.metrics(file, size);
      // The baseline: where an "x" put first sits.
      const baseline = (label) => label.getLetter(0).getPositionY();
      const reference = cc.Label.createWithSystemFont("x", family, size);
      for (const text of TEXTS) {
        const note = `${family} ${size} ${JSON.stringify(text)}`;
        const label = cc.Label.createWithSystemFont("x" + text, family, size);
        assert.eq([label.getContentSize().height, baseline(label)], [height, baseline(reference)], note);
        const above = inkAbove(file, size, "x" + text);
        if (above > 0) changed.push(note);
        const [layer] = labelLayers(label);
        const ink = testFonts.line(file, size, "x" + text, above);
        assert.eq([layer.w, layer.h], [ink.w, ink.h], note);
        assert.ok(layer.alpha.every((a, i) => a === ink.alpha[i]), note + ": pixels unlike FreeType's");
      }
    }
  }
  // The Nimbus fonts' "$" and tall letters, and the accents, pass the ascender somewhere.
  for (const family of FAMILIES.slice(0, 3)) assert.ok(changed.some((note) => note.startsWith(family + " ")), family);
});
