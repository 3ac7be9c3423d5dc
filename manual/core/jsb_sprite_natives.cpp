// Hand-written natives of the sprite and texture classes, put into their
// function tables by the core module's description (auto/cocos2dx.bind):
// polygon arguments and the texture test of cc.Sprite, the descendants of
// cc.SpriteBatchNode, the texture parameters of cc.Texture2D and the
// retain/release stubs of the texture and frame classes.
#include "2d/CCSprite.h"
#include "jsb_generated_support.h"
#include "jsb_report.h"
#include "renderer/CCTexture2D.h"

using namespace cocos2d;

namespace {

// initWithPolygon and setPolygonInfo: exactly one polygon object.
template <class Apply>
bool withPolygon(JSContext* cx, unsigned argc, JS::Value* vp, const char* native, Apply apply) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Sprite* sprite = jsb_gen_this<Sprite>(args, holds);
  if (!sprite) return jsb_gen_invalid_this(cx, JsbGenSite{native, __FILE__, __LINE__});
  if (!jsb_gen_argc(cx, argc, 1, 1, native)) return false;
  PolygonInfo* info = nullptr;
  int r = args[0].isNull() ? JSB_GEN_BAD : jsb_gen_object(cx, args[0], info);
  if (r == JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JsbGenSite{native, __FILE__, __LINE__});
  if (r != 0) return jsb_gen_bad_args(cx, JsbGenSite{native, __FILE__, __LINE__});
  apply(sprite, *info, args.rval());
  return true;
}

}  // namespace

bool js_cocos2dx_Sprite_initWithPolygon(JSContext* cx, unsigned argc, JS::Value* vp) {
  return withPolygon(cx, argc, vp, "js_cocos2dx_Sprite_initWithPolygon",
                     [](Sprite* sprite, const PolygonInfo& info, JS::MutableHandleValue rval) {
                       rval.setBoolean(sprite->initWithPolygon(info));
                     });
}

bool js_cocos2dx_Sprite_setPolygonInfo(JSContext* cx, unsigned argc, JS::Value* vp) {
  return withPolygon(cx, argc, vp, "js_cocos2dx_Sprite_setPolygonInfo",
                     [](Sprite* sprite, const PolygonInfo& info, JS::MutableHandleValue rval) {
                       sprite->setPolygonInfo(info);
                       rval.setUndefined();
                     });
}

// Whether the sprite has a texture; arguments are ignored.
bool jsb_manual_Sprite_textureLoaded(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Sprite* sprite = jsb_gen_this<Sprite>(args);
  if (!sprite) {
    jsb_report_plain(cx, "Invalid Native Object");
    return false;
  }
  args.rval().setBoolean(sprite->getTexture() != nullptr);
  return true;
}

// The batch's descendant sprites in atlas order, as a new array.
bool js_cocos2dx_SpriteBatchNode_getDescendants(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const kNative = "js_cocos2dx_SpriteBatchNode_getDescendants";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  SpriteBatchNode* batch = jsb_gen_this<SpriteBatchNode>(args, holds);
  if (!batch) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kNative));
  if (!jsb_gen_argc(cx, argc, 0, 0, kNative)) return false;
  const std::vector<Sprite*> descendants = batch->getDescendants();
  jsb_gen_ret_vector<Sprite>(cx, args.rval(), descendants);
  return true;
}

// setTexParameters(minFilter, magFilter, wrapS, wrapT): four unsigned GL
// enumerations, read in that order.
bool js_cocos2dx_CCTexture2D_setTexParameters(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Texture2D* texture = jsb_gen_this<Texture2D>(args, holds);
  if (!texture) {
    jsb_report_plain(cx, "Invalid Native Object");
    return false;
  }
  if (argc != 4) {
    jsb_report_plain(cx, "wrong number of arguments: %d, was expecting %d", static_cast<int>(argc), 4);
    return false;
  }
  uint32_t values[4];
  bool ok = true;
  for (unsigned i = 0; i < 4; ++i) ok = jsb_gen_uint32(cx, args[i], values[i]) == 0 && ok;
  if (!ok) {
    jsb_report_logged(cx, __FILE__, __LINE__, "js_cocos2dx_CCTexture2D_setTexParameters", "Error processing arguments");
    return false;
  }
  texture->setTexParameters(Texture2D::TexParams{values[0], values[1], values[2], values[3]});
  args.rval().setUndefined();
  return true;
}

// retain and release of the texture and frame classes: the finalize hooks
// govern lifetimes, so they do nothing.
bool jsb_manual_refcount_noop(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}
