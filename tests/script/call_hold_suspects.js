// Holds of one call make no suspects of loops of holds. Once a user object
// is set somewhere, an object becomes a suspect when one of its references
// goes while others remain; the references a call takes for its own length
// (a native's holds of its receiver and arguments, a schedule's hold of
// itself, an armature's, an animation's or a layout's hold while it runs
// callbacks, a scene's hold of its cameras while it draws, a 3D world's of
// its objects while it steps) end without one. So a frame in which script
// moves thousands of sprites, and lets nothing go, notes no suspect.

require("spine_files.js");
const [SKEL, ATLAS] = spineFiles.write("call_holds");

const director = cc.Director.getInstance();
const noted = () => harness.heldLoopSuspects().noted;

// A running scene with a user object set (a member that may close a loop
// is watched), given its parts by `build(scene)`, which returns what each
// frame does from a script update.
function stage(build) {
  const scene = new cc.Scene();
  scene.setUserObject(new cc.Node());
  const frame = build(scene);
  const Driver = cc.Node.extend({ update: function (dt) { frame(dt); } });
  const driver = new Driver();
  scene.addChild(driver);
  driver.scheduleUpdate();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  return scene;
}

// Suspects noted in `frames` frames, after a few that settle what setting
// the scene up let go of.
function notedInFrames(build, frames = 10) {
  const scene = stage(build);
  harness.step(4);
  harness.gc();
  harness.step(4);
  const before = noted();
  harness.step(frames);
  const after = noted();
  assert.ok(director.getRunningScene() === scene);
  return after - before;
}

const CASES = [
  ["2,000 sprites moved by script", (scene) => {
    const sprites = [];
    for (let i = 0; i < 2000; i++) {
      const sprite = new cc.Sprite("images/quad.png");
      scene.addChild(sprite);
      sprites.push(sprite);
    }
    let t = 0;
    return (dt) => {
      t += dt;
      for (let i = 0; i < sprites.length; i++) {
        const s = sprites[i];
        s.setPosition(i % 100 + t, (i / 100) | 0);
        s.setRotation(s.getRotation() + 1);
        s.setColor(cc.color(255, i % 256, 0));
      }
    };
  }],
  ["nodes handed to natives as arguments", (scene) => {
    const parent = new cc.Node();
    const nodes = [];
    for (let i = 0; i < 100; i++) {
      const node = new cc.Node();
      parent.addChild(node);
      nodes.push(node);
    }
    scene.addChild(parent);
    return () => {
      for (const node of nodes) {
        parent.reorderChild(node, node.getLocalZOrder());
        parent.convertToNodeSpace(node.getPosition());
      }
    };
  }],
  ["a layout laid out each frame", (scene) => {
    const layout = new ccui.Layout();
    layout.setLayoutType(1);  // vertical
    layout.setContentSize({ width: 200, height: 400 });
    for (let i = 0; i < 20; i++) {
      const item = new ccui.Widget();
      item.setContentSize({ width: 10, height: 10 });
      layout.addChild(item);
    }
    scene.addChild(layout);
    return () => layout.forceDoLayout();
  }],
  ["a playing skeleton with listeners", (scene) => {
    const node = new sp.SkeletonAnimation(SKEL, ATLAS);
    node.setAnimation(0, "walk", true);
    let heard = 0;
    node.setCompleteListener(() => heard++);
    scene.addChild(node);
    return () => node.update(0.1);
  }],
  ["a 3D world stepping with a collision callback", (scene) => {
    const world = new jsb.Physics3DWorld();
    const translation = (y) => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, y, 0, 1];
    const ball = jsb.Physics3DRigidBody.create({ mass: 1, shape: jsb.Physics3DShape.createSphere(0.5),
                                                 originalTransform: translation(0.4) });
    const ground = jsb.Physics3DRigidBody.create({ mass: 0, shape: jsb.Physics3DShape.createBox({ x: 10, y: 0.5, z: 10 }),
                                                   originalTransform: translation(-0.5) });
    world.addPhysics3DObject(ball);
    world.addPhysics3DObject(ground);
    let contacts = 0;
    ball.setCollisionCallback(() => contacts++, null);
    scene.world = world;
    return () => world.stepSimulate(1 / 60);
  }],
  ["an orthographic and a perspective camera drawing", (scene) => {
    const camera = cc.Camera.createPerspective(60, 4 / 3, 1, 1000);
    camera.setCameraFlag(2);  // USER1
    scene.addChild(camera);
    const sprite = new cc.Sprite("images/quad.png");
    sprite.setCameraMask(2 | 1);  // USER1 and DEFAULT
    scene.addChild(sprite);
    return () => sprite.setPositionX(sprite.getPositionX() + 1);
  }],
];

