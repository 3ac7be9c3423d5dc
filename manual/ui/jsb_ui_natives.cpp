// Hand-written natives of the widget module: the ones whose arguments no
// description can say, and the module's hand-written start-up.
#include "cocos2d_specifics.h"
#include "jsb_cocos2dx_ui_auto.h"
#include "jsb_generated_support.h"
#include "jsb_modules.h"
#include "jsb_ui_manual.h"
#include "ui/CocosGUI.h"
#include "2d/CCCamera.h"

// hitTest(point, camera, hit point): the hit point has no script form, so
// only null is taken for it (the engine then writes none).
bool js_cocos2dx_ui_Widget_hitTest(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const name = "js_cocos2dx_ui_Widget_hitTest";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<cocos2d::ui::Widget>(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(name));
  if (!jsb_gen_argc(cx, argc, 3, 3, name)) return false;
  int st = 0;
  cocos2d::Vec2 point{};
  st |= jsb_gen_read<cocos2d::Vec2>(cx, args[0], point);
  cocos2d::Camera* camera = nullptr;
  if ((st |= jsb_gen_object(cx, args[1], camera, holds)) & JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  if (!args[2].isNull()) st |= 1;
  if (st) return jsb_gen_bad_args(cx, JSB_GEN_SITE(name));
  args.rval().setBoolean(cobj->hitTest(point, camera, nullptr));
  return true;
}

// ctor(scroll view, direction) on an object made by a script subclass.
bool js_cocos2dx_ui_ScrollViewBar_ctor(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const name = "js_cocos2dx_ui_ScrollViewBar_ctor";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (!jsb_gen_ctor_this_check(cx, args, name)) return false;
  JsbCallHolds holds;
  int st = 0;
  cocos2d::ui::ScrollView* scroll = nullptr;
  if ((st |= jsb_gen_object(cx, args.get(0), scroll, holds)) & JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  int32_t direction = 0;
  st |= jsb_gen_read<int32_t>(cx, args.get(1), direction);
  if (st) return jsb_gen_bad_args(cx, JSB_GEN_SITE(name));
  auto* bar = new (std::nothrow) cocos2d::ui::ScrollViewBar(scroll, static_cast<cocos2d::ui::ScrollView::Direction>(direction));
  if (!bar) return jsb_gen_out_of_memory(cx);
  return jsb_gen_finish_ctor(cx, args, bar, "cocos2d::ui::ScrollViewBar");
}

void jsb_ui_manual_module_init(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject ns(cx);
  jsb_obtain_namespace_object(cx, global, "ccui", &ns);
  jsb_ui_define_edit_box_rows(cx);
}
