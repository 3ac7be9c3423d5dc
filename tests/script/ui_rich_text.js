// Rich text: its elements and their natives, lines laid out with wrapping
// per word and per character, vertical space, and elements read from XML.

const white = { r: 255, g: 255, b: 255 };
const FONT = "Arial", SIZE = 20;
const PER_WORD = 0, PER_CHAR = 1;

// A node of w x h to place as a custom element.
function box(w, h) {
  const node = new cc.Node();
  node.setContentSize(w, h);
  return node;
}
const custom = (node, tag = 0) => ccui.RichElementCustomNode.create(tag, white, 255, node);
const textOf = (text, flags = 0) => ccui.RichElementText.create(0, white, 255, text, FONT, SIZE, flags);
const widthOf = (text) => cc.Label.createWithSystemFont(text, FONT, SIZE).getContentSize().width;

// A rich text of a fixed width (wrapping) holding `elements`, laid out.
function laidOut(width, elements, mode = PER_WORD) {
  const rich = ccui.RichText.create();
  rich.ignoreContentAdaptWithSize(false);
  rich.setContentSize(width, 100);
  rich.setWrapMode(mode);
  elements.forEach((e) => rich.pushBackElement(e));
  rich.formatText();
  return rich;
}

// --- elements ---------------------------------------------------------------------------

test("element factories: counts, conversions and objects", () => {
  assert.ok(textOf("Hello") instanceof ccui.RichElementText);
  assert.ok(ccui.RichElementText.create(1, white, 255, "Hello", FONT, SIZE, 3, "http://x") instanceof ccui.RichElement);
  assert.throws(() => ccui.RichElementText.create(1, white, 255, "Hello", FONT),
                "js_cocos2dx_ui_RichElementText_create : wrong number of arguments");
  assert.throws(() => ccui.RichElementText.create(1, white, 255, "Hello", FONT, "big"),
                "js_cocos2dx_ui_RichElementText_create : Error processing arguments");
  assert.ok(ccui.RichElementImage.create(1, white, 255, "images/quad.png") instanceof ccui.RichElementImage);
  assert.throws(() => ccui.RichElementImage.create(1, white, 255),
                "js_cocos2dx_ui_RichElementImage_create : wrong number of arguments");
  assert.ok(ccui.RichElementCustomNode.create(1, white, 255, null) instanceof ccui.RichElementCustomNode);
  assert.throws(() => ccui.RichElementCustomNode.create(1, white, 255, {}), "Invalid Native Object");
  assert.throws(() => ccui.RichElementCustomNode.create(1, white, 255, 5),
                "js_cocos2dx_ui_RichElementCustomNode_create : Error processing arguments");
  const made = new ccui.RichElementText();
  assert.eq(made.init(2, white, 511, "t", FONT, 10, 1, "u"), true);
  assert.eq(new ccui.RichElement().init(1, white, 256), true);
  assert.throws(() => ccui.RichText.create(1), "js_cocos2dx_ui_RichText_create : wrong number of arguments");
});

// --- layout -----------------------------------------------------------------------------

test("nodes fill lines from the top and wrap at the width, with vertical space", () => {
  const nodes = [0, 1, 2, 3, 4].map(() => box(40, 10));
  const rich = laidOut(100, nodes.map((n) => custom(n)));
  assert.eq(nodes.map((n) => [n.getPositionX(), n.getPositionY()]),
            [[0, 90], [40, 90], [0, 80], [40, 80], [0, 70]]);
  rich.setVerticalSpace(5);
  rich.formatText();
  assert.eq(nodes.map((n) => n.getPositionY()), [90, 90, 75, 75, 60]);
  rich.ignoreContentAdaptWithSize(true);  // one line, as wide as it all
  rich.formatText();
  assert.eq([rich.getContentSize(), nodes[4].getPositionX()], [{ width: 200, height: 10 }, 160]);
});

test("a line is as high as its highest element; anchors are kept", () => {
  const low = box(30, 10), high = box(30, 20), next = box(80, 5);
  high.setAnchorPoint(0.5, 0.5);
  laidOut(100, [custom(low), custom(high), custom(next)]);
  assert.eq([low.getPosition(), high.getPosition(), next.getPosition()],
            [{ x: 0, y: 80 }, { x: 45, y: 90 }, { x: 0, y: 75 }]);
});

