// What an edit box shows stays inside it: its text, its placeholder and a
// password's bullets, in boxes of the text's own size, a few pixels larger and
// half as wide. Single-line input (and every password) stays on one line, cut at
// the box's edges with the end of the typed text in view (a placeholder's
// start); input of mode ANY wraps in the box's width, the lines that fit in
// view. Checked from the pixels the boxes draw, against plain labels.

const FONT = "DejaVu Sans";
const SIZE = 20;
const ANY = 0, SINGLE_LINE = 6, PASSWORD = 0;
const BULLET = "\u2022";
const X = 100, Y = 300;

// A plain label of `text` in the boxes' font, as a box of height `height` at
// (X, Y) places its one line: left edge on the box's, middle on the box's.
function twin(text, height, width = 0) {
  const label = cc.Label.createWithSystemFont(text, FONT, SIZE);
  if (width) label.setDimensions(width, 0);
  label.setAnchorPoint(0, 0.5);
  label.setPosition(X, Y + height / 2);
  return label;
}
const ownSize = (text) => cc.Label.createWithSystemFont(text, FONT, SIZE).getContentSize();

function editBox(width, height, mode, setUp) {
  const box = ccui.EditBox.create({ width, height }, null);
  box.setFont(FONT, SIZE);
  box.setPlaceholderFont(FONT, SIZE);
  box.setPlaceholderFontColor({ r: 255, g: 255, b: 255, a: 255 });
  box.setInputMode(mode);
  setUp(box);
  box.setAnchorPoint(0, 0);
  box.setPosition(X, Y);
  return box;
}

function assertInside(drawn, width, height, note) {
  const e = 1e-3;
  for (const q of drawn.quads)
    for (const [x, y] of [q.tl, q.bl, q.tr, q.br])
      assert.ok(x >= X - e && x <= X + width + e && y >= Y - e && y <= Y + height + e, `${note}: a quad passes the box`);
}

const same = (a, b) => a.w === b.w && a.h === b.h && a.alpha.every((v, i) => v === b.alpha[i]);
// Layer `a`, of `b`'s height and at least its width, shows `b`'s pixels at its
// top left (more of a glyph's ink that passes `b`'s right edge may show past it).
const sameInk = (a, b) => {
  if (a.h !== b.h || a.w < b.w) return false;
  for (let y = 0; y < a.h; y += 1)
    for (let x = 0; x < b.w; x += 1)
      if (a.alpha[y * a.w + x] !== b.alpha[y * b.w + x]) return false;
  return true;
};
// The first `width` columns of a layer.
const columns = (layer, width) => {
  const alpha = new Uint8Array(width * layer.h);
  for (let y = 0; y < layer.h; y += 1) alpha.set(layer.alpha.subarray(y * layer.w, y * layer.w + width), y * width);
  return { w: width, h: layer.h, alpha };
};

const KINDS = [
  ["text", (t) => (box) => box.setString(t), (t) => t, true],
  ["placeholder", (t) => (box) => box.setPlaceHolder(t), (t) => t, false],
  ["password", (t) => (box) => { box.setInputFlag(PASSWORD); box.setString(t); }, (t) => BULLET.repeat([...t].length), true],
];
// (The bullets of "Tap to start" do not fit its own size; those of "Your name" fit it 3 px larger.)
const WORDS = ["Tap to start", "Your name", "Jump", "Play again", "Volume", "f"];
const BOXES = [["own size", 0, 1], ["+1 px", 1, 1], ["+2 px", 2, 1], ["+3 px", 3, 1], ["half width", 0, 0.5]];

for (const [mode, modeName] of [[SINGLE_LINE, "single line"], [ANY, "any"]]) {
  for (const [kind, set, shownOf, keepsEnd] of KINDS) {
    test(`${modeName}, ${kind}: drawn inside boxes of its own size, 1 to 3 px larger and half as wide`, () => {
      for (const word of WORDS) {
        const own = ownSize(word);
        for (const [boxName, more, part] of BOXES) {
          const [width, height] = [own.width * part + more, own.height + more];
          const note = `${JSON.stringify(word)}, ${boxName} (${width} x ${height})`;
          const drawn = drawnInk(editBox(width, height, mode, set(word)));
          assertInside(drawn, width, height, note);
          const shown = shownOf(word);
          const plain = drawnInk(twin(shown, height));
          // Where the end of the line will be drawn: as far left of the box's right edge as the
          // plain label's last ink is from its end.
          const end = X + width - (plain.quads[0].br[0] - plain.right);
          // (A box narrower than what its last bullet leaves blank after its ink shows none.)
          assert.ok(plain.lit > 0 && (drawn.lit > 0 || (kind === "password" && end < X + 1)), note);
          // One line: no row lit outside the plain label's line (a row of rounding).
          for (const row of drawn.rows)
            assert.ok(row >= Math.floor(plain.bottom) - 1 && row <= Math.floor(plain.top) + 1, `${note}: row ${row}`);
          const fits = ownSize(shown).width <= width;
          if (kind !== "password") assert.eq(fits, part === 1, note);
          if (fits) {
            // All of it, as the plain label draws it, where it draws it.
            assert.eq(drawn.quads.map((q) => q.tl), plain.quads.map((q) => q.tl), note);
            assert.ok(sameInk(drawn.alphas[0], plain.alphas[0]), `${note}: the pixels`);
            continue;
          }
          if (mode === ANY && kind !== "password") continue;  // wrapped: the lines in view below
          if (keepsEnd) {
            // The end of the line at the box's right edge.
            if (drawn.lit === 0) continue;
            assert.ok(Math.abs(drawn.right - end) <= 1.01, `${note}: ends at ${drawn.right}, not ${end}`);
            assert.ok(drawn.left >= X, note);
          } else {
            // The placeholder's start: the plain label's pixels up to the box's right edge.
            assert.eq(drawn.quads.map((q) => [q.tl, q.br]), [[[X, Y + height], [X + width, Y]]], note);
            assert.ok(same(drawn.alphas[0], columns(plain.alphas[0], Math.ceil(width))), `${note}: the pixels`);
          }
        }
      }
    });
  }
}

