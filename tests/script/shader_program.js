// Shader programs and the program cache in the headless host (no GL
// context): registration, argument forms and messages, and what a program
// answers when nothing can be compiled. Compiling and drawing for real is
// tests/program/gl_draw.sh.

const VS = "attribute vec4 a_position; void main() { gl_Position = CC_MVPMatrix * a_position; }";
const FS = "uniform vec4 u_tint; void main() { gl_FragColor = u_tint; }";

test("registration: class names, extend and construction", () => {
  assert.eq(cc.GLProgram.prototype._className, "GLProgram");
  assert.eq(cc.ShaderCache.prototype._className, "GLProgramCache");
  assert.eq(cc.ShaderCache.prototype.__is_ref, true);
  assert.eq(cc.GLProgram.extend, cc.Class.extend);
  assert.eq(cc.ShaderCache.extend, undefined);
  const Tinted = cc.GLProgram.extend({ ctor() { this._super(); this.made = true; } });
  const p = new Tinted();
  assert.ok(p.made && p instanceof cc.GLProgram);
  assert.eq(p.getProgram(), 0);
  assert.ok(new cc.ShaderCache() !== new cc.ShaderCache());
});

test("the cache: one instance, built-in programs by name, added programs", () => {
  const cache = cc.ShaderCache.getInstance();
  assert.eq(cc.ShaderCache.getInstance(), cache);
  for (const name of ["ShaderPositionTextureColor", "ShaderPositionColor", "ShaderPositionTexture_uColor",
    "ShaderPosition_uColor", "ShaderPositionLengthTextureColor", "ShaderPositionTextureColorAlphaTest"]) {
    const program = cache.getProgram(name);
    assert.ok(program instanceof cc.GLProgram, name);
    assert.eq(program.getProgram(), 0, "nothing is compiled without a context");
    assert.eq(cache.getProgram(name), program, "the same script object");
  }
  assert.eq(cache.getProgram("no such program"), null);
  const mine = new cc.GLProgram();
  cache.addProgram(mine, "mine");
  assert.eq(cache.getProgram("mine"), mine);
  cache.addProgram(null, "mine");
  assert.eq(cache.getProgram("mine"), null, "a null program removes the key");
  assert.throws(() => cache.addProgram({}, "mine"), "Invalid Native Object");
  assert.throws(() => cache.addProgram(5, "mine"), "js_cocos2dx_GLProgramCache_addGLProgram : Error processing arguments");
  assert.throws(() => cache.addProgram(mine, {}), "js_cocos2dx_GLProgramCache_addGLProgram : Error processing arguments");
  assert.throws(() => cache.getProgram(), "js_cocos2dx_GLProgramCache_getGLProgram : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => cc.ShaderCache.getInstance(1), "js_cocos2dx_GLProgramCache_getInstance : wrong number of arguments");
  const kept = cache.getProgram("ShaderPositionColor");
  cc.ShaderCache.destroyInstance();
  const fresh = cc.ShaderCache.getInstance();
  assert.ok(fresh !== cache && fresh.getProgram("ShaderPositionColor") !== kept, "a new cache with new programs");
  assert.eq(cache.getProgram("mine"), null, "the old cache object still answers");
  assert.eq(kept.getProgram(), 0);
  assert.throws(() => cc.ShaderCache.destroyInstance(1), "js_cocos2dx_GLProgramCache_destroyInstance : wrong number of arguments");
  cache.reloadDefaultShaders();
  cache.reloadDefaultGLProgramsRelativeToLights();
  assert.ok(cache.getProgram("ShaderPositionColor") instanceof cc.GLProgram);
});

test("a program without a GL context: failure results, no crash", () => {
  const p = new cc.GLProgram();
  assert.eq(p.initWithString(VS, FS), false);
  assert.eq(p.initWithString(VS, FS, "TINT;SCALE=2"), false);
  assert.eq(p.init("shaders/none.vsh", "shaders/none.fsh"), false);
  assert.eq(p.link(), false);
  for (const [call, expected] of [
    [() => p.getUniformLocation("u_tint"), -1], [() => p.getUniformLocationForName("u_tint"), -1],
    [() => p.getAttribLocation("a_position"), -1], [() => p.getUniform("u_tint"), null],
    [() => p.getVertexAttrib("a_position"), null], [() => p.getUniformFlags(), null],
    [() => p.getVertexShaderLog(), ""], [() => p.getFragmentShaderLog(), ""],
    [() => cc.GLProgram.createWithByteArrays(VS, FS), null], [() => cc.GLProgram.createWithFilenames("a", "b", "X"), null],
    [() => p.use(), undefined], [() => p.updateUniforms(), undefined], [() => p.setUniformsForBuiltins(), undefined],
    [() => p.addAttribute("a_weight", 5), undefined], [() => p.setUniformLocationI32(2, 7), undefined],
    [() => p.reset(), undefined],
  ]) {
    assert.eq(call(), expected, String(call));
  }
});

test("argument forms and messages", () => {
  const p = new cc.GLProgram();
  for (const [call, message] of [
    [() => p.initWithString(VS), "js_cocos2dx_GLProgram_initWithByteArrays : wrong number of arguments"],
    [() => p.initWithString(VS, FS, "", 1), "js_cocos2dx_GLProgram_initWithByteArrays : wrong number of arguments"],
    [() => p.initWithString(VS, FS, {}), "js_cocos2dx_GLProgram_initWithByteArrays : wrong number of arguments"],
    [() => p.init("a"), "js_cocos2dx_GLProgram_initWithFilenames : wrong number of arguments"],
    [() => p.setUniformLocationWith1f(0, NaN), "js_cocos2dx_GLProgram_setUniformLocationWith1f : Error processing arguments"],
    [() => p.setUniformLocationWith4i(0, 1, 2, 3), "js_cocos2dx_GLProgram_setUniformLocationWith4i : wrong number of arguments: 4, was expecting 5"],
    [() => p.addAttribute("a"), "js_cocos2dx_GLProgram_bindAttribLocation : wrong number of arguments: 1, was expecting 2"],
    [() => p.setUniformLocationI32("x", 1), "js_cocos2dx_GLProgram_setUniformLocationWith1i : Error processing arguments"],
    [() => p.setUniformsForBuiltins([1, 2, 3]), "js_cocos2dx_GLProgram_setUniformsForBuiltins : wrong number of arguments"],
    [() => p.setUniformsForBuiltins(1, 2), "js_cocos2dx_GLProgram_setUniformsForBuiltins : wrong number of arguments"],
    [() => cc.GLProgram.createWithByteArrays(VS), "js_cocos2dx_GLProgram_createWithByteArrays : wrong number of arguments"],
    [() => p.getUniform.call({}, "x"), "js_cocos2dx_GLProgram_getUniform : Invalid Native Object"],
  ]) {
    assert.throws(call, message);
  }
  assert.eq(p.setUniformsForBuiltins([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]), undefined);
  assert.eq(cc.GLProgram.prototype.initWithString.length, 2);
  assert.eq(cc.GLProgram.createWithFilenames.length, 2);
  assert.eq(cc.GLProgram.prototype.setUniformsForBuiltins.length, 0);
});
