// Run as main.js by physics3d_frame.sh: a scene with a 3D physics world
// under a perspective camera: the world's debug lines around a static box
// (left), and a physics sprite (a red cube) that falls onto a ground box
// (right; the ground has no model, only its body). Writes the screen points
// to check (at_<name> x y, origin bottom left) and its own checks to
// physics3d_result.txt.
var harness = {
  writeFile: function (path, text) { cc.FileUtils.getInstance().writeStringToFile(text, path); },
};
require("prelude.js");

(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var win = director.getWinSize();
  var lines = [];
  function check(name, ok) { lines.push((ok ? "ok - " : "FAIL - ") + name); }
  function translation(x, y, z) { return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1]; }
  var scene = new cc.Scene();
  scene.initWithPhysics();
  var world = scene.getPhysics3DWorld();
  var camera = cc.Camera.createPerspective(60, win.width / win.height, 1, 1000);
  camera.setCameraFlag(2);
  scene.addChild(camera);
  scene.setPhysics3DDebugCamera(camera);

  var S = jsb.Physics3DShape;
  // The left box is seen only through the debug lines.
  world.addPhysics3DObject(jsb.Physics3DRigidBody.create({ mass: 0, shape: S.createBox({ x: 1, y: 1, z: 1 }),
                                                           originalTransform: translation(-3, 0, -10) }));
  world.setDebugDrawEnable(true);
  world.addPhysics3DObject(jsb.Physics3DRigidBody.create({ mass: 0, shape: S.createBox({ x: 2, y: 0.5, z: 2 }),
                                                           originalTransform: translation(3, -2, -10) }));
  models3d.cube("m/red.obj", 1, { Kd: [1, 0, 0] });
  var sprite = jsb.PhysicsSprite3D.create("m/red.obj", { mass: 1, shape: S.createBox({ x: 0.5, y: 0.5, z: 0.5 }),
                                                         originalTransform: translation(3, 1.5, -10) });
  check("the physics sprite loads", sprite instanceof jsb.PhysicsSprite3D);
  scene.addChild(sprite);
  scene.setCameraMask(2);
  camera.setCameraFlag(2);

  function at(name, x, y, z) { lines.push(screenPoint(camera, name, x, y, z)); }
  at("start", 3, 1.5, -9.5);
  var frame = 0;
  scene.schedule(function () {
    frame += 1;
    if (frame === 80) {
      at("edge", -3, 1, -9);
      at("inside", -3, 0, -9);
      at("rest", 3, -1, -9.5);
      var y = sprite.getPosition3D().y;
      check("the sprite came to rest on the ground (y " + y + ")", Math.abs(y + 1) < 0.05);
      check("its body is in the scene's world", sprite.getPhysicsObj().getPhysicsWorld() === world);
      cc.FileUtils.getInstance().writeStringToFile(lines.join("\n") + "\n", "physics3d_result.txt");
    }
    if (director.getTotalFrames() > 100) close();
  }, 0);
  director.runWithScene(scene);
})();