// Input of mode ANY wraps in the box's width; when its lines do not all fit,
// the last ones are in view (the first ones of a placeholder).
const LINE = ownSize("Tap").height;
const WRAPPED = [
  // [what, text, width, lines the box holds, the text in view]
  ["lines that fit", "one\ntwo\nthree", 120, 3, "one\ntwo\nthree"],
  ["the last two lines", "one\ntwo\nthree\nfour", 120, 2, "three\nfour"],
  ["the last line", "one\ntwo\nthree\nfour", 120, 1, "four"],
  ["an empty last line", "one\ntwo\n", 120, 1, ""],
  ["words wrapped", "Tap to start the game", 70, 2, null],
];
test("mode ANY: text wraps inside the box, its last lines in view", () => {
  for (const [what, text, width, lines, inView] of WRAPPED) {
    for (const [kind, setUp] of [["text", (box) => box.setString(text)], ["placeholder", (box) => box.setPlaceHolder(text)]]) {
      const height = lines * LINE + 2;
      const note = `${what}, ${kind}`;
      const drawn = drawnInk(editBox(width, height, ANY, setUp));
      assertInside(drawn, width, height, note);
      if (inView === null) {
        // More lines than the box holds: it is full, with a line in each of its two lines' rows.
        assert.ok(drawn.top - drawn.bottom > LINE, `${note}: ${drawn.bottom}..${drawn.top}`);
        continue;
      }
      const count = inView.split("\n").length;
      const expected = kind === "text" || inView === text ? inView : text.split("\n").slice(0, count).join("\n");
      const plain = drawnInk(twin(expected, height, width));
      if (expected === "") {
        assert.eq(drawn.lit, 0, note);
        continue;
      }
      assert.eq(drawn.quads.map((q) => [q.tl, q.br]), plain.quads.map((q) => [q.tl, q.br]), note);
      assert.ok(same(drawn.alphas[0], plain.alphas[0]), `${note}: the pixels`);
    }
  }
});

test("a line higher than its box, a box of no area, line breaks in a single-line box", () => {
  for (const mode of [ANY, SINGLE_LINE]) {
    const low = drawnInk(editBox(100, LINE / 2, mode, (box) => box.setString("Jump")));
    assertInside(low, 100, LINE / 2, `mode ${mode}: half a line high`);
    assert.ok(low.lit > 0, `mode ${mode}`);
    for (const [w, h] of [[0, 40], [100, 0], [-5, 40]])
      assert.eq(drawnInk(editBox(w, h, mode, (box) => box.setString("Jump"))).quads, [], `mode ${mode}: ${w} x ${h}`);
  }
  // Line breaks set into a single-line box show as spaces.
  const broken = drawnInk(editBox(300, 40, SINGLE_LINE, (box) => box.setString("one\ntwo")));
  const plain = drawnInk(twin("one two", 40));
  assert.ok(same(broken.alphas[0], plain.alphas[0]));
});

test("changing the mode, the flag, the size or the font lays the text out again", () => {
  const text = "Tap to start the game";
  const box = editBox(70, 4 * LINE, ANY, (b) => b.setString(text));
  let drawn = drawnInk(box);
  assert.ok(drawn.top - drawn.bottom > 2 * LINE, "wrapped");
  box.setInputMode(SINGLE_LINE);
  drawn = drawnInk(box);
  assert.ok(drawn.top - drawn.bottom < LINE, "one line");
  assertInside(drawn, 70, 4 * LINE, "one line");
  box.setInputMode(ANY);
  box.setInputFlag(PASSWORD);
  drawn = drawnInk(box);
  assert.ok(drawn.top - drawn.bottom < LINE, "bullets on one line");
  box.setInputFlag(1);
  box.setContentSize(400, LINE);
  drawn = drawnInk(box);
  const plain = drawnInk(twin(text, LINE));
  assert.ok(sameInk(drawn.alphas[0], plain.alphas[0]), "the whole text in a wide box");
  box.setFontSize(40);
  drawn = drawnInk(box);
  assertInside(drawn, 400, LINE, "a larger font");
});

// Text growing a letter at a time past the box's edge, then shrinking back:
// its last letter is in view, and once it fits again all of it, as it was.
test("growing and shrinking text keeps its end in view", () => {
  const box = editBox(80, LINE, SINGLE_LINE, () => {});
  const letters = "abcdefghijklmnopqrstuvwxyz";
  const lengths = [...letters].map((c, i) => i + 1);
  for (const length of [...lengths, ...lengths.reverse()]) {
    const typed = letters.slice(0, length);
    box.setString(typed);
    const drawn = drawnInk(box);
    assertInside(drawn, 80, LINE, typed);
    const plain = drawnInk(twin(typed, LINE));
    const end = X + Math.min(80, plain.quads[0].br[0] - X) - (plain.quads[0].br[0] - plain.right);
    assert.ok(Math.abs(drawn.right - end) <= 1.01, `${typed}: ends at ${drawn.right}, not ${end}`);
    if (ownSize(typed).width <= 80) assert.ok(same(drawn.alphas[0], plain.alphas[0]), `${typed}: the pixels`);
  }
});
