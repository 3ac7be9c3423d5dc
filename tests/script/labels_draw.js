// cc.Label drawing: the quads a label hands the renderer (the rendered text
// of TTF and system fonts, one glyph quad per letter of bitmap fonts and
// char maps), their place, size, colour and texture.

const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const ttf = (text, size = 40, outlineSize = 0) => cc.Label.createWithTTF(
  { fontFilePath: SANS, fontSize: size, outlineSize, glyphs: 0, customGlyphs: "", distanceFieldEnable: false }, text);
const corners = (q) => [q.bl, q.tr];
// The texture of the last frame's only batch and its pixels.
function drawnTexture() {
  const batches = renderProbe.batches();
  assert.eq(batches.length, 1);
  return batches[0].texture;
}
function inked(texture, color) {
  const w = texture.getPixelsWide(), h = texture.getPixelsHigh();
  let count = 0;
  for (let y = 0; y < h; y += 1)
    for (let x = 0; x < w; x += 1) {
      const p = renderProbe.pixel(texture, x, y);
      if (p[3] > 0) {
        assert.eq(p.slice(0, 3), color, "glyph pixel colour at " + x + "," + y);
        count += 1;
      }
    }
  return count;
}

test("a TTF label queues one quad of its rendered text over its box, in the node colour times the text colour", () => {
  const label = ttf("Hi");
  label.setPosition(200, 100);
  label.setColor({ r: 255, g: 128, b: 0 });
  label.setOpacity(200);
  label.setTextColor({ r: 0, g: 255, b: 0, a: 255 });
  const { width: w, height: h } = label.getContentSize();
  const quads = drawnQuads(label);
  assert.eq(quads.length, 1);
  const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) < 1e-3);
  assert.ok(near(quads[0].bl, [200 - w / 2, 100 - h / 2]) && near(quads[0].tr, [200 + w / 2, 100 + h / 2]),
            JSON.stringify([corners(quads[0]), w, h]));
  // The node's colour and opacity times the text colour.
  assert.eq(quads[0].color, [0, 128, 0, 200]);
  const texture = drawnTexture();
  assert.eq([texture.getPixelsWide(), texture.getPixelsHigh()], [Math.ceil(w), Math.ceil(h)]);
  const ink = inked(texture, [255, 255, 255]);
  assert.ok(ink > 100 && ink < w * h / 2, ink);
  assert.eq([renderProbe.batches()[0].src, renderProbe.batches()[0].dst], [0x0302, 0x0303], "straight alpha");
  // The text renders again when it changes.
  label.setTextColor({ r: 255, g: 255, b: 255, a: 128 });
  label.setString("Hi Hi Hi");
  const wider = drawnQuads(label)[0];
  assert.ok(wider.tr[0] - wider.bl[0] > 2 * w, JSON.stringify(corners(wider)));
  assert.eq(wider.color, [255, 128, 0, 100]);
  assert.ok(inked(drawnTexture(), [255, 255, 255]) > 2 * ink);
});

test("a shadow queues the text again under it, offset and in the shadow colour", () => {
  const label = ttf("Hi");
  label.setOpacity(128);
  label.enableShadow({ r: 0, g: 0, b: 255, a: 255 }, { width: 3, height: -4 });
  const [shadow, text] = drawnQuads(label);
  assert.eq([shadow.bl[0] - text.bl[0], shadow.bl[1] - text.bl[1], shadow.tr[0] - text.tr[0]], [3, -4, 3]);
  assert.eq([shadow.color, text.color], [[0, 0, 255, 128], [255, 255, 255, 128]]);
  label.disableEffect();
  assert.eq(drawnQuads(label).length, 1);
});

test("an outline queues the text grown by its size under it, in the outline colour", () => {
  const label = ttf("Hi");
  label.enableOutline({ r: 255, g: 0, b: 0, a: 255 }, 3);
  const [ring, text] = drawnQuads(label);
  assert.eq([ring.bl, ring.tr, ring.color], [text.bl, text.tr, [255, 0, 0, 255]]);
  const [outline, glyphs] = renderProbe.batches().map((b) => b.texture);
  // Each inked pixel of the text lies inside the outline, which reaches 3 pixels further.
  const alpha = (t, x, y) => renderProbe.pixel(t, x, y)[3];
  let grown = 0;
  for (let y = 0; y < glyphs.getPixelsHigh(); y += 1)
    for (let x = 0; x < glyphs.getPixelsWide(); x += 1) {
      if (alpha(glyphs, x, y) > 0) assert.ok(alpha(outline, x, y) >= alpha(glyphs, x, y), x + "," + y);
      else if (alpha(outline, x, y) > 0) grown += 1;
    }
  assert.ok(grown > 100, grown);
  label.disableEffect();
  assert.eq(drawnQuads(label).length, 1);
});

