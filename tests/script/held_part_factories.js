// Parts taken by an engine object before that object had a script object (a
// factory's `create(part)`, then the script object made for the result): the
// holder's script object keeps the part's once it is made, so a holder kept
// only by script through collections still has its part's callbacks when it
// is shown or run; and a scene keeping such holders is given back once
// replaced.

const director = cc.Director.getInstance();
const white = { r: 255, g: 255, b: 255 };

// A button named "tap" whose click is heard by `scene`.
const clickable = (scene) => {
  const button = ccui.Button.create("images/quad.png");
  button.setName("tap");
  button.addClickEventListener(() => scene.heard.push("click"));
  return button;
};
const customElement = (node) => ccui.RichElementCustomNode.create(1, white, 255, node);
const richTextOf = (element) => {
  const text = ccui.RichText.create();
  text.pushBackElement(element);
  return text;
};
// `node` placed at (200, 200) in `parent`.
const shown = (parent, node) => {
  node.setPosition(200, 200);
  parent.addChild(node);
  return node;
};
// The first node below `node` (itself included) that `match` accepts.
const findBelow = (node, match) => {
  if (match(node)) return node;
  for (const child of node.getChildren()) {
    const found = findBelow(child, match);
    if (found) return found;
  }
  return null;
};
// A frame, then a tap on the button named "tap" in `scene`, or else on the
// middle of its rich text, whose one element is the button (a rich text's
// elements are no children of its own).
const tapIn = (scene) => {
  harness.step();
  const button = findBelow(scene, (n) => n.getName() === "tap");
  const text = button ? null : findBelow(scene, (n) => n instanceof ccui.RichText);
  if (!button && !text) return;
  const size = text ? text.getContentSize() : { width: 4, height: 4 };
  const at = (button || text).convertToWorldSpace({ x: size.width / 2, y: size.height / 2 });
  widgetStage.drag(at.x, at.y);
};
const callFunc = (scene) => cc.CallFunc.create(() => scene.heard.push("call"));
const runIn = (scene, action) => {
  scene.runAction(action);
  harness.step(3);
};
const renderedBy = (component) => {
  const node = new cc.Node();
  node.addComponent(component);
  return node;
};

// Each row: [name, make(scene) -> what script keeps, use(kept, scene)]; the
// callback made for `scene` is heard once when used after collections.
const ROWS = [
  ["a rich text's custom element, the text not yet formatted", (scene) => richTextOf(customElement(clickable(scene))),
    (text, scene) => {
      shown(scene, text);
      tapIn(scene);
    }],
  ["a popup panel whose rich text holds a button element", (scene) => {
    const panel = ccui.Layout.create();
    panel.setContentSize(300, 200);
    panel.addChild(richTextOf(customElement(clickable(scene))));
    return panel;
  }, (panel, scene) => {
    shown(scene, panel);
    tapIn(scene);
  }],
  ["a targeted action's target, known only to the action",
    (scene) => cc.TargetedAction.create(clickable(scene), cc.DelayTime.create(0.1)), (action, scene) => {
      shown(scene, action.getForcedTarget());
      tapIn(scene);
    }],
  ["a render component's node (create)", (scene) => ccs.ComRender.create(clickable(scene), "render"),
    (component, scene) => {
      shown(scene, renderedBy(component));
      tapIn(scene);
    }],
  ["a render component's node (new)", (scene) => new ccs.ComRender(clickable(scene), "render"),
    (component, scene) => {
      shown(scene, renderedBy(component));
      tapIn(scene);
    }],
  ["a call-function action in a dropped sequence and in a second sequence", (scene) => {
    const call = callFunc(scene);
    cc.Sequence.create(call, cc.DelayTime.create(0));
    return cc.Sequence.create(cc.DelayTime.create(0), call);
  }, (action, scene) => runIn(scene, action)],
  ["a call-function action in a dropped sequence and in a spawn", (scene) => {
    const call = callFunc(scene);
    cc.Sequence.create(call, cc.DelayTime.create(0));
    return cc.Spawn.create(cc.DelayTime.create(0), call);
  }, (action, scene) => runIn(scene, action)],
  ["a call-function action in a sequence made by create",
    (scene) => cc.Sequence.create(cc.DelayTime.create(0), callFunc(scene)), (action, scene) => runIn(scene, action)],
];

if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

for (const [name, make, use] of ROWS) {
  test(`${name}: heard after collections, and the scene goes`, () => {
    const heard = [];
    const left = replacedSceneRefs((scene) => {
      scene.kept = make(scene);
    }, 2, (scene) => {
      collectScenes();
      use(scene.kept, scene);
      heard.push(scene.heard.length);
    });
    assert.eq(heard, [1, 1, 1, 1], "heard once by each scene");
    assert.eq(left, 0, "live references left by three scenes");
  });
}

// A custom element that `count` rich texts share, while script keeps the
// element and the texts: the texts let it go one by one, each followed by a
// collection, and after each a fresh text shows it; its button is heard each
// time.
for (const count of [1, 2, 4, 9, 40]) {
  test(`a custom element shared by ${count} rich texts let go one by one: heard at every step`, () => {
    const heard = [];
    const left = replacedSceneRefs((scene) => {
      const element = customElement(clickable(scene));
      const texts = [];
      for (let i = 0; i < count; i++) texts.push(richTextOf(element));
      scene.kept = { element, texts };
    }, 1, (scene) => {
      const { element, texts } = scene.kept;
      for (let i = 0; i < count; i++) {
        texts[i].removeElement(0);
        texts[i] = null;
        harness.gc(true);
        const text = shown(scene, richTextOf(element));
        tapIn(scene);
        text.removeElement(0);
        text.formatText();
        text.removeFromParent();
      }
      heard.push(scene.heard.length);
    });
    assert.eq(heard, [count, count, count, count], "heard at every step by each scene");
    assert.eq(left, 0, "live references left by three scenes");
  });
}
