// The edit box's script delegate: "setDelegate" and the native delegate
// that forwards the box's four events to the script object.
#include <js/PropertyAndElement.h>

#include "ScriptingCore.h"
#include "cocos2d_specifics.h"
#include "jsb_cocos2dx_ui_auto.h"
#include "jsb_generated_support.h"
#include "jsb_kept_values.h"
#include "jsb_proxy.h"
#include "jsb_ui_manual.h"
#include "ui/CocosGUI.h"
#include "jsb_native_guard.h"

namespace {

// Owned by the edit box's user-object slot. The script delegate is kept
// with the box's script object as owner: traced while the engine holds the
// box, and otherwise alive through the box object's "_delegate" property;
// once collected it reads as undefined and nothing is called.
class JSB_EditBoxDelegate : public cocos2d::Ref, public cocos2d::ui::EditBoxDelegate {
 public:
  JSB_EditBoxDelegate(JSContext* cx, JS::HandleValue box, JS::HandleValue delegate) : _kept(cx) {
    _kept.setOwner(box);
    _kept.set(0, delegate);
  }

  void editBoxEditingDidBegin(cocos2d::ui::EditBox* box) override { forward(box, "editBoxEditingDidBegin", nullptr); }
  void editBoxEditingDidEnd(cocos2d::ui::EditBox* box) override { forward(box, "editBoxEditingDidEnd", nullptr); }
  void editBoxTextChanged(cocos2d::ui::EditBox* box, const std::string& text) override {
    forward(box, "editBoxTextChanged", &text);
  }
  void editBoxReturn(cocos2d::ui::EditBox* box) override { forward(box, "editBoxReturn", nullptr); }

 private:
  void forward(cocos2d::ui::EditBox* box, const char* method, const std::string* text) {
    JSContext* cx = _kept.context();
    ScriptingCore* core = ScriptingCore::shared();
    if (!cx || !core || core->getGlobalContext() != cx) return;
    JSObject* boxObject = jsb_find_jsobject_of_native(box);
    if (!boxObject) return;
    JS::RootedValue delegate(cx, _kept.get(0));
    if (!delegate.isObject()) return;
    JS::RootedValueArray<2> argv(cx);
    argv[0].setObject(*boxObject);
    unsigned argc = 1;
    if (text) {
      JSAutoRealm realm(cx, &delegate.toObject());
      std::string copy = *text;
      argv[1].set(jsb_make_std_string(cx, copy));
      argc = 2;
    }
    retain();  // the method may replace this delegate
    if (!core->callOwnerMethodArgv(delegate, method, argc, argv.begin())) ScriptingCore::reportPendingException(cx);
    endCallHold();
  }

  JSBKeptValues _kept;
};

}  // namespace

bool js_cocos2dx_CCEditBox_setDelegate(JSContext* cx, unsigned argc, JS::Value* vp) {
  static const char* const name = "js_cocos2dx_CCEditBox_setDelegate";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JsbCallHolds holds;
  auto* box = jsb_gen_this<cocos2d::ui::EditBox>(args, holds);
  if (!box) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(name));
  if (argc != 1) return jsb_gen_argc_plain(cx, argc, 1);
  auto* delegate = new (std::nothrow) JSB_EditBoxDelegate(cx, args.thisv(), args[0]);
  if (!delegate) return jsb_gen_out_of_memory(cx);
  JS::RootedObject self(cx, &args.thisv().toObject());
  if (!JS_SetProperty(cx, self, "_delegate", args[0])) JS_ClearPendingException(cx);
  box->setUserObject(delegate);
  box->setDelegate(delegate);
  delegate->release();
  args.rval().setUndefined();
  return true;
}

void jsb_ui_define_edit_box_rows(JSContext* cx) {
  JS::RootedObject proto(cx, jsb_proto_ccui_EditBox.get());
  if (!proto) return;
  JS_DefineFunction(cx, proto, "setDelegate", jsb_guarded<js_cocos2dx_CCEditBox_setDelegate>, 1,
                    JSPROP_ENUMERATE | JSPROP_PERMANENT);
}
