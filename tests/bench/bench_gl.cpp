// Cost of the `gl` module, in a real window (run under xvfb-run; skipped
// without a display).
//   BM_ScriptUniform1f / BM_BareUniform1f: gl.uniform1f called from a script
//     loop against the bare glUniform1f from C++ (items/s is calls/s).
//   BM_StateUniformByName / BM_StateUniformByLocation: setUniformFloat on a
//     cc.GLProgramState from a script loop, by uniform name (kept for the
//     next apply) and by location (also handed to the program at once).
//   BM_GLNodeThousandTriangles: one frame of a cc.GLNode whose script draw
//     issues 1,000 one-triangle draws (uniform4f + drawArrays each), rendered
//     by the director's renderer and finished with glFinish.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdlib>

#include "2d/CCNode.h"
#include "test_host.h"
#include "jsb_proxy.h"
#include "platform/CCGLView.h"
#include "renderer/CCRenderer.h"

using namespace cocos2d;

namespace {

// Used both as the argument of the script loops and as the bound of the bare C++ loop, so an
// iteration makes the same number of calls either way.
constexpr int kCalls = 1000;

// Only `bench` is made global; the rest lives in the closure, and the C++ side finds the loops,
// the program, the uniform location and the scene by their names on it. The attribute is bound to
// index 0 before linking, because a binding takes effect at link time, and draw relies on that
// index. The buffer holds one triangle that draw issues 1,000 times, changing the colour in steps
// of ten. draw finishes by disabling the attribute and unbinding buffer and program, so that no
// state is left for what is drawn next.
const char* const kSetup = R"(
var bench = {};
(function () {
  function shader(type, source) {
    var s = gl._createShader(type);
    gl._shaderSource(s, source);
    gl._compileShader(s);
    return s;
  }
  var program = gl._createProgram();
  gl._attachShader(program, shader(0x8B31, "#version 120\nattribute vec2 a_position;\n" +
    "void main() { gl_Position = gl_ModelViewProjectionMatrix * vec4(a_position, 0.0, 1.0); }\n"));
  gl._attachShader(program, shader(0x8B30, "#version 120\nuniform vec4 u_color;\nuniform float u_value;\n" +
    "void main() { gl_FragColor = u_color * u_value; }\n"));
  gl._bindAttribLocation(program, 0, "a_position");
  gl._linkProgram(program);
  var color = gl._getUniformLocation(program, "u_color");
  var value = gl._getUniformLocation(program, "u_value");
  var buffer = gl._createBuffer();
  gl._bindBuffer(0x8892, buffer);
  gl.bufferData(0x8892, new Float32Array([-5, -5, 5, -5, 0, 5]), 0x88E4);
  gl._bindBuffer(0x8892, 0);
  bench.program = program;
  bench.value = value;
  bench.uniformLoop = function (n) {
    gl._useProgram(program);
    for (var i = 0; i < n; i++) gl.uniform1f(value, i);
  };
  var shaderProgram = new cc.GLProgram();
  shaderProgram.initWithString("attribute vec4 a_position;\nvoid main() { gl_Position = CC_MVPMatrix * a_position; }\n",
    "uniform float u_value;\nvoid main() { gl_FragColor = vec4(u_value); }\n");
  shaderProgram.link();
  shaderProgram.updateUniforms();
  var programState = cc.GLProgramState.create(shaderProgram);
  var valueAt = shaderProgram.getUniformLocation("u_value");
  bench.stateByName = function (n) {
    for (var i = 0; i < n; i++) programState.setUniformFloat("u_value", i);
  };
  bench.stateByLocation = function (n) {
    for (var i = 0; i < n; i++) programState.setUniformFloat(valueAt, i);
  };
  var Triangles = cc.GLNode.extend({
    draw: function () {
      gl._useProgram(program);
      gl.uniform1f(value, 1);
      gl._bindBuffer(0x8892, buffer);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, 0x1406, 0, 0, 0);
      for (var i = 0; i < 1000; i++) {
        gl.uniform4f(color, (i % 10) / 10, 0.5, 1 - (i % 10) / 10, 1);
        gl.drawArrays(0x0004, 0, 3);
      }
      gl.disableVertexAttribArray(0);
      gl._bindBuffer(0x8892, 0);
      gl._useProgram(0);
    },
  });
  bench.scene = new cc.Node();
  var node = new Triangles();
  node.setPosition(512, 384);
  bench.scene.addChild(node);
})();
)";

GLViewImpl* window() { return testhost::benchWindow("bench_gl"); }

// Set only once kSetup has run through. Later benchmarks and repeated entries then share its
// programs and buffers, while a failed start is tried again by the next benchmark.
bool g_ready = false;

