// Hand-written pieces of the C-structure conventions test module
// (tests/generator/gentest_bare.bind), registered on `gentestBare`.
#include <stdexcept>

#include "generator_test_classes.h"
#include "jsb_cstruct_class.h"
#include "jsb_gentest_bare_auto.h"
#include "test_host.h"

namespace {
// These last as long as the process and registration does not reset them, so a test that follows
// others should compare differences, not totals.
int g_made = 0;
int g_freed = 0;
bool g_finalizerThrows = false;
}  // namespace

// Returns its argument so that a creating call can be counted in place, as gentest_bare_Seven_new
// does.
gentest_Counter* gentest_bare_made(gentest_Counter* counter) {
  ++g_made;
  return counter;
}
// The limit itself is excluded: a counter at 99 may tick, one at 100 may not.
bool gentest_bare_may_tick(gentest_Counter* counter) { return gentest_CounterGetValue(counter) < 100; }
bool gentest_bare_small(int a, int b) { return a < 1000 && b < 1000; }
int gentest_bare_made_count() { return g_made; }
int gentest_bare_freed_count() { return g_freed; }
void gentest_bare_set_finalizer_throws(bool throws) { g_finalizerThrows = throws; }

// Frees and counts only the handle that jsb_gen_cstruct_forget passes to the callback; the object
// itself is left to the collector.
void gentest_bare_finalize(JS::GCContext*, JSObject* obj) {
  jsb_gen_cstruct_forget(obj, [](void* handle) {
    ++g_freed;
    gentest_CounterFree(static_cast<gentest_Counter*>(handle));
  });
  // Thrown last, so the handle has been dealt with and counted before the exception leaves.
  if (g_finalizerThrows) throw std::runtime_error("a finalizer that threw");
}

// new gentestBare.Seven(): a counter at 7, whatever the arguments.
bool gentest_bare_Seven_new(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  return jsb_gen_cstruct_construct(cx, args, gentest_bare_made(gentest_CounterNew(7, 1)),
                                   &jsb_cstruct_class_gentestBare_Seven, jsb_cstruct_proto_gentestBare_Seven);
}

// counter.describe(...) / counter.later(...): the argument count.
bool gentest_bare_describe(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setInt32(static_cast<int32_t>(argc));
  return true;
}

namespace {
bool madeCount(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setInt32(g_made);
  return true;
}
bool freedCount(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setInt32(g_freed);
  return true;
}

void registerGentestBare(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject ns(cx, JS_NewPlainObject(cx));
  // The namespace has to be on the global before the two calls below, which are given only the
  // global and not `ns`.
  if (!ns || !JS_DefineProperty(cx, global, "gentestBare", ns, JSPROP_ENUMERATE)) return;
  jsb_gentest_bare_module_init(cx, global);
  jsb_gentest_bare_rows(cx, global);
  JS_DefineFunction(cx, ns, "made", madeCount, 0, 0);
  JS_DefineFunction(cx, ns, "freed", freedCount, 0, 0);
}
testhost::RegistrarAdder addGentestBare(&registerGentestBare);
}  // namespace
