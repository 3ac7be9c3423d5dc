// `testGrids`: what the grid tests read of a grid that scripts cannot.
//
//   testGrids.vertex(grid, x, y)          {x, y, z} of a Grid3D's vertex (null for other grids)
//   testGrids.originalVertex(grid, x, y)  the same, of its original vertex
//   testGrids.tile(grid, x, y)            {bl, br, tl, tr} of a TiledGrid3D's tile (null for other grids)
//   testGrids.draws(grid)                 [times drawn through, times blitted]
//   testGrids.moveVertex(grid, x, y, toX, toY)  puts a Grid3D's vertex at (toX, toY, 0)
//   testGrids.moveTile(grid, x, y, toX, toY)    moves a TiledGrid3D's tile, its bottom left to (toX, toY)
#include <jsapi.h>
#include <js/Array.h>

#include <type_traits>

#include "2d/CCGrid.h"
#include "js_manual_conversions.h"
#include "jsb_proxy.h"
#include "test_host.h"

using namespace cocos2d;

namespace {

template <class T>
T* gridArg(const JS::CallArgs& args) {
  if (!args.get(0).isObject()) return nullptr;
  return dynamic_cast<T*>(jsb_native_of<GridBase>(&args[0].toObject()));
}

bool position(JSContext* cx, const JS::CallArgs& args, Vec2& pos) {
  double x = 0, y = 0;
  if (!JS::ToNumber(cx, args.get(1), &x) || !JS::ToNumber(cx, args.get(2), &y)) return false;
  pos = Vec2(static_cast<float>(x), static_cast<float>(y));
  return true;
}

template <bool Original>
bool vertex(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Vec2 pos;
  if (!position(cx, args, pos)) return false;
  auto* grid = gridArg<Grid3D>(args);
  if (!grid) {
    args.rval().setNull();
    return true;
  }
  args.rval().set(jsb_make_vec3(cx, Original ? grid->getOriginalVertex(pos) : grid->getVertex(pos)));
  return true;
}

bool tile(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Vec2 pos;
  if (!position(cx, args, pos)) return false;
  auto* grid = gridArg<TiledGrid3D>(args);
  if (!grid) {
    args.rval().setNull();
    return true;
  }
  const Quad3 q = grid->getTile(pos);
  JS::RootedObject obj(cx, JS_NewPlainObject(cx));
  if (!obj) return false;
  const std::pair<const char*, const Vec3*> corners[] = {{"bl", &q.bl}, {"br", &q.br}, {"tl", &q.tl}, {"tr", &q.tr}};
  for (const auto& [name, corner] : corners) {
    JS::RootedValue v(cx, jsb_make_vec3(cx, *corner));
    if (!JS_DefineProperty(cx, obj, name, v, JSPROP_ENUMERATE)) return false;
  }
  args.rval().setObject(*obj);
  return true;
}

bool gridDraws(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* grid = gridArg<GridBase>(args);
  if (!grid) {
    args.rval().setNull();
    return true;
  }
  JS::RootedValueArray<2> counts(cx);
  counts[0].setNumber(grid->getDrawCount());
  counts[1].setNumber(grid->getBlitCount());
  JSObject* array = JS::NewArrayObject(cx, counts);
  if (!array) return false;
  args.rval().setObject(*array);
  return true;
}

// moveVertex / moveTile: (grid, x, y, toX, toY).
template <class Grid>
bool move(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Vec2 pos;
  double toX = 0, toY = 0;
  if (!position(cx, args, pos) || !JS::ToNumber(cx, args.get(3), &toX) || !JS::ToNumber(cx, args.get(4), &toY))
    return false;
  args.rval().setUndefined();
  auto* grid = gridArg<Grid>(args);
  if (!grid) return true;
  const Vec3 to(static_cast<float>(toX), static_cast<float>(toY), 0);
  if constexpr (std::is_same_v<Grid, Grid3D>) {
    grid->setVertex(pos, to);
  } else {
    Quad3 q = grid->getTile(pos);
    const Vec3 by = to - q.bl;
    grid->setTile(pos, Quad3{q.bl + by, q.br + by, q.tl + by, q.tr + by});
  }
  return true;
}

const JSFunctionSpec kGridFunctions[] = {
    JS_FN("moveVertex", move<Grid3D>, 5, 0),
    JS_FN("moveTile", move<TiledGrid3D>, 5, 0),
    JS_FN("vertex", vertex<false>, 3, 0),
    JS_FN("originalVertex", vertex<true>, 3, 0),
    JS_FN("tile", tile, 3, 0),
    JS_FN("draws", gridDraws, 1, 0),
    JS_FS_END,
};

void installGridHook(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject hook(cx, JS_NewPlainObject(cx));
  if (!hook || !JS_DefineFunctions(cx, hook, kGridFunctions) || !JS_DefineProperty(cx, global, "testGrids", hook, 0))
    JS_ClearPendingException(cx);
}

testhost::RegistrarAdder addGridHook(&installGridHook);

}  // namespace
