// The terrain's hand-written natives: the description readers, create, the
// height data, and the methods whose argument forms a description cannot
// say (getHeight's out-vector, the ray and the terrain description).
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "3d/CCTerrain.h"
#include "jsb_3d_terrain.h"
#include "jsb_cocos2dx_3d_auto.h"
#include "jsb_generated_support.h"
#include "jsb_method_lookup.h"
#include "jsb_proxy.h"

using cocos2d::Terrain;
using cocos2d::Vec2;
using cocos2d::Vec3;

namespace {

// A number argument of a hot native as a float; false for anything else
// and for NaN. The JIT stores an int32 argument as two 32-bit halves
// (payload, then tag), so reading the whole value at once right after the
// call cannot take it from those stores and waits for them to reach the
// cache; reading the tag half and the payload half separately takes each
// from its own store. Other values are read whole. (An int32 rounds to the
// same float directly as through a double.)
inline bool hotFloatArg(const JS::Value& v, float& out) {
#if defined(JS_PUNBOX64) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr uint32_t kInt32High = static_cast<uint32_t>(JS::Int32Value(0).asRawBits() >> 32);
  const char* bytes = reinterpret_cast<const char*>(&v);
  uint32_t high;
  std::memcpy(&high, bytes + 4, sizeof high);
  if (__builtin_expect(high == kInt32High, 1)) {
    int32_t payload;
    std::memcpy(&payload, bytes, sizeof payload);
    out = static_cast<float>(payload);
    return true;
  }
#endif
  if (!v.isNumber()) return false;
  const double d = v.toNumber();
  if (std::isnan(d)) return false;
  out = static_cast<float>(d);
  return true;
}

// The reader's own report: logged under its name, "Error processing
// arguments" raised unless an inner reader already raised.
bool readerFailed(JSContext* cx, const JsbGenSite& site) { return jsb_gen_bad_args_bare(cx, site); }

}  // namespace

bool jsval_to_DetailMap(JSContext* cx, JS::HandleValue v, Terrain::DetailMap* out) {
  static const char* const kReader = "jsval_to_DetailMap";
  if (!v.isObject()) return readerFailed(cx, JSB_GEN_SITE(kReader));
  JS::RootedObject obj(cx, &v.toObject());
  JS::RootedValue file(cx), size(cx);
  if (!JS_GetProperty(cx, obj, "file", &file) || !JS_GetProperty(cx, obj, "size", &size))
    return readerFailed(cx, JSB_GEN_SITE(kReader));
  std::string path;
  float mapSize = 0;
  if (!jsb_read_std_string(cx, file, &path) || jsb_gen_float_nan(cx, size, mapSize))
    return readerFailed(cx, JSB_GEN_SITE(kReader));
  out->_detailMapSrc = path;
  out->_detailMapSize = mapSize;
  return true;
}

bool jsval_to_TerrainData(JSContext* cx, JS::HandleValue v, Terrain::TerrainData* out) {
  static const char* const kReader = "jsval_to_TerrainData";
  if (!v.isObject()) return readerFailed(cx, JSB_GEN_SITE(kReader));
  JS::RootedObject obj(cx, &v.toObject());
  JS::RootedValue heightMap(cx), alphaMap(cx), chunkSize(cx), mapHeight(cx), mapScale(cx), detailMap(cx);
  if (!JS_GetProperty(cx, obj, "heightMap", &heightMap) || !JS_GetProperty(cx, obj, "alphaMap", &alphaMap) ||
      !JS_GetProperty(cx, obj, "chunkSize", &chunkSize) || !JS_GetProperty(cx, obj, "mapHeight", &mapHeight) ||
      !JS_GetProperty(cx, obj, "mapScale", &mapScale) || !JS_GetProperty(cx, obj, "detailMap", &detailMap))
    return readerFailed(cx, JSB_GEN_SITE(kReader));
  std::string heightPath, alphaPath;
  cocos2d::Size chunk;
  float scale = 0, height = 0;
  if (!jsb_read_std_string(cx, heightMap, &heightPath) || !jsb_read_std_string(cx, alphaMap, &alphaPath) ||
      !chunkSize.isObject() || !jsb_read_size(cx, chunkSize, &chunk) || jsb_gen_float_nan(cx, mapScale, scale) ||
      jsb_gen_float_nan(cx, mapHeight, height))
    return readerFailed(cx, JSB_GEN_SITE(kReader));
  out->_heightMapSrc = heightPath;
  out->_alphaMapSrc = alphaPath;
  out->_chunkSize = chunk;
  out->_mapHeight = height;
  out->_mapScale = scale;
  out->_skirtHeightRatio = 1.0f;
  if (!detailMap.isObject()) return readerFailed(cx, JSB_GEN_SITE(kReader));
  JS::RootedObject maps(cx, &detailMap.toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, maps, &length)) return readerFailed(cx, JSB_GEN_SITE(kReader));
  // The record has four slots: a longer list is refused, never written past them.
  if (length > 4) return readerFailed(cx, JSB_GEN_SITE(kReader));
  JS::RootedValue element(cx);
  for (uint32_t i = 0; i < length; ++i) {
    if (!JS_GetElement(cx, maps, i, &element)) return readerFailed(cx, JSB_GEN_SITE(kReader));
    Terrain::DetailMap map;
    if (!jsval_to_DetailMap(cx, element, &map)) return readerFailed(cx, JSB_GEN_SITE(kReader));
    out->_detailMaps[i] = map;
  }
  out->_detailMapAmount = static_cast<int>(length);
  return true;
}

