// Run by tests/program/gl_draw.sh as the game's main.js in a real window.
var GL = {
  TRIANGLES: 0x0004, ARRAY_BUFFER: 0x8892, STATIC_DRAW: 0x88E4, FLOAT: 0x1406, RGBA: 0x1908,
  UNSIGNED_BYTE: 0x1401, VERTEX_SHADER: 0x8B31, FRAGMENT_SHADER: 0x8B30, COMPILE_STATUS: 0x8B81,
  LINK_STATUS: 0x8B82, COLOR_BUFFER_BIT: 0x4000, FLOAT_VEC4: 0x8B52, NO_ERROR: 0,
};
var results = [];
try {
function check(name, ok, seen) {
  results.push((ok ? "ok - " : "FAIL - ") + name + (ok ? "" : " (saw " + JSON.stringify(seen) + ")"));
}

function shader(type, source) {
  var s = gl._createShader(type);
  gl._shaderSource(s, source);
  gl._compileShader(s);
  return s;
}

var vs = shader(GL.VERTEX_SHADER,
  "#version 120\nattribute vec2 a_position;\n" +
  "void main() { gl_Position = gl_ModelViewProjectionMatrix * vec4(a_position, 0.0, 1.0); }\n");
var fs = shader(GL.FRAGMENT_SHADER,
  "#version 120\nuniform vec4 u_color;\nvoid main() { gl_FragColor = u_color; }\n");
var bad = shader(GL.FRAGMENT_SHADER, "#version 120\nvoid main() { gl_FragColor = nothing; }\n");
check("shaders compile", gl._getShaderParameter(vs, GL.COMPILE_STATUS) === 1 &&
      gl._getShaderParameter(fs, GL.COMPILE_STATUS) === 1, [gl._getShaderInfoLog(vs), gl._getShaderInfoLog(fs)]);
check("a broken shader fails with a log", gl._getShaderParameter(bad, GL.COMPILE_STATUS) === 0 &&
      gl._getShaderInfoLog(bad).length > 0, gl._getShaderInfoLog(bad));
check("shader source reads back", gl._getShaderSource(fs).indexOf("u_color") > 0, gl._getShaderSource(fs));
var program = gl._createProgram();
gl._attachShader(program, vs);
gl._attachShader(program, fs);
gl._bindAttribLocation(program, 0, "a_position");
gl._linkProgram(program);
check("program links", gl._getProgramParameter(program, GL.LINK_STATUS) === 1, gl._getProgramInfoLog(program));
check("attached shaders", gl._getAttachedShaders(program).sort().join() === [vs, fs].sort().join(),
      gl._getAttachedShaders(program));
var colorAt = gl._getUniformLocation(program, "u_color");
var active = null;
for (var i = 0; i < gl._getProgramParameter(program, 0x8B86); i++) {  // ACTIVE_UNIFORMS
  var record = gl._getActiveUniform(program, i);
  if (record.name === "u_color") active = record;
}
check("active uniform record", active.name === "u_color" && active.type === GL.FLOAT_VEC4 && active.size === 1, active);
check("extensions listed", Array.isArray(gl.getSupportedExtensions()) && gl.getSupportedExtensions().length > 0 &&
      gl.getSupportedExtensions().every(function (n) { return n.length > 0 && n.indexOf(" ") < 0; }), null);
var buffer = gl._createBuffer();
gl._bindBuffer(GL.ARRAY_BUFFER, buffer);
// Node space: a triangle of 100 x 100 around the node's origin.
gl.bufferData(GL.ARRAY_BUFFER, new Float32Array([-50, -50, 50, -50, 0, 50]), GL.STATIC_DRAW);
gl._bindBuffer(GL.ARRAY_BUFFER, 0);

var draws = 0, pixels = null, outside = null, uniform = null;
var Triangle = cc.GLNode.extend({
  draw: function () {
    draws++;
    gl._useProgram(program);
    gl.uniform4f(colorAt, 1, 0.5, 0, 1);
    uniform = gl._getUniform(program, colorAt);
    gl._bindBuffer(GL.ARRAY_BUFFER, buffer);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, GL.FLOAT, 0, 0, 0);
    gl.drawArrays(GL.TRIANGLES, 0, 3);
    gl.disableVertexAttribArray(0);
    gl._bindBuffer(GL.ARRAY_BUFFER, 0);
    gl._useProgram(0);
    // The node sits at (300, 200): its triangle's centre is there.
    pixels = new Uint8Array(4);
    gl.readPixels(300, 200, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, pixels);
    outside = new Uint8Array(4);
    gl.readPixels(600, 600, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, outside);
  },
});

var scene = new cc.Scene();
var node = new Triangle();
node.setPosition(300, 200);
scene.addChild(node);
cc.Director.getInstance().runWithScene(scene);
var ticker = new cc.Node();
scene.addChild(ticker);
ticker.schedule(function () {
  if (draws < 3) return;
  check("draw runs once a frame", draws >= 3, draws);
  check("the triangle is in the frame buffer", pixels && pixels[0] > 240 && Math.abs(pixels[1] - 128) < 4 &&
        pixels[2] < 8, pixels && Array.prototype.slice.call(pixels));
  check("outside the triangle is background", outside && outside[0] < 40, outside && Array.prototype.slice.call(outside));
  check("the uniform reads back", uniform instanceof Float32Array && uniform.length === 4 && uniform[1] === 0.5,
        uniform && Array.prototype.slice.call(uniform));
  var small = harnessless(function () { gl.readPixels(0, 0, 2, 2, GL.RGBA, GL.UNSIGNED_BYTE, new Uint8Array(15)); });
  check("a short pixel buffer is refused", small === "Error processing arguments", small);
  check("no GL error", gl.getError() === GL.NO_ERROR, gl.getError());
  results.push("gl_draw done");
  finish();
}, 0);

} catch (e) {
  results.push("FAIL - the script threw: " + e.message + " " + e.stack);
  finish();
}

// The program's log is silent: the lines go to a file the test reads.
function finish() {
  cc.FileUtils.getInstance().writeStringToFile(results.join("\n") + "\n", "gl_result.txt");
  close();
}

function harnessless(fn) {
  try { fn(); return "no error"; } catch (e) { return e.message; }
}