bool prepare() {
  if (g_ready) return true;
  // The window comes first because evaluating kSetup compiles shaders and creates a buffer, which
  // needs a current GL context. Without a window the host is not started at all.
  if (!window() || !testhost::start()) return false;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue rval(cx);
  if (!testhost::evaluate(cx, kSetup, "bench_gl", &rval)) return false;
  g_ready = true;
  return true;
}

// Reads a property of the script's `bench` object; the caller must already have entered the
// global's realm. A name that does not exist is no failure for JS_GetProperty: it gives true with
// undefined in `out`.
bool benchValue(const char* name, JS::MutableHandleValue out) {
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JS::RootedValue bench(cx);
  if (!JS_GetProperty(cx, global, "bench", &bench) || !bench.isObject()) return false;
  JS::RootedObject obj(cx, &bench.toObject());
  return JS_GetProperty(cx, obj, name, out);
}

// SkipWithError marks the run but does not leave the benchmark function, so callers have to return
// when this gives false.
bool ready(benchmark::State& state) {
  if (prepare()) return true;
  state.SkipWithError("no display (run under xvfb-run) or the host did not start");
  return false;
}

// Calls the setup's `loop` function with kCalls per iteration.
void runScriptLoop(benchmark::State& state, const char* loop) {
  if (!ready(state)) return;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue fn(cx);
  benchValue(loop, &fn);
  JS::RootedValueArray<1> argv(cx);
  argv[0].setInt32(kCalls);
  JS::RootedValue rval(cx);
  for (auto _ : state) {
    // No `this` object is passed, as the loops reach all they need through their closure.
    if (!JS_CallFunctionValue(cx, nullptr, fn, argv, &rval)) {
      // The context is shared with the benchmarks that follow, so the exception must not stay
      // pending on it. The break is needed because SkipWithError does not end the loop.
      JS_ClearPendingException(cx);
      state.SkipWithError("the loop failed");
      break;
    }
  }
  // Waits for the GL commands still queued, so that they do not run into the next benchmark's
  // time. It stands after the loop and is not timed itself.
  glFinish();
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_ScriptUniform1f(benchmark::State& state) { runScriptLoop(state, "uniformLoop"); }
void BM_StateUniformByName(benchmark::State& state) { runScriptLoop(state, "stateByName"); }
void BM_StateUniformByLocation(benchmark::State& state) { runScriptLoop(state, "stateByLocation"); }

void BM_BareUniform1f(benchmark::State& state) {
  if (!ready(state)) return;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue program(cx), location(cx);
  benchValue("program", &program);
  benchValue("value", &location);
  // glUniform1f acts on the program in use, so this has to precede the loop. uniformLoop does the
  // same once per 1,000 calls. Program and location are plain script numbers, which toNumber
  // requires.
  glUseProgram(static_cast<GLuint>(program.toNumber()));
  const GLint loc = static_cast<GLint>(location.toNumber());
  for (auto _ : state) {
    // Sends the values 0 to 999, the same as uniformLoop, so both sides set a changing value.
    for (int i = 0; i < kCalls; ++i) glUniform1f(loc, static_cast<float>(i));
    benchmark::ClobberMemory();
  }
  glFinish();
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_GLNodeThousandTriangles(benchmark::State& state) {
  if (!ready(state)) return;
  JSContext* cx = testhost::cx();
  JS::RootedObject global(cx, testhost::global());
  JSAutoRealm realm(cx, global);
  JS::RootedValue scene(cx);
  benchValue("scene", &scene);
  ProxyRecord* record = jsb_find_proxy_by_jsobject(&scene.toObject());
  // The cast is unchecked and holds because kSetup makes bench.scene a cc.Node.
  auto* root = record ? static_cast<Node*>(record->ref()) : nullptr;
  if (!root) {
    state.SkipWithError("no scene");
    return;
  }
  Renderer renderer;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    // visit hands the tree's drawing to the renderer and render carries it out, so the order is
    // fixed. The node stands at (512, 384), the middle of the 1024 by 768 passed to render. With
    // glFinish inside the loop, a frame's time includes finishing its GL work.
    root->visit(&renderer, Mat4::IDENTITY, 0);
    renderer.render(1024, 768);
    glFinish();
  }
  // An item is one triangle; the 1000 must follow the loop count in Triangles.draw, not kCalls.
  state.SetItemsProcessed(state.iterations() * 1000);
}

}  // namespace

BENCHMARK(BM_ScriptUniform1f);
BENCHMARK(BM_BareUniform1f);
BENCHMARK(BM_StateUniformByName);
BENCHMARK(BM_StateUniformByLocation);
BENCHMARK(BM_GLNodeThousandTriangles)->Unit(benchmark::kMillisecond);
