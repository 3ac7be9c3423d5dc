// Hand-written natives of the widget module: the ones whose arguments no
// description can say, and the module's hand-written start-up.
#include "cocos2d_specifics.h"
#include "jsb_cocos2dx_ui_auto.h"
#include "jsb_generated_support.h"
#include "jsb_modules.h"
#include "jsb_ui_manual.h"
#include "ui/CocosGUI.h"
#include "2d/CCCamera.h"
#include "jsb_native_guard.h"

#include <utility>

// hitTest(point, camera, hit point): the hit point has no script form, so
// only null is taken for it (the engine then writes none).
bool js_cocos2dx_ui_Widget_hitTest(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const name = "js_cocos2dx_ui_Widget_hitTest";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // Both lookups below put their holds in this one object, which lives until the native returns
  // and so outlasts the engine call.
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<cocos2d::ui::Widget>(args, holds);
  if (!cobj) return jsb_gen_invalid_this(cx, JSB_GEN_SITE(name));
  if (!jsb_gen_argc(cx, argc, 3, 3, name)) return false;
  // Results are gathered in st instead of returning at the first mismatch: after an unreadable
  // point the camera is still looked up, so a stopped camera lookup is reported as an invalid
  // object ahead of the general bad-arguments error.
  int st = 0;
  cocos2d::Vec2 point{};
  st |= jsb_gen_read<cocos2d::Vec2>(cx, args[0], point);
  cocos2d::Camera* camera = nullptr;
  if ((st |= jsb_gen_object(cx, args[1], camera, holds)) & JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  // The test is strict: undefined is refused just like an object.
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
  // There is no count check here, so get() is used rather than indexing: it yields undefined for
  // an argument that was not passed, and the conversion decides what becomes of that.
  if ((st |= jsb_gen_object(cx, args.get(0), scroll, holds)) & JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  int32_t direction = 0;
  st |= jsb_gen_read<int32_t>(cx, args.get(1), direction);
  if (st) return jsb_gen_bad_args(cx, JSB_GEN_SITE(name));
  auto* bar = new (std::nothrow) cocos2d::ui::ScrollViewBar(scroll, static_cast<cocos2d::ui::ScrollView::Direction>(direction));
  // The nothrow form of new returns null on exhaustion, which becomes a script error here instead
  // of a C++ exception.
  if (!bar) return jsb_gen_out_of_memory(cx);
  return jsb_gen_finish_ctor(cx, args, bar, "cocos2d::ui::ScrollViewBar");
}

// A margin record's number: numbers as they are, undefined and null as 0,
// booleans as 0 or 1, anything else through ToNumber.
static bool readMarginField(JSContext* cx, JS::HandleObject record, const char* name, float* out) {
  // The property read can run a script getter. On failure the function returns false with *out
  // untouched; a missing property reads as undefined, so {left: 5} gives the margin 5, 0, 0, 0.
  JS::RootedValue v(cx);
  if (!JS_GetProperty(cx, record, name, &v)) return false;
  // This zero is the result for undefined and null, which skip ToNumber below; ToNumber would turn
  // undefined into NaN.
  double d = 0;
  if (v.isNumber()) d = v.toNumber();
  else if (v.isBoolean()) d = v.toBoolean() ? 1 : 0;
  else if (!v.isNullOrUndefined() && !JS::ToNumber(cx, v, &d)) return false;
  *out = static_cast<float>(d);
  return true;
}

// getMargin(): a new record {left, top, right, bottom}.
static bool js_cocos2dx_LayoutParameter_getMargin(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const name = "js_cocos2dx_LayoutParameter_getMargin";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<cocos2d::ui::LayoutParameter>(args, holds);
  if (!cobj) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  if (argc != 0) {
    JS_ReportErrorUTF8(cx, "Invalid number of arguments");
    return false;
  }
  JS::RootedObject record(cx, JS_NewPlainObject(cx));
  if (!record) return false;
  const cocos2d::ui::Margin margin = cobj->getMargin();
  const std::pair<const char*, float> fields[] = {
      {"left", margin.left}, {"top", margin.top}, {"right", margin.right}, {"bottom", margin.bottom}};
  for (const auto& [field, value] : fields) {
    // Widening a float shows its rounding to script: a margin set as 0.1 reads back as about
    // 0.10000000149.
    JS::RootedValue number(cx, JS::DoubleValue(static_cast<double>(value)));
    // Script may overwrite these properties but not delete them. The record holds copies, so
    // changing it does not move the widget until it is passed to setMargin.
    if (!JS_DefineProperty(cx, record, field, number, JSPROP_ENUMERATE | JSPROP_PERMANENT)) return false;
  }
  args.rval().setObject(*record);
  return true;
}

// setMargin(record) or setMargin(left, top, right, bottom). A value that
// does not convert fails the call without a message of its own.
static bool js_cocos2dx_LayoutParameter_setMargin(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const name = "js_cocos2dx_LayoutParameter_setMargin";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* cobj = jsb_gen_this<cocos2d::ui::LayoutParameter>(args, holds);
  if (!cobj) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  // Values are collected in this local and applied only at the end, so a failed conversion leaves
  // the old margin whole.
  cocos2d::ui::Margin margin;
  if (argc == 1) {
    if (!args[0].isObject()) return false;
    JS::RootedObject record(cx, &args[0].toObject());
    // Fields are read in this order, and the first failure stops the rest.
    if (!readMarginField(cx, record, "left", &margin.left) || !readMarginField(cx, record, "top", &margin.top) ||
        !readMarginField(cx, record, "right", &margin.right) ||
        !readMarginField(cx, record, "bottom", &margin.bottom))
      return false;
  } else if (argc == 4) {
    double values[4] = {0, 0, 0, 0};
    bool ok = true;
    // With the call placed before "&& ok", all four conversions run even after one fails. Plain
    // ToNumber applies here: (1, null, true, "4") gives 1, 0, 1, 4, while undefined gives NaN,
    // unlike in the record form.
    for (unsigned i = 0; i < 4; ++i) ok = JS::ToNumber(cx, args[i], &values[i]) && ok;
    if (!ok) return false;
    margin = cocos2d::ui::Margin(static_cast<float>(values[0]), static_cast<float>(values[1]),
                                 static_cast<float>(values[2]), static_cast<float>(values[3]));
  } else {
    JS_ReportErrorUTF8(cx, "Invalid number of arguments");
    return false;
  }
  // Getters and valueOf methods run by the conversions above are arbitrary script and may have
  // changed what this object stands for, so cobj is checked again before use.
  if (!jsb_gen_this_still(args, cobj)) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  cobj->setMargin(margin);
  args.rval().setUndefined();
  return true;
}

// Runs after the generated registrations, since it adds to prototypes they create.
void jsb_ui_manual_module_init(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject ns(cx);
  jsb_obtain_namespace_object(cx, global, "ccui", &ns);
  JS::RootedObject proto(cx, jsb_proto_ccui_LayoutParameter);
  if (proto) {
    const unsigned attrs = JSPROP_ENUMERATE | JSPROP_PERMANENT;
    // The 1 is only the function's script-visible length; the four-argument call reaches the same
    // native.
    JS_DefineFunction(cx, proto, "setMargin", jsb_guarded<js_cocos2dx_LayoutParameter_setMargin>, 1, attrs);
    JS_DefineFunction(cx, proto, "getMargin", jsb_guarded<js_cocos2dx_LayoutParameter_getMargin>, 0, attrs);
  }
  // Stands outside the test above, so the edit box is set up even without a LayoutParameter
  // prototype.
  jsb_ui_define_edit_box_rows(cx);
}