// A drawn layer's inked runs (alpha over `faint`) along the row (axis "x") or column ("y") of
// texture pixels through node coordinate `at`, as [from, to] in node coordinates; `layer` is a
// quad and its texture, drawn at scale 1.
function inkRuns(layer, axis, at, faint = 127) {
  const { quad, texture } = layer;
  const left = quad.bl[0], top = quad.tr[1];
  const across = axis === "x" ? Math.floor(top - at) : Math.floor(at - left);
  const count = axis === "x" ? texture.getPixelsWide() : texture.getPixelsHigh();
  const runs = [];
  let from = -1;
  for (let i = 0; i <= count; i += 1) {
    const inked = i < count && renderProbe.pixel(texture, axis === "x" ? i : across, axis === "x" ? across : i)[3] > faint;
    if (inked && from < 0) from = i;
    if (!inked && from >= 0) {
      runs.push(axis === "x" ? [left + from, left + i] : [top - i, top - from]);
      from = -1;
    }
  }
  return runs;
}
// The layers of a label's last frame: each quad with its batch's texture.
const drawnLayers = (label) => {
  const quads = drawnQuads(label);
  return renderProbe.batches().map((b, i) => ({ quad: quads[i], texture: b.texture }));
};
// How far `under` reaches past each body of `text` on the middle row ([left, right] per body)
// and along the column through the first body's middle ([bottom, top]); `faint` as inkRuns' for `under`.
function reach(under, text, faint) {
  const bodies = inkRuns(text, "x", 0), rows = inkRuns(under, "x", 0, faint);
  const sides = bodies.map(([a, b]) => {
    const around = rows.find(([c, d]) => c <= a && d >= b);
    return around ? [a - around[0], around[1] - b] : null;
  });
  const middle = (bodies[0][0] + bodies[0][1]) / 2;
  const [body] = inkRuns(text, "y", middle), [column] = inkRuns(under, "y", middle, faint);
  return { bodies: bodies.length, sides, vertical: [body[0] - column[0], column[1] - body[1]] };
}

// Two full blocks apart: the outline (4) rings each one as wide on every side, within the
// label's box; a shadow is the text's, offset.
const BLOCKS = "\u2588 \u2588";
const BLUE = { r: 0, g: 0, b: 255, a: 255 };
for (const [name, plain, outlined] of [
  ["a TTF configuration's outline size", () => ttf(BLOCKS), () => ttf(BLOCKS, 40, 4)],
  ["enableOutline on a TTF label", () => ttf(BLOCKS), (l) => l.enableOutline(BLUE, 4)],
  ["enableOutline on a system-font label", () => cc.Label.createWithSystemFont(BLOCKS, "DejaVu Sans", 40),
   (l) => l.enableOutline(BLUE, 4)],
]) {
  test(`${name} rings every glyph evenly inside the label's box`, () => {
    const bare = plain().getContentSize();
    let label = plain();
    label = outlined(label) || label;
    const { width: w, height: h } = label.getContentSize();
    assert.eq([w, h], [bare.width + 3 * 8, bare.height + 8], "each letter 2 x 4 wider, the line 2 x 4 taller");
    label.enableShadow({ r: 0, g: 0, b: 0, a: 255 }, { width: 3, height: -4 });
    const [shadow, ring, text] = drawnLayers(label);
    assert.eq([ring.quad.bl, ring.quad.tr, text.quad.bl, text.quad.tr], [[-w / 2, -h / 2], [w / 2, h / 2], [-w / 2, -h / 2], [w / 2, h / 2]]);
    assert.eq([shadow.quad.bl, shadow.quad.tr, shadow.texture === text.texture], [[3 - w / 2, -4 - h / 2], [3 + w / 2, -4 + h / 2], true]);
    const { bodies, sides, vertical } = reach(ring, text);
    assert.eq(bodies, 2);
    // The block's ink is a pixel taller than the font's line (as without an outline): below, the
    // ring may lose that pixel.
    for (const [a, b] of [...sides, vertical]) assert.ok(Math.abs(a - b) <= 1 && a >= 3 && a <= 4 && b >= 3 && b <= 4, JSON.stringify([sides, vertical]));
    label.disableEffect();
    assert.eq([label.getContentSize(), drawnLayers(label).length], [bare, 1]);
  });
}

