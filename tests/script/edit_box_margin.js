// An edit box with a background keeps what it shows 5 px inside each of its
// edges, off the background's border: text, placeholder and a password's
// bullets, in every input mode, in wide boxes, boxes just large enough, a pixel
// short and half as wide. Inside its margins the box keeps its fitting rules
// (one line cut with the end of typed text in view, lines of mode ANY wrapped
// in the width between the margins, the last ones in view); a box too low for
// the top and bottom margins centres its line rather than cut it. Without a
// background the text has the whole box. Checked from drawn pixels.

const FONT = "DejaVu Sans";
const SIZE = 20;
const MARGIN = 5;
const ANY = 0, EMAIL = 1, NUMERIC = 2, SINGLE_LINE = 6, PASSWORD = 0;
const BULLET = "\u2022";
const X = 100, Y = 300;

// A background with a 3 px border, and one of no ink (its quads light nothing:
// the text's ink is all the box lights).
images3d.png("margin_frame.png", 12, 12, (x, y) =>
  (x < 3 || y < 3 || x > 8 || y > 8 ? [20, 20, 20, 255] : [230, 230, 230, 255]));
images3d.png("margin_clear.png", 12, 12, () => [0, 0, 0, 0]);

const ownSize = (text) => cc.Label.createWithSystemFont(text, FONT, SIZE).getContentSize();
const LINE = ownSize("Tap").height;

function editBox(width, height, mode, background, setUp) {
  const box = ccui.EditBox.create({ width, height }, background);
  box.setFont(FONT, SIZE);
  box.setPlaceholderFont(FONT, SIZE);
  box.setPlaceholderFontColor({ r: 255, g: 255, b: 255, a: 255 });
  box.setInputMode(mode);
  setUp(box);
  box.setAnchorPoint(0, 0);
  box.setPosition(X, Y);
  return box;
}

// A plain label of `text` as a box `height` high places its one line, `left` from the box's left edge.
function twin(text, height, left, width = 0) {
  const label = cc.Label.createWithSystemFont(text, FONT, SIZE);
  if (width) label.setDimensions(width, 0);
  label.setAnchorPoint(0, 0.5);
  label.setPosition(X + left, Y + height / 2);
  return label;
}

// Layer `a`, of `b`'s height and at least its width, shows `b`'s pixels at its top left.
const sameInk = (a, b) => {
  if (a.h !== b.h || a.w < b.w) return false;
  for (let y = 0; y < a.h; y += 1)
    for (let x = 0; x < b.w; x += 1)
      if (a.alpha[y * a.w + x] !== b.alpha[y * b.w + x]) return false;
  return true;
};

const KINDS = [
  ["text", (t) => (box) => box.setString(t), (t) => t, true],
  ["placeholder", (t) => (box) => box.setPlaceHolder(t), (t) => t, false],
  ["password", (t) => (box) => { box.setInputFlag(PASSWORD); box.setString(t); }, (t) => BULLET.repeat([...t].length), true],
];
const MODES = [[SINGLE_LINE, "single line"], [ANY, "any"], [EMAIL, "email"], [NUMERIC, "numeric"]];
const WORDS = ["Ada", "Tap to start", "Your name", "Jump", "f"];
// [name, (own size of what is shown) => [width, height]]
const BOXES = [
  ["360 x 56", () => [360, 56]],
  ["just large enough", (own) => [Math.ceil(own.width) + 2 * MARGIN, own.height + 2 * MARGIN]],
  ["a pixel short of the width", (own) => [Math.ceil(own.width) + 2 * MARGIN - 1, own.height + 2 * MARGIN]],
  ["too low for the margins", (own) => [Math.ceil(own.width) + 2 * MARGIN, own.height]],
  ["half as wide", (own) => [Math.ceil(own.width / 2) + 2 * MARGIN, own.height + 2 * MARGIN]],
];

for (const [mode, modeName] of MODES) {
  for (const [kind, set, shownOf, keepsEnd] of KINDS) {
    test(`${modeName}, ${kind}: drawn 5 px inside the box's edges`, () => {
      for (const word of WORDS) {
        const shown = shownOf(word);
        const own = ownSize(shown);
        for (const [boxName, sizeOf] of BOXES) {
          const [width, height] = sizeOf(own);
          const note = `${JSON.stringify(word)}, ${boxName} (${width} x ${height})`;
          const drawn = drawnInk(editBox(width, height, mode, "margin_clear.png", set(word)));
          const plain = drawnInk(twin(shown, height, MARGIN));
          assert.ok(drawn.lit > 0 || (kind === "password" && width - 2 * MARGIN < 4), `${note}: nothing drawn`);
          if (drawn.lit === 0) continue;
          // Ink (pixel centres) between the side margins; between the top and bottom
          // ones where the box has room for the line and both.
          assert.ok(drawn.left >= X + MARGIN && drawn.right <= X + width - MARGIN,
                    `${note}: ink ${drawn.left}..${drawn.right}, the box ${X}..${X + width}`);
          const room = height >= own.height + 2 * MARGIN;
          const [low, high] = room ? [Y + MARGIN, Y + height - MARGIN] : [Y, Y + height];
          assert.ok(drawn.bottom >= low && drawn.top <= high, `${note}: rows ${drawn.bottom}..${drawn.top}`);
          const text = drawn.quads.length - 1;  // the text's quad is the last
          if (own.width <= width - 2 * MARGIN) {
            // All of it, as the plain label draws it 5 px from the box's left edge (in a box too
            // low for the margins too: no row is cut for them).
            assert.eq(drawn.quads[text].tl, plain.quads[0].tl, note);
            assert.ok(sameInk(drawn.alphas[text], plain.alphas[0]), `${note}: the pixels`);
          } else if (keepsEnd && (mode !== ANY || kind === "password")) {
            // The end of the line at the right margin.
            const end = X + width - MARGIN - (plain.quads[0].br[0] - plain.right);
            assert.ok(Math.abs(drawn.right - end) <= 1.01, `${note}: ends at ${drawn.right}, not ${end}`);
          } else if (!keepsEnd && mode !== ANY) {
            // The placeholder's start, where the plain label's is.
            assert.eq(drawn.left, plain.left, note);
          }
        }
      }
    });
  }
}