for (const [name, build] of CASES) {
  test(`${name}, with a user object set: frames that let nothing go note no suspect`, () => {
    assert.eq(notedInFrames(build), 0);
  });
}

test("a frame that lets a reference go still notes its object", () => {
  const count = notedInFrames((scene) => {
    const holder = new cc.Node();
    scene.addChild(holder);
    return () => {
      // A new node shown by the holder for a moment: a reference to it goes
      // while its parent's remains.
      const shown = new cc.Node();
      scene.addChild(shown);
      holder.setUserObject(shown);
      holder.setUserObject(null);
      shown.removeFromParent();
    };
  }, 5);
  assert.ok(count >= 5, `${count} noted`);
});

// Ordinary frames of a game that let nothing go note no suspect either. Each
// row builds its part of a running scene (a user object is set, as above)
// and gives what a frame's update does and, optionally, the user's input
// between frames.
const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const winHeight = director.getWinSize().height;
const touchAt = (x, y) => [[0, x, winHeight - y]];
const grid = (i, across = 10) => ({ x: 20 + (i % across) * 40, y: 20 + ((i / across) | 0) * 30 });

function notedOverFrames(build, frames) {
  let input = () => {};
  let updates = 0;
  const scene = stage((scene) => {
    const parts = build(scene);
    if (parts.input) input = parts.input;
    const update = parts.update || (() => {});
    return (dt) => {
      update(dt);
      updates++;
    };
  });
  let frame = 0;
  const run = (count, { looking = false } = {}) => {
    for (let i = 0; i < count; i++) {
      // (a collection makes the frame's end look for loops: what a frame
      // makes a suspect again after each look is counted)
      if (looking && i % 5 === 4) harness.gc();
      input(frame++);
      harness.step();
    }
  };
  run(4);
  harness.gc();
  run(4);
  harness.gc();
  run(1);
  const before = noted();
  const updatesBefore = updates;
  run(frames, { looking: true });
  const after = noted();
  assert.ok(director.getRunningScene() === scene);
  assert.eq(updates - updatesBefore, frames, "every update ran to its end");
  return after - before;
}

