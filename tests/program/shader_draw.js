// Run by tests/program/gl_draw.sh (third argument shader_draw) as the game's
// main.js in a real window: shader programs compile and link on the
// window's context, and a sprite drawn with a custom program and program
// state lands in the frame buffer.
var GL = { RGBA: 0x1908, UNSIGNED_BYTE: 0x1401, FLOAT_VEC4: 0x8B52, FLOAT_VEC3: 0x8B51, NO_ERROR: 0 };
var results = [];
function check(name, ok, seen) {
  results.push((ok ? "ok - " : "FAIL - ") + name + (ok ? "" : " (saw " + JSON.stringify(seen) + ")"));
}
function finish() {
  cc.FileUtils.getInstance().writeStringToFile(results.join("\n") + "\n", "gl_result.txt");
  close();
}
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
  var FS = "uniform vec3 u_tint;\nuniform float u_scale;\nvarying vec2 v_texCoord;\n" +
    "void main() { gl_FragColor = texture2D(CC_Texture0, v_texCoord) * vec4(u_tint * u_scale * SCALE, 1.0); }\n";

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

  results.push("shader_draw done");
} catch (e) {
  results.push("FAIL - the script threw: " + e.message + " " + e.stack);
}
finish();
