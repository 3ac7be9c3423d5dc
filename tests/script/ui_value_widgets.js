// Sliders, loading bars and image views: their natives, their images and
// sizes, and sliders dragged through the engine's input road.

const { run, drag, place } = widgetStage;
const CHANGED = 0, DOWN = 1, UP = 2, CANCEL = 3;
const file = (name, type = 0) => ({ type, file: name, plist: "" });
const size = (width, height) => ({ width, height });

// --- Slider -----------------------------------------------------------------------------

test("Slider.create forms and the optional-argument loaders", () => {
  const slider = ccui.Slider.create("images/quad.png", "images/rgb.png");
  assert.eq([slider.getBackFile(), slider.getBallNormalFile(), slider.getContentSize()],
            [file("images/quad.png"), file("images/rgb.png"), size(4, 4)]);
  assert.eq(ccui.Slider.create("a", "b", 1).getBackFile(), file("a", 1));
  assert.ok(ccui.Slider.create() instanceof ccui.Slider);
  for (const args of [["bar.png"], ["a", "b", "x"], ["a", "b", 1, 2]])
    assert.throws(() => ccui.Slider.create(...args), "js_cocos2dx_ui_Slider_create : wrong number of arguments");
  slider.loadSlidBallTextures("images/gray.png");
  assert.eq([slider.getBallNormalFile(), slider.getBallPressedFile()], [file("images/gray.png"), file("")]);
  slider.loadSlidBallTextures("n.png", "p.png", "d.png", 1);
  assert.eq([slider.getBallPressedFile(), slider.getBallDisabledFile()], [file("p.png", 1), file("d.png", 1)]);
  assert.throws(() => slider.loadSlidBallTextures("n.png", "p.png", "d.png", 1, 2),
                "js_cocos2dx_ui_Slider_loadSlidBallTextures : wrong number of arguments: 5, was expecting 1");
  slider.loadProgressBarTexture("images/gray.png", 0);
  assert.eq(slider.getProgressBarFile(), file("images/gray.png"));
  assert.throws(() => slider.loadBarTexture("a", "x"), "js_cocos2dx_ui_Slider_loadBarTexture : Error processing arguments");
});

test("Slider percent is an integer clamped to the maximum; insets per bar", () => {
  const slider = ccui.Slider.create();
  slider.setPercent(42.9);
  assert.eq(slider.getPercent(), 42);
  assert.throws(() => slider.setPercent("x"), "js_cocos2dx_ui_Slider_setPercent : Error processing arguments");
  slider.setMaxPercent(30);
  assert.eq([slider.getMaxPercent(), slider.getPercent()], [30, 30]);
  for (const [given, kept] of [[80, 30], [-5, 0], [12, 12]]) {
    slider.setPercent(given);
    assert.eq(slider.getPercent(), kept, `${given}`);
  }
  slider.setZoomScale(0.5);
  assert.eq(slider.getZoomScale(), 0.5);
  const r = { x: 1, y: 2, width: 3, height: 4 };
  slider.setCapInsets(r);
  assert.eq([slider.getCapInsetsBarRenderer(), slider.getCapInsetsProgressBarRenderer()], [r, r]);
  slider.setCapInsetProgressBarRenderer({ x: 0, y: 0, width: 1, height: 1 });
  assert.eq([slider.getCapInsetsBarRenderer().width, slider.getCapInsetsProgressBarRenderer().width], [3, 1]);
  slider.setScale9Enabled(true);
  assert.eq(slider.isScale9Enabled(), true);
});

test("a dragged slider follows the touch and reports down, changes and up", () => {
  run((scene) => {
    const slider = place(scene, ccui.Slider.create("images/quad.png", "images/rgb.png"), 100, 100);
    slider.ignoreContentAdaptWithSize(false);
    slider.setContentSize(200, 20);
    const log = [];
    slider.addEventListener((sender, type) => log.push([sender === slider, type, sender.getPercent()]));
    drag(150, 110, [[250, 110], [250, 300], [450, 110], [50, 110]]);
    assert.eq(log, [[true, DOWN, 25], [true, CHANGED, 25], [true, CHANGED, 75], [true, CHANGED, 100],
                    [true, CHANGED, 0], [true, UP, 0]]);
    log.length = 0;
    slider.setMaxPercent(10);
    engineInput.touchesBegin(widgetStage.at(0, 200, 110));
    engineInput.cancelAllTouches();
    assert.eq(log, [[true, DOWN, 5], [true, CHANGED, 5], [true, CANCEL, 5]]);
    log.length = 0;
    drag(99, 110);  // outside: nothing
    assert.eq(log, []);
  });
});

