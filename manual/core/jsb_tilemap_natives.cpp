// Hand-written natives of the tile-map classes: the GID lookup with a flags
// slot and the tile properties of cc.TMXTiledMap (members of the generated
// classes), and the flags and raw tile array of cc.TMXLayer (rows of the core
// module's hand-written surface).
#include <js/experimental/TypedData.h>

#include <algorithm>
#include <cstring>

#include "2d/CCTMXTiledMap.h"
#include "jsb_cocos2dx_auto.h"
#include "jsb_cocos2dx_manual_auto.h"
#include "jsb_generated_support.h"
#include "jsb_report.h"

using namespace cocos2d;

// getTileGIDAt(coordinate[, flags]): the GID; a second argument only makes
// the engine fill a flags slot of the call's own.
bool js_cocos2dx_TMXLayer_getTileGIDAt(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_TMXLayer_getTileGIDAt";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  TMXLayer* layer = jsb_gen_this<TMXLayer>(args, holds);
  if (!layer) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_argc(cx, argc, 1, 2, kNative)) return false;
  // Both arguments are converted before a failure is reported.
  int st = 0;
  Vec2 pos;
  uint32_t unused = 0;
  st |= jsb_gen_read(cx, args[0], pos);
  if (argc == 2) st |= jsb_gen_read(cx, args[1], unused);
  if (st) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kNative));
  uint32_t gid;
  if (argc == 2) {
    TMXTileFlags flags;
    gid = layer->getTileGIDAt(pos, &flags);
  } else {
    gid = layer->getTileGIDAt(pos);
  }
  jsb_gen_ret(cx, args.rval(), gid);
  return true;
}

// getPropertiesForGID(gid): the properties; (gid, slot): whether there are
// any (the slot, null or any engine object, is neither read nor written).
bool js_cocos2dx_TMXTiledMap_getPropertiesForGID(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_TMXTiledMap_getPropertiesForGID";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  TMXTiledMap* map = jsb_gen_this<TMXTiledMap>(args, holds);
  if (!map) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  int32_t gid = 0;
  if (argc == 2) {
    if (jsb_gen_read(cx, args[0], gid) == 0) {
      if (args[1].isObject() && !jsb_find_proxy_by_jsobject(&args[1].toObject()))
        return jsb_gen_invalid_object(cx, JSB_GEN_SITE(kNative));
      if (args[1].isNull() || args[1].isObject()) {
        Value* slot = nullptr;
        args.rval().setBoolean(map->getPropertiesForGID(gid, &slot));
        return true;
      }
    }
    jsb_gen_next_signature(cx);
  } else if (argc == 1) {
    if (jsb_gen_read(cx, args[0], gid) == 0) {
      jsb_gen_ret(cx, args.rval(), map->getPropertiesForGID(gid));
      return true;
    }
    jsb_gen_next_signature(cx);
  }
  return jsb_gen_no_match(cx, kNative);
}

// getTileFlagsAt(coordinate): the flag bits of that tile.
bool js_cocos2dx_CCTMXLayer_getTileFlagsAt(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  TMXLayer* layer = jsb_gen_this<TMXLayer>(args, holds);
  if (!layer) return jsb_gen_invalid_plain(cx);
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  Vec2 pos;
  if (!jsb_read_point(cx, args[0], &pos))
    return jsb_gen_bad_args_bare(cx, JSB_GEN_SITE("js_cocos2dx_CCTMXLayer_getTileFlagsAt"));
  TMXTileFlags flags;
  layer->getTileGIDAt(pos, &flags);
  args.rval().set(jsb_make_uint32(static_cast<uint32_t>(flags)));
  return true;
}

// getTiles(): a Uint32Array of the layer's width * height tile values.
bool js_cocos2dx_CCTMXLayer_getTiles(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  TMXLayer* layer = jsb_gen_this<TMXLayer>(args, holds);
  if (!layer) return jsb_gen_invalid_object(cx, JSB_GEN_SITE("js_cocos2dx_CCTMXLayer_getTiles"));
  if (argc != 0) return jsb_gen_argc_plain(cx, argc, 0);
  const Size& size = layer->getLayerSize();
  double product = static_cast<double>(size.width * size.height);
  size_t count = product > 0 ? static_cast<size_t>(product) : 0;
  size_t stored = layer->getTileCount();
  JS::RootedObject array(cx, JS_NewUint32Array(cx, count));
  if (!array) {
    JS_ClearPendingException(cx);
    jsb_report_plain(cx, "Can't allocate enough memory.");
    return false;
  }
  {
    JS::AutoCheckCannotGC nogc;
    bool shared = false;
    uint32_t* out = JS_GetUint32ArrayData(array, &shared, nogc);
    // Never past the layer's own array: cells it does not hold read as 0.
    size_t copied = std::min(count, stored);
    if (copied) std::memcpy(out, layer->getTiles(), copied * sizeof(uint32_t));
  }
  args.rval().setObject(*array);
  return true;
}
