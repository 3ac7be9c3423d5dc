// Letters whose ink rises above the font's ascender (accents over capitals in Nimbus Sans, the
// "Helvetica" of fonts-urw-base35, which tools/setup.sh installs) are drawn whole: the first line
// grows upward to hold them. Checked from the pixels the labels draw, against the glyphs FreeType
// renders.

const NIMBUS = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const ACCENTED = ["\u00C5\u00C9\u00D6", "\u00C1\u00C8\u00CE\u00D1\u00DC"];
const PLAIN = ["AEO", "AEINU"];

// Each layer a label drew (an outline's ring first, then the text), rows from the top.
function layers(label) {
  label.setAnchorPoint(0, 0);
  label.setPosition(0, 0);
  drawnQuads(label);
  return renderProbe.batches().map(({ texture }) =>
    ({ w: texture.getPixelsWide(), h: texture.getPixelsHigh(), alpha: renderProbe.alphas(texture) }));
}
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
  test(`${kind}: accented capitals draw whole, as FreeType draws them, the line grown to hold them`, () => {
    for (const size of [24, 48]) {
      const { height } = testFonts.metrics(file, size);
      for (const text of [...ACCENTED, ...PLAIN]) {
        const note = `${text} at ${size}`;
        const above = inkAbove(file, size, text);
        const label = make(text, size);
        const reference = testFonts.line(file, size, text, above);
        assert.eq(label.getContentSize().height, height + above, note);
        const drawn = layers(label);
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
      const [ring, layer] = layers(label);
      const ink = Array.from(text, (c) => testFonts.glyph(NIMBUS, 24, c).ink).reduce((a, b) => a + b, 0);
      assert.eq(lit(layer), ink, note);
      // The ink starts the outline's width below the top, which the ring fills.
      assert.eq([firstLitRow(layer), firstLitRow(ring)], [outline, 0], note);
    }
  }
  // Two lines: the first grows, the second is a line below it.
  const { height } = testFonts.metrics(NIMBUS, 24);
  const above = inkAbove(NIMBUS, 24, ACCENTED[0]);
  const two = cc.Label.createWithSystemFont(`${ACCENTED[0]}\n${ACCENTED[0]}`, "Helvetica", 24);
  assert.eq(two.getContentSize().height, 2 * height + above);
  assert.eq(two.getLetter(0).getPositionY() - two.getLetter(4).getPositionY(), height);
  const plainFirst = cc.Label.createWithSystemFont(`AEO\n${ACCENTED[0]}`, "Helvetica", 24);
  assert.eq(plainFirst.getContentSize().height, 2 * height);
});