test("text wraps per word or per character", () => {
  const w = widthOf("aaaa b");
  for (const [mode, secondLine] of [[PER_WORD, "bbbb"], [PER_CHAR, "bbb"]]) {
    const marker = box(1, 1);
    const rich = laidOut(w + 0.5, [textOf("aaaa bbbb"), custom(marker)], mode);
    assert.near(marker.getPositionX(), widthOf(secondLine), 0.01, `mode ${mode}`);
    assert.ok(marker.getPositionY() < 100 - cc.Label.createWithSystemFont("a", FONT, SIZE).getContentSize().height,
              "on the second line");
  }
  // A word wider than a line goes per character even per word.
  const marker = box(1, 1);
  laidOut(widthOf("aa") + 0.5, [textOf("aaaaa"), custom(marker)]);
  assert.near(marker.getPositionX(), widthOf("a"), 0.01);
  // Spaces that end a run keep their room before the next element.
  const joined = box(1, 1);
  laidOut(500, [textOf("Hello "), textOf("world"), custom(joined)]);
  assert.near(joined.getPositionX(), widthOf("Hello world"), 0.5);
  // Line breaks in the text end lines.
  const after = box(1, 1);
  const rich = ccui.RichText.create();
  rich.pushBackElement(textOf("one\n\nthree"));
  rich.pushBackElement(custom(after));
  rich.formatText();
  const line = cc.Label.createWithSystemFont("A", FONT, SIZE).getContentSize().height;
  assert.near(rich.getContentSize().height, 3 * line, 0.01);
  assert.near([after.getPositionX(), after.getPositionY()], [widthOf("three"), 0], 0.01);
});

test("push, insert and remove by element or index", () => {
  const [a, b, c] = [box(10, 10), box(20, 10), box(30, 10)];
  const ea = custom(a), eb = custom(b), ec = custom(c);
  const rich = ccui.RichText.create();
  rich.pushBackElement(ea);
  rich.pushBackElement(eb);
  rich.insertElement(ec, 0);
  rich.formatText();
  assert.eq([c.getPositionX(), a.getPositionX(), b.getPositionX()], [0, 30, 40]);
  rich.removeElement(1);  // a
  rich.formatText();
  assert.eq([rich.getContentSize().width, b.getPositionX(), a.getParent()], [50, 30, null]);
  rich.removeElement(ec);
  rich.removeElement(null);
  rich.removeElement(7);
  rich.formatText();
  assert.eq([rich.getContentSize().width, b.getPositionX()], [20, 0]);
  const name = "js_cocos2dx_ui_RichText_";
  assert.throws(() => rich.removeElement("x"), `${name}removeElement : wrong number of arguments`);
  assert.throws(() => rich.pushBackElement(5), `${name}pushBackElement : Error processing arguments`);
  assert.throws(() => rich.insertElement(ea, "x"), `${name}insertElement : Error processing arguments`);
  assert.throws(() => rich.insertElement({}, 0), "Invalid Native Object");
  rich.setWrapMode(PER_CHAR);
  assert.eq(rich.getWrapMode(), PER_CHAR);
  harness.gc();
  rich.formatText();
  assert.eq(b.getPositionX(), 0);
});

test("elements from XML", () => {
  const line = cc.Label.createWithSystemFont("A", FONT, 12).getContentSize().height;
  const rich = ccui.RichText.createWithXML(
      'one <font face="Arial" size="12" color="#ff0000"><b>two</b></font><br/><img src="images/quad.png" width="8" height="6"/>');
  assert.ok(rich instanceof ccui.RichText);
  rich.formatText();
  assert.near(rich.getContentSize().height, line + 6, 0.01);
  assert.eq(ccui.RichText.createWithXML("<b>never closed"), null);
  const other = ccui.RichText.create();
  assert.eq([other.initWithXML("<i>x</i>"), other.initWithXML("<")], [true, false]);
});
