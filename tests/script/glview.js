// cc.GLView: frame, zoom, design resolution and its policies, viewport and
// scissor, and the natives' messages. The test host's view is headless,
// 1024 x 768.

const view = cc.Director.getInstance().getOpenGLView();
const EXACT_FIT = 0, NO_BORDER = 1, SHOW_ALL = 2, FIXED_HEIGHT = 3, FIXED_WIDTH = 4;

// Runs fn with the frame and design resolution restored afterwards.
function withView(fn) {
  const frame = view.getFrameSize(), design = view.getDesignResolutionSize(), policy = view.getResolutionPolicy();
  try {
    fn();
  } finally {
    view.setFrameSize(frame.width, frame.height);
    view.setDesignResolutionSize(design.width, design.height, policy);
  }
}

test("the director's view: a shared wrapper, silent constructor", () => {
  assert.ok(view instanceof cc.GLView);
  assert.eq(cc.Director.getInstance().getOpenGLView(), view);
  assert.stops(() => new cc.GLView());
  assert.eq([view.isOpenGLReady(), view.windowShouldClose(), view.pollEvents()], [true, false, undefined]);
  assert.eq(view.getFrameSize(), { width: 1024, height: 768 });
});

test("design resolution policies: scale, visible size and origin, viewport", () => {
  // frame 1000 x 500 with design 500 x 500
  const cases = [
    [EXACT_FIT, [2, 1], { width: 500, height: 500 }, { x: 0, y: 0 }, { x: 0, y: 0, width: 1000, height: 500 }, { width: 500, height: 500 }],
    [NO_BORDER, [2, 2], { width: 500, height: 250 }, { x: 0, y: 125 }, { x: 0, y: -250, width: 1000, height: 1000 }, { width: 500, height: 500 }],
    [SHOW_ALL, [1, 1], { width: 500, height: 500 }, { x: 0, y: 0 }, { x: 250, y: 0, width: 500, height: 500 }, { width: 500, height: 500 }],
    [FIXED_HEIGHT, [1, 1], { width: 1000, height: 500 }, { x: 0, y: 0 }, { x: 0, y: 0, width: 1000, height: 500 }, { width: 1000, height: 500 }],
    [FIXED_WIDTH, [2, 2], { width: 500, height: 250 }, { x: 0, y: 0 }, { x: 0, y: 0, width: 1000, height: 500 }, { width: 500, height: 250 }],
  ];
  for (const [policy, scale, visible, origin, viewport, design] of cases) {
    withView(() => {
      view.setFrameSize(1000, 500);
      view.setDesignResolutionSize(500, 500, policy);
      assert.eq(view.getResolutionPolicy(), policy);
      assert.eq([view.getScaleX(), view.getScaleY()], scale, `scale ${policy}`);
      assert.eq(view.getVisibleSize(), visible, `visible ${policy}`);
      assert.eq(view.getVisibleOrigin(), origin, `origin ${policy}`);
      assert.eq(view.getVisibleRect(), { ...origin, ...visible }, `rect ${policy}`);
      assert.eq(view.getViewPortRect(), viewport, `viewport ${policy}`);
      assert.eq(view.getDesignResolutionSize(), design, `design ${policy}`);
      assert.eq(cc.Director.getInstance().getVisibleSize(), visible);
    });
  }
  assert.eq(view.getFrameSize(), { width: 1024, height: 768 }, "restored");
});

test("numbers through ToNumber; NaN refused and nothing changed; the policy passes unchecked", () => {
  withView(() => {
    view.setFrameSize("800", "600");
    assert.eq(view.getFrameSize(), { width: 800, height: 600 });
    assert.throws(() => view.setFrameSize(800, NaN), "js_cocos2dx_GLView_setFrameSize : Error processing arguments");
    assert.throws(() => view.setFrameSize(1, "x"), "js_cocos2dx_GLView_setFrameSize : Error processing arguments");
    assert.eq(view.getFrameSize(), { width: 800, height: 600 });
    view.setDesignResolutionSize(960, 640, 2.9);
    assert.eq(view.getResolutionPolicy(), SHOW_ALL);
    view.setDesignResolutionSize(960, 640, 77);
    assert.eq(view.getResolutionPolicy(), 77);
    assert.eq([view.getScaleX(), view.getScaleY()], [800 / 960, 600 / 640].map(Math.fround), "fits like EXACT_FIT");
    assert.throws(() => view.setDesignResolutionSize(960, 640), "js_cocos2dx_GLView_setDesignResolutionSize : wrong number of arguments: 2, was expecting 3");
  });
});

test("zoom, content scale, retina, name, cursor and keyboard", () => {
  view.setFrameZoomFactor(2);
  assert.eq(view.getFrameZoomFactor(), 2);
  view.setFrameZoomFactor(1);
  assert.eq(view.setContentScaleFactor(2), true);
  assert.eq(view.getContentScaleFactor(), 2);
  assert.eq(view.setContentScaleFactor(-1), false);
  assert.eq(view.getContentScaleFactor(), 2);
  view.setContentScaleFactor(1);
  assert.eq([view.isRetinaDisplay(), view.getRetinaFactor()], [false, 1]);
  const name = view.getViewName();
  view.setViewName("renamed ✓");
  assert.eq(view.getViewName(), "renamed ✓");
  view.setViewName(name);
  assert.eq([view.setCursorVisible(false), view.setIMEKeyboardState(true), view.setIMEKeyboardState(0)],
            [undefined, undefined, undefined]);
  view.setCursorVisible(true);
});

test("viewport and scissor in points; records are fresh each call", () => {
  withView(() => {
    view.setFrameSize(1000, 500);
    view.setDesignResolutionSize(500, 500, SHOW_ALL);
    view.setViewPortInPoints(0, 0, 500, 500);
    view.setScissorInPoints(10, 20, 30, 40);
    assert.eq(view.getScissorRect(), { x: 10, y: 20, width: 30, height: 40 });
    assert.eq(view.isScissorEnabled(), false, "no GL context in the headless view");
    assert.throws(() => view.setScissorInPoints(1, 2, 3), "js_cocos2dx_GLView_setScissorInPoints : wrong number of arguments: 3, was expecting 4");
    const origin = view.getVisibleOrigin();
    origin.x = 99;
    assert.eq(view.getVisibleOrigin().x, 0);
    assert.ok(view.getVisibleOrigin() !== view.getVisibleOrigin());
  });
});

test("context attributes have no script form", () => {
  assert.eq(cc.GLView.getGLContextAttrs(), null);
  assert.throws(() => cc.GLView.getGLContextAttrs(1), "js_cocos2dx_GLView_getGLContextAttrs : wrong number of arguments");
  const r = harness.call(() => cc.GLView.setGLContextAttrs({ redBits: 8 }));
  assert.eq([r.status, r.message], ["threw", "js_cocos2dx_GLView_setGLContextAttrs : Error processing arguments"]);
  assert.eq(r.logs.length, 2);
  assert.throws(() => cc.GLView.setGLContextAttrs(), "js_cocos2dx_GLView_setGLContextAttrs : wrong number of arguments");
  assert.throws(() => view.getFrameSize.call({}), "js_cocos2dx_GLView_getFrameSize : Invalid Native Object");
});
