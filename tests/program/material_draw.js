// Run by tests/program/gl_draw.sh (third argument material_draw) as the
// game's main.js in a real window: a material file's shaders build on the
// window's context, and binding a pass sets the GL state its render states
// name (unbinding puts the defaults back).
var CAP = { BLEND: 0x0BE2, CULL_FACE: 0x0B44, DEPTH_TEST: 0x0B71 };
require("program_checks.js");
function caps() {
  return [gl.isEnabled(CAP.BLEND), gl.isEnabled(CAP.CULL_FACE), gl.isEnabled(CAP.DEPTH_TEST)];
}

try {
  var files = cc.FileUtils.getInstance();
  files.writeStringToFile("attribute vec4 a_position;\nattribute vec2 a_texCoord;\nvarying vec2 v_texCoord;\n" +
    "void main() { gl_Position = CC_MVPMatrix * a_position; v_texCoord = a_texCoord; }\n", "m_tint.vert");
  files.writeStringToFile("varying vec2 v_texCoord;\nuniform vec4 u_tint;\nuniform float u_amount;\n" +
    "void main() { gl_FragColor = mix(texture2D(CC_Texture0, v_texCoord), u_tint, u_amount * AMOUNT); }\n", "m_tint.frag");
  var shader = "shader\n{\nvertexShader = m_tint.vert\nfragmentShader = m_tint.frag\ndefines = AMOUNT=1.0\n" +
    "u_amount = 0.5\nu_tint = 1, 0, 0, 1\nsampler u_texture\n{\npath = images/quad.png\n}\n}\n";
  files.writeStringToFile("material box\n{\nrenderState\n{\nblend = true\nblendSrc = SRC_ALPHA\n}\n" +
    "technique\n{\npass base\n{\n" + shader + "renderState\n{\ncullFace = true\ndepthTest = true\n}\n}\n" +
    "pass glow\n{\n" + shader + "renderState\n{\nblend = false\n}\n}\n}\n}\n", "m_box.material");

  var material = cc.Material.createWithFilename("m_box.material");
  check("the material's shaders build", material instanceof cc.Material, material);
  var passes = material.getTechnique().getPasses();
  var identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
  passes[0].bind(identity);
  check("binding the first pass: blending, culling and depth test on", caps().join() === "1,1,1", caps());
  passes[1].bind(identity);
  check("binding the second: its own blending off, the rest back to the defaults", caps().join() === "0,0,0", caps());
  passes[0].bind(identity);
  passes[0].unbind();
  check("unbinding puts the defaults back", caps().join() === "0,0,0", caps());
  check("no GL error", gl.getError() === 0, gl.getError());
  var broken = cc.Material.createWithFilename("m_none.material");
  check("a missing file gives null", broken === null, broken);
  files.writeStringToFile("void main() { gl_FragColor = nothing; }\n", "m_bad.frag");
  files.writeStringToFile("material bad\n{\ntechnique\n{\npass\n{\nshader\n{\nvertexShader = m_tint.vert\n" +
    "fragmentShader = m_bad.frag\n}\n}\n}\n}\n", "m_bad.material");
  check("shaders that do not build give null", cc.Material.createWithFilename("m_bad.material") === null, null);
  results.push("material_draw done");
} catch (e) {
  results.push("FAIL - the script threw: " + e.message + " " + e.stack);
}
finish();
