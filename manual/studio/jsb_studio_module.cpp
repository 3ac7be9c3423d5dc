// The studio module's hand-written natives: the start-up that follows the
// generated registrations, and the two-form constructor of ccs.ComRender.
#include "cocostudio/CocoStudio.h"
#include "jsb_cocos2dx_studio_auto.h"
#include "jsb_generated_support.h"
#include "jsb_modules.h"
#include "jsb_studio_actions.h"
#include "jsb_studio_armature.h"

void jsb_studio_manual_module_init(JSContext* cx, JS::HandleObject global) {
  JS::RootedObject ns(cx);
  jsb_obtain_namespace_object(cx, global, "ccs", &ns);
  jsb_studio_armature_define_functions(cx);
  jsb_studio_define_action_rows(cx);
  jsb_studio_armature_define_accessors(cx);
}

// new ccs.ComRender(): a component without a node; new ccs.ComRender(node,
// name): the node (or null) and the component's name. Any other form fails
// with the count message.
bool js_cocos2dx_studio_ComRender_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
  const char* native = "js_cocos2dx_studio_ComRender_constructor";
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (argc == 0) {
    return jsb_gen_finish_construct<cocostudio::ComRender>(cx, args, new (std::nothrow) cocostudio::ComRender(),
                                                            "cocostudio::ComRender");
  }
  if (argc != 2) return jsb_gen_no_match(cx, native);
  JsbCallHolds holds;
  cocos2d::Node* node = nullptr;
  int st = jsb_gen_object(cx, args[0], node, holds);
  if (st == JSB_GEN_STOP) return jsb_gen_invalid_object(cx, JSB_GEN_SITE(native));
  std::string name;
  if (st || jsb_gen_read(cx, args[1], name)) return jsb_gen_no_match(cx, native);
  return jsb_gen_finish_construct<cocostudio::ComRender>(
      cx, args, new (std::nothrow) cocostudio::ComRender(node, name.c_str()), "cocostudio::ComRender");
}
