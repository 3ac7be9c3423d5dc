// Kerning: a pair's kerning moves its second letter, and the text is as wide as its pens after
// the moves. Checked from the pixels the labels draw, against FreeType's own kerning (a line
// that FreeType draws alone, through testFonts) and against the pairs of a bitmap font.

const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const ttfConfig = (size) =>
  ({ fontFilePath: SANS, fontSize: size, outlineSize: 0, glyphs: 0, customGlyphs: "", distanceFieldEnable: false });
const FONTS = [
  ["TTF", (text, size) => cc.Label.createWithTTF(ttfConfig(size), text)],
  ["system font", (text, size) => cc.Label.createWithSystemFont(text, "DejaVu Sans", size)],
  ["cc.LabelTTF", (text, size) => cc.LabelTTF.create(text, "DejaVu Sans", size)],
];
const PAIRS = ["To", "LT", "AV", "Ty"];

// The text layer a label drew (its last batch): its size and its pixels' alpha, rows from the top.
function textLayer(label) {
  label.setAnchorPoint(0, 0);
  label.setPosition(0, 0);
  drawnQuads(label);
  const batches = renderProbe.batches();
  const { texture } = batches[batches.length - 1];
  return { w: texture.getPixelsWide(), h: texture.getPixelsHigh(), alpha: renderProbe.alphas(texture) };
}
// The columns of `layer` with any ink, as [first, last] (null for none).
function inkColumns(layer) {
  let first = null, last = null;
  for (let x = 0; x < layer.w; x += 1)
    for (let y = 0; y < layer.h; y += 1)
      if (layer.alpha[y * layer.w + x] > 0) {
        if (first === null) first = x;
        last = x;
        break;
      }
  return first === null ? null : [first, last];
}
const differing = (a, b) => a.reduce((n, v, i) => n + (v !== b[i]), 0);

for (const [kind, make] of FONTS) {
  for (const size of [24, 72]) {
    test(`${kind} at ${size} px: each kerned pair draws as FreeType draws it, as wide as its moved pens`, () => {
      for (const pair of [...PAIRS, "AVATo"]) {
        const note = `${pair} at ${size}`;
        const label = make(pair, size);
        const reference = testFonts.line(SANS, size, pair);
        const [first, second] = [testFonts.glyph(SANS, size, pair[0]), testFonts.glyph(SANS, size, pair[1])];
        const kerning = testFonts.kerning(SANS, size, pair[0], pair[1]);
        assert.ok(kerning < 0, `${note}: FreeType kerns it (${kerning})`);
        if (pair.length === 2) assert.eq(reference.w, Math.ceil(first.advance + kerning + second.advance), note);
        assert.eq(label.getContentSize().width, reference.w, note + ": the content width");
        const layer = textLayer(label);
        assert.eq([layer.w, layer.h], [reference.w, reference.h], note);
        assert.eq(differing(layer.alpha, reference.alpha), 0, note + ": pixels unlike FreeType's");
        // The second letter's ink ends where FreeType puts it (or at the content's edge, where a
        // glyph's ink passes its advance).
        if (pair.length === 2) {
          const end = Math.round(first.advance + kerning) + second.left + second.width - 1;
          assert.eq(inkColumns(layer)[1], Math.min(layer.w - 1, Math.max(end, first.left + first.width - 1)), note);
        }
      }
    });
  }
}

test("a kerned pair's second letter moves in the label's letters", () => {
  for (const size of [24, 72]) {
    const kerning = testFonts.kerning(SANS, size, "T", "o");
    const advanceT = testFonts.glyph(SANS, size, "T").advance;
    const [o, lone] = [cc.Label.createWithTTF(ttfConfig(size), "To").getLetter(1), cc.Label.createWithTTF(ttfConfig(size), "o").getLetter(0)];
    assert.eq(o.getPositionX() - lone.getPositionX(), advanceT + kerning, "the o at " + size);
  }
});

// --- bitmap fonts --------------------------------------------------------------------------
// A font whose "A" and "V" are 12 x 14 boxes stepping 12, with the pairs "AV" kerned by -6 and
// "VA" by -4; its page is opaque white, so a glyph's quad is its ink.
const KERNED_FONT = "kerned.fnt";
(function writeKernedFont() {
  const lines = ['info face="Kerned" size=16', "common lineHeight=20 base=16 scaleW=32 scaleH=32 pages=1",
                 'page id=0 file="kerned.png"',
                 "char id=65 x=0 y=0 width=12 height=14 xoffset=0 yoffset=2 xadvance=12 page=0",
                 "char id=86 x=12 y=0 width=12 height=14 xoffset=0 yoffset=2 xadvance=12 page=0",
                 "char id=32 x=0 y=16 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0",
                 "kerning first=65 second=86 amount=-6", "kerning first=86 second=65 amount=-4"];
  harness.writeFile(KERNED_FONT, lines.join("\n") + "\n");
  images3d.png("kerned.png", 32, 32, () => [255, 255, 255, 255]);
})();

const BM_MAKERS = [
  ["cc.Label", (text) => cc.Label.createWithBMFont(KERNED_FONT, text)],
  ["cc.LabelBMFont", (text) => cc.LabelBMFont.create(text, KERNED_FONT)],
];
// [text, the letters' left and right edges, the content width] at the font's own size.
const BM_ROWS = [
  ["AV", [[0, 12], [6, 18]], 18],
  ["VA", [[0, 12], [8, 20]], 20],
  ["AVA", [[0, 12], [6, 18], [14, 26]], 26],
  ["AVA V", [[0, 12], [6, 18], [14, 26], [31, 43]], 43],
];
for (const [kind, make] of BM_MAKERS) {
  test(`${kind}, bitmap font: a kerning pair moves its second letter, the text as wide as its moved pens`, () => {
    for (const [text, edges, width] of BM_ROWS) {
      for (const scale of [1, 2]) {
        const label = make(text);
        if (scale !== 1 && !label.setBMFontSize) continue;
        if (scale !== 1) label.setBMFontSize(16 * scale);
        label.setAnchorPoint(0, 0);
        label.setPosition(0, 0);
        const note = `${text} x${scale}`;
        assert.eq(label.getContentSize().width, width * scale, note);
        const quads = drawnQuads(label).map((q) => [q.bl[0], q.tr[0]]);
        assert.eq(quads, edges.map(([l, r]) => [l * scale, r * scale]), note);
        assert.ok(quads.every(([, r]) => r <= width * scale), note + ": a letter outside the content");
      }
    }
  });
}
