// Hand-written natives of the sprite classes, rows of the core module's
// hand-written surface (auto/cocos2dx_manual.bind): polygon arguments and the
// texture test of cc.Sprite, the descendants of cc.SpriteBatchNode, and the
// type record of the texture atlas.
#include "2d/CCSprite.h"
#include "jsb_class.h"
#include "jsb_cocos2dx_manual_auto.h"
#include "jsb_generated_support.h"
#include "renderer/CCTextureAtlas.h"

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
  if (!sprite) return jsb_gen_invalid_plain(cx);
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

// The texture atlas of batch nodes and batched sprites has no script class:
// its script objects carry the atlas (for setTextureAtlas) and have no
// methods. Their type record is entered here (a `define` row; `ns` is not
// used), on a bare prototype that no namespace shows; once per runtime.
void jsb_define_texture_atlas_record(JSContext* cx, JS::HandleObject) {
  if (jsb_find_type_record_by_name(jsb_native_type_name<TextureAtlas>())) return;
  JS::RootedObject proto(cx, JS_NewPlainObject(cx));
  if (!proto) {
    JS_ClearPendingException(cx);
    return;
  }
  JSClass* cls = jsb_allocate_class("TextureAtlas");
  if (cls) jsb_add_type_record<TextureAtlas>(cx, cls, proto, nullptr);
}
