// Run as main.js by terrain_frame.sh: a flat terrain with two detail maps
// blended by an alpha map, lit straight down, and a particle fountain
// rising under a force. Writes the screen points to check (at_<name> x y,
// origin bottom left) and its own checks to terrain_result.txt.
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var win = director.getWinSize();
  var lines = [];
  function check(name, ok) { lines.push((ok ? "ok - " : "FAIL - ") + name); }
  var scene = new cc.Scene();
  var camera = cc.Camera.createPerspective(60, win.width / win.height, 1, 1000);
  camera.setCameraFlag(2);
  camera.setPosition3D({ x: 2, y: 9, z: 9 });
  camera.lookAt({ x: 2, y: 0, z: 0 });
  scene.addChild(camera);

  var terrain = jsb.Terrain.create({ heightMap: "res/flat.png", alphaMap: "res/alpha.png", chunkSize: { width: 4, height: 4 },
                                     mapHeight: 1, mapScale: 1,
                                     detailMap: [{ file: "res/red.png", size: 2 }, { file: "res/green.png", size: 2 }] });
  check("the terrain loads", terrain instanceof jsb.Terrain);
  terrain.setLightDir({ x: 0, y: -1, z: 0 });
  scene.addChild(terrain);

  var fountain = jsb.PUParticleSystem3D.create("res/fountain.json", "res/materials.json");
  check("the fountain loads", fountain instanceof jsb.PUParticleSystem3D);
  fountain.setPosition3D({ x: 7, y: 0, z: 0 });
  scene.addChild(fountain);
  scene.setCameraMask(2);

  function at(name, x, y, z) {
    var p = camera.projectGL({ x: x, y: y, z: z });
    lines.push("at_" + name + " " + p.x + " " + p.y);
  }
  var frame = 0;
  scene.schedule(function () {
    frame += 1;
    if (frame === 5) {
      // One second of the fountain in fixed steps, then held still for the frame.
      fountain.startParticleSystem();
      for (var i = 0; i < 100; i++) fountain.forceUpdate(0.01);
      fountain.pauseParticleSystem();
    }
    if (frame === 40) {
      at("red", -3, 0, 0);
      at("green", 3, 0, 0);
      at("outside", -6, 0, 0);
      at("emitter", 7, 0.3, 0);
      at("risen", 7, 1.6, 0);
      at("beside", 8.5, 1, 0);
      at("above", 7, 5, 0);
      check("the fountain ran a second", fountain.getState() === 1 && fountain.getAliveParticleCount() >= 119);
      cc.FileUtils.getInstance().writeStringToFile(lines.join("\n") + "\n", "terrain_result.txt");
    }
    if (director.getTotalFrames() > 70) close();
  }, 0);
  director.runWithScene(scene);
})();
