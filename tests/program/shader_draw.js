// Run by tests/program/gl_draw.sh (third argument shader_draw) as the game's
// main.js in a real window: shader programs compile and link on the
// window's context, and a sprite drawn with a custom program and program
// state lands in the frame buffer.
var GL = { RGBA: 0x1908, UNSIGNED_BYTE: 0x1401, FLOAT_VEC4: 0x8B52, FLOAT_VEC3: 0x8B51, NO_ERROR: 0,
  ARRAY_BUFFER: 0x8892, STATIC_DRAW: 0x88E4, FLOAT: 0x1406, TRIANGLES: 0x0004 };
require("program_checks.js");
function messageOf(fn) {
  try { fn(); return "no error"; } catch (e) { return e.message; }
}

try {
  var cache = cc.ShaderCache.getInstance();
  var builtins = ["ShaderPositionTextureColor", "ShaderPositionTextureColor_noMVP", "ShaderPositionTextureColorAlphaTest",
    "ShaderPositionTextureColorAlphaTest_NoMV", "ShaderPositionColor", "ShaderPositionColor_noMVP", "ShaderPositionTexture",
    "ShaderPositionTexture_uColor", "ShaderPositionTextureA8Color", "ShaderPosition_uColor",
    "ShaderPositionLengthTextureColor"];
  var unlinked = builtins.filter(function (n) { var p = cache.getProgram(n); return !p || !(p.getProgram() > 0); });
  check("the built-in programs are linked", unlinked.length === 0, unlinked);

  var VS = "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nvarying vec2 v_texCoord;\n" +
    "void main() { gl_Position = CC_MVPMatrix * a_position; v_texCoord = a_texCoord; }\n";
  var FS = "uniform vec3 u_tint;\nuniform float u_scale;\nuniform sampler2D u_mask;\nvarying vec2 v_texCoord;\n" +
    "void main() {\n" +
    "  float mask = texture2D(u_mask, v_texCoord).r;\n" +
    "  gl_FragColor = texture2D(CC_Texture0, v_texCoord) * vec4(u_tint * u_scale * mask * SCALE, 1.0);\n" +
    "}\n";

  var program = new cc.GLProgram();
  check("compiles with a define", program.initWithString(VS, FS, "SCALE=1.0") === true,
    [program.getVertexShaderLog(), program.getFragmentShaderLog()]);
  program.addAttribute("a_position", 0);
  program.addAttribute("a_texCoord", 2);
  check("links", program.link() === true && program.getProgram() > 0, program.getProgram());
  program.updateUniforms();
  var tint = program.getUniform("u_tint");
  check("a uniform record", tint && tint.name === "u_tint" && tint.size === 1 && tint.type === GL.FLOAT_VEC3 &&
    tint.location === program.getUniformLocation("u_tint") && tint.location >= 0, tint);
  check("no record for a built-in or unknown uniform",
    program.getUniform("CC_MVPMatrix") === null && program.getUniform("u_none") === null, null);
  check("attribute locations", program.getAttribLocation("a_position") === 0 &&
    program.getAttribLocation("a_texCoord") === 2, [program.getAttribLocation("a_position"), program.getAttribLocation("a_texCoord")]);
  var attrib = program.getVertexAttrib("a_texCoord");
  check("an attribute record", attrib && attrib.name === "a_texCoord" && attrib.index === 2 && attrib.size === 1, attrib);

  var missing = new cc.GLProgram();
  check("without the define the fragment shader fails, with a log",
    missing.initWithString(VS, FS) === false && missing.getFragmentShaderLog().length > 0 && missing.getProgram() === 0,
    missing.getFragmentShaderLog());
  var versioned = cc.GLProgram.createWithByteArrays("#version 120\n" + VS, "#version 120\n" + FS, "SCALE 1.0;UNUSED");
  check("a #version line stays first", versioned instanceof cc.GLProgram && versioned.getProgram() > 0, null);
  var broken = cc.GLProgram.createWithByteArrays(VS, "void main() { gl_FragColor = nothing; }");
  check("a broken program gives null", broken === null, broken);
  check("a file that cannot be read", new cc.GLProgram().init("images/none.vsh", "images/none.fsh") === false, null);
  var unlinkable = new cc.GLProgram();
  unlinkable.initWithString("void main() { gl_Position = vec4(0.0); }", "void helper(); void main() { helper(); }");
  check("a link failure answers false", unlinkable.link() === false && unlinkable.getProgram() === 0, null);

  // A sprite drawn with the program: its state's uniforms (a vector by
  // name, a float from a script callback, a second texture) shape the
  // colour. quad.png's top-left quarter is red, its top-right green;
  // gray.png is about 100/255 everywhere.
  var state = cc.GLProgramState.create(program);
  state.setUniformVec3("u_tint", { x: 1, y: 0.5, z: 1 });
  state.setUniformTexture("u_mask", cc.Director.getInstance().getTextureCache().addImage("images/gray.png"));
  var callbackCalls = 0, callbackThis = false, callbackArgs = null;
  // A uniform set by name and set again by its location is one uniform:
  // the callback set by name is replaced, never called.
  state.setUniformCallback("u_scale", function () { throw new Error("a replaced callback ran"); });
  state.setUniformCallback(program.getUniformLocation("u_scale"), function (p, u) {
    callbackCalls++;
    callbackThis = this === state;
    callbackArgs = [p === program, u.name, u.location === program.getUniformLocation("u_scale")];
    p.setUniformLocationWith1f(u.location, 0.5);
  });
  var countBefore = state.getUniformCount();
  state.setUniformVec3(program.getUniformLocation("u_tint"), { x: 0, y: 0, z: 0 });
  state.setUniformVec3("u_tint", { x: 1, y: 0.5, z: 1 });
  check("one entry per uniform, by name or by location", countBefore === 3 && state.getUniformCount() === 3,
    [countBefore, state.getUniformCount()]);
  var scene = new cc.Scene();
  var shaded = new cc.Sprite();
  shaded.initWithFile("images/quad.png");
  shaded.setScale(50);
  shaded.setPosition(300, 300);
  shaded.setGLProgramState(state);
  scene.addChild(shaded);
  var plain = new cc.Sprite();
  plain.initWithFile("images/quad.png");
  plain.setScale(50);
  plain.setPosition(600, 300);
  scene.addChild(plain);

  // A script-drawn node with a program state: the state's program, its
  // u_color and its a_position pointer (into the buffer bound when it was
  // set) are in use when the node's draw runs.
  var triangle = gl._createBuffer();
  gl._bindBuffer(GL.ARRAY_BUFFER, triangle);
  gl.bufferData(GL.ARRAY_BUFFER, new Float32Array([-40, -40, 40, -40, 0, 40]), GL.STATIC_DRAW);
  var flat = cc.GLProgramState.create(cache.getProgram("ShaderPosition_uColor"));
  flat.setUniformVec4("u_color", { x: 0, y: 0, z: 1, w: 1 });
  flat.setUniformFloat("u_pointSize", 1);
  flat.setVertexAttribPointer("a_position", 2, GL.FLOAT, false, 0, 0);
  gl._bindBuffer(GL.ARRAY_BUFFER, 0);
  var Flat = cc.GLNode.extend({ draw: function () { gl.drawArrays(GL.TRIANGLES, 0, 3); } });
  var flatNode = new Flat();
  flatNode.setPosition(800, 150);
  flatNode.setGLProgramState(flat);
  scene.addChild(flatNode);

  var frames = 0, red = null, green = null, plainRed = null, blue = null;
  function pixelAt(x, y) {
    var p = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, p);
    return Array.prototype.slice.call(p);
  }
  var Reader = cc.GLNode.extend({
    draw: function () {
      frames++;
      red = pixelAt(250, 350);
      green = pixelAt(350, 350);
      plainRed = pixelAt(550, 350);
      blue = pixelAt(800, 150);
    },
  });
  scene.addChild(new Reader(), 10);
  cc.Director.getInstance().runWithScene(scene);
  var ticker = new cc.Node();
  scene.addChild(ticker);
  ticker.schedule(function () {
    if (frames < 3) return;
    try {
      var near = function (a, b) { return Math.abs(a - b) <= 4; };
      // 255 x tint x scale x mask: red 255 x 1 x 0.5 x 0.39, green 255 x 0.5 x 0.5 x 0.39.
      check("the program's sprite is shaded by its state", red && near(red[0], 50) && red[1] < 4 && red[2] < 4, red);
      check("each channel by its uniform", green && green[0] < 4 && near(green[1], 25) && green[2] < 4, green);
      check("a plain sprite beside it draws as before", plainRed && plainRed[0] > 250 && plainRed[1] < 4, plainRed);
      check("the uniform callback runs with its this and arguments", callbackCalls >= 3 && callbackThis &&
        callbackArgs[0] && callbackArgs[1] === "u_scale" && callbackArgs[2], [callbackCalls, callbackThis, callbackArgs]);
      check("a script-drawn node draws with its program state", blue && blue[2] > 250 && blue[0] < 4, blue);
      check("no GL error", gl.getError() === GL.NO_ERROR, gl.getError());
      results.push("shader_draw done");
    } catch (e) {
      results.push("FAIL - the check threw: " + e.message);
    }
    finish();
  }, 0);
} catch (e) {
  results.push("FAIL - the script threw: " + e.message + " " + e.stack);
  finish();
}
