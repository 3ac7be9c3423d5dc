// An edit box's background fills the box whatever it was made from: an image file, a sprite
// frame's name or a ccui.Scale9Sprite, by create, by new, by a subclass whose ctor hands its
// arguments on and by initWithSizeAndBackgroundSprite; the text (and a password's bullets)
// drawn inside it. Checked from the pixels the boxes draw.

const SIZE = { width: 360, height: 56 };
const X = 100, Y = 300;
const PLIST = 1;  // a texture kind: a sprite frame's name

// A 48 x 48 opaque image, and the same image as a frame of a sheet (its right half).
images3d.png("field.png", 48, 48, (x, y) => [40 + x, 60 + y, 200, 255]);
images3d.png("fields.png", 96, 48, (x, y) => (x < 48 ? [0, 0, 0, 0] : [40 + x - 48, 60 + y, 200, 255]));
harness.writeFile("fields.plist", `<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>field-frame.png</key><dict><key>frame</key><string>{{48,0},{48,48}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceSize</key><string>{48,48}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>fields.png</string></dict>
</dict></plist>
`);
cc.SpriteFrameCache.getInstance().addSpriteFrames("fields.plist");

// The backgrounds: [name, the arguments after the size].
const BACKGROUNDS = [
  ["a file", () => ["field.png"]],
  ["a file, texture kind 0", () => ["field.png", 0]],
  ["a sprite frame's name", () => ["field-frame.png", PLIST]],
  ["a Scale9Sprite", () => [new ccui.Scale9Sprite("field.png")]],
];
const Field = ccui.EditBox.extend({
  ctor(size, ...background) {
    this._super(size, ...background);
    this.made = true;
  },
});
// The ways of making a box: [name, (size, ...background) => box].
const MAKERS = [
  ["create", (size, ...rest) => ccui.EditBox.create(size, ...rest)],
  ["new", (size, ...rest) => new ccui.EditBox(size, ...rest)],
  ["a subclass", (size, ...rest) => {
    const box = new Field(size, ...rest);
    assert.eq(box.made, true);
    return box;
  }],
  ["initWithSizeAndBackgroundSprite", (size, ...rest) => {
    const box = new ccui.EditBox();
    assert.eq(box.initWithSizeAndBackgroundSprite(size, ...rest), true);
    return box;
  }],
];

// The screen pixels (integer x, y of their bottom left corner) that each quad of a frame of
// `node` lights (alpha > 0), a set per quad, sampled at the pixels' centres.
function litPixels(node) {
  const quads = drawnQuads(node);
  const textures = [];
  for (const batch of renderProbe.batches()) for (let i = 0; i < batch.count; i += 1) textures.push(batch.texture);
  const alphas = new Map();
  return quads.map((q, n) => {
    const texture = textures[n];
    if (!alphas.has(texture)) alphas.set(texture, renderProbe.alphas(texture));
    const alpha = alphas.get(texture), w = texture.getPixelsWide(), h = texture.getPixelsHigh();
    const [[x0, y1], [x1, y0]] = [q.tl, q.br];
    const [[u0, v0], [u1, v1]] = [q.uv[0], q.uv[3]];  // top left, bottom right
    const lit = new Set();
    for (let y = Math.floor(y0); y < Math.ceil(y1); y += 1)
      for (let x = Math.floor(x0); x < Math.ceil(x1); x += 1) {
        const [cx, cy] = [x + 0.5, y + 0.5];
        if (cx < x0 || cx > x1 || cy < y0 || cy > y1) continue;
        const u = u0 + (cx - x0) / (x1 - x0) * (u1 - u0), v = v0 + (y1 - cy) / (y1 - y0) * (v1 - v0);
        const tx = Math.min(w - 1, Math.floor(u * w)), ty = Math.min(h - 1, Math.floor(v * h));
        if (alpha[ty * w + tx] > 0) lit.add(x * 10000 + y);
      }
    return lit;
  });
}
const inBox = (key, size) => {
  const x = Math.floor(key / 10000), y = key % 10000;
  return x >= X && x < X + size.width && y >= Y && y < Y + size.height;
};

