// `testTerrain`: what the terrain tests read that scripts cannot.
//
//   testTerrain.lods(terrain)           each chunk's level of detail, row by row, as last chosen
//   testTerrain.chunks(terrain)         [chunks across, chunks down]
//   testTerrain.drawnChunks(terrain)    chunks the last draw sent to GL (after frustum culling)
//   testTerrain.seamGap(terrain)        the widest vertical gap between neighbouring chunks' edges
//   testTerrain.skirtVertices(terrain)  vertices the last draw built for skirts
//   testTerrain.updateLOD(terrain, {x, y, z})  levels chosen for a camera at that world position
#include <jsapi.h>

#include <vector>

#include "3d/CCTerrain.h"
#include "js_manual_conversions.h"
#include "jsb_proxy.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

Terrain* terrainOf(const JS::CallArgs& args) {
  return args.get(0).isObject() ? jsb_native_of<Terrain>(&args[0].toObject()) : nullptr;
}

template <class F>
bool withTerrain(JSContext* cx, unsigned argc, JS::Value* vp, F f) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Terrain* t = terrainOf(args);
  if (!t) {
    args.rval().setNull();
    return true;
  }
  args.rval().set(f(cx, args, t));
  return true;
}

bool lods(JSContext* cx, unsigned argc, JS::Value* vp) {
  return withTerrain(cx, argc, vp, [](JSContext* cx, const JS::CallArgs&, Terrain* t) {
    std::vector<float> out;
    for (int l : t->getChunkLODs()) out.push_back(static_cast<float>(l));
    return jsb_make_float_vector(cx, out);
  });
}

bool chunks(JSContext* cx, unsigned argc, JS::Value* vp) {
  return withTerrain(cx, argc, vp, [](JSContext* cx, const JS::CallArgs&, Terrain* t) {
    return jsb_make_float_vector(cx, {static_cast<float>(t->getChunkCountX()), static_cast<float>(t->getChunkCountY())});
  });
}

bool drawnChunks(JSContext* cx, unsigned argc, JS::Value* vp) {
  return withTerrain(cx, argc, vp,
                     [](JSContext*, const JS::CallArgs&, Terrain* t) { return JS::Int32Value(t->getDrawnChunkCount()); });
}

bool seamGap(JSContext* cx, unsigned argc, JS::Value* vp) {
  return withTerrain(cx, argc, vp,
                     [](JSContext*, const JS::CallArgs&, Terrain* t) { return JS::DoubleValue(t->getSeamGap()); });
}

bool skirtVertices(JSContext* cx, unsigned argc, JS::Value* vp) {
  return withTerrain(cx, argc, vp,
                     [](JSContext*, const JS::CallArgs&, Terrain* t) { return JS::Int32Value(t->getSkirtVertexCount()); });
}

bool updateLOD(JSContext* cx, unsigned argc, JS::Value* vp) {
  return withTerrain(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, Terrain* t) {
    Vec3 at;
    if (jsb_read_vec3(cx, args.get(1), &at)) t->updateLOD(at);
    return JS::UndefinedValue();
  });
}

const JSFunctionSpec kTerrainFunctions[] = {
    JS_FN("lods", lods, 1, 0),
    JS_FN("chunks", chunks, 1, 0),
    JS_FN("drawnChunks", drawnChunks, 1, 0),
    JS_FN("seamGap", seamGap, 1, 0),
    JS_FN("skirtVertices", skirtVertices, 1, 0),
    JS_FN("updateLOD", updateLOD, 2, 0),
    JS_FS_END,
};

void installTerrainHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kTerrainFunctions) || !JS_DefineProperty(cx, global, "testTerrain", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addTerrainHook(&installTerrainHook);

}  // namespace
