// Run as main.js by render_texture.sh: camera masks and a colour brush on
// the screen, and a render texture drawn into, shown and saved. Result lines
// go to rt_result.txt; the shell checks frame 60 and the saved files.
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var win = director.getWinSize();
  var results = [];
  function check(name, ok, seen) {
    results.push((ok ? "ok - " : "FAIL - ") + name + (ok ? "" : " (saw " + JSON.stringify(seen) + ")"));
  }
  var scene = new cc.Scene();
  function sprite(file, x, y) {
    var s = new cc.Sprite();
    check("loads " + file, s.initWithFile(file) === true);
    s.setPosition(x, y);
    return s;
  }

  // The default camera draws mask 1 only; a second camera (flag 2, moved
  // 100 to the left, so its drawing lands 100 to the right) draws mask 2
  // and clears the window in its colour first: it has the lower depth.
  var blue = sprite("res/blue.png", 100, 100);
  scene.addChild(blue);
  var red = sprite("res/red.png", 200, 100);
  red.setCameraMask(2);
  scene.addChild(red);
  var camera = cc.Camera.createOrthographic(win.width, win.height, -1024, 1024);
  camera.setCameraFlag(2);
  camera.setPosition(-100, 0);
  camera.setBackgroundBrush(cc.CameraBackgroundBrush.createColorBrush({ r: 40, g: 0, b: 40, a: 255 }, 1));
  scene.addChild(camera);

  // A 64 x 64 render texture centred at (600, 300): green, with a red square
  // whose centre is at (16, 16) of the texture.
  var rt = cc.RenderTexture.create(64, 64);
  rt.setPosition(600, 300);
  scene.addChild(rt);
  var square = sprite("res/red.png", 16, 16);
  square.retain();

  // Auto-draw: a 32 x 32 texture centred at (800, 300) cleared yellow each
  // frame, with a blue child whose centre is at (8, 8) of the texture: as
  // between begin and end, texture pixels are window points from the
  // origin, and the child is placed under its parent's transform.
  var auto = cc.RenderTexture.create(32, 32);
  auto.setPosition(800, 300);
  auto.setAutoDraw(true);
  auto.setClearFlags(0x4000);
  auto.setClearColor({ r: 255, g: 255, b: 0, a: 255 });
  auto.addChild(sprite("res/blue.png", 8 - 800, 8 - 300));
  scene.addChild(auto);

  // A begin without its end leaves the window drawable (frame 60 is checked).
  var unbalanced = cc.RenderTexture.create(8, 8);
  unbalanced.retain();

  var saved = [];
  var frame = 0;
  scene.schedule(function () {
    frame += 1;
    if (frame === 3) {
      rt.beginWithClear(0, 1, 0, 1);
      square.visit();
      rt.end();
      check("saveToFile answers true with a GL context", rt.saveToFile("rt.png", 1, true, function (t, path) {
        saved.push([this === rt, t === rt, path.slice(-6)]);
      }) === true);
      check("saveToFile by name as JPEG", rt.saveToFile("rt.jpg") === true);
      check("saveToFile as PNG without alpha", rt.saveToFile("rt_rgb.png", 1, false) === true);
      check("saveToFile by name with a callback", rt.saveToFile("rt_cb.png", {}, function (t, path) {
        saved.push(["cb", path.slice(-9)]);
      }) === true);
      check("an unknown format is refused", rt.saveToFile("rt_bad.png", 9) === false);
    }
    if (frame === 4) unbalanced.begin();
    if (frame === 6) {
      check("callbacks ran once the files were written", JSON.stringify(saved) ===
        JSON.stringify([[true, true, "rt.png"], ["cb", "rt_cb.png"]]), saved);
      var image = rt.newImage();
      check("newImage gives an image of the texture's size", image instanceof cc.Image &&
        image.getWidth() === 64 && image.getHeight() === 64, image && [image.getWidth(), image.getHeight()]);
      check("newImage(false) is another image", rt.newImage(false) !== image);
      check("the render texture shows through its sprite", rt.getSprite() instanceof cc.Sprite);
      check("the default camera is the scene's", cc.Camera.getDefaultCamera() === scene.getDefaultCamera());
      var p = camera.project({ x: 200, y: 100, z: 0 });
      check("the second camera projects (200, 100) to (300, top - 100)",
        Math.abs(p.x - 300) < 1e-3 && Math.abs(p.y - (win.height - 100)) < 1e-3, p);
    }
    if (frame === 8) {
      cc.FileUtils.getInstance().writeStringToFile(results.join("\n") + "\nrender_texture done\n", "rt_result.txt");
    }
    if (director.getTotalFrames() > 70) close();
  }, 0);
  director.runWithScene(scene);
})();