bool js_cocos2dx_Terrain_create(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_Terrain_create";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 1 && argc != 2) return jsb_gen_no_match_plain(cx);
  Terrain::TerrainData data;
  bool ok = jsval_to_TerrainData(cx, args[0], &data);
  int32_t type = static_cast<int32_t>(Terrain::CrackFixedType::INCREASE_LOWER);
  if (argc == 2) ok = jsb_read_int32(cx, args[1], &type) && ok;
  if (!ok) return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE(kNative));
  Terrain* terrain = Terrain::create(data, static_cast<Terrain::CrackFixedType>(type));
  jsb_gen_ret_wrap(cx, args.rval(), terrain);
  return true;
}

bool js_cocos2dx_Terrain_getHeightData(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_Terrain_getHeightData";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc != 0) return jsb_gen_no_match_plain(cx);
  JsbCallHolds holds;
  auto* terrain = jsb_gen_this<Terrain>(args, holds);
  if (!terrain) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  args.rval().set(jsb_make_float_vector(cx, terrain->getHeightData()));
  return true;
}

bool js_cocos2dx_3d_Terrain_initWithTerrainData(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_3d_Terrain_initWithTerrainData";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* terrain = jsb_gen_this<Terrain>(args, holds);
  if (!terrain) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_argc(cx, argc, 2, 2, kNative)) return false;
  Terrain::TerrainData data;
  bool ok = jsval_to_TerrainData(cx, args[0], &data);
  int32_t type = 0;
  ok = jsb_read_int32(cx, args[1], &type) && ok;
  if (!ok) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  args.rval().setBoolean(terrain->initWithTerrainData(data, static_cast<Terrain::CrackFixedType>(type)));
  return true;
}