// Mode ANY: lines wrapped between the side margins; the lines that fit between
// the top and bottom margins in view (one line at least).
const WRAPPED = [
  // [what, text, height, the text in view]
  ["three lines with room", "one\ntwo\nthree", 3 * LINE + 2 * MARGIN, "one\ntwo\nthree"],
  ["three lines, a pixel short: the last two", "one\ntwo\nthree", 3 * LINE + 2 * MARGIN - 1, "two\nthree"],
  ["two lines in a box of one line's height: the last", "one\ntwo", LINE, "two"],
];
test("mode ANY: lines between the margins, the last ones that fit in view", () => {
  for (const [what, text, height, inView] of WRAPPED) {
    const width = 120;
    const drawn = drawnInk(editBox(width, height, ANY, "margin_clear.png", (box) => box.setString(text)));
    const plain = drawnInk(twin(inView, height, MARGIN, width - 2 * MARGIN));
    const last = drawn.quads.length - 1;
    assert.eq([drawn.quads[last].tl, drawn.quads[last].br], [plain.quads[0].tl, plain.quads[0].br], what);
    assert.ok(sameInk(drawn.alphas[last], plain.alphas[0]), `${what}: the pixels`);
  }
  // Words wrap at the width between the margins.
  const words = "Tap to start the game";
  const inner = Math.ceil(ownSize("Tap to start").width);
  const drawn = drawnInk(editBox(inner + 2 * MARGIN, 4 * LINE + 2 * MARGIN, ANY, "margin_clear.png",
                                 (box) => box.setString(words)));
  const plain = drawnInk(twin(words, 4 * LINE + 2 * MARGIN, MARGIN, inner));
  assert.ok(sameInk(drawn.alphas[drawn.quads.length - 1], plain.alphas[0]), "wrapped as a label of the inner width");
  assert.ok(drawn.left >= X + MARGIN && drawn.right <= X + inner + MARGIN, `${drawn.left}..${drawn.right}`);
});

test("a bordered background: the text's pixels are off its border; without a background the text has the whole box", () => {
  const size = { width: 360, height: 56 };
  const bordered = editBox(size.width, size.height, SINGLE_LINE, "margin_frame.png", (box) => box.setString("Ada"));
  const clear = editBox(size.width, size.height, SINGLE_LINE, "margin_clear.png", (box) => box.setString("Ada"));
  const textQuad = (box) => { const q = drawnQuads(box); return q[q.length - 1]; };
  assert.eq([textQuad(bordered).tl, textQuad(bordered).br], [textQuad(clear).tl, textQuad(clear).br]);
  assert.ok(textQuad(bordered).tl[0] >= X + MARGIN);
  // No background: the line starts at the box's left edge, as before.
  const bare = drawnInk(editBox(size.width, size.height, SINGLE_LINE, null, (box) => box.setString("Ada")));
  const plain = drawnInk(twin("Ada", size.height, 0));
  assert.eq(bare.quads[0].tl, plain.quads[0].tl);
  // A box no wider than its margins shows no text.
  for (const width of [10, 6]) {
    const narrow = drawnInk(editBox(width, 40, SINGLE_LINE, "margin_clear.png", (box) => box.setString("Ada")));
    assert.eq(narrow.lit, 0, `${width} px wide`);
  }
});

