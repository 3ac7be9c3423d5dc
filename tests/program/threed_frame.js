// Run as main.js by threed_frame.sh: 3D sprites from model files drawn with
// depth under a perspective camera, cubes drawn with materials and program
// states set by script, a skinned quad moved by its animation, another held
// half-way through a cross-fade, and a sky box. Writes the screen points to check (at_<name> x y, origin
// bottom left) and its own checks to threed_result.txt.
var harness = {
  writeFile: function (path, text) { cc.FileUtils.getInstance().writeStringToFile(text, path); },
};
require("prelude.js");

(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var win = director.getWinSize();
  var phase = cc.FileUtils.getInstance().getStringFromFile("phase.txt").trim();
  var lines = [];
  function check(name, ok) { lines.push((ok ? "ok - " : "FAIL - ") + name); }
  var scene = new cc.Scene();
  var camera = cc.Camera.createPerspective(60, win.width / win.height, 1, 1000);
  camera.setCameraFlag(2);
  camera.setPosition3D({ x: 0, y: 0, z: 0 });
  if (phase === "east") camera.lookAt({ x: 1, y: 0, z: 0 });
  scene.addChild(camera);

  var sky = jsb.Skybox.create("res/px.png", "res/nx.png", "res/py.png", "res/ny.png", "res/pz.png", "res/nz.png");
  check("the sky box loads", sky instanceof jsb.Skybox);
  scene.addChild(sky);

  function cube(path, size, mtl, x, y, z) {
    models3d.cube(path, size, mtl);
    var s = jsb.Sprite3D.create(path);
    check("loads " + path, s instanceof jsb.Sprite3D);
    s.setPosition3D({ x: x, y: y, z: z });
    s.setLightMask(1);
    scene.addChild(s);
    return s;
  }
  // The small cube is visited first, the larger one behind it after.
  cube("m/small.obj", 2, { Kd: [1, 0, 0] }, -3, 0, -10);
  cube("m/big.obj", 6, { Kd: [0, 1, 0] }, -3, 0, -20);
  cube("m/textured.obj", 2, { map: "../res/tex.png" }, 4, 2, -12);
  var lit = cube("m/lit.obj", 2, { Kd: [1, 1, 1] }, 4, -3, -12);
  lit.setLightMask(2);
  var light = cc.DirectionLight.create({ x: 0, y: 0, z: -1 }, { r: 200, g: 100, b: 0 });
  light.setLightFlag(2);
  scene.addChild(light);
  var ambient = cc.AmbientLight.create({ r: 40, g: 40, b: 40 });
  ambient.setLightFlag(2);
  scene.addChild(ambient);
  var hidden = cube("m/hidden.obj", 2, { Kd: [1, 1, 1] }, 0, 3, -10);
  hidden.getMesh().setVisible(false);

  models3d.skinnedQuad("m/quad.gltf", [1, 1, 0, 1]);
  var quad = jsb.Sprite3D.create("m/quad.gltf");
  check("the skinned quad loads", quad instanceof jsb.Sprite3D);
  quad.setPosition3D({ x: -3, y: -5.5, z: -10 });
  quad.setScale(2);
  quad.setLightMask(1);
  scene.addChild(quad);
  var animate = jsb.Animate3D.create(jsb.Animation3D.create("m/quad.gltf", "move"));
  animate.setSpeed(4);
  quad.runAction(animate);

  // Materials and program states set by script draw the cubes: a file's
  // material on its chosen technique with a uniform set afterwards, a
  // material's own texture, the sprite's program state and a mesh's.
  var files = cc.FileUtils.getInstance();
  var VS = "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nvarying vec2 v_texCoord;\n" +
    "void main() { gl_Position = CC_MVPMatrix * a_position; v_texCoord = a_texCoord; }\n";
  var COLOUR = "uniform vec4 u_color;\nvoid main() { gl_FragColor = u_color; }\n";
  var TEXTURE = "varying vec2 v_texCoord;\nvoid main() { gl_FragColor = texture2D(CC_Texture0, v_texCoord); }\n";
  files.writeStringToFile(VS, "m/mat.vert");
  files.writeStringToFile(COLOUR, "m/colour.frag");
  function technique(name, colour) {
    return "technique " + name + "\n{\npass\n{\nshader\n{\nvertexShader = m/mat.vert\n" +
      "fragmentShader = m/colour.frag\nu_color = " + colour + "\n}\n}\n}\n";
  }
  files.writeStringToFile("material box\n{\n" + technique("plain", "0, 1, 0, 1") + technique("tint", "1, 1, 1, 1") +
    "}\n", "m/box.material");
  var material = cc.Material.createWithFilename("m/box.material");
  check("the material file loads", material instanceof cc.Material);
  cube("m/matcolour.obj", 2, { Kd: [1, 1, 1] }, -7, 4.5, -12).setMaterial(material);
  material.setTechnique("tint");
  material.getTechnique().getPassByIndex(0).getGLProgramState().setUniformVec4("u_color", { x: 0.5, y: 0, z: 1, w: 1 });

  var texturing = cc.GLProgram.createWithByteArrays(VS, TEXTURE);
  var colouring = cc.GLProgram.createWithByteArrays(VS, COLOUR);
  check("the programs link", texturing instanceof cc.GLProgram && colouring instanceof cc.GLProgram);
  var textured = cc.Material.createWithGLStateProgram(cc.GLProgramState.create(texturing));
  textured.setTexture(director.getTextureCache().addImage("res/mt.png"));
  cube("m/mattexture.obj", 2, { Kd: [1, 1, 1] }, -3.5, 4.5, -12).getMesh().setMaterial(textured);
  function colourState(x, y, z) {
    var state = cc.GLProgramState.create(colouring);
    state.setUniformVec4("u_color", { x: x, y: y, z: z, w: 1 });
    return state;
  }
  cube("m/spritestate.obj", 2, { Kd: [1, 1, 1] }, 7, 4.5, -12).setGLProgramState(colourState(0.5, 0.5, 0));
  cube("m/meshstate.obj", 2, { Kd: [1, 1, 1] }, 7, -1, -12).getMesh().setGLProgramState(colourState(0, 0.5, 1));

  // A skinned quad held half-way through a cross-fade: its actions paused,
  // stepped by hand.
  models3d.skinnedQuad("m/fade.gltf", [1, 0, 1, 1]);
  var fade = jsb.Sprite3D.create("m/fade.gltf");
  fade.setPosition3D({ x: -7.5, y: -4, z: -12 });
  fade.setScale(2);
  fade.setLightMask(1);
  scene.addChild(fade);
  function holdCrossFade() {
    var outgoing = jsb.Animate3D.create(jsb.Animation3D.create("m/fade.gltf", "move"));
    fade.runAction(outgoing);
    director.getActionManager().pauseTarget(fade);
    outgoing.step(0);
    outgoing.step(0.5);  // the arm at x 1
    jsb.Animate3D.setTransitionTime(0.2);
    var incoming = jsb.Animate3D.create(jsb.Animation3D.create("m/fade.gltf", "hop"));
    fade.runAction(incoming);
    incoming.step(0);
    incoming.step(0.1);  // half the transition: the arm half-way to hop's x 0
  }

  scene.setCameraMask(2);
  camera.setCameraFlag(2);

  function at(name, x, y, z) { lines.push(screenPoint(camera, name, x, y, z)); }
  var frame = 0;
  scene.schedule(function () {
    frame += 1;
    if (frame === 2) holdCrossFade();
    if (frame === 40) {
      at("mat_colour", -7, 4.5, -11);
      at("mat_texture", -3.5, 4.5, -11);
      at("sprite_state", 7, 4.5, -11);
      at("mesh_state", 7, -1, -11);
      // The quad (2 wide) half-way: x -7.5 .. -5.5; from -8.5 .. -6.5 (hop) and -6.5 .. -4.5 (move).
      at("fade_hop_side", -7.25, -3, -12);
      at("fade_move_side", -5.75, -3, -12);
      at("fade_hop_only", -7.75, -3, -12);
      at("fade_move_only", -5.25, -3, -12);
      at("small", -3, 0, -9);
      at("big", -3, 0, -17);
      var c = camera.projectGL({ x: -3, y: 0, z: -9 }).x;
      lines.push("at_small_half " + (camera.projectGL({ x: -2, y: 0, z: -9 }).x - c) + " 0");
      var b = camera.projectGL({ x: -3, y: 0, z: -17 }).x;
      lines.push("at_big_half " + (camera.projectGL({ x: 0, y: 0, z: -17 }).x - b) + " 0");
      at("textured", 4, 2, -11);
      at("lit", 4, -3, -11);
      at("lit_side", 3, -3, -12);
      at("rest", -3, -4.5, -10);
      at("moved", 1, -4.5, -10);
      at("hidden", 0, 3, -9);
      check("the animation ran to its end", animate.isDone());
      cc.FileUtils.getInstance().writeStringToFile(lines.join("\n") + "\n", "threed_result.txt");
    }
    if (director.getTotalFrames() > 70) close();
  }, 0);
  director.runWithScene(scene);
})();
