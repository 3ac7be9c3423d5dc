// A game folder whose boot scripts came from an earlier version: they define
// jsb.registerNativeRef and its kin in script (without holdPart), or a game
// that deletes them. The host keeps its native references itself and calls
// none of them, so parts that several holders share, and parts taken by
// factories, keep their callbacks through collections.

const director = cc.Director.getInstance();
const white = { r: 255, g: 255, b: 255 };
const NAMES = ["registerNativeRef", "ensureNativeRef", "unregisterNativeRef", "unregisterAllNativeRefs", "holdPart",
  "letGoOfPart"];

// The native-reference functions of the earlier version's boot script, as it
// defined them (nothing else of it differs).
function defineEarlierBootFunctions() {
  function refsOf(owner, create) {
    var refs = owner.__nativeRefs;
    if (!refs && create) {
      refs = new Map();
      Object.defineProperty(owner, "__nativeRefs", { value: refs, writable: true, enumerable: false, configurable: true });
    }
    return refs;
  }
  function isOwner(owner) {
    return !!owner && (typeof owner === "object" || typeof owner === "function");
  }
  delete jsb.holdPart;
  delete jsb.letGoOfPart;
  jsb.registerNativeRef = function (owner, target) {
    if (!isOwner(owner)) return;
    if (target === undefined || target === null) return;
    var refs = refsOf(owner, true);
    refs.set(target, (refs.get(target) || 0) + 1);
  };
  jsb.ensureNativeRef = function (owner, target) {
    if (!isOwner(owner)) return;
    if (target === undefined || target === null) return;
    var refs = refsOf(owner, true);
    if (!refs.has(target)) refs.set(target, 1);
  };
  jsb.unregisterNativeRef = function (owner, target) {
    if (!isOwner(owner)) return;
    var refs = refsOf(owner, false);
    if (!refs) return;
    var count = refs.get(target);
    if (count === undefined) return;
    if (count > 1) refs.set(target, count - 1);
    else refs.delete(target);
  };
  jsb.unregisterAllNativeRefs = function (owner) {
    if (!isOwner(owner)) return;
    var refs = refsOf(owner, false);
    if (refs) refs.clear();
  };
}

const BOOTS = [
  ["the earlier version's boot functions", defineEarlierBootFunctions],
  ["the functions deleted", () => NAMES.forEach((name) => delete jsb[name])],
  ["throwing functions", () => NAMES.forEach((name) => {
    jsb[name] = () => {
      throw new Error("old boot script");
    };
  })],
];

// Each row: [name, make(button) -> what script keeps, show(kept, stage),
// the point to tap once shown].
const CASES = [
  ["a button that is the stencil of two clipping nodes", (button) => {
    cc.ClippingNode.create(button);
    return cc.ClippingNode.create(button);
  }, (clip, stage) => stage.addChild(clip), (clip) => clip.getStencil().convertToWorldSpace({ x: 2, y: 2 })],
  ["a rich text's custom element made by create", (button) => {
    const text = ccui.RichText.create();
    text.pushBackElement(ccui.RichElementCustomNode.create(1, white, 255, button));
    return text;
  }, (text, stage) => {
    text.setPosition(200, 200);
    stage.addChild(text);
  }, (text) => {
    // Its one element, the button, fills it.
    const size = text.getContentSize();
    return text.convertToWorldSpace({ x: size.width / 2, y: size.height / 2 });
  }],
];

if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

for (const [boot, define] of BOOTS) {
  for (const [name, make, show, point] of CASES) {
    test(`with ${boot}: ${name}, heard after collections`, () => {
      const saved = NAMES.map((n) => Object.getOwnPropertyDescriptor(jsb, n));
      const heard = [];
      try {
        define();
        let kept = (() => {
          const button = ccui.Button.create("images/quad.png");
          button.setName("tap");
          button.setAnchorPoint(0, 0);
          button.setPosition(100, 100);
          button.addClickEventListener(() => heard.push("click"));
          return make(button);
        })();
        collectScenes();
        widgetStage.run((stage) => {
          show(kept, stage);
          harness.step();
          const at = point(kept);
          widgetStage.drag(at.x, at.y);
        });
        kept = null;
      } finally {
        NAMES.forEach((n, i) => {
          if (saved[i]) Object.defineProperty(jsb, n, saved[i]);
          else delete jsb[n];
        });
      }
      assert.eq(heard, ["click"]);
      assert.eq(harness.lastFormattedLog().includes("old boot script"), false, "no script function is called");
    });
  }
}

test("the host's functions are defined before the boot scripts and kept by them", () => {
  for (const name of NAMES) assert.eq(typeof jsb[name], "function", name);
  assert.eq(typeof jsb.nativeRefsOf, "function");
});