// Accents over capitals rise above their font's ascender (Nimbus Sans and Nimbus Roman, which
// "Arial" and "Times New Roman" are here). An edit box places such text by its ink: where the box
// has room for the line and both margins, the ink stays between the margins when it fits there
// (the line moved down no further than the top margin needs); a box too low for both centres the
// ink; the ink is drawn whole wherever it fits the box, as text without accents is. Text whose
// ink stays inside where its line puts it is drawn there, as before.
const INK_TEXTS = ["Adam", "\u00C9milie", "\u00C5ngstr\u00F6m", "\u00C9clair gym \u00C5\u00C9\u00D6", "\u00D6l\u00E7\u00FC"];
const INK_CELLS = [];  // [family, size, width, height]
for (const [family, sizes] of [["Arial", [12, 16, 20, 24, 32]], ["Times New Roman", [12, 20, 28]]]) {
  for (const size of sizes) {
    const line = cc.Label.createWithSystemFont("A", family, size).getContentSize().height;
    for (let height = line; height <= line + 2 * MARGIN + 10; height += 1) INK_CELLS.push([family, size, 400, height]);
  }
}
INK_CELLS.push(["Arial", 16, 120, 34], ["Arial", 16, 300, 20], ["Arial", 20, 300, 34]);
const inkKinds = [["text", (box, t) => box.setString(t)], ["placeholder", (box, t) => box.setPlaceHolder(t)]];
for (const [mode, modeName] of [[SINGLE_LINE, "single line"], [ANY, "any"]]) {
  for (const [kind, set] of inkKinds) {
    test(`${modeName}, ${kind}: accented text placed by its ink, between the margins it has room for, whole`, () => {
      for (const [family, size, width, height] of INK_CELLS) {
        for (const text of INK_TEXTS) {
          const note = `${family} ${size}, ${JSON.stringify(text)}, ${width} x ${height}`;
          const box = ccui.EditBox.create({ width, height }, "margin_clear.png");
          box.setFont(family, size);
          box.setPlaceholderFont(family, size);
          box.setInputMode(mode);
          set(box, text);
          box.setAnchorPoint(0, 0);
          box.setPosition(X, Y);
          const drawn = drawnInk(box);
          const plainLabel = cc.Label.createWithSystemFont(text, family, size);
          const line = plainLabel.getContentSize();
          plainLabel.setAnchorPoint(0, 0.5);
          plainLabel.setPosition(X + MARGIN, Y + height / 2);
          const plain = drawnInk(plainLabel);  // where the line's own place puts the ink
          const ink = plain.top - plain.bottom + 1;  // rows
          const fits = line.width <= width - 2 * MARGIN;
          // Whole where it fits the box: every row of the ink, and (when the line fits the width)
          // every pixel.
          if (ink <= height && (fits || mode !== ANY)) {
            assert.eq(drawn.rows.size, plain.rows.size, `${note}: rows`);
            if (fits) assert.ok(drawn.lit >= plain.lit, `${note}: lit ${drawn.lit} of ${plain.lit}`);
          }
          assert.ok(drawn.bottom > Y && drawn.top < Y + height, `${note}: rows ${drawn.bottom - Y}..${drawn.top - Y}`);
          if (!fits && mode === ANY) continue;  // wrapped: lines in view as above
          const room = height >= line.height + 2 * MARGIN;
          const between = room && ink <= height - 2 * MARGIN;
          if (between) {
            assert.ok(drawn.bottom > Y + MARGIN && drawn.top < Y + height - MARGIN, `${note}: rows ${drawn.bottom - Y}..${drawn.top - Y}`);
          }
          const passes = plain.top + 0.5 > Y + height - (room ? MARGIN : 0);  // a lit pixel's top edge
          if (!passes) {
            // Where its line puts it.
            assert.eq([drawn.bottom, drawn.top], [plain.bottom, plain.top], note);
          } else if (between) {
            // Moved down until it is inside the top margin.
            assert.eq(drawn.top, Y + height - MARGIN - 0.5, note);
          } else {
            // Centred.
            assert.ok(Math.abs((Y + height - drawn.top) - (drawn.bottom - Y)) <= 1, `${note}: rows ${drawn.bottom - Y}..${drawn.top - Y}`);
          }
        }
      }
    });
  }
}

test("mode ANY: lines with accents over capitals drawn whole inside the box, between the margins where their ink fits there", () => {
  for (const [text, lines] of [["\u00C5g\n\u00C9jp", 2], ["\u00C9t\u00E9\ngym\n\u00D6l", 3]]) {
    const plain = drawnInk(cc.Label.createWithSystemFont(text, "Arial", 16));
    for (const extra of [2 * MARGIN, 2 * MARGIN + 3, 2 * MARGIN + 6, 30]) {  // room for the lines between the margins
      const height = lines * 19 + extra;
      const box = ccui.EditBox.create({ width: 120, height }, "margin_clear.png");
      box.setFont("Arial", 16);
      box.setInputMode(ANY);
      box.setString(text);
      box.setAnchorPoint(0, 0);
      box.setPosition(X, Y);
      const drawn = drawnInk(box);
      const note = `${JSON.stringify(text)}, 120 x ${height}: rows ${drawn.bottom - Y}..${drawn.top - Y}`;
      assert.eq([drawn.lit, drawn.rows.size], [plain.lit, plain.rows.size], note);
      assert.ok(drawn.bottom > Y && drawn.top < Y + height, note);
      if (drawn.top - drawn.bottom + 1 <= height - 2 * MARGIN) assert.ok(drawn.bottom > Y + MARGIN && drawn.top < Y + height - MARGIN, note);
    }
  }
});