test("a glow over an outlined font's letters is as wide on either side", () => {
  const label = ttf("\u2588", 40, 4);
  label.enableGlow({ r: 0, g: 255, b: 0, a: 255 });
  const [halo, text] = drawnLayers(label);
  const { sides: [[left, right]], vertical: [below, above] } = reach(halo, text, 0);
  assert.ok(left > 4 && Math.abs(left - right) <= 1 && Math.abs(below - above) <= 1, [left, right, below, above]);
});

test("a glow queues a soft halo of the text under it, larger than its box, in the glow colour", () => {
  const label = ttf("Hi");
  label.setOpacity(128);
  label.enableGlow({ r: 0, g: 255, b: 0, a: 255 });
  const [halo, text] = drawnQuads(label);
  const margin = text.bl[0] - halo.bl[0];
  assert.ok(margin >= 2 && margin <= 16, margin);
  // As far out on every side (the rendered text's pixels may overhang its box by a fraction).
  for (const d of [text.bl[1] - halo.bl[1], halo.tr[0] - text.tr[0], halo.tr[1] - text.tr[1]])
    assert.ok(d >= margin && d < margin + 1, [d, margin]);
  assert.eq([halo.color, text.color], [[0, 255, 0, 128], [255, 255, 255, 128]]);
  const [glow, glyphs] = renderProbe.batches().map((b) => b.texture);
  assert.eq([glow.getPixelsWide() - glyphs.getPixelsWide(), glow.getPixelsHigh() - glyphs.getPixelsHigh()],
            [2 * margin, 2 * margin]);
  // Under every inked pixel of the text the halo is strong; around the letters it fades out.
  const alpha = (t, x, y) => renderProbe.pixel(t, x, y)[3];
  let around = 0, faint = 0;
  for (let y = 0; y < glyphs.getPixelsHigh(); y += 1)
    for (let x = 0; x < glyphs.getPixelsWide(); x += 1) {
      const a = alpha(glow, x + margin, y + margin);
      if (alpha(glyphs, x, y) === 255) assert.ok(a > 100, x + "," + y + ": " + a);
      else if (a > 0) around += 1;
      if (a > 0 && a < 128) faint += 1;
    }
  assert.ok(around > 200 && faint > 50, [around, faint]);
  assert.eq(alpha(glow, 0, 0), 0, "nothing at the halo's corner");
  label.disableEffect();
  assert.eq(drawnQuads(label).length, 1);
});

test("clipped margins: a label is as tall as its glyphs' ink, the glyphs moved down with it", () => {
  const label = ttf("ace");
  const full = label.getContentSize();
  label.setClipMarginEnabled(true);
  const clipped = label.getContentSize();
  assert.eq(clipped.width, full.width);
  assert.ok(clipped.height < full.height * 0.7 && clipped.height > 10, [full.height, clipped.height]);
  // The ink reaches the texture's top and bottom rows.
  drawnQuads(label);
  const texture = drawnTexture();
  const rowInked = (y) => {
    for (let x = 0; x < texture.getPixelsWide(); x += 1) if (renderProbe.pixel(texture, x, y)[3] > 0) return true;
    return false;
  };
  assert.ok(rowInked(0) && rowInked(texture.getPixelsHigh() - 1));
  // A fixed height stays; turning it off gives the lines' height back.
  const fixed = ttf("ace");
  fixed.setDimensions(0, 80);
  fixed.setClipMarginEnabled(true);
  assert.eq(fixed.getContentSize().height, 80);
  label.setClipMarginEnabled(false);
  assert.eq(label.getContentSize(), full);
});

