// Hand-written natives of cc.Camera (rows of auto/cocos2dx_manual.bind):
// unproject with its two argument forms, and the frustum test of a bounding
// box given as {min, max}.
#include "2d/CCCamera.h"
#include "jsb_cocos2dx_manual_auto.h"
#include "jsb_generated_support.h"
#include "jsb_report.h"

using cocos2d::Camera;

// camera.unproject(point) or camera.unproject(viewport, point): a window
// point with a depth (0 near, 1 far) back to the world.
bool js_cocos2dx_Camera_unproject(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_cocos2dx_Camera_unproject";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Camera* camera = jsb_gen_this<Camera>(args, holds);
  if (!camera) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kName));
  // The message names the longest form's count.
  if (argc == 0) return jsb_gen_argc_report(cx, argc, 3, kName);
  cocos2d::Vec3 src, dst;
  if (argc == 1) {
    if (jsb_gen_read(cx, args[0], src) != 0) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kName));
    dst = camera->unproject(src);
  } else {
    cocos2d::Size viewport;
    int bad = jsb_gen_read(cx, args[0], viewport);
    bad |= jsb_gen_read(cx, args[1], src);
    if (bad) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kName));
    camera->unproject(viewport, &src, &dst);
  }
  jsb_gen_ret(cx, args.rval(), dst);
  return true;
}

// camera.isVisibleInFrustum({min: {x, y, z}, max: {x, y, z}}).
bool js_cocos2dx_Camera_isVisibleInFrustum(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* kName = "js_cocos2dx_Camera_isVisibleInFrustum";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  Camera* camera = jsb_gen_this<Camera>(args, holds);
  if (!camera) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(kName));
  if (!jsb_gen_argc(cx, argc, 1, 1, kName)) return false;
  if (!args[0].isObject()) return jsb_gen_bad_args(cx, JSB_GEN_SITE(kName));
  JS::RootedObject box(cx, &args[0].toObject());
  JS::RootedValue min(cx), max(cx);
  cocos2d::Vec3 low, high;
  if (!JS_GetProperty(cx, box, "min", &min) || !JS_GetProperty(cx, box, "max", &max) ||
      jsb_gen_read(cx, min, low) != 0 || jsb_gen_read(cx, max, high) != 0)
    return jsb_gen_bad_args(cx, JSB_GEN_SITE(kName));
  cocos2d::AABB aabb(low, high);
  args.rval().setBoolean(camera->isVisibleInFrustum(&aabb));
  return true;
}