const ORDINARY_FRAMES = [
  ["100 ccui.Text whose text changes each frame", (scene) => {
    const texts = [];
    for (let i = 0; i < 100; i++) {
      const text = new ccui.Text("0", "Arial", 12);
      text.setPosition(grid(i));
      scene.addChild(text);
      texts.push(text);
    }
    let n = 0;
    return { update: () => { n++; for (const text of texts) text.setString(`${n}`); } };
  }],
  ["100 TTF labels whose text changes each frame", (scene) => {
    const labels = [];
    const config = { fontFilePath: SANS, fontSize: 12, outlineSize: 0, glyphs: 0, customGlyphs: "",
                     distanceFieldEnable: false };
    for (let i = 0; i < 100; i++) {
      const label = cc.Label.createWithTTF(config, "0");
      label.setPosition(grid(i));
      scene.addChild(label);
      labels.push(label);
    }
    let n = 0;
    return { update: () => { n++; for (const label of labels) label.setString(`${n}`); } };
  }],
  ["50 sequences and spawns made from script each frame", (scene) => {
    // (all kept, and made by their constructors: what a collection or the
    // autorelease pool would let go of is not the point here)
    const made = [];
    return { update: () => {
      for (let i = 0; i < 50; i++) {
        const parts = [new cc.MoveBy(1, { x: 1, y: 0 }), new cc.DelayTime(1), new cc.MoveBy(1, { x: -1, y: 0 })];
        made.push(parts, cc.Sequence.create(...parts), cc.Spawn.create(parts), cc.Spawn.create(parts[1], parts[0]));
      }
    } };
  }],
  ["layers, sequences and spawns made each frame from arrays", (scene) => {
    // (each native reads its array into a list of its own for the call)
    const made = [];
    return { update: () => {
      for (let i = 0; i < 10; i++) {
        const layers = [new cc.Layer(), new cc.Layer()];
        const parts = [new cc.MoveBy(1, { x: 1, y: 0 }), new cc.DelayTime(1)];
        made.push(layers, parts, new cc.LayerMultiplex(layers), new cc.Sequence(parts), new cc.Spawn(parts));
      }
    } };
  }],
  ["actions paused and resumed by list each frame", (scene) => {
    // (the paused targets come as a list made for the call, and go back as one)
    for (let i = 0; i < 20; i++) {
      const node = new cc.Node();
      scene.addChild(node);
      node.runAction(new cc.RepeatForever(new cc.RotateBy(1, 90)));
    }
    const actions = director.getActionManager();
    return { update: () => actions.resumeTargets(actions.pauseAllRunningActions()) };
  }],
  ["a list view's items read each frame", (scene) => {
    // (a copy of its list, made for the call)
    const list = ccui.ListView.create();
    for (let i = 0; i < 20; i++) list.pushBackCustomItem(new ccui.Widget());
    scene.addChild(list);
    let read = 0;
    return { update: () => { read += list.getItems().length; } };
  }],
  ["a touch each frame over 50 buttons", (scene) => {
    let clicks = 0;
    for (let i = 0; i < 50; i++) {
      const button = ccui.Button.create("images/quad.png");
      button.setPosition(grid(i));
      button.addClickEventListener(() => clicks++);
      scene.addChild(button);
    }
    return { input: (i) => {
      const { x, y } = grid(i % 50);
      engineInput.touchesBegin(touchAt(x, y));
      engineInput.touchesEnd(touchAt(x, y));
    } };
  }],
  ["a scroll view dragged", (scene) => {
    const view = ccui.ScrollView.create();
    view.setContentSize(100, 100);
    view.setInnerContainerSize({ width: 100, height: 1000 });
    view.setInertiaScrollEnabled(false);
    for (let i = 0; i < 20; i++) {
      const item = ccui.ImageView.create("images/quad.png");
      item.setPosition(50, 25 + i * 50);
      view.addChild(item);
    }
    scene.addChild(view);
    let pressed = false;
    let y = 50, step = 3;
    return { input: () => {
      if (!pressed) {
        engineInput.touchesBegin(touchAt(50, y));
        pressed = true;
        return;
      }
      if (y > 80 || y < 20) step = -step;
      engineInput.touchesMove(touchAt(50, (y += step)));
    } };
  }],
  ["a list view scrolling by itself", (scene) => {
    const list = ccui.ListView.create();
    list.setContentSize(100, 100);
    for (let i = 0; i < 40; i++) {
      const item = ccui.ImageView.create("images/quad.png");
      list.pushBackCustomItem(item);
    }
    scene.addChild(list);
    list.forceDoLayout();
    let frame = 0;
    return { update: () => {
      // A scroll of 24 frames, then the way back.
      if (frame % 25 === 0) {
        if (frame % 50 === 0) list.scrollToBottom(0.4, false);
        else list.scrollToTop(0.4, false);
      }
      frame++;
    } };
  }],
  ["a render texture drawn into each frame", (scene) => {
    const texture = new cc.RenderTexture(64, 64);
    texture.setPosition(100, 100);
    scene.addChild(texture);
    const sprite = new cc.Sprite("images/quad.png");
    scene.keep = sprite;
    let x = 0;
    return { update: () => {
      sprite.setPosition((x = (x + 1) % 64), 32);
      texture.begin();
      sprite.visit();
      texture.end();
    } };
  }],
];

for (const [name, build] of ORDINARY_FRAMES) {
  test(`${name}, with a user object set: no suspect in 30 frames`, () => {
    const count = notedOverFrames(build, 30);
    engineInput.cancelAllTouches();  // (a drag still under way)
    assert.eq(count, 0);
  });
}