for (const [made, make] of MAKERS) {
  test(`${made}: the background fills the box, the text inside it, from every kind of background`, () => {
    for (const [kind, background] of BACKGROUNDS) {
      for (const [shown, set] of [["text", (box) => box.setString("Anna")],
                                  ["password", (box) => { box.setInputFlag(0); box.setString("secret"); }],
                                  ["placeholder", (box) => box.setPlaceHolder("Your name")]]) {
        const note = `${made}, ${kind}, ${shown}`;
        const box = make(SIZE, ...background());
        assert.eq(box.getContentSize(), SIZE, note);
        box.setFont("DejaVu Sans", 24);
        box.setPlaceholderFont("DejaVu Sans", 24);
        set(box);
        box.setAnchorPoint(0, 0);
        box.setPosition(X, Y);
        const layers = litPixels(box);
        // The background first (under the text), the text's one quad last.
        assert.ok(layers.length >= 2, note);
        const text = layers[layers.length - 1], back = new Set();
        for (const layer of layers.slice(0, -1)) for (const key of layer) back.add(key);
        assert.eq(back.size, SIZE.width * SIZE.height, note + ": the background's pixels");
        assert.ok([...back].every((key) => inBox(key, SIZE)), note + ": background outside the box");
        assert.ok(text.size > 50 && [...text].every((key) => inBox(key, SIZE)), note + ": the text");
      }
    }
  });
}

test("every kind of background draws as the Scale9Sprite of its image", () => {
  const drawn = (box) => {
    box.setAnchorPoint(0, 0);
    box.setPosition(X, Y);
    return drawnQuads(box).map((q) => [q.tl, q.br]);
  };
  const wanted = drawn(ccui.EditBox.create(SIZE, new ccui.Scale9Sprite("field.png")));
  for (const [kind, background] of BACKGROUNDS)
    for (const [made, make] of MAKERS) assert.eq(drawn(make(SIZE, ...background())), wanted, `${made}, ${kind}`);
});

test("a subclass's own initWithSizeAndBackgroundSprite is not called by new; it stays the game's to call", () => {
  const calls = [];
  const Own = ccui.EditBox.extend({
    ctor(size, file) {
      this._super(size, file);
    },
    initWithSizeAndBackgroundSprite(...args) {
      calls.push(args.length);
      return this._super(...args);
    },
  });
  const box = new Own(SIZE, "field.png");
  assert.eq([calls, box.getContentSize()], [[], SIZE]);
  assert.eq(box.initWithSizeAndBackgroundSprite({ width: 100, height: 40 }, "field.png"), true);
  assert.eq([calls, box.getContentSize()], [[2], { width: 100, height: 40 }]);
});

// Ink above the font's ascender (accents over capitals, "$" in Nimbus Sans, "Helvetica") stays
// inside boxes of the text's own height and a few pixels more, as the rest of the text does.
test("text whose ink passes its font's ascender is drawn inside the box", () => {
  for (const text of ["$100", "\u00C5\u00C9\u00D6", "\u00D1and\u00FA"]) {
    const own = cc.Label.createWithSystemFont(text, "Helvetica", 24).getContentSize();
    for (const more of [0, 1, 2, 3, 8]) {
      const size = { width: Math.ceil(own.width) + 4, height: own.height + more };
      for (const mode of [0, 6]) {
        const note = `${JSON.stringify(text)}, ${size.height}, mode ${mode}`;
        const box = ccui.EditBox.create(size, null);
        box.setFont("Helvetica", 24);
        box.setInputMode(mode);
        box.setString(text);
        box.setAnchorPoint(0, 0);
        box.setPosition(X, Y);
        const [lit] = litPixels(box);
        assert.ok(lit.size > 50 && [...lit].every((key) => inBox(key, size)), note);
      }
    }
  }
});
