// Run as main.js by values_frame.sh: values scripts set, each drawn in a
// cell of one frame. Menu image items from files and sprite frames in their
// three states, label glow, a hexagonal map staggered along y, a slider's
// progress bar cut at its percentage, a render texture keeping the window's
// projection, and (under a perspective camera) point-light range, spot-light
// cones and forced depth writes. Writes the screen points of the 3D cells
// (at_<name> x y, origin bottom left) to values_result.txt.
var harness = {
  writeFile: function (path, text) { cc.FileUtils.getInstance().writeStringToFile(text, path); },
};
require("prelude.js");

(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var win = director.getWinSize();
  var lines = [];
  var scene = new cc.Scene();

  // --- menu image items (middle row, y 450) ---
  function imageItem(x) {
    var item = new cc.MenuItemImage();
    item.initWithNormalImage("img/normal.png", "img/selected.png", "img/disabled.png", null);
    item.setScale(2);
    item.setPosition(x, 450);
    return item;
  }
  var normal = imageItem(80), selected = imageItem(200), disabled = imageItem(320);
  selected.selected();
  disabled.setEnabled(false);
  // Sprite frames: the right half of a red | blue image, and a rotated frame.
  var framed = new cc.MenuItemImage();
  framed.initWithNormalImage("", "", "", null);
  framed.setNormalSpriteFrame(cc.SpriteFrame.create("img/halves.png", { x: 20, y: 0, width: 20, height: 20 }));
  framed.setScale(3);
  framed.setPosition(440, 450);
  var turned = new cc.MenuItemImage();
  turned.initWithNormalImage("", "", "", null);
  turned.setNormalSpriteFrame(cc.SpriteFrame.create("img/upright.png", { x: 0, y: 0, width: 40, height: 20 }, true,
                                                    { x: 0, y: 0 }, { width: 40, height: 20 }));
  turned.setScale(2);
  turned.setPosition(580, 450);
  var menu = new cc.Menu();
  menu.initWithArray([normal, selected, disabled, framed, turned]);
  menu.setPosition(0, 0);
  scene.addChild(menu);
  lines.push("turned_size " + turned.getContentSize().width + " " + turned.getContentSize().height);

  // --- glow (middle row, right) ---
  var glow = cc.Label.createWithSystemFont("Glow", "DejaVu Sans", 48);
  glow.enableGlow({ r: 0, g: 255, b: 0, a: 255 });
  glow.setPosition(800, 450);
  scene.addChild(glow);
  var text = ccui.Text.create("Glow", "DejaVu Sans", 36);
  text.enableGlow({ r: 255, g: 0, b: 255, a: 255 });
  text.setPosition(800, 360);
  scene.addChild(text);
  function box(name, node, x, y) {
    var size = node.getContentSize();
    lines.push(name + " " + [x - size.width / 2, y - size.height / 2, x + size.width / 2, y + size.height / 2].join(" "));
  }
  box("glow_box", glow, 800, 450);
  box("text_box", text, 800, 360);

  // --- a hexagonal map staggered along y, 2 x 2 tiles of 8, ten times (bottom left) ---
  var hex = cc.TMXTiledMap.create("maps/hexy.tmx");
  hex.getLayer("ground").getTexture().setAliasTexParameters();
  hex.setScale(10);
  hex.setPosition(40, 60);
  scene.addChild(hex);

  // --- a slider at 50 % without scale-9: its progress image cut, not squeezed ---
  var slider = new ccui.Slider();
  slider.loadBarTexture("img/bar.png");
  slider.loadProgressBarTexture("img/progress.png");
  slider.setPercent(50);
  slider.setAnchorPoint(0, 0);
  slider.setScale(5);
  slider.setPosition(300, 80);
  scene.addChild(slider);

  // --- a render texture keeping the window's projection: the window's right half
  // (a yellow sprite) fills the texture's right half ---
  var rt = cc.RenderTexture.create(256, 192);
  rt.setKeepMatrix(true);
  rt.setPosition(750, 150);
  scene.addChild(rt);
  var yellow = new cc.Sprite();
  yellow.initWithFile("img/yellow.png");
  yellow.setScale(win.width / 2 / 8, win.height / 8);
  yellow.setPosition(win.width * 3 / 4, win.height / 2);
  yellow.retain();

  // --- 3D cells (top row) under a perspective camera ---
  var camera = cc.Camera.createPerspective(60, win.width / win.height, 1, 1000);
  camera.setCameraFlag(2);
  camera.setPosition3D({ x: 0, y: 0, z: 0 });
  scene.addChild(camera);
  var Y = 3.8;
  function cube(name, kd, x, z, mask) {
    models3d.cube("m/" + name + ".obj", 1.5, { Kd: kd });
    var s = jsb.Sprite3D.create("m/" + name + ".obj");
    s.setPosition3D({ x: x, y: Y, z: z });
    s.setLightMask(mask);
    s.setCameraMask(2);
    scene.addChild(s);
    return s;
  }
  function lightUp(light, flag) {
    light.setLightFlag(flag);
    light.setCameraMask(2);
    scene.addChild(light);
  }
  var WHITE = { r: 255, g: 255, b: 255 };
  // Point lights 3 in front of their cubes: one reaching them, one whose range ends short.
  cube("near", [1, 1, 1], -6, -10, 4);
  lightUp(cc.PointLight.create({ x: -6, y: Y, z: -7 }, WHITE, 6), 4);
  cube("far", [1, 1, 1], -3.5, -10, 8);
  lightUp(cc.PointLight.create({ x: -3.5, y: Y, z: -7 }, WHITE, 2), 8);
  // Spot lights: a cube inside the inner cone, and one between the inner and the outer.
  cube("inner", [1, 1, 1], -1, -10, 16);
  lightUp(cc.SpotLight.create({ x: 0, y: 0, z: -1 }, { x: -1, y: Y, z: -5 }, WHITE, 0.5, 0.6, 100), 16);
  cube("edge", [1, 1, 1], 1.5, -10, 32);
  lightUp(cc.SpotLight.create({ x: 0, y: 0, z: -1 }, { x: 4, y: Y, z: -5 }, WHITE, 0.3, 0.7, 100), 32);
  // A see-through red cube before an opaque green one behind it, drawn after it:
  // without forced depth writes the green one shows through.
  cube("glass", [1, 0, 0], 4, -9, 0).setOpacity(128);
  cube("behind", [0, 1, 0], 4.5, -11, 0);
  var forced = cube("forced", [1, 0, 0], 6.5, -9, 0);
  forced.setOpacity(128);
  forced.setForceDepthWrite(true);
  cube("hidden", [0, 1, 0], 7, -11, 0);

  function at(name, x, y, z) { lines.push(screenPoint(camera, name, x, y, z)); }
  var frame = 0;
  scene.schedule(function () {
    frame += 1;
    if (frame === 3) {
      rt.beginWithClear(0, 0, 0, 1);
      yellow.visit();
      rt.end();
    }
    if (frame === 40) {
      at("near", -6, Y, -9.25);
      at("far", -3.5, Y, -9.25);
      at("inner", -1, Y, -9.25);
      at("edge", 1.5, Y, -9.25);
      at("glass", 4.25, Y, -9.25);
      at("forced", 6.75, Y, -9.25);
      cc.FileUtils.getInstance().writeStringToFile(lines.join("\n") + "\n", "values_result.txt");
    }
    if (director.getTotalFrames() > 70) close();
  }, 0);
  director.runWithScene(scene);
})();