namespace {

// Every form of getHeight but the common one.
[[gnu::noinline]] bool getHeightForms(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_3d_Terrain_getHeight";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  auto* terrain = jsb_gen_this<Terrain>(args);
  if (!terrain) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  JsbCallHolds holds;
  holds.hold(terrain);
  // The out-vector: no script object carries a native vector, so only null
  // passes (and nothing comes back through it).
  auto outVector = [&](unsigned i) { return args[i].isNull() ? 0 : args[i].isObject() ? JSB_GEN_STOP : JSB_GEN_BAD; };
  // A number is never a Vec2 record: (x, z) goes straight to the second form.
  if (argc == 1 || (argc == 2 && !args[0].isNumber())) {
    Vec2 at;
    if (!jsb_gen_read(cx, args[0], at)) {
      const int out = argc == 2 ? outVector(1) : 0;
      if (out == JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(kNative));
      if (out == 0) {
        jsb_gen_ret<float>(cx, args.rval(), terrain->getHeight(at, nullptr));
        return true;
      }
    }
    jsb_gen_next_signature(cx);
  }
  if (argc == 2 || argc == 3) {
    float x = 0, z = 0;
    if (!jsb_gen_read(cx, args[0], x) && !jsb_gen_read(cx, args[1], z)) {
      const int out = argc == 3 ? outVector(2) : 0;
      if (out == JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(kNative));
      if (out == 0) {
        jsb_gen_ret<float>(cx, args.rval(), terrain->getHeight(x, z, nullptr));
        return true;
      }
    }
    jsb_gen_next_signature(cx);
  }
  return jsb_gen_no_match(cx, kNative);
}

// The receiver of the last height query and its terrain: a game asks one
// terrain many times a frame. The answer stands while no collection has run
// since it was found (so the object is the same object at the same address,
// with the same record) and the record still links that terrain, of exactly
// this class (an unlink or a relink shows there). A collection, and the
// object model's detach or drop of every record, move the count.
class LastTerrainReceiver {
 public:
  [[gnu::always_inline]] const Terrain* find(const JS::Value& thisv) const {
    if (thisv.asRawBits() != _receiverBits || _collections != jsb_collection_count()) return nullptr;
    if (_record->ptr != _terrain) return nullptr;
    if (!_terrain) __builtin_unreachable();  // kept only with a terrain
    if (&typeid(*_terrain) != &typeid(Terrain)) return nullptr;
    return _terrain;
  }
  // find, else the receiver looked up the usual way (and kept when it is a
  // terrain of exactly this class).
  const Terrain* lookup(const JS::CallArgs& args) {
    if (const Terrain* terrain = find(args.thisv())) return terrain;
    const Terrain* terrain = jsb_gen_this<Terrain>(args);
    if (terrain && &typeid(*terrain) == &typeid(Terrain)) {
      _record = jsb_find_proxy_by_jsobject(&args.thisv().toObject());
      _terrain = terrain;
      _receiverBits = args.thisv().asRawBits();
      _collections = jsb_collection_count();
    }
    return terrain;
  }

 private:
  uint64_t _receiverBits = 0;
  uint64_t _collections = ~uint64_t(0);  // never the count: nothing kept yet
  const ProxyRecord* _record = nullptr;
  const Terrain* _terrain = nullptr;
};

LastTerrainReceiver lastReceiver;

// The common call from a receiver that is not the last one, or from a
// terrain that is not level: as the fast path, with the usual lookup.
[[gnu::noinline]] bool getHeightSlow(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  float x, z;
  if (argc == 2 && hotFloatArg(args[0], x) && hotFloatArg(args[1], z)) {
    if (const Terrain* terrain = lastReceiver.lookup(args)) {
      jsb_gen_ret<float>(cx, args.rval(), terrain->getHeight(x, z));
      return true;
    }
  }
  return getHeightForms(cx, argc, vp);
}

}  // namespace

// The common call, (x, z) as two numbers on the last receiver, a level
// terrain trusted as it stands, is answered here without a call or a frame
// (the answer is never NaN, so it needs no canonical form). Nothing to
// convert and no script to run, so the terrain needs no hold either.
bool js_cocos2dx_3d_Terrain_getHeight(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  float x, z, height;
  if (argc == 2 && hotFloatArg(args[0], x) && hotFloatArg(args[1], z)) {
    const Terrain* terrain = lastReceiver.find(args.thisv());
    if (terrain && terrain->levelHeight(x, z, height)) {
      args.rval().setDouble(height);
      return true;
    }
  }
  return getHeightSlow(cx, argc, vp);
}

bool js_cocos2dx_3d_Terrain_getIntersectionPoint(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_3d_Terrain_getIntersectionPoint";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* terrain = jsb_gen_this<Terrain>(args, holds);
  if (!terrain) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  cocos2d::Ray ray;
  if (argc == 2) {
    Vec3 point;
    if (jsb_read_ray(cx, args[0], &ray) && !jsb_gen_read(cx, args[1], point)) {
      // The point the engine writes is not handed back.
      args.rval().setBoolean(terrain->getIntersectionPoint(ray, point));
      return true;
    }
    jsb_gen_next_signature(cx);
  }
  if (argc == 1) {
    if (jsb_read_ray(cx, args[0], &ray)) {
      args.rval().set(jsb_make_vec3(cx, terrain->getIntersectionPoint(ray)));
      return true;
    }
    jsb_gen_next_signature(cx);
  }
  return jsb_gen_no_match(cx, kNative);
}