test("the glyphs land where the layout puts them: a right-aligned line inks only the box's right side", () => {
  const label = cc.Label.createWithSystemFont("l", "DejaVu Sans", 40, { width: 200, height: 60 }, 2, 2);
  drawnQuads(label);
  const texture = drawnTexture();
  let left = 200, top = 60;
  for (let y = 0; y < 60; y += 1)
    for (let x = 0; x < 200; x += 1)
      if (renderProbe.pixel(texture, x, y)[3] > 0) {
        left = Math.min(left, x);
        top = Math.min(top, y);
      }
  assert.ok(left > 180 && left < 200, left);
  assert.ok(top > 10 && top < 40, top);
});

test("nothing is queued for empty text, blank text, a label without font or an invisible one", () => {
  const hidden = ttf("x");
  hidden.setVisible(false);
  for (const label of [ttf(""), ttf("   "), new cc.Label(), hidden]) assert.eq(drawnQuads(label).length, 0);
});

test("a bitmap-font label queues one quad per visible glyph from the font's page", () => {
  const label = cc.Label.createWithBMFont("fonts/tiny.fnt", "AB C");
  label.setAnchorPoint(0, 0);
  label.setPosition(10, 20);
  label.setOpacity(128);
  const quads = drawnQuads(label);
  // Boxes 10 x 14 at x offset 1, baseline 4 up (base 16 in a line of 20): A at pen 0,
  // B at 10 (the pair's kerning of -2 moves it), C after the space at 28.
  assert.eq(quads.map((q) => [q.bl, q.tr]),
            [[[11, 24], [21, 38]], [[21, 24], [31, 38]], [[39, 24], [49, 38]]]);
  assert.eq(quads.map((q) => [q.uv[0], q.uv[3]]),
            [[[0, 0], [10 / 64, 14 / 32]], [[12 / 64, 0], [22 / 64, 14 / 32]], [[24 / 64, 0], [34 / 64, 14 / 32]]]
              .map((p) => p.map((uv) => uv.map((v) => Math.round(v * 1e4) / 1e4))));
  assert.eq(quads[0].color, [255, 255, 255, 128]);
  assert.eq([drawnTexture().getPixelsWide(), drawnTexture().getPixelsHigh()], [64, 32]);
  label.setBMFontSize(32);
  const scaled = drawnQuads(label);
  assert.eq([scaled[0].bl, scaled[0].tr], [[12, 28], [32, 56]]);
});

test("a char-map label takes each character's item from the image, rows of items included", () => {
  const label = cc.Label.createWithCharMap("fonts/digits.png", 16, 12, 48);
  label.setString("09");
  const quads = drawnQuads(label);
  const w = label.getContentSize().width;
  assert.eq(w, 32);
  // 10 items of 16 across the 160-wide image: "0" is the first item, "9" the last of the row.
  assert.eq(quads.map((q) => [q.uv[0], q.uv[3]]), [[[0, 0], [0.1, 0.5]], [[0.9, 0], [1, 0.5]]]);
  label.setCharMap("fonts/digits.png", 80, 12, 48);
  label.setString("2");
  assert.eq(drawnQuads(label).map((q) => [q.uv[0], q.uv[3]]), [[[0, 0.5], [0.5, 1]]]);
  // An empty texture has no items to show.
  const bare = cc.Label.createWithCharMap(new cc.Texture2D(), 16, 24, 48);
  bare.setString("1");
  assert.eq(drawnQuads(bare).length, 0);
});

test("a LabelAtlas queues one item quad per character that has one, in the node's colour", () => {
  const atlas = cc.LabelAtlas._create("1x9", "fonts/digits.png", 16, 24, 48);
  atlas.setPosition(0, 0);
  atlas.setColor({ r: 10, g: 20, b: 30 });
  const quads = drawnQuads(atlas);
  // "x" is past the ten items: its place stays empty.
  assert.eq(quads.map((q) => [q.bl[0] - quads[0].bl[0], q.tr[0] - q.bl[0], q.tr[1] - q.bl[1]]), [[0, 16, 24], [32, 16, 24]]);
  assert.eq(quads.map((q) => [q.uv[0][0], q.uv[3][0]]), [[0.1, 0.2], [0.9, 1]]);
  assert.eq(quads[0].color, [10, 20, 30, 255]);
  atlas.setString("");
  assert.eq(drawnQuads(atlas).length, 0);
});