// --- LoadingBar -------------------------------------------------------------------------

test("LoadingBar.create: name, percentage or texture type, in that order", () => {
  const cases = [
    [["images/quad.png"], 0, 0],
    [["images/quad.png", 1], 1, 0],     // a percentage, not a texture type
    [["images/quad.png", 1, 50], 50, 1],
  ];
  for (const [args, percent, type] of cases) {
    const bar = ccui.LoadingBar.create(...args);
    assert.eq([bar.getPercent(), bar.getRenderFile()], [percent, file("images/quad.png", type)], args.join());
  }
  assert.eq(ccui.LoadingBar.create().getPercent(), 100);
  for (const args of [["images/quad.png", "x"], [1, 2, 3, 4], [{}]])
    assert.throws(() => ccui.LoadingBar.create(...args), "js_cocos2dx_ui_LoadingBar_create : wrong number of arguments");
});

test("LoadingBar fills from its direction's edge", () => {
  const bar = ccui.LoadingBar.create("images/quad.png", 40);
  bar.ignoreContentAdaptWithSize(false);
  bar.setContentSize(100, 10);
  const renderer = bar.getVirtualRenderer();
  assert.eq([renderer.getContentSize(), renderer.getPositionX(), renderer.getAnchorPoint().x], [size(40, 10), 0, 0]);
  bar.setDirection(1.9);
  assert.eq([bar.getDirection(), renderer.getPositionX(), renderer.getAnchorPoint().x], [1, 100, 1]);
  bar.setPercent(33.5);
  assert.eq([bar.getPercent(), renderer.getContentSize().width], [33.5, 33.5]);
  bar.setPercent(150);
  assert.eq(bar.getPercent(), 100);
  bar.setScale9Enabled(true);
  bar.setCapInsets({ x: 1, y: 1, width: 2, height: 2 });
  assert.eq([bar.isScale9Enabled(), bar.getCapInsets()], [true, { x: 1, y: 1, width: 2, height: 2 }]);
  assert.eq(bar.clone().getPercent(), 100);
});

// --- ImageView --------------------------------------------------------------------------

test("ImageView: forms, its _init, texture rectangle and scale-9", () => {
  const view = ccui.ImageView.create("images/quad.png");
  assert.eq([view.getRenderFile(), view.getContentSize()], [file("images/quad.png"), size(4, 4)]);
  assert.throws(() => ccui.ImageView.create("a.png", 1, 2), "js_cocos2dx_ui_ImageView_create : wrong number of arguments");
  assert.eq(ccui.ImageView.create("a.png", 1).getRenderFile(), file("a.png", 1));
  const made = new ccui.ImageView();
  assert.eq(made._init("images/rgb.png"), true);
  assert.eq(made.getContentSize(), size(3, 2));
  assert.throws(() => made._init(), "js_cocos2dx_ui_ImageView_init : wrong number of arguments: 0, was expecting 1");
  made.setTextureRect({ x: 1, y: 0, width: 2, height: 1 });
  assert.eq(made.getContentSize(), size(2, 1));
  made.ignoreContentAdaptWithSize(false);
  made.setContentSize(50, 40);
  assert.eq(made.getVirtualRenderer().getContentSize(), size(50, 40));
  made.setScale9Enabled(true);
  made.setCapInsets({ x: 0, y: 0, width: 1, height: 1 });
  assert.eq([made.isScale9Enabled(), made.getCapInsets()], [true, { x: 0, y: 0, width: 1, height: 1 }]);
  const copy = made.clone();
  assert.eq([copy.isScale9Enabled(), copy.getRenderFile(), copy.getContentSize()],
            [true, file("images/rgb.png"), size(50, 40)]);
  assert.throws(() => ccui.ImageView.prototype.loadTexture.call({}, "a"),
                "js_cocos2dx_ui_ImageView_loadTexture : Invalid Native Object");
});
